#include "battle/engine/game_master.h"
#include "battle/model/user_action.h"
#include "battle/view/results/three_card_picker.h"
#include "battle/view/scene/game_view.h"
#include "core/server_clock.h"
#include "core/server_date_time.h"
#include "data/master/const_value.h"
#include "data/master/enchant_event.h"
#include "data/master/master_outpost.h"
#include "data/master/master_quest.h"
#include "data/master/master_table.h"
#include "data/master/master_world_map_token.h"
#include "data/player/player_fixture.h"
#include "data/player/quest_records.h"
#include "dev/bots.h"
#include "features/modes/mode_battle.h"
#include "features/modes/outpost/outpost_menu.h"
#include "features/modes/outpost/outpost_ready.h"
#include "features/modes/outpost/outpost_result.h"
#include "features/modes/outpost/outpost_widgets.h"
#include "features/modes/stages/chapter_panels.h"
#include "features/modes/stages/dungeon_preview_panel.h"
#include "features/modes/stages/dungeon_skip_menu.h"
#include "features/online/friends/friend_manager.h"
#include "features/online/friends/friend_popups.h"
#include "features/online/friends/friend_selector.h"
#include "platform/audio/audio_source.h"
#include "platform/device/preferences.h"
#include "platform/render/screen.h"
#include "platform/render/texture.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/cards/card_viewer_simple.h"
#include "ui/widgets/decks/ui_list_item_deck.h"
#include "ui/widgets/event_strip.h"
#include "ui/widgets/results/card_exp_reward_bar.h"

namespace {

// The engine of the last start, played out by a bot as the battle screen would let a player.
Ref<GameMaster> PlayStarted(const Handle<OutpostReady>& ready, Bot bot) {
  const Ref<GameMaster> engine = ready->startedBattle;
  if (!engine->battleStatus->Started) engine->Action(New<UserAction>("GameStart"));
  PlayOut(*engine, bot);
  return engine;
}

class OutpostScreens : public ScreenTest {
 protected:
  // The feature that was asked for last, and not built yet.
  std::string TakeNotYet() {
    const List<std::string> asked = TakeNotYetRequests();
    TakeErrors();
    return asked.Empty() ? "" : asked.Last();
  }

  // The battle screen's end of the battle that `engine` played, which opens the result over the entry screen.
  Handle<OutpostResult> OpenResult(const Handle<OutpostReady>& ready, const Ref<GameMaster>& engine) {
    const Handle<GameView> view = Top<GameView>();
    EXPECT_TRUE(view && view->master == engine) << "the battle is on the battle screen";
    if (!view) return {};
    EXPECT_FALSE(ready->IsActive()) << "hidden under the battle";
    view->StartRoutine(view->_BattleEnd(engine->battleStatus->Clear, 0));
    Settle();
    const Handle<OutpostResult> result = Top<OutpostResult>();
    EXPECT_TRUE(result || !engine->battleStatus->Clear) << "a win stays on its result";
    EXPECT_TRUE(!result || result->master == engine) << "the result shows the battle";
    return result ? result : view->myResultPopup.As<OutpostResult>();
  }

  // The chapter menu of the campaign's first chapter, as its token on the map opens it.
  Handle<OutpostMenu> OpenFirstChapter() {
    const Ref<MasterWorldMapToken> chapter = MasterTable::Instance().MasterWorldMapToken.Find(
        [](const Ref<MasterWorldMapToken>& token) { return token->Mod == "Outpost" && token->ModID == 0; });
    return Open<OutpostMenu>("Outpost",
                             [this, chapter](Handle<OutpostMenu> screen) { screen->Init(user, chapter, false); });
  }
  // Starts the entry's battle alone and plays it through with the best combinations.
  Ref<GameMaster> PlayAlone(const Handle<OutpostReady>& ready) {
    driver->Tap("helper#1");
    driver->Tap("start");
    driver->WaitUntil([&] { return bool(ready->startedBattle); }, "the battle");
    TakeNotYet();
    return PlayStarted(ready, BestCombinationBot);
  }

  Handle<OutpostReady> OpenReady(int dungeonID) {
    return Open<OutpostReady>("OutpostReady", [this, dungeonID](Handle<OutpostReady> ready) {
      ready->Open(user, MasterTable::Instance().MasterOutpostDungeon[dungeonID]);
    });
  }
};

TEST_F(OutpostScreens, TheEntryShowsTheDungeonAndItsPrice) {
  const Handle<OutpostReady> ready = OpenReady(0);
  Shot("outpost-ready");
  EXPECT_EQ(ready->enterPrice->GetText(), "3");
  EXPECT_EQ(ready->dungeonPreviewPanel->dungeonName->GetText(), "1-Turnip Fields");
  EXPECT_FALSE(ready->boosterBtn->IsActive());
  EXPECT_FALSE(ready->skipButton->IsActive()) << "no skip without three stars";
  // On a long phone the panels share out the room to spare: the gaps between them and the one above Fight are alike.
  for (const Vec2 size : {Vec2{540, 1260}, Vec2{1080, 2340}}) {
    Screen::SetSize(static_cast<int>(size.x), static_cast<int>(size.y));
    engine->StepFrames(3);
    const Handle<Widget> page = ready->Get<Widget>();
    const auto seen = [&](const std::string& name) {
      return ready->GetNode()->FindDeep(name)->Get<Widget>()->BoundsIn(page);
    };
    const Rect details = seen("dungeonDetails");
    const Rect helpers = ready->friendSelector->Get<Widget>()->BoundsIn(page);
    const Rect deck = seen("battleSettingSelector");
    const float between = helpers.Bottom() - deck.Top();
    EXPECT_GT(between, 20) << size.y;
    EXPECT_NEAR(details.Bottom() - helpers.Top(), between, 2) << size.y;
    EXPECT_NEAR(deck.Bottom() - seen("start").Top(), between, 2) << "above Fight, at " << size.y;
  }
  Screen::SetSize(540, 960);
  engine->StepFrames(3);

  // The one deck's strip reaches across the screen as the helpers' panel does, its arrows having nothing to show.
  const Handle<Widget> page = ready->Get<Widget>();
  const Rect strip = ready->GetNode()
                         ->FindDeep("battleSettingSelector")
                         ->GetInChildren<UIListItemDeck>()
                         ->Get<Widget>()
                         ->BoundsIn(page);
  const Rect helpers = ready->friendSelector->Get<Widget>()->BoundsIn(page);
  EXPECT_NEAR(strip.Left(), helpers.Left(), 4);
  EXPECT_NEAR(strip.Right(), helpers.Right(), 4);

  // The mark around the chosen helper shows whole inside the list, which clips what leaves it.
  driver->Tap("helper#1");
  const Handle<FriendViewer> chosen = ready->friendSelector->selectedFriend;
  ASSERT_TRUE(chosen);
  ASSERT_TRUE(chosen->Cursor->IsActiveInScene());
  const Handle<Widget> list = ready->friendSelector->scrollView->Get<Widget>();
  const Rect mark = chosen->Cursor->Get<Widget>()->BoundsIn(list);
  const Rect view = list->BoundsIn(list);
  EXPECT_TRUE(view.Contains({mark.Left(), mark.Bottom()}) && view.Contains({mark.Right(), mark.Top()}));
}

// A helper's face is the lender's card alone: nothing of the player's own collection enters it, so the same lender
// shows the same figures on the picker's row and in the friend-request box after the player's own heroes of its job
// and element have gained levels in the battle between.
TEST_F(OutpostScreens, AChosenHelperShowsTheLendersCardAloneWhereverItIsShown) {
  const Ref<CardInfo> mine = user->allCards.Find([](const Ref<CardInfo>& card) { return card->tier() < 3; });
  ASSERT_TRUE(mine);
  const auto lender = New<UserBase>();
  lender->objectId = "lender";
  lender->Nickname = "Lender#1234";
  lender->LastMailFetch = Util::GetServerTime();
  lender->RepresentCard = New<CardInfo>();
  lender->RepresentCard->objectId = "card-lender";
  lender->RepresentCard->MasterCardID = mine->MasterCardID;  // the player holds heroes of its job and element
  lender->RepresentCard->UpdateBasicInfo(0, false);
  FriendManager::Instance().recommendInfos.Clear();
  FriendManager::Instance().recommendInfos.Add(lender);
  const Handle<OutpostReady> ready = OpenReady(0);
  const auto filter = ready->friendSelector->filter;
  for (const auto element :
       {&FriendFilter::OnFireClicked, &FriendFilter::OnWaterClicked, &FriendFilter::OnEarthClicked}) {
    if (ready->friendSelector->friendList->GetDataList<Ref<UserBase>>().Count() > 1) break;
    (filter.Get()->*element)();
    Settle();
  }
  driver->Tap("helper#2");
  Settle();
  const Handle<FriendViewer> chosen = ready->friendSelector->selectedFriend;
  ASSERT_TRUE(chosen && chosen->fi == lender);
  const Ref<CardInfo> lent = chosen->cardViewer->ci;
  EXPECT_EQ(lent->cardStat->teamBonus, (List{0, 0, 0})) << "no bonus of the player's heroes on a borrowed card";
  const auto face = [](const Handle<FriendViewer>& row) {
    return std::pair{row->cardViewer->marks->attack->GetText(), row->cardViewer->marks->recover->GetText()};
  };
  const auto onTheList = face(chosen);
  EXPECT_EQ(onTheList.first, ToText(lender->RepresentCard->attack())) << "the lender's own card";
  EXPECT_EQ(onTheList.second, ToText(lender->RepresentCard->recover()));

  int mates = 0;
  for (const Ref<CardInfo>& card : user->allCards) {
    if (card->GetJob() != mine->GetJob() || card->GetAtb() != mine->GetAtb() || !card->CanBeTeamMate()) continue;
    ++mates;
    card->SetLevel(card->level() + 2);
    card->UpdateBasicInfo(0, false);
  }
  ASSERT_GT(mates, 0) << "the fixture holds a team mate whose levels a bonus would follow";
  const auto box = Open<AskFriendBox>("AskFriendBox", [&](Handle<AskFriendBox> opened) { opened->Init(user, lender); });
  Settle();
  EXPECT_EQ(face(box->friendViewer), onTheList) << "the box shows the helper the list showed";
  FriendManager::Instance().recommendInfos.Clear();
}

TEST_F(OutpostScreens, AWinIsPaidAndLeadsToTheNextDungeon) {
  Connect();
  const Handle<OutpostReady> ready = OpenReady(0);
  driver->Tap("start");
  EXPECT_EQ(hub->toasts.Last(), "Choose a helper first");
  Shot("outpost-choose-helper");
  driver->Tap("helper#1");  // playing alone
  driver->Tap("start");
  driver->WaitUntil([&] { return bool(ready->startedBattle); }, "the battle");
  Settle();
  EXPECT_EQ(Top()->GetName(), "Battle2");
  EXPECT_FALSE(ready->IsActive()) << "hidden under the battle";
  const Ref<GameMaster> engine = PlayStarted(ready, BestCombinationBot);
  ASSERT_TRUE(engine->battleStatus->Clear);

  const int gold = user->Gold;
  const Handle<OutpostResult> result = OpenResult(ready, engine);
  driver->WaitUntil([&] { return result->threeCardPicker->claimBtn->IsActive(); }, "the pick");
  // While the player chooses, the dealt cards rock on their faces; the claim's cards, once dealt, lie still.
  const auto tilted = [](const Handle<Tweener>& rock) {
    const float degrees = std::fmod(std::abs(rock->GetNode()->LocalEuler().z), 360.f);
    return degrees > 0.1f && degrees < 359.9f;
  };
  const List<Handle<Tweener>>& rocking = result->threeCardPicker->cardTweeners;
  ASSERT_EQ(rocking.Count(), 3) << "one on each card's face";
  driver->Wait(0.4f);
  EXPECT_TRUE(rocking.All(tilted));
  Shot("outpost-result-pick");
  // Looked at: a card marked for a change, with the advertisement's button in the membership's place.
  const Handle<ThreeCardPicker> pick = result->threeCardPicker;
  pick->HandleCallback(pick->list[0]);
  pick->ShowAdBtn();
  Shot("outpost-result-pick-marked");
  pick->HandleCallback(pick->list[0]);
  driver->Tap("btnJustClaim");
  int popups = 0;
  driver->WaitUntil(
      [&] {
        if (const auto top = Top(); top && top->GetName() == "RewardPopup") {
          popups += 1;
          top->Close();
        }
        return result->btnNext->IsActive();
      },
      "the buttons");
  // A star step of the chapter needs six stars.
  EXPECT_EQ(popups, user->GetModStarRecord("Outpost", 0) == 3 ? 1 : 0) << "the gem for three stars";
  Shot("outpost-result");
  // The heroes that the win levelled up stand in the experience row's fan, drawn over the result, not under it.
  const Handle<CardExpRewardBar> experience = result->GetNode()->GetInChildren<CardExpRewardBar>();
  ASSERT_TRUE(experience);
  const auto screenOrder = result->GetNode()->Get<Panel>()->DrawnSorting();
  int fanned = 0;
  for (const Handle<CardViewerSimple>& card : experience->highlightRoot->GetAllInChildren<CardViewerSimple>()) {
    ASSERT_TRUE(card->frontSide && card->frontSide->Get<Panel>());
    EXPECT_EQ(card->frontSide->Get<Panel>()->DrawnSorting(), screenOrder) << "a levelled hero's face";
    ++fanned;
  }
  EXPECT_EQ(fanned + experience->cardRoot->GetAllInChildren<CardViewerSimple>().Count(), 3) << "every hero of the pick";
  EXPECT_FALSE(result->threeCardPicker->IsActive()) << "the pick has hidden for the rewards";
  EXPECT_FALSE(rocking.Any(tilted));
  EXPECT_FALSE(rocking.Any([](const Handle<Tweener>& rock) { return rock->IsEnabled(); }));
  EXPECT_GT(user->Gold, gold);
  EXPECT_GE(user->GetModStarRecord("Outpost", 0), 1);
  EXPECT_TRUE(result->btnRetry->IsActive());

  driver->Tap("btnNext");
  Settle();
  EXPECT_TRUE(hub->heard.Contains("DungeonCleared OutpostResult Outpost 0"));
  EXPECT_FALSE(ready) << "the entry screen closes as the message passes";
}

// The battle screen may be closed in the frames while its result loads: the result must not open on its own over the
// map, with its stars shaking a screen that is gone.
TEST_F(OutpostScreens, AResultThatLoadsAfterItsBattleScreenClosedClosesToo) {
  Connect();
  const Handle<OutpostReady> ready = OpenReady(0);
  const Ref<GameMaster> battle = PlayAlone(ready);
  ASSERT_TRUE(battle->battleStatus->Clear);
  const Handle<GameView> view = Top<GameView>();
  ASSERT_TRUE(view);
  view->StartRoutine(view->_BattleEnd(true, 0));
  view->Close();
  engine->StepFor(2);  // past the stars
  EXPECT_FALSE(view);
  EXPECT_FALSE(Top<OutpostResult>()) << "no result without its battle";
}

TEST_F(OutpostScreens, TheChapterMenuLaysItsDungeonsAlongTheRoad) {
  const Handle<OutpostMenu> menu = OpenFirstChapter();
  Shot("outpost-menu");
  ASSERT_EQ(menu->dungeonTokens.Count(), 6);
  EXPECT_TRUE(menu->dungeonTokens[0]->isOpened);
  EXPECT_FALSE(menu->dungeonTokens[1]->isOpened);
  // A dungeon not yet reached stands smaller, and takes no press.
  EXPECT_FLOAT_EQ(menu->dungeonTokens[0]->btnRoot->LocalScale().x, 1);
  EXPECT_FLOAT_EQ(menu->dungeonTokens[1]->btnRoot->LocalScale().x, 0.8f);
  EXPECT_FALSE(menu->dungeonTokens[1]->btn->IsInteractable());
  EXPECT_TRUE(menu->dungeonTokens[0]->cursor->IsActive());
  EXPECT_FALSE(menu->prevChapterButton->IsActive());
  EXPECT_FALSE(menu->nextChapterButton->IsActive());
  EXPECT_TRUE(menu->clearItem->IsActive());
  // The chapter's reward sits on the middle of the last button, its picture on its plate.
  const Handle<Node> lastButton = menu->dungeonTokens.Last()->btn->GetNode();
  EXPECT_EQ(menu->clearItem->GetNode()->Parent(), lastButton);
  const Rect plate = menu->clearItem->Get<Widget>()->BoundsIn(lastButton);
  for (const Handle<Widget>& part : menu->clearItem->GetNode()->GetAllInChildren<Widget>()) {
    if (part->IsActiveInScene())
      EXPECT_TRUE(plate.Grown(-4, -4).Contains(part->BoundsIn(lastButton).Center())) << part->GetNode()->Path();
  }
  EXPECT_NEAR(plate.Center().x, 0, 0.5f);
  EXPECT_NEAR(plate.Center().y, 0, 0.5f);

  // The road's plate carries every dungeon with its stars and name, and ends above the hub's back button, which
  // stands 110 to 166 units over the bottom of the screen, and below the star row.
  const Handle<Node> road = menu->dungeonPath->Find("plate");
  ASSERT_TRUE(road);
  for (const auto [width, height] : {std::pair{540, 960}, {1080, 2340}, {768, 1024}}) {
    Screen::SetSize(width, height);
    engine->StepFrames(3);
    const Rect onPlate = road->Get<Widget>()->BoundsIn(road);
    for (const Handle<OutpostDungeonToken>& token : menu->dungeonTokens) {
      for (const Handle<Widget>& part :
           {token->btn->Get<Widget>(), token->dungeonName->Get<Widget>(), token->dungeonStar->Get<Widget>()}) {
        const Rect bounds = part->BoundsIn(road);
        EXPECT_TRUE(onPlate.Contains({bounds.Left(), bounds.Bottom()}) &&
                    onPlate.Contains({bounds.Right(), bounds.Top()}))
            << part->GetNode()->Path() << " at " << width << " x " << height;
      }
    }
    const Rect screen = menu->Get<Widget>()->BoundsIn(road);
    EXPECT_GT(onPlate.Bottom(), screen.Bottom() + 166) << width << " x " << height;
    EXPECT_LT(onPlate.Top(), menu->chapterStarReward->Get<Widget>()->BoundsIn(road).Bottom())
        << width << " x " << height;
  }
  Screen::SetSize(540, 960);
  engine->StepFrames(3);

  // A name long enough for two lines takes its second line below the first, clear of the button above it.
  const Handle<OutpostDungeonToken> locked = menu->dungeonTokens[1];
  locked->dungeonName->SetText("1-The Far Side of the Hungry Garden");
  engine->StepFrames(2);
  const Handle<Node> button = locked->btn->GetNode();
  const Rect name = locked->dungeonName->BoundsIn(button);
  EXPECT_GT(name.height, 1.5f * locked->dungeonName->fontSize) << "two lines";
  EXPECT_LE(name.Top(), locked->btn->Get<Widget>()->BoundsIn(button).Bottom());

  driver->Tap("OutpostDungeonToken0/btn");
  Settle();
  EXPECT_TRUE(Top<OutpostReady>());
  EXPECT_EQ(menu->lastEnter->ID, 0);
}

// A quest that takes place in one dungeon marks that stop alone, and lists itself on the mark; with the quest done,
// or with none, no stop is marked.
TEST_F(OutpostScreens, AQuestOfOneDungeonMarksItsStopUntilItIsDone) {
  auto& quests = MasterTable::Instance().MasterQuest;
  const auto quest = New<MasterQuest>();
  quest->ID = quests.Count();
  quest->Enabled = true;
  quest->CheckType = "OutpostClear_DungeonID";
  quest->Desc = "QUEST_SWAP_CARDS";
  quest->Repeat = 2;
  quest->CharacterScale = 1;
  const Ref<MasterOutpost> chapter = MasterTable::Instance().MasterOutpost[0];
  quest->Condition = std::to_string(chapter->Dungeons[2]);
  quests.Add(quest);
  const auto progress = New<UserQuestInfo>();
  progress->MasterQuestID = quest->ID;
  user->CurQuests = {progress};

  const auto marked = [](const Handle<OutpostMenu>& menu) {
    return menu->dungeonTokens.Select(
        [](const Handle<OutpostDungeonToken>& token) { return token->questIcon->GetNode()->IsActiveInScene(); });
  };
  const Handle<OutpostMenu> menu = OpenFirstChapter();
  Shot("outpost-menu-quest");
  EXPECT_EQ(marked(menu), (List<bool>{false, false, true, false, false, false}));
  EXPECT_TRUE(Text::Contains(menu->dungeonTokens[2]->questIcon->TOOLTIP_STRING, " - " + quest->GetDesc()));

  progress->Count = 2;
  menu->OnMessage(nullptr, EPopupMsg::UserInfoUpdated, {});
  EXPECT_EQ(marked(menu), List<bool>::Filled(6, false)) << "a quest done places nothing";
}

TEST_F(OutpostScreens, ARefusedClaimCanBeMadeAgainAndALossClosesAtOnce) {
  Connect();
  const Handle<OutpostReady> ready = OpenReady(0);
  const Ref<GameMaster> engine = PlayAlone(ready);
  const Handle<OutpostResult> result = OpenResult(ready, engine);
  const Handle<Node> pickClaim = result->threeCardPicker->claimBtn;
  driver->WaitUntil([&] { return pickClaim->IsActive(); }, "the pick");
  // A free change needs two memberships. The pick keeps its claim, and the player tries again there.
  const auto refuse = [&] {
    result->Send(EPopupMsg::ThreeCardPickerClaim, {List<Value>{0}, true, false});
    driver->WaitUntil([&] { return Top() && Top()->GetName() == "PopupBox"; }, "the refusal");
    Top()->Close();
    Settle();
  };
  refuse();
  EXPECT_TRUE(pickClaim->IsActiveInScene());
  EXPECT_FALSE(result->btnClaim->IsActive()) << "no second way to claim beside the pick's";

  // A pick that has claimed by itself offers nothing more: the screen's claim sends the same claim again.
  pickClaim->SetActive(false);
  refuse();
  ASSERT_TRUE(result->btnClaim->IsActive());
  Shot("outpost-result-claim-again");
  const int gold = user->Gold;
  driver->Tap("btnClaim");
  driver->WaitUntil([&] { return Top()->GetName() == "PopupBox"; }, "the answer");
  Top()->Close();
  EXPECT_EQ(user->Gold, gold) << "the same refused claim again";

  // A loss, by giving up at once.
  const Handle<OutpostReady> second = OpenReady(0);
  driver->Tap("helper#1");
  driver->Tap("start");
  driver->WaitUntil([&] { return bool(second->startedBattle); }, "the second battle");
  const Ref<GameMaster> lost = second->startedBattle;
  if (!lost->battleStatus->Started) lost->Action(New<UserAction>("GameStart"));
  lost->Action(New<UserAction>("ActBattleEnd", 0));
  ASSERT_FALSE(lost->battleStatus->Clear);
  services.events.Clear();
  const Handle<OutpostResult> loss = OpenResult(second, lost);
  driver->WaitUntil([&] { return !loss; }, "the result to close");
  EXPECT_TRUE(services.events.Contains("clear battle"));
}

TEST_F(OutpostScreens, AThreeStarDungeonCanBeSkippedAndBoosted) {
  user->ModStarRecord->Outpost = {3};
  user->ModClearRecord->Outpost = {4};
  const Handle<OutpostReady> ready = OpenReady(0);
  EXPECT_TRUE(ready->boosterBtn->IsActive());
  EXPECT_EQ(ready->boosterEnterPrice->GetText(), "[00FF00]6[-]");
  ASSERT_TRUE(ready->skipMenu->IsActive());
  driver->Tap("skip");
  Settle();
  EXPECT_TRUE(ready->skipMenu->IsShowing());
  // The offer of more free skips stands clear of the line of the free skips.
  const Handle<Button> more = ready->skipMenu->adButton->Get<Button>();
  ASSERT_TRUE(more && more->IsActiveInScene());
  const Handle<Widget> page = ready->Get<Widget>();
  EXPECT_FALSE(more->Get<Widget>()->BoundsIn(page).Overlaps(ready->skipMenu->freeCount->Get<Widget>()->BoundsIn(page)));
  Shot("outpost-ready-skip");
  ready->skipMenu->countSlider->SetValue(0);
  EXPECT_EQ(ready->skipMenu->GetSkipCount(), 1) << "never fewer than one";
  EXPECT_EQ(ready->skipMenu->stamina->GetText(), "3");
  EXPECT_EQ(ready->skipMenu->stamina->GetColor().ToHex(), "FFFFFF");
  // Spent elsewhere: the open panel shows at once that it is short.
  const int stamina = std::exchange(user->Stamina, 0);
  user->LastStaminaSpent = Util::GetServerTime();
  ready->OnMessage(nullptr, EPopupMsg::UserInfoUpdated, {});
  EXPECT_EQ(ready->skipMenu->stamina->GetColor().ToHex(), "FF0000");
  user->Stamina = stamina;
  ready->OnMessage(nullptr, EPopupMsg::UserInfoUpdated, {});
  driver->Tap("skip");
  Settle();
  EXPECT_EQ(Top()->GetName(), "YesNoPopupBox");
  driver->Expect("YesNoPopupBox", " x1?");  // the count as the panel writes it, never "1 times"
  Top()->Close();
  Settle();
  driver->Back();
  EXPECT_FALSE(ready->skipMenu->IsShowing()) << "the back key closes the panel first";
  EXPECT_FALSE(ready->sceneClosed);
}

// Skips beyond the day's free ones take a ticket each. Short of them, the panel says so in red beforehand, and the
// skip offers to get the tickets, in words, and asks nothing of the server.
TEST_F(OutpostScreens, ASkipBeyondTheFreeOnesAsksForTheTicketsItLacks) {
  ASSERT_GE(MasterTable::Const()->MaxSkipCountOnce, 5);
  user->ModStarRecord->Outpost = {3};
  user->ModClearRecord->Outpost = {4};
  user->LastFreeSkipDate = Util::GetServerTime();
  user->LastFreeSkipCount = 0;
  user->LastFreeSkipCount = user->GetRemainFreeSkipCount() - 3;
  user->SkipTicket = 1;
  const Handle<OutpostReady> ready = OpenReady(0);
  const Handle<DungeonSkipMenu> panel = ready->skipMenu;
  driver->Tap("skip");
  Settle();
  panel->countSlider->SetValue(5.0f / MasterTable::Const()->MaxSkipCountOnce);
  EXPECT_EQ(panel->GetSkipCount(), 5);
  EXPECT_EQ((List<bool>{panel->freeCount->IsActive(), panel->ticketCount->IsActive()}), (List<bool>{false, true}));
  EXPECT_EQ(panel->ticketCount->GetText(), "2");
  EXPECT_EQ(panel->ticketCount->GetColor().ToHex(), "FF0000");
  Shot("outpost-ready-skip-tickets");
  const int asked = offline->calls.Count();
  driver->Tap("skip");
  Settle();
  EXPECT_EQ(offline->shown, "ask: Not enough skip tickets: 1 more needed.\nWould you like to get some?");
  EXPECT_EQ(offline->calls.Count(), asked);
  EXPECT_NE(Top()->GetName(), "YesNoPopupBox") << "no skip is offered";
}

TEST_F(OutpostScreens, AnInterruptedBattleFindsItsDungeonInTheChapter) {
  const Handle<OutpostMenu> menu = OpenFirstChapter();
  const ModeBattle::EntryOpener open = ModeBattle::ResumeEntry("Outpost");
  ASSERT_TRUE(open);
  const auto entry = New<Handle<ScenePopupController>>();
  ASSERT_TRUE(open(menu, 1, [entry](Handle<ScenePopupController> screen) { *entry = screen; }));
  Settle();
  const Handle<OutpostReady> ready = entry->As<OutpostReady>();
  ASSERT_TRUE(ready);
  EXPECT_EQ(ready->dungeon->ID, 1);
  EXPECT_EQ(Top(), *entry) << "over the chapter, which the player returns to";
  EXPECT_FALSE(open(menu, 99999, {})) << "no such dungeon";
  EXPECT_FALSE(open(hub, 1, {})) << "no chapter";
  EXPECT_FALSE(ModeBattle::ResumeEntry("Nowhere"));
}

TEST_F(OutpostScreens, AWinWithoutCardsToPickStillLeadsOn) {
  Connect();
  const Handle<OutpostReady> ready = OpenReady(0);
  const Ref<GameMaster> engine = PlayAlone(ready);
  user->PreDefinedThreeCards.Clear();
  const Handle<OutpostResult> result = OpenResult(ready, engine);
  driver->WaitUntil(
      [&] {
        if (const auto top = Top(); top && top->GetName() == "RewardPopup") top->Close();
        return result->btnRetry->IsActive();
      },
      "the buttons");
  EXPECT_FALSE(result->threeCardPicker->claimBtn->IsActive());
  EXPECT_GE(user->GetModStarRecord("Outpost", 0), 1);
}

TEST_F(OutpostScreens, AFirstClearDrawsTheRoadAndOpensTheNextDungeon) {
  const Handle<OutpostMenu> menu = OpenFirstChapter();
  menu->OpenDungeon(MasterTable::Instance().MasterOutpostDungeon[0]);
  Settle();
  EXPECT_FALSE(menu->IsActive()) << "hidden under the entry screen";
  // The result of a first win, as it climbs through the entry screen.
  user->ModStarRecord->Outpost = {2};
  user->ModClearRecord->Outpost = {5};
  Top<OutpostReady>()->Send(EPopupMsg::DungeonCleared, {"Outpost", 0});
  engine->StepFor(1.2f);
  EXPECT_TRUE(menu->holdUpdateDungeonToken);
  EXPECT_TRUE(menu->dungeonTokens[0]->cleared->IsActive());
  engine->StepFor(4);
  EXPECT_FALSE(menu->holdUpdateDungeonToken);
  EXPECT_TRUE(menu->dungeonTokens[1]->isOpened);
  const Handle<OutpostReady> next = Top<OutpostReady>();
  ASSERT_TRUE(next) << "the next dungeon's entry opens by itself";
  EXPECT_EQ(next->dungeon->ID, 1);

  // Closed in the middle of the show, the menu takes its wait box with it.
  next->Send(EPopupMsg::DungeonCleared, {"Outpost", 1});
  engine->StepFor(0.5f);
  EXPECT_TRUE(hub->waitBox->IsActiveInScene());
  menu->Close();
  engine->StepFor(0.5f);
  EXPECT_FALSE(hub->waitBox->IsActiveInScene());
}

TEST_F(OutpostScreens, AHardLevelCostsMoreAndShowsItsBuffs) {
  Preferences::SetInt("OutpostHardLevel", 1);
  const Handle<OutpostReady> ready = OpenReady(0);
  Shot("outpost-ready-hard");
  EXPECT_EQ(ready->enterPrice->GetText(), "5");
  EXPECT_TRUE(ready->buffViewer->IsActive());
  EXPECT_EQ(ready->eventGrid->GetNode()->LocalPosition().y, ready->oriEventGridPosition.y - 40);
  EXPECT_TRUE(ready->outpostDifficulty->Find("1")->IsActive());
  const Handle<Widget> page = ready->Get<Widget>();
  const Rect name = ready->dungeonPreviewPanel->dungeonName->BoundsIn(page);
  const Rect badge = ready->outpostDifficulty->Find("1")->Get<Widget>()->BoundsIn(page);
  EXPECT_LE(badge.Top(), name.Bottom()) << "the level's badge stands clear below the stage's name";
  Preferences::SetInt("OutpostHardLevel", 0);
}

// Each hard level dresses the chapter's dungeons in its own art, which has to be there to be seen; the normal level
// keeps the disc of the scene.
TEST_F(OutpostScreens, AHardLevelDressesTheChapterMenusDungeons) {
  for (const auto& [level, art] : {std::pair{0, ""}, {1, "new_dungeon_-icon_3"}, {2, "new_dungeon_-icon_2"}}) {
    Preferences::SetInt("OutpostHardLevel", level);
    const Handle<OutpostMenu> menu = OpenFirstChapter();
    if (level == 1) Shot("outpost-menu-hard");
    for (const Handle<OutpostDungeonToken>& token : menu->dungeonTokens) {
      const Ref<Texture> look = token->btn->Get<Sprite>()->GetTexture();
      EXPECT_EQ(look ? look->Name() : "", art) << "level " << level << ", " << token->GetNode()->Name();
    }
    menu->Close();
    Settle();
  }
  Preferences::SetInt("OutpostHardLevel", 0);
}

TEST_F(OutpostScreens, TheEventStripShowsTheStrongestOfEachKind) {
  const auto event = [](const std::string& kind, double value) {
    const auto row = New<EnchantEvent>();
    row->Atb = "Outpost";
    row->Param1 = kind;
    row->Param2 = value;
    row->Desc = "MORE_{0}";
    row->DayOfWeek = -1;
    row->BeginDate = ServerDateTime(DateTime(2000, 1, 1));
    row->EndDate = ServerDateTime(Util::GetServerTime().AddHours(1));
    return row;
  };
  services.running = {event("Gold", 2), event("Exp", 1.5), event("Gold", 3), event("Exp", 1.5)};
  services.running.Last()->Desc = "SECOND_{0}";
  const Handle<OutpostReady> ready = OpenReady(0);
  const auto shown = ready->eventGrid->eventList->GetDataList<Ref<EnchantEvent>>();
  ASSERT_EQ(shown.Count(), 2);
  EXPECT_EQ(shown[0]->Param2, 3) << "the stronger gold bonus, in the place of the first";
  EXPECT_EQ(shown[1]->Desc, "MORE_{0}") << "of equals, the first";
  services.running.Clear();
}

}  // namespace
