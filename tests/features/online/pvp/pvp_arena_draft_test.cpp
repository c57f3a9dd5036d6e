#include "battle/model/card_info.h"
#include "battle/model/card_info_in_battle.h"
#include "battle/view/widgets/card_viewer.h"
#include "core/server_clock.h"
#include "data/master/const_value.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/player/player_fixture.h"
#include "data/player/pvp_records.h"
#include "features/online/pvp/arena/pvp_arena_card_holder.h"
#include "features/online/pvp/arena/pvp_arena_deck_maker.h"
#include "features/online/pvp/arena/pvp_arena_page.h"
#include "features/online/pvp/arena/pvp_arena_reward_popup.h"
#include "features/online/pvp/pvp_menu.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "ui/framework/display/switches.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/cards/card_viewer_simple.h"
#include "ui/widgets/decks/user_stat_viewer.h"
#include "ui/widgets/optional_widgets.h"
#include "ui/widgets/results/reward_bar.h"

namespace {

List<int> Heroes(int count) {
  return MasterTable::Instance()
      .MasterCard.Where([](const Ref<MasterCard>& card) { return card->isEnabled && card->Type == "Hero"; })
      .Select([](const Ref<MasterCard>& card) { return card->ID; })
      .Take(count);
}

class ArenaDraft : public ScreenTest {
 protected:
  // A run of `drafted` heroes (-1 where a discard waits) with `refreshes` left and three groups dealt.
  Handle<PvPArenaDeckMaker> Drafting(const List<int>& deck, int refreshes) {
    const auto run = New<PvPArenaDeckInfo>();
    run->Deck = deck;
    run->RemainRefresh = refreshes;
    const int covered = deck.Contains(-1) ? deck.Count([](int id) { return id == -1; }) : 3;
    const List<int> pool = Heroes(40).Where([&](int id) { return !deck.Contains(id); });
    for (int group = 0; group < 3; ++group) run->CurrentCandidate.Add(pool.GetRange(group * covered, covered));
    user->PvPArenaDeckInfo = run;
    const Handle<PvPArenaDeckMaker> maker = Open<PvPArenaDeckMaker>("PvPArenaDeckMaker", [&](auto screen) {
      screen->Init(user);
      screen->Open();
    });
    engine->StepFor(1.5f);
    return maker;
  }
};

// The counter shows the free refreshes while any are left, then those that need an advertisement, with its mark.
TEST_F(ArenaDraft, TheRefreshCounterCountsTheFreeRefreshesThenThoseOfAnAdvertisement) {
  const auto tuning = MasterTable::Const();
  ASSERT_EQ(tuning->PvPArenaFreeRefreshCount, 2);
  ASSERT_EQ(tuning->PvPArenaAdRefreshCount, 1);
  struct Case {
    int left;
    std::string counter;
    bool ad;
  };
  for (const Case& each : List<Case>{{3, "2/2", false}, {2, "1/2", false}, {1, "1/1", true}}) {
    const Handle<PvPArenaDeckMaker> maker = Drafting({}, each.left);
    EXPECT_EQ(maker->refreshCandidateCnt->GetText(), each.counter) << each.left;
    EXPECT_EQ(maker->refreshAd->IsActive(), each.ad) << each.left;
    EXPECT_TRUE(maker->refreshBtn->GetNode()->IsActive());
    maker->Close();
    Settle();
  }
  const Handle<PvPArenaDeckMaker> none = Drafting({}, 0);
  EXPECT_FALSE(none->refreshBtn->GetNode()->IsActive()) << "no refresh left";
}

// A pick fills the next three slots of its attribute row and class; a refill the discarded slots, in slot order.
TEST_F(ArenaDraft, APickShowsItsClassAndProgressAndARefillTheDiscardedSlots) {
  const List<int> twelve = Heroes(12);
  const Handle<PvPArenaDeckMaker> maker = Drafting(twelve, 3);
  EXPECT_EQ(maker->className->GetText(), ClientUtil::GetLocalStr("CARD_CATEGORY_1"));
  EXPECT_EQ(maker->dotList.Count([](const Handle<OnOffWidget>& dot) { return dot->curState; }), 5);
  EXPECT_FALSE(maker->emptyDeckDesc->IsActive());
  const Ref<CardInfo> first = maker->groups[0]->created[0]->ci;
  EXPECT_EQ(first->atb, CardAttribute::Water) << "slot 12";
  EXPECT_EQ(first->job, Job::Shaman);
  Shot("arena-draft-pick5");
  // The drafted cards laid out in the deck view stand at their own size in their slots.
  maker->ShowDeck();
  engine->StepFor(1.5f);
  Shot("arena-draft-deck-open");
  ASSERT_EQ(maker->selectedCards.Count(), 12);
  for (int slot = 0; slot < 12; ++slot) {
    const Handle<Node> card = maker->selectedCards[slot]->GetNode();
    EXPECT_EQ(card->Parent(), maker->deckOpenPoss[slot]) << slot;
    EXPECT_FLOAT_EQ(card->LocalScale().x, 1) << slot;
  }
  maker->CloseDeck();
  engine->StepFor(1);
  EXPECT_FLOAT_EQ(maker->selectedCards[0]->GetNode()->LocalScale().x, 1) << "back in the stack";
  maker->Close();
  Settle();

  List<int> deck = Heroes(27);
  for (const int slot : {4, 13, 22}) deck[slot] = -1;
  const Handle<PvPArenaDeckMaker> refill = Drafting(deck, 2);
  EXPECT_FALSE(refill->dotGrid->GetNode()->IsActive());
  EXPECT_EQ(refill->deckCnt->GetText(), "24") << "the heroes drafted, the discarded left out";
  const List<Handle<CardViewerSimple>>& cards = refill->groups[2]->created;
  ASSERT_EQ(cards.Count(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(cards[i]->ci->atb, static_cast<CardAttribute>(i)) << "slots 4, 13, 22";
    EXPECT_EQ(cards[i]->ci->job, Job::Sorcerer);
  }
}

// The free starts come back on the Monday after the week of the last start.
TEST_F(ArenaDraft, TheWeeksFreeStartsComeBackOnMonday) {
  const DateTime monday = DateTime(2026, 12, 28, 10, 0, 0);
  Util::SetServerTime(monday.AddDays(3));
  const int free = MasterTable::Const()->PvPArenaFreeCreateDeckCount;
  UserInfo player;
  player.LastPvPArenaCreateDeckCount = free;
  for (auto [started, left] : {std::pair{monday, 0}, {monday.AddDays(-1), free}, {monday.AddDays(6), 0}}) {
    player.LastPvPArenaCreateDeckDate = started;
    EXPECT_EQ(PvPArenaPage::GetFreeStartCount(player), left) << started.ToString();
  }
}

// The reward screen names its boxes by the arena's key, and a run without a win still shows its "0".
TEST_F(ArenaDraft, TheRewardScreenClosesTheArenaBoxesAndShowsNoWinsAsZero) {
  const List<Value> rewards =
      ParseJson(R"([{"Gold": 100, "PvPArenaBoxTier": "2"}, {"Gold": 50, "RaidBoxTier": "1"}])").AsList();
  const Handle<PvPArenaRewardPopup> popup =
      Open<PvPArenaRewardPopup>("PvPArenaRewardPopup", [&](auto screen) { screen->Apply(0, rewards); });
  engine->StepFor(4);
  EXPECT_TRUE(popup->victory->IsActive());
  EXPECT_EQ(popup->rank->GetText(), "0");
  ASSERT_EQ(popup->createdRewardBars.Count(), 2);
  EXPECT_TRUE(popup->createdRewardBars[0]->boxOpenBtn->IsActive());
  EXPECT_FALSE(popup->createdRewardBars[1]->boxOpenBtn && popup->createdRewardBars[1]->boxOpenBtn->IsActive());
  EXPECT_TRUE(popup->HasUnopened());
}

// Choosing a group, dropping the others and taking the chosen heroes each leave their effect on the group, and each
// pick replays the summoning of its attribute row; a refill has a summoning of its own.
TEST_F(ArenaDraft, APickPlaysItsEffectsOnTheGroupsAndTheSummoningOfItsRow) {
  const auto playing = [](const List<Handle<Node>>& effects) {
    return effects.FindIndex([](const Handle<Node>& effect) { return effect->IsActive(); });
  };
  const Handle<PvPArenaDeckMaker> maker = Drafting(Heroes(9), 3);
  EXPECT_EQ(playing(maker->summonEffList), 1) << "the second row, water";
  EXPECT_EQ(playing(maker->candidateEffs), 1);
  const auto spawned = [](const Handle<PvPArenaDeckCandidateGroup>& group, const Handle<Node>& effect) {
    return group->GetNode()->Children().Count(
        [&](const Handle<Node>& child) { return child->Name() == effect->Name(); });
  };
  maker->groups[0]->OnSelected();
  EXPECT_EQ(spawned(maker->groups[0], maker->onSelectedEff), 1);
  maker->groups[0]->Selected();
  maker->groups[1]->Discard();
  EXPECT_EQ(spawned(maker->groups[0], maker->selectedEff), 1);
  EXPECT_EQ(spawned(maker->groups[1], maker->notSelectedEff), 1);
  engine->StepFor(2);
  EXPECT_EQ(spawned(maker->groups[0], maker->selectedEff), 0) << "gone once played";
  maker->Close();
  Settle();

  List<int> deck = Heroes(27);
  deck[5] = -1;
  const Handle<PvPArenaDeckMaker> refill = Drafting(deck, 2);
  EXPECT_EQ(playing(refill->summonEffList), 3);
  EXPECT_EQ(playing(refill->candidateEffs), 3);
}

// A hero of a board held down shows its box as the arena plays it, at its highest; a drag or the release lets it go.
TEST_F(ArenaDraft, AHeldHeroOfABoardShowsItsBoxAtItsHighestUntilItIsDraggedOrLetGo) {
  const Handle<PvPArenaCardHolder> holder = Show<PvPArenaCardHolder>(
      R"(<Widget component="PvPArenaCardHolder" size="120 160"><Use template="Battle/Card"/></Widget>)");
  const auto hero = New<CardInfoInBattle>();
  hero->MasterCardID = Heroes(1)[0];
  holder->GetInChildren<CardViewer>()->SetCib(hero);
  const auto last = [this] { return hub->heard.Empty() ? std::string() : hub->heard.Last(); };
  holder->OnPress(true);
  EXPECT_EQ(holder->GetNode()->LocalScale().x, PvPArenaCardHolder::kPressedScale);
  ASSERT_TRUE(last().starts_with("ShowCardInfoBox Shown")) << last();
  const Ref<CardInfo> shown = hub->heardParams.Last()[0].As<Ref<CardInfo>>();
  const Ref<CardInfo> highest = CardInfo::CreateMockCardInfo(0, hero->MasterCardID, -1, -1, true);
  EXPECT_EQ(shown->MasterCardID, hero->MasterCardID);
  EXPECT_EQ(shown->Level, highest->Level);
  EXPECT_EQ(shown->Grade, highest->Grade);
  EXPECT_GT(shown->Level, 1) << "at its highest";
  holder->OnDrag({1, 1});
  EXPECT_TRUE(last().starts_with("ShowCardInfoBox")) << "a small step keeps the box";
  holder->OnDrag({2, 0});
  EXPECT_TRUE(last().starts_with("HideCardInfoBox")) << last();
  EXPECT_EQ(holder->GetNode()->LocalScale().x, 1);
  holder->OnPress(true);
  holder->OnPress(false);
  EXPECT_TRUE(last().starts_with("HideCardInfoBox"));
}

// Before the hub has fetched the run the page offers nothing, not even a start; a whole deck's mastery saved after the
// editor's preview shows the saved stats without the preview's arrows.
TEST_F(ArenaDraft, ThePageWaitsForTheRunAndASavedMasteryEndsTheEditorsPreview) {
  const Ref<MasterWorldMapToken> token = MasterTable::Instance().MasterWorldMapToken.Find(
      [](const Ref<MasterWorldMapToken>& row) { return row->StartScene == "PvPMenu"; });
  ASSERT_TRUE(token);
  const Handle<PvPMenu> menu = Open<PvPMenu>("PvPMenu", [&](auto screen) { screen->Init(user, token, false); });
  menu->SelectTab(PvPMenu::PVP_ARENA_PAGE_INDEX);
  const Handle<PvPArenaPage> page = menu->pvpArenaPage;
  EXPECT_TRUE(hub->heard.Contains("ReqPvPArenaInfo PvPMenu")) << Text::Join(hub->heard, ", ");
  for (const Handle<Node>& state : {page->idleState, page->deckbuildingState, page->readyToPlayState}) {
    EXPECT_FALSE(state->IsActive()) << state->Name();
  }

  const auto run = New<PvPArenaDeckInfo>();
  run->Deck = Heroes(27);
  for (int type = 0; type < EnumValues<MasteryType>().Count(); ++type) run->Mastery.Add(0);
  user->PvPArenaDeckInfo = run;
  menu->Send(EPopupMsg::NewUserInfoReceived, {user});
  Settle();
  ASSERT_TRUE(page->readyToPlayState->IsActive());

  List<int> more;
  for (int type = 0; type < run->Mastery.Count(); ++type) more.Add(1);
  const Handle<UserStatViewer> stats = page->userStatViewer;
  const auto arrowShown = [&] {
    return stats->attackArrow->IsActive() || stats->recoverArrow->IsActive() || stats->healthArrow->IsActive();
  };
  menu->Send(EPopupMsg::TopBarUserStat, {"Preview", Value(), more, Value(), Value(), -1});
  ASSERT_TRUE(arrowShown()) << "the editor's preview of more points";
  offline->calls.Clear();
  menu->Send(EPopupMsg::ReqMasterySave, {0, more});
  ASSERT_EQ(offline->calls.Count(), 1);
  EXPECT_EQ(offline->calls[0].function, "PvPArenaSaveMastery");
  offline->calls[0].finish({.reply = {{"ErrNo", "0"}}});
  EXPECT_EQ(run->Mastery, more);
  EXPECT_FALSE(arrowShown()) << "the saved levels are no longer a preview";
  EXPECT_EQ(stats->attack->color, ViewColor::kWhite);
}

}  // namespace

// Back on the page with the draft unfinished, the page's totals stand at nothing, its heroes hidden, however much the
// draft has totalled so far: they wait for the whole deck.
TEST_F(ArenaDraft, AnUnfinishedDraftsPageHoldsItsTotalsAtNothing) {
  const Handle<PvPArenaDeckMaker> maker = Drafting(Heroes(3), 3);
  const Handle<UserStatViewer> drafted = maker->userstatViewer;
  const List<std::string> shown{drafted->attack->GetText(), drafted->recover->GetText(), drafted->health->GetText()};
  ASSERT_NE(shown[0], "0");
  maker->Close();
  Settle();
  const Ref<MasterWorldMapToken> token = MasterTable::Instance().MasterWorldMapToken.Find(
      [](const Ref<MasterWorldMapToken>& row) { return row->StartScene == "PvPMenu"; });
  const Handle<PvPMenu> menu = Open<PvPMenu>("PvPMenu", [&](auto screen) { screen->Init(user, token, false); });
  menu->SelectTab(PvPMenu::PVP_ARENA_PAGE_INDEX);
  menu->Send(EPopupMsg::NewUserInfoReceived, {user});
  Settle();
  const Handle<PvPArenaPage> page = menu->pvpArenaPage;
  ASSERT_TRUE(page->deckbuildingState->IsActive());
  const Handle<UserStatViewer> stats = page->userStatViewer;
  EXPECT_EQ((List<std::string>{stats->attack->GetText(), stats->recover->GetText(), stats->health->GetText()}),
            (List<std::string>{"0", "0", "0"}));
  EXPECT_FALSE(page->cardInstances.Any([](const auto& view) { return view->GetNode()->IsActive(); }));
  Shot("pvp-arena-page-drafting");
}

// A hero's soul raises it in the deck: the faces of a chosen group and of the heroes drafted show them as the deck
// would hold them, and the totals, which count the deck so, are their sums.
TEST_F(ArenaDraft, AGroupsFacesAndTheDraftedHeroesAddUpToTheTotalsTheyPreview) {
  const Handle<PvPArenaDeckMaker> maker = Drafting(Heroes(3), 3);
  const Handle<PvPArenaDeckCandidateGroup> group = maker->groups[0];
  maker->OnSelect(group);
  const auto faces = [](const List<Handle<CardViewerSimple>>& views) {
    int64_t attack = 0, recover = 0;
    for (const Handle<CardViewerSimple>& view : views) {
      if (!view->GetNode()->IsActive()) continue;
      attack += std::stoll(view->marks->attack->GetText());
      recover += std::stoll(view->marks->recover->GetText());
    }
    return std::pair{attack, recover};
  };
  const auto [groupAttack, groupRecover] = faces(group->created);
  const auto [deckAttack, deckRecover] = faces(maker->selectedCards);
  const Handle<UserStatViewer> totals = maker->userstatViewer;
  EXPECT_EQ(totals->attack->GetText(), std::to_string(groupAttack + deckAttack));
  EXPECT_EQ(totals->recover->GetText(), std::to_string(groupRecover + deckRecover));
  const int raised = group->created.Count([](const Handle<CardViewerSimple>& view) {
    const Ref<CardInfo> offered = CardInfo::CreateMockCardInfo(0, view->ci->MasterCardID);
    return view->ci->attack() != offered->attack() || view->ci->recover() != offered->recover();
  });
  EXPECT_GT(raised, 0) << "a soul that raises its hero";
}
