#include "app/hub/home/main_card_table.h"
#include "app/hub/home/table_props.h"
#include "app/hub/main_menu.h"
#include "app/road/summon_road.h"
#include "app/road/top_screen_whole.h"
#include "app/tutorial/tutorial_system.h"
#include "base/not_yet.h"
#include "battle/model/card_info.h"
#include "battle/view/results/reward_popup.h"
#include "core/local_text.h"
#include "core/record_copy.h"
#include "core/server_clock.h"
#include "data/master/const_value.h"
#include "data/master/gacha_shop_price.h"
#include "data/master/gacha_table.h"
#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/player/event_records.h"
#include "data/player/user_info.h"
#include "features/cards/book/card_book.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/gacha/gacha_event.h"
#include "features/gacha/gacha_screens.h"
#include "platform/render/camera.h"
#include "platform/render/renderers.h"
#include "platform/render/screen.h"
#include "platform/scene/front_end.h"
#include "platform/scene/scene.h"
#include "platform/scene/seen_places.h"
#include "platform/widgets/input.h"
#include "platform/widgets/label.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/sprite.h"
#include "testing.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/widgets/cards/menu_card_viewer.h"
#include "ui/widgets/decks/deck_pictures.h"

namespace {

constexpr int kHeroSummon = 1;
constexpr int kGuaranteeStart = 45;  // five summons short of the legend that the hero summon promises

// A player of a few days summons by touch, against a real server process: one hero with a ticket and ten with
// diamonds on the hero summon, each revealed card by card, the legend guarantee counted down to its legend, then a
// selection gacha rolled, rolled again and kept; a restart finds every hero.
class GachaRoad : public SummonRoadTest {
 protected:
  void Shot(const std::string& name) override { LiveGameTest::Shot("gacha-" + name); }

  static Handle<GachaDetailMenu> Detail() { return Scenes::Find<GachaDetailMenu>(); }
  static int Count(const Ref<UserInfo>& user, int master) {
    return user->allCards.Count([&](const Ref<CardInfo>& card) { return card->MasterCardID == master; });
  }

  void StartsWithAWeeksSelection();
  void OpensTheHeroSummonPastItsLesson();
  void SummonsOneHeroWithTheTicket();
  void SummonsTenForDiamondsDownToTheLegend();
  void ReadsTheOddsAndGoesBackToTheMenu();
  void RollsTheSelectionTwiceAndKeepsIt();
  void ExpectTheOfferInSight();
  void FindsEveryHeroAfterARestart();

  int goal = 0;      // summons to the promised legend
  int cash = 0;      // before the first summon
  int afterOne = 0;  // the guarantee's count after each summon
  int afterTen = 0;
  List<int> tenHeroes;
  List<int> kept;  // the selection's heroes
};

void GachaRoad::StartsWithAWeeksSelection() {
  FirstStart();
  Quit();
  // A week's selection, as a guide quest's reward gives it.
  const Dict selection{
      {"EndDate", DateTime::UtcNow().AddDays(7)}, {"Extra", 1}, {"SelectionGachaCards", List<Value>{}}};
  SeedPlayer([&](Dict& profile) {
    profile.Set("Cash", 50'000);
    profile.Set("DiaSummonTicket", 1);
    profile.Set("LegendGuaranteeCount", kGuaranteeStart);
    profile.Set("SelectionGachaList", List<Value>{Value(selection)});
  });
  Launch();
  WaitForHub();
  ASSERT_EQ(Player()->SelectionGachaList.Count(), 1);
  goal = MasterTable::Instance().CardGachaShop[kHeroSummon]->LegendGuaranteeGoal();
}

// The summon menu from the hub's bar, where the lesson of the selection summon points, and pays once; then the hero
// summon's page with its guarantee.
void GachaRoad::OpensTheHeroSummonPastItsLesson() {
  WaitForLesson("summon");
  Shot("lesson");
  Tap("summon");
  driver->WaitUntil([] { return bool(Scenes::Find<GachaMenu>()); }, "the summon menu");
  Tap("RewardPopup/button");
  driver->WaitUntil([] { return !TutorialSystem::IsAnyShowing(); }, "the lesson's end");
  driver->Wait(1);
  Shot("menu");
  const Ref<UserInfo> me = Player();
  ExpectTheBarsPurseOver(Scenes::Find<GachaMenu>()->GetNode(),
                         {{"friendPoint", me->FriendPoint},
                          {"legendTicket", me->LegendTicket},
                          {"diaSummonTicket", me->DiaSummonTicket},
                          {"mythSummonTicket", me->MythSummonTicket},
                          {"equipmentTicket", me->EquipmentTicket},
                          {"runeTicket", me->RuneTicket}},
                         "the summons");
  Tap("heroSummon/button");
  driver->WaitUntil([] { return bool(Detail()); }, "the hero summon's page");
  driver->Wait(1);
  Shot("detail");
  EXPECT_EQ(Detail()->guaranteeCountLabel->GetText(), Format("{0} / {1}", kGuaranteeStart, goal));
  // The shipped event that hatches the ember wyrmling in the hero summon tags the page.
  EXPECT_TRUE(driver->IsVisible("GachaDetailMenu/addToGachaEventTag"));
}

// One hero, paid with the ticket: no question is asked, as no diamond is spent.
void GachaRoad::SummonsOneHeroWithTheTicket() {
  cash = Player()->Cash;
  Tap("single");
  const List<Handle<UIListItemGachaCard>> one = LaidOut(1);
  Shot("one-face-down");
  const int firstHero = one[0]->data->ci->MasterCardID;
  PlayReveal("one");
  Shot("one");
  EXPECT_EQ(Player()->DiaSummonTicket, 0);
  EXPECT_EQ(Player()->Cash, cash);
  EXPECT_GE(Count(Player(), firstHero), 1);
  afterOne = Player()->LegendGuaranteeCount;
  EXPECT_TRUE(afterOne == kGuaranteeStart + 1 || afterOne == 0) << afterOne;
  Tap("GachaGetView/close");
  driver->WaitUntil([] { return !Reveal() && Detail()->IsActiveInScene(); }, "the page again");
  EXPECT_EQ(Detail()->guaranteeCountLabel->GetText(), Format("{0} / {1}", afterOne, goal));
}

// The diamonds that the bonus pays for each hero drawn more than once within a summon, by its tier and count.
int BonusCash(const List<Handle<UIListItemGachaCard>>& drawn, const List<int>& heroes) {
  int bonusCash = 0;
  for (int i = 0; i < drawn.Count(); ++i) {
    const Ref<CardInfo>& card = drawn[i]->data->ci;
    if (heroes.IndexOf(card->MasterCardID) != i) continue;
    const int copies = heroes.Count([&](int id) { return id == card->MasterCardID; });
    const Ref<GachaBonus> bonus = MasterTable::Instance().GachaBonus.Find(
        [&](const Ref<GachaBonus>& row) { return row->Tier == card->GetMasterCard()->Tier && row->Count == copies; });
    for (const Ref<GeneralReward>& reward : bonus ? bonus->Reward : List<Ref<GeneralReward>>()) {
      if (reward->RewardType == "Cash") bonusCash += reward->RewardValue;
    }
  }
  return bonusCash;
}

// Ten heroes for diamonds, after the question: within ten, the guarantee's count reaches its legend.
void GachaRoad::SummonsTenForDiamondsDownToTheLegend() {
  Tap("multi");
  Tap("yes");
  const List<Handle<UIListItemGachaCard>> ten = LaidOut(10);
  Shot("ten-face-down");
  // A drag over the first row of cards turns each card it passes.
  Input::InjectPointer(OnScreen(ten[0]->cardViewer->GetNode()), true);
  for (int i = 1; i <= 2; ++i) {
    driver->Wait(0.1f);
    Input::InjectPointer(OnScreen(ten[i]->cardViewer->GetNode()), true);
  }
  driver->Wait(0.1f);
  Input::InjectPointer(OnScreen(ten[2]->cardViewer->GetNode()), false);
  driver->Wait(0.3f);
  EXPECT_TRUE(ten[0]->flipped || Reveal()->waiting) << "a drag turns the cards under it";
  bool legend = false;
  List<std::string> newHeroes;
  for (const auto& row : ten) {
    tenHeroes.Add(row->data->ci->MasterCardID);
    legend = legend || row->data->ci->tier() >= 3;
    if (row->data->ci->Plus == 0) newHeroes.Add(row->data->ci->GetMasterCard()->GetName());
  }
  PlayReveal("ten");
  ShowATickerLine();
  Shot("ten");
  // Its buttons stand below the hub's back button, which closes it too, at every size.
  for (const auto& [width, height] : {std::pair{768, 1024}, std::pair{540, 1260}, std::pair{540, 960}}) {
    Screen::SetSize(width, height);
    driver->Wait(0.1f);
    const Rect back = SeenPlace(game->GetFrontEnd(), MainMenu::Instance->backBtn);
    ASSERT_FALSE(back.IsEmpty());
    EXPECT_FALSE(SeenPlace(game->GetFrontEnd(), Reveal()->closeButtons->GetNode()).Overlaps(back)) << width;
    ExpectMarksClearOfTheMasteries(Format("ten at {0}x{1}", width, height));
    ExpectRowsClearOfOneAnotherAndOfTheCounters(Format("ten at {0}x{1}", width, height));
  }
  // Each new hero of the ten is named among what the draw gave, as a hero drawn alone is named under its card.
  for (const std::string& name : newHeroes) {
    EXPECT_TRUE(rewardWords.Any([&](const std::string& words) { return words.find(name) != std::string::npos; }))
        << name << " is named nowhere";
  }
  // A hero drawn more than once within the ten pays the bonus of its tier and count, diamonds among it.
  const int bonusCash = BonusCash(ten, tenHeroes);
  EXPECT_EQ(Player()->Cash, cash - MasterTable::Instance().CardGachaShop[kHeroSummon]->CurrencyAmount10 + bonusCash);
  EXPECT_TRUE(legend || afterOne == 0) << "the guarantee gives a legend within the ten";
  afterTen = Player()->LegendGuaranteeCount;
  // The count starts again at a legend; a ten without one (after a single draw that was a legend) adds up.
  if (legend) {
    EXPECT_LT(afterTen, 10) << "the count starts again at the legend";
  } else {
    EXPECT_EQ(afterTen, afterOne + 10);
  }
  EXPECT_GE(Player()->MythGachaCounter, 10) << "diamond summons fill the myth counter";
  Tap("GachaGetView/close");
  driver->WaitUntil([] { return !Reveal() && Detail()->IsActiveInScene(); }, "the page again");
  EXPECT_EQ(Detail()->guaranteeCountLabel->GetText(), Format("{0} / {1}", afterTen, goal));
}

void GachaRoad::ReadsTheOddsAndGoesBackToTheMenu() {
  Tap("chances");
  driver->WaitUntil([] { return bool(Scenes::Find<GachaChancePopup>()); }, "the odds");
  driver->Wait(1);
  Shot("odds");
  EXPECT_GT(Scenes::Find<GachaChancePopup>()->chanceUIList->GetAllItems<UIListItemBase>().Count(), 40);
  CloseByTheHubsBackButtonOnItsBar("CardGachaChancePopup");
  Tap("backBtn");  // the hub's, at the end of the summon's bar
  driver->WaitUntil([] { return !Detail() && Scenes::Find<GachaMenu>()->IsActiveInScene(); }, "the menu again");
}

// The offer lies whole under the selection's words, each hero-piece mark in front of the cards around it, and the
// view's close keeps its own name.
void GachaRoad::ExpectTheOfferInSight() {
  const Handle<CardGachaGetView> view = Reveal();
  const Handle<Node> words = Scenes::Find<SelectionGachaMenu>()->GetNode()->FindDeep("info");
  ASSERT_TRUE(view && words);
  const List<SeenWidget> seen = game->GetFrontEnd().VisibleWidgets();  // back to front
  const auto cardOf = [](const Handle<Node>& node) {
    return node ? node->GetInParents<UIListItemGachaCard>() : nullptr;
  };
  for (int i = 0; i < seen.Count(); ++i) {
    const Handle<UIListItemGachaCard> card = cardOf(seen[i].node);
    if (!card) continue;
    for (const SeenWidget& word : seen) {
      if (word.node->IsInside(words)) {
        EXPECT_FALSE(word.place.Overlaps(seen[i].place)) << seen[i].node->Path() << " on the words " << word.text;
      }
    }
    if (seen[i].node != card->heroPieceCnt->GetNode() || seen[i].text.empty()) continue;
    for (int above = i + 1; above < seen.Count(); ++above) {
      const Handle<UIListItemGachaCard> other = cardOf(seen[above].node);
      EXPECT_FALSE(other && other != card && seen[above].place.Overlaps(seen[i].place))
          << seen[above].node->Path() << " over the hero-piece mark " << seen[i].text;
    }
  }
  // Beside "Summon again" and "Keep these" the close keeps its one face.
  driver->Expect("closeButtons/close", ClientUtil::GetLocalStr("CODE_OK"));
  // The offer's close stands in one row with the selection's two buttons, at their left, clear of the back button.
  FrontEnd& frontEnd = game->GetFrontEnd();
  const Handle<Node> menu = Scenes::Find<SelectionGachaMenu>()->GetNode();
  const Rect close = SeenPlace(frontEnd, view->closeButtons->GetNode()->Find("close"));
  const Rect back = SeenPlace(frontEnd, MainMenu::Instance->backBtn);
  for (const char* name : {"reroll", "confirm"}) {
    const Rect button = SeenPlace(frontEnd, menu->FindDeep(name));
    EXPECT_NEAR(button.Center().y, close.Center().y, 2) << name;
    EXPECT_GT(button.Left(), close.Right()) << name;
    EXPECT_FALSE(button.Overlaps(back)) << name;
  }
  EXPECT_FALSE(close.Overlaps(back));
}

// The selection gacha: ten rolled, rolled again without asking twice, and kept.
void GachaRoad::RollsTheSelectionTwiceAndKeepsIt() {
  Tap("selectionGacha");
  driver->WaitUntil([] { return bool(Scenes::Find<SelectionGachaMenu>()); }, "the selection");
  driver->Wait(1);
  Shot("selection");
  // The hub's back button closes it: the screen has none of its own, and the table's touch area leaves it free.
  EXPECT_FALSE(Scenes::Find<SelectionGachaMenu>()->GetNode()->FindDeep("back"));
  EXPECT_TRUE(driver->IsFree("backBtn")) << "the hub's back button under the selection";
  // What it may offer, in the codex of its gacha, over the selection, which comes back as the codex goes.
  const Handle<SelectionGachaMenu> selection = Scenes::Find<SelectionGachaMenu>();
  Tap("itemList");
  driver->WaitUntil([&] { return Scenes::Find<CardBook>() && !selection->IsActiveInScene(); }, "the selection's codex");
  Shot("selection-codex");
  driver->Back();
  driver->WaitUntil([&] { return !Scenes::Find<CardBook>() && selection->IsActiveInScene(); }, "the selection again");
  Tap("roll");
  LaidOut(10);
  PlayReveal("first offer");
  driver->WaitUntil([] { return Scenes::Find<SelectionGachaMenu>()->IsActiveInScene(); }, "the offer");
  const List<int> firstOffer = Player()->SelectionGachaList[0]->SelectionGachaCards;
  ASSERT_EQ(firstOffer.Count(), 10);
  Shot("offer");
  ExpectTheOfferInSight();
  // The first offer's cards are thrown away before the second's come.
  const Handle<CardGachaGetView> firstView = Reveal();
  Tap("reroll");
  driver->Expect("checkText", ClientUtil::GetLocalStr("DONT_ASK_AGAIN"));
  Shot("reroll-ask");
  Tap("yes");
  driver->WaitUntil([&] { return !firstView && Reveal(); }, "the first offer to go");
  LaidOut(10);
  PlayReveal("second offer");
  // An offer that may still be thrown away is named as nothing received; the pieces of each copy of a hero are named
  // by the mark on its card, whose hero a tap on the card names.
  EXPECT_TRUE(rewardWords.Empty()) << "a rewards box for an offer: " << Text::Join(rewardWords, " / ");
  for (const Handle<UIListItemGachaCard>& row : Reveal()->Rows()) {
    const Ref<CardInfo>& card = row->data->ci;
    const Ref<MasterCard> master = card->GetMasterCard();
    if (card->Plus == 0 || master->HeroPiece < 1) continue;
    ASSERT_TRUE(row->heroPieceTooltip);
    EXPECT_TRUE(row->getHeroPiece->IsActiveInScene()) << master->GetName();
    EXPECT_TRUE(Text::Contains(row->heroPieceTooltip->desc, ClientUtil::GetLocalStr(master->Name)))
        << row->heroPieceTooltip->desc;
  }
  driver->WaitUntil([] { return Scenes::Find<SelectionGachaMenu>()->IsActiveInScene(); }, "the second offer");
  kept = Player()->SelectionGachaList[0]->SelectionGachaCards;
  ASSERT_FALSE(Scenes::Find<CardMenu>());
  Shot("second-offer");
  ExpectTheOfferInSight();
  // What each card of the offer shows, its copies counted, it shows once kept, with the stats that the card menu
  // gives the hero at that count: the share of its team mates too, some of whom the selection may just have brought.
  const auto shown = [] {
    return Reveal()->Rows().Select([](const Handle<UIListItemGachaCard>& row) {
      const Ref<CardInfo>& card = row->cardViewer->ci;
      return Format("{0} +{1}", card->MasterCardID, card->Plus);
    });
  };
  const List<std::string> offered = shown();
  Tap("confirm");
  Tap("yes");
  driver->WaitUntil([] { return Player()->SelectionGachaList[0]->EndDate < Util::GetServerTime(); }, "the selection");
  driver->Wait(1);
  Shot("kept");
  EXPECT_EQ(shown(), offered);
  for (const Handle<UIListItemGachaCard>& row : Reveal()->Rows()) {
    const Ref<CardInfo>& card = row->cardViewer->ci;
    const Ref<CardInfo> held = Player()->allCards.Find([&](const Ref<CardInfo>& own) { return own->ID == card->ID; });
    ASSERT_TRUE(held) << card->MasterCardID;
    const Ref<CardInfo> onTheMenu = Util::DeepCopy(held);
    onTheMenu->Plus = card->Plus;
    onTheMenu->ResetStat();
    onTheMenu->UpdateBasicInfo(0, false);
    onTheMenu->CalcTeamBonus(Player());
    for (const StatType stat : {StatType::Atk, StatType::Hth}) {
      EXPECT_EQ(card->GetStat(stat), onTheMenu->GetStat(stat)) << card->MasterCardID << " +" << card->Plus;
    }
  }
  for (const auto& [width, height] : {std::pair{768, 1024}, std::pair{540, 1260}, std::pair{540, 960}}) {
    Screen::SetSize(width, height);
    driver->Wait(0.1f);
    ExpectMarksClearOfTheMasteries(Format("the kept selection at {0}x{1}", width, height));
  }
  driver->Expect("closeButtons/close", ClientUtil::GetLocalStr("CODE_OK"));
  for (const int master : kept) EXPECT_GE(Count(Player(), master), 1) << master;
}

// After a restart every summoned hero is in the collection, and the selection is over.
void GachaRoad::FindsEveryHeroAfterARestart() {
  const int heroes = Player()->allCards.Count();
  Launch();
  WaitForHub();
  EXPECT_EQ(Player()->allCards.Count(), heroes);
  for (const int master : tenHeroes) EXPECT_GE(Count(Player(), master), 1) << master;
  for (const int master : kept) EXPECT_GE(Count(Player(), master), 1) << master;
  EXPECT_EQ(Player()->LegendGuaranteeCount, afterTen);
  EXPECT_FALSE(Player()->SelectionGachaList.Any([](const auto& gacha) {
    return gacha->EndDate >= Util::GetServerTime();
  })) << "a kept selection does not come back";
}

}  // namespace

TEST_F(GachaRoad, HeroesAreSummonedOneAndTenAtATimeTheGuaranteeFallsAndASelectionIsKeptAndAllOfItLastsARestart) {
  ASSERT_NO_FATAL_FAILURE(StartsWithAWeeksSelection());
  OpensTheHeroSummonPastItsLesson();
  SummonsOneHeroWithTheTicket();
  SummonsTenForDiamondsDownToTheLegend();
  ReadsTheOddsAndGoesBackToTheMenu();
  ASSERT_NO_FATAL_FAILURE(RollsTheSelectionTwiceAndKeepsIt());
  FindsEveryHeroAfterARestart();
}

// A hundred heroes for gold, by a grown player: the list of the heroes it brought makes room for the hub's frame once
// it ends, at each of the three sizes, the table's masteries stay under its rows, and the hub's back button, clear of
// the list's buttons, closes it. The heroes held before keep their own copies' count.
TEST_F(GachaRoad, AHundredHeroesListStandsClearOfTheFrameAndOverTheTable) {
  FirstStart();
  SeedPlayer([](Dict& profile) { profile.Set("Gold", 9'000'000); });
  Launch();
  WaitForHub();
  Tap("summon");
  driver->WaitUntil([] { return bool(Scenes::Find<GachaMenu>()); }, "the summon menu");
  driver->Wait(1);
  Tap("goldSummon/button");
  driver->WaitUntil([] { return bool(Detail()); }, "the gold summon's page");
  driver->Wait(1);
  Map<int, int> plus;  // each held hero's copies, which a summon's copies leave as they are: they pay pieces
  for (const Ref<CardInfo>& card : Player()->allCards) plus.Set(card->ID, card->Plus);
  Tap("multi100");
  const auto list = [] { return Scenes::Find<CardGachaGetListView>(); };
  driver->WaitUntil(
      [&] {
        if (driver->IsVisible("RewardPopup/button")) driver->Tap("RewardPopup/button");
        return list() && list()->canClose && !Scenes::Find<RewardPopUp>();
      },
      "the list's end");
  driver->Wait(1.5f);
  Shot("hundred-end");
  for (const Ref<CardInfo>& card : Player()->allCards) {
    if (plus.Contains(card->ID)) EXPECT_EQ(card->Plus, plus.GetOr(card->ID)) << card->GetMasterCard()->GetName();
  }
  const Handle<Node> rows = list()->scrollView->GetNode();
  const Handle<Node> back = MainMenu::Instance->backBtn;
  std::optional<Rect> backPlace;
  const auto painted = [](const SeenWidget& seen) { return seen.node->Get<BasicSprite>() || seen.node->Get<Label>(); };
  const auto placeOf = [&](const List<SeenWidget>& drawn, const Handle<Node>& root) {
    std::optional<Rect> place;
    for (const SeenWidget& seen : drawn) {
      if (painted(seen) && seen.node->IsInside(root)) place = place ? place->Union(seen.place) : seen.place;
    }
    return place;
  };
  for (const auto& [width, height] : {std::pair{768, 1024}, std::pair{540, 1260}, std::pair{540, 960}}) {
    Screen::SetSize(width, height);
    driver->Wait(0.2f);
    const std::string where = Format("the hundred's list at {0}x{1}", width, height);
    ExpectTheTopScreenWholeOver(game->GetFrontEnd(), where);
    const List<SeenWidget> drawn = game->GetFrontEnd().VisibleWidgets();
    backPlace = placeOf(drawn, back);
    const std::optional<Rect> buttons = placeOf(drawn, list()->closeGroup);
    ASSERT_TRUE(backPlace && buttons) << where;
    EXPECT_FALSE(backPlace->Overlaps(*buttons)) << where << ": the hub's back button and the list's buttons";
    // The rows stand above the table's strip of masteries, ten of them in view.
    const std::optional<Rect> rowsPlace = placeOf(drawn, rows);
    ASSERT_TRUE(rowsPlace) << where;
    for (const Handle<UIListItemCardTableMastery>& token : MainCardTable::Instance->mastery->masterys) {
      const Handle<Node> at = token->background->GetNode();
      if (!at->IsActiveInScene()) continue;
      const Rect picture = token->background->LocalRect();
      const float top = Camera::ForLayer(at->Layer())->WorldToScreen(at->ToWorld({0, picture.Top(), 0})).y;
      EXPECT_GT(rowsPlace->Bottom(), top) << where << ": the table's " << at->Path() << " under the rows";
    }
    const List<SeenWidget> plates = drawn.Where([&](const SeenWidget& seen) {
      const Handle<Node> above = seen.node->Parent();
      return seen.node->Get<Plate>() && above && above->Get<UIList_CardSummonResultBar>();
    });
    float tallest = 0;
    for (const SeenWidget& plate : plates) tallest = std::max(tallest, plate.place.height);
    EXPECT_GE(plates.Count([&](const SeenWidget& plate) { return plate.place.height > tallest - 1; }), 10) << where;
  }
  TapAt(placeOf(game->GetFrontEnd().VisibleWidgets(), rows)->Center());
  driver->Wait(0.5f);
  ASSERT_TRUE(list()) << "a touch on the rows keeps the list";
  TapAt(backPlace->Center());
  driver->WaitUntil([&] { return !list() && Detail()->IsActiveInScene(); }, "the back button to close the list");
}

// Two selections running: the summons list them on a page of their own, which the hub's back button closes from the
// room that the list leaves it.
TEST_F(GachaRoad, TwoRunningSelectionsAreListedOnAPageThatTheHubsBackButtonCloses) {
  FirstStart();
  Quit();
  const auto selection = [](int days) {
    return Value(
        Dict{{"EndDate", DateTime::UtcNow().AddDays(days)}, {"Extra", 1}, {"SelectionGachaCards", List<Value>{}}});
  };
  SeedPlayer([&](Dict& profile) { profile.Set("SelectionGachaList", List<Value>{selection(7), selection(3)}); });
  Launch();
  WaitForHub();
  Tap("summon");
  driver->WaitUntil([] { return bool(Scenes::Find<GachaMenu>()); }, "the summon menu");
  driver->Wait(1);
  if (driver->IsVisible("RewardPopup/button")) Tap("RewardPopup/button");  // the summon's lesson pays on the way
  driver->WaitUntil([] { return !TutorialSystem::IsAnyShowing(); }, "the lesson's end");
  Tap("selectionList");
  driver->WaitFor("SelectionGachaListMenu/selectionGacha#2");
  Shot("selections");
  CloseByTheHubsBackButton("SelectionGachaListMenu");
  EXPECT_TRUE(Scenes::Find<GachaMenu>()) << "the summons again";
}
