/*
 * Checks the widgets around a stage: the formation preview, stars and goals, the rune range,
 * chapter states and roads, the question a full store asks with the card book behind it, and the
 * paged details. Where a widget is shown from a template, its methods are called directly and the
 * result is read at once; the store tests go through real pop-ups, so they settle before they look
 * for the top screen. Player records, preferences and master rows serve as input, and the tests
 * set them before the call that reads them.
 */
#include "app/world_map/tokens/outpost_token.h"
#include "battle/model/card_info.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/view/widgets/monster_viewer_base.h"
#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "data/master/master_monster.h"
#include "data/master/master_outpost.h"
#include "data/master/master_rune.h"
#include "data/master/master_table.h"
#include "features/cards/book/card_book.h"
#include "features/modes/outpost/outpost_menu.h"
#include "features/modes/outpost/outpost_widgets.h"
#include "features/modes/stages/confirm_dungeon_enter.h"
#include "features/modes/stages/dungeon_detail_info.h"
#include "features/modes/stages/dungeon_preview_panel.h"
#include "platform/device/preferences.h"
#include "platform/render/renderers.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/characters/sprite_animation.h"
#include "ui/framework/parts/combo_box.h"
#include "ui/screen_fixture.h"

namespace {

using StageWidgets = ScreenTest;

// The master IDs run from 0 to count - 1, so the ID found in a slot tells which entry of the list
// filled it.
List<Ref<MonsterInfo>> Monsters(int count) {
  List<Ref<MonsterInfo>> monsters;
  for (int id = 0; id < count; ++id) {
    const auto monster = New<MonsterInfo>();
    monster->Generate(nullptr, id, 1, 1);
    monsters.Add(monster);
  }
  return monsters;
}

TEST_F(StageWidgets, TheFormationFillsItsSideSlotsInOrder) {
  const auto panel = Show<DungeonPreviewPanel>(R"(<Use template="Stages/Preview"/>)");
  // Reads the slots as master IDs, with -1 for a hidden one. The centre comes first and the four
  // sides follow.
  const auto shown = [&] {
    return panel->monsters.Select(
        [](const Handle<MonsterViewerBase>& slot) { return slot->IsActive() ? slot->Monster()->MasterMonsterID : -1; });
  };
  // Without a centre, the last monster of the list takes it.
  List<Ref<MonsterInfo>> three = Monsters(3);
  // The monster moved to the centre is taken out of the caller's list: 0, 1, 2 puts 2 in the
  // centre and leaves 0, 1. With the fourth argument true, those two are repeated until the four
  // sides are full; the later calls pass false and leave the spare sides hidden.
  panel->SetMonsters(three, nullptr, false, true, "", false, "");
  EXPECT_EQ(shown(), (List<int>{2, 0, 1, 0, 1}));
  EXPECT_EQ(three.Count(), 2);
  List<Ref<MonsterInfo>> two = Monsters(2);
  // A centre given by the caller, here monster 3, is used as it is, and the list fills the sides
  // from the first one on.
  panel->SetMonsters(two, Monsters(4).Last(), false, false, "", false, "");
  EXPECT_EQ(shown(), (List<int>{3, 0, 1, -1, -1}));
  // A figure made again stands on a shadow of its own, not on the one its slot's last figure took to the pool.
  for (const Handle<MonsterViewerBase>& slot : panel->monsters) {
    if (!slot->IsActive() || !slot->animViewer) continue;
    EXPECT_TRUE(slot->shadow && slot->shadow == slot->animViewer->simpleShadow);
    EXPECT_TRUE(slot->shadow->IsActiveInScene());
  }
  List<Ref<MonsterInfo>> alone = Monsters(2);
  // With the sixth argument true and no centre given, no monster is moved up: both stay at the
  // sides and the centre is hidden.
  panel->SetMonsters(alone, nullptr, false, false, "", true, "");
  EXPECT_EQ(shown(), (List<int>{-1, 0, 1, -1, -1})) << "only a boss may take the centre";
}

TEST_F(StageWidgets, StarsAndGoalsFollowTheRecords) {
  const auto panel = Show<DungeonPreviewPanel>(R"(<Use template="Stages/Preview"/>)");
  // The star count picks both how many stars are lit and their sprite: 2 gives two of
  // dungeon_star_2 and leaves the third on dungeon_star_1. The turn limit passed in, 6, is the
  // second goal for an empty record, and winning without continuing is the second goal in both
  // filled ones.
  const struct {
    List<int> stars, clears;
    List<std::string> sprites;
    std::string second;
  } cases[] = {{{}, {}, {"dungeon_star_1", "dungeon_star_1", "dungeon_star_1"}, "Win within 6 turns"},
               {{2}, {9}, {"dungeon_star_2", "dungeon_star_2", "dungeon_star_1"}, "Win without continuing"},
               {{3}, {4}, {"dungeon_star_3", "dungeon_star_3", "dungeon_star_3"}, "Win without continuing"}};
  for (const auto& c : cases) {
    user->ModStarRecord->Outpost = c.stars;
    user->ModClearRecord->Outpost = c.clears;
    // The records are read by dungeon, so lists of one entry speak for dungeon 0, and empty lists
    // must be accepted as no record.
    panel->SetStar(user, "Outpost", 0, 6);
    EXPECT_EQ(panel->stars->stars.Select([](const Handle<Sprite>& star) { return star->SpriteName(); }), c.sprites);
    EXPECT_EQ(panel->stars->turns[1]->GetText(), c.second);
  }
  // A best score of 0 means that there is no record yet and shows as dashes.
  panel->SetBestScore(0, "CODE_BESTRECORD");
  EXPECT_EQ(panel->bestRecord->GetText(), "Best: -- turns");
}

TEST_F(StageWidgets, TheRuneRangeReachesOutToRealRuneLevels) {
  auto& runes = MasterTable::Instance().MasterRune;
  runes.Clear();
  // One rune at each of five levels replaces the table's own rows, so the nearest level to a
  // number can be worked out by hand.
  for (const int level : {1, 10, 20, 30, 40}) {
    const auto rune = New<MasterRune>();
    // Read before the Add, so the ID equals the row's index.
    rune->ID = runes.Count();
    rune->Enabled = true;
    rune->ReqLv = level;
    runes.Add(rune);
  }
  // The upper end lies 3 above the level asked, 30 to 33 and 2 to 5, without being a rune's own
  // level; the lower end falls on a rune that exists, 20 and 1.
  EXPECT_EQ(DungeonDetailInfo::GetRuneDropLevelStr(30, 100), "Lv 20 to 33");
  EXPECT_EQ(DungeonDetailInfo::GetRuneDropLevelStr(2, 100), "Lv 1 to 5");
  // Runes of 20 and 30 stand as far from 25: the higher one is taken, and it reaches beyond the greatest level.
  EXPECT_EQ(DungeonDetailInfo::GetRuneDropLevelStr(30, 25), "Lv 20 to 30");
}

TEST_F(StageWidgets, ChaptersShowUpToTheOneInProgress) {
  const auto& chapters = MasterTable::Instance().MasterOutpost;
  using State = OutpostToken::ClearState;
  const auto states = [&] {
    return chapters.Take(4).Select(
        [&](const Ref<MasterOutpost>& chapter) { return OutpostToken::GetClearState(user, chapter); });
  };
  // One chapter is in progress, the one after it is announced as next, and those further on are
  // disabled.
  EXPECT_EQ(states(), (List<State>{State::Progress, State::Next, State::Disabled, State::Disabled}));
  // Three of the six entries hold 3 stars and a clear, and the others hold 0 stars and -1. Half of
  // them count, so the rate is 0.5; a -1 must add nothing rather than pull the sum down.
  user->ModStarRecord->Outpost = {3, 3, 3, 0, 0, 0};
  user->ModClearRecord->Outpost = {1, 1, 1, -1, -1, -1};
  EXPECT_NEAR(OutpostToken::GetClearRate(chapters[0], user, 0), 0.5, 1e-6) << "unplayed dungeons do not lower it";
  EXPECT_EQ(OutpostToken::GetClearRate(chapters[0], user, 1), 0);
  // The last chapter has no successor, so its own ID comes back instead of one past the table.
  EXPECT_EQ(OutpostToken::GetNextUnlockID(chapters.Last()->ID), chapters.Last()->ID);

  const auto root =
      Show(R"(<Widget name="badge"><Widget name="0"/><Widget name="1"/><Widget name="2"/></Widget>)")->GetNode();
  // Only the child at the index passed stays active, so 2 leaves the third badge.
  OutpostMenu::UpdateOutpostDifficulty(root, 2);
  EXPECT_EQ(root->Children().Select([](const Handle<Node>& child) { return child->IsActive(); }),
            (List<bool>{false, false, true}));
}

TEST_F(StageWidgets, ARoadRunsFromTheTokenBefore) {
  const auto token = Show<OutpostDungeonToken>(R"(<Use template="Stages/OutpostDungeonToken"/>)");
  // The offset makes a triangle with sides 30, 40 and 50: the road is 50 long and turned by the
  // arc tangent of 40 / 30, 53.13 degrees. It is placed at minus the offset, where the stop before
  // stands, and runs from there to this token.
  OutpostDungeonToken::UpdateRoad(token->road, token->roadLinker, {30, 40, 0});
  EXPECT_EQ(token->road->Width(), 50);
  EXPECT_NEAR(token->road->GetNode()->LocalEuler().z, 53.13f, 0.01f);
  EXPECT_EQ(token->road->GetNode()->LocalPosition(), (Vec3{-30, -40, 0}));
  OutpostDungeonToken::UpdateRoad(token->road, token->roadLinker, {});
  EXPECT_EQ(token->road->Width(), 0);
}

// A map's roads join the stops that show, in the grid's order; a hidden stop is passed over and the first has none.
TEST_F(StageWidgets, AMapsRoadsJoinTheStopsThatShowInTheirOrder) {
  const auto grid = Show(R"(<Widget name="grid">
      <Use template="Stages/OutpostDungeonToken" pos="0 0"/>
      <Use template="Stages/OutpostDungeonToken" pos="100 0" active="false"/>
      <Use template="Stages/OutpostDungeonToken" pos="30 40"/>
    </Widget>)")
                        ->GetNode();
  const List<Handle<OutpostDungeonToken>> stops =
      grid->Children().Select([](const Handle<Node>& child) { return child->Get<OutpostDungeonToken>(); });
  ASSERT_EQ(stops.Count(), 3);
  // All roads are turned on first, so that the first stop's hidden road must be the work of
  // LinkRoads.
  for (const Handle<OutpostDungeonToken>& stop : stops) stop->road->SetActive(true);
  ChapterRoadToken::LinkRoads(grid);
  EXPECT_FALSE(stops[0]->road->IsActive());
  EXPECT_TRUE(stops[2]->road->IsActive());
  // From (0, 0) to (30, 40) is 50; measured from the hidden stop at (100, 0) it would be about 81.
  EXPECT_EQ(stops[2]->road->Width(), 50) << "from the first stop";
}

TEST_F(StageWidgets, AFullStoreAsksBeforeTheBattle) {
  bool entered = false;
  ClientUtil::ShowConfirmDungeonPopup(user, hub, "Rune", [&] { entered = true; }, "LABEL_SKIP_ANYWAY");
  Settle();
  const Handle<ConfirmDungeonEnter> box = Top<ConfirmDungeonEnter>();
  ASSERT_TRUE(box);
  Shot("confirm-dungeon-enter");
  EXPECT_EQ(List<bool>({box->runeGroup->IsActive(), box->soulStoneGroup->IsActive(), box->darkPieceGroup->IsActive()}),
            (List<bool>{true, false, false}));
  EXPECT_EQ(box->passLB->GetText(), "Skip anyway");
  EXPECT_TRUE(box->selectLastEnchantedCard->IsActive()) << "on unless turned off";
  // The toggle must write the preference itself: the read falls back to 1, so a missing entry
  // would fail the check for 0.
  box->ToggleSelectLastEnchantedCard();
  EXPECT_EQ(Preferences::GetInt(ConfirmDungeonEnter::kSelectLastEnchantedCard, 1), 0);
  driver->Tap("enterAnyway");
  EXPECT_TRUE(entered);
}

TEST_F(StageWidgets, TheCardBookOfAFullStoreStepsTheUpperSubTierDownToTheLower) {
  // A saved filter of 4 becomes 3 in a book opened from this question, whereas the next test's 5
  // stays as it is.
  Preferences::SetInt("CardBookTier", 4);
  ClientUtil::ShowConfirmDungeonPopup(user, hub, "SoulStone", [] {}, "");
  Settle();
  ASSERT_TRUE(Top<ConfirmDungeonEnter>());
  Top<ConfirmDungeonEnter>()->OpenCardBook();
  Settle();
  const Handle<CardBook> book = Top<CardBook>();
  ASSERT_TRUE(book);
  EXPECT_EQ(book->tier->GetSelectedIndex(), 3);
}

TEST_F(StageWidgets, TheCardBookOfAFullStoreLeavesTheMythHeroesOut) {
  Preferences::SetInt("CardBookTier", 5);  // the player's last filter: the myth heroes
  ClientUtil::ShowConfirmDungeonPopup(user, hub, "SoulStone", [] {}, "");
  Settle();
  ASSERT_TRUE(Top<ConfirmDungeonEnter>());
  const auto topBar = [](const std::string& line) { return line.starts_with("TopBarExtra "); };
  Top<ConfirmDungeonEnter>()->OpenCardBook();
  // Looked for before Settle, while the book is not up yet; once it stands, the same search must
  // find the line.
  EXPECT_FALSE(hub->heard.Any(topBar)) << "the materials wait for the book";
  Settle();
  const Handle<CardBook> book = Top<CardBook>();
  ASSERT_TRUE(book);
  const Handle<Node> myth = book->tier->grid->GetNode()->Find("신화");
  ASSERT_TRUE(myth);
  EXPECT_FALSE(myth->IsActive());
  EXPECT_EQ(book->tier->GetSelectedIndex(), 5) << "a filter on the myth heroes stays, over an empty book";
  // Rows of tier 4 and above may stay in allItems as long as their hide flag is set; rows without
  // a card are passed over.
  EXPECT_FALSE(book->allItems.Any([](const auto& row) { return row->ci && row->ci->tier() >= 4 && !row->hide; }));

  // The top bar's materials came once the book stood, and go as it closes.
  const int shown = hub->heard.FindIndex(topBar);
  ASSERT_GE(shown, 0) << Text::Join(hub->heard, ", ");
  // heardParams runs alongside heard, so the index of the line also finds its parameters.
  EXPECT_EQ(hub->heardParams[shown][0], Value(true));

  // The filter's list, and its background, end a cell higher than a book's own.
  const auto openedHeight = [this](const Handle<CardBook>& opened) {
    opened->tier->Open();
    // The list gets half a second to open before its background is measured, and is closed again
    // so that it does not stand in the way of the later steps.
    engine->StepFor(0.5f);
    const float height = opened->tier->dropDownBack->Height();
    opened->tier->Close();
    return height;
  };
  const float short_ = openedHeight(book);
  const Handle<CardBook> plain =
      Open<CardBook>("CardBook", [&](Handle<CardBook> other) { other->Init(user, {}, true, false); });
  ASSERT_TRUE(plain);
  const float cell = Widget::On(*myth)->Height();
  // The hidden myth cell gives the expected difference, as the plain book's list has room for one
  // cell more.
  EXPECT_NEAR(openedHeight(plain) - short_, cell, 1.5f);
  // The first step back closes the plain book and the second the book under it, whose closing
  // turns the top bar's materials off.
  driver->Back();
  driver->Back();
  Settle();
  EXPECT_EQ(hub->heard.Where(topBar).Last(), "TopBarExtra - False") << Text::Join(hub->heard, ", ");
}

TEST_F(StageWidgets, TheDetailsPageThroughMonstersAndCards) {
  const auto details = Show<DungeonDetailInfo>(R"(<Use template="Stages/Details"/>)");
  const Handle<DescBoxManager> box = details->monsterInfo;
  // A card the user has, so that its page must carry the Owned mark.
  const Ref<MasterCard> owned = MasterTable::Instance().MasterCard[user->allCards.First()->MasterCardID];
  box->texture->SetSize({200, 30});  // wide enough for the monster's picture at its own size
  box->Init(user, {Ref<Object>(MasterTable::Instance().MasterMonster[0]),
                   Ref<Object>(New<GeneralReward>("Card", owned->ID)), Ref<Object>(New<GeneralReward>("Gold", 5))});
  // The page text counts from 1, and PageUp moves towards the last page. So pageDown is hidden on
  // the first page and pageUp on the third.
  EXPECT_EQ(box->page->GetText(), "(1/3)");
  EXPECT_FALSE(box->pageDown->IsActive());
  // The monster's picture stands no taller than the box was wide, its proportions kept.
  const Ref<Texture> picture = box->texture->GetTexture();
  ASSERT_TRUE(picture);
  EXPECT_EQ(box->texture->Size(), (Vec2{static_cast<float>(picture->Width()), static_cast<float>(picture->Height())}));
  box->PageUp();
  EXPECT_TRUE(Text::Contains(box->title->GetText(), "[00CC00][Owned][-]"));
  EXPECT_TRUE(box->pageUp->IsActive() && box->pageDown->IsActive());
  box->PageUp();
  EXPECT_EQ(box->desc->GetText(), ClientUtil::GetLocalStr("TOOLTIP_Gold"));
  EXPECT_FALSE(box->pageUp->IsActive());

  // A picture taller than the box was wide comes down to that height.
  box->texture->SetSize({60, 30});
  // The box's old width, 60, becomes the limit for the height: a picture 100 wide and 120 tall
  // would come out 50 by 60.
  box->Init(user, {Ref<Object>(MasterTable::Instance().MasterMonster[0])});
  EXPECT_EQ(box->texture->Size(), (Vec2{60.0f * picture->Width() / picture->Height(), 60}));
}

}  // namespace
