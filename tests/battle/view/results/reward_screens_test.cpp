#include "battle/engine/three_card_pick.h"
#include "battle/model/card_info.h"
#include "battle/view/results/reward_list.h"
#include "battle/view/results/reward_list_tab_popup.h"
#include "battle/view/results/reward_popup.h"
#include "battle/view/results/skip_result.h"
#include "battle/view/results/three_card_picker.h"
#include "core/json_binding.h"
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_artifact.h"
#include "data/master/master_outpost.h"
#include "data/master/master_table.h"
#include "data/player/battle_setting.h"
#include "data/player/expedition_records.h"
#include "data/player/player_fixture.h"
#include "data/player/reward_data.h"
#include "platform/render/screen.h"
#include "platform/widgets/input.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/display/switches.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/cards/menu_card_viewer.h"
#include "ui/widgets/results/card_exp_reward_bar.h"
#include "ui/widgets/results/chapter_star_bar.h"
#include "ui/widgets/results/rank_reward_list_item.h"
#include "ui/widgets/results/reward_bar.h"

namespace {

class RewardScreens : public ScreenTest {
 protected:
  // The pop-up of these rewards at one window size, its tiles laid out at once by a tap on its blocker.
  Handle<RewardPopUp> PopupAt(int width, int height, const List<Value>& rewards) {
    Screen::SetSize(width, height);
    engine->StepFrames(3);
    List<Value> shown;
    for (const Value& entry : rewards) shown.Add(entry.IsMap() ? Value(Dict(entry.AsMap())) : entry);
    hub->StartRoutine(ClientUtil::ShowRewardPopup(hub, shown));
    engine->StepFor(0.3f);
    const auto popup = Top<RewardPopUp>();
    if (!popup || !popup->tileView) return popup;
    popup->TapBlocker();
    Settle();
    return popup;
  }
};

Value Json(std::string_view text) { return ParseJson(Text::Replace(text, "'", "\"")); }

Ref<RewardData> Record(const Ref<UserInfo>& user, std::string_view reply) {
  Dict data = Json(reply).AsMap();
  const auto r = New<RewardData>();
  r->Apply(data, user);
  return r;
}

List<std::string> RowTexts(const Handle<RewardList>& list) {
  return list->grid->GetAllInChildren<RewardBar>().Select(
      [](const Handle<RewardBar>& bar) { return bar->GetName() + " = " + bar->rewardValue->GetText(); });
}

TEST_F(RewardScreens, BarsNameEveryKindAndFillTheirRowFromTheLastKey) {
  const auto bar = Show<RewardBar>(R"(<Use template="Results/RewardBar"/>)");
  struct Case {
    const char* entry;
    const char* name;
    const char* value;
  };
  for (const auto& [entry, name, value] : {
           Case{"{'Gold': 123456789}", "Gold", "123456789"},
           {"{'Name': 'MonsterDropReward', 'Gold': 10}", "Gold", "10"},
           {"{'Gold': 10, 'Name': 'MonsterDropReward'}", "Gold", "10"},
           {"{'Name': 'ARENA_STAGE_LABEL,Gold', 'Cash': 3}", "Diamonds", "3"},
           {"{'Cash': 3, 'Name': 'ARENA_STAGE_LABEL,Gold'}", "Stage Gold", "3"},
           {"{'Name': 'ARENA_STAGE_LABEL,CODE_GOLD'}", "Stage Gold", ""},
           {"{'Snowball': 3, 'Name': 'X'}", "Snowball gathered", "3kg"},
           {"{'Rune': 0}", "Rune", "[A9A6B8FF]Rune of Embers[-]"},
           {"{'RandomCard': 3}", "Legendary hero", "Legendary"},
           {"{'PickupSummonTicket': 2}", "", ""},  // no summon named: nothing to show
       }) {
    bar->rewardName->SetText("");
    bar->rewardValue->SetText("");
    bar->Apply(Json(entry).AsMap(), hub, 1);
    EXPECT_EQ(bar->GetName(), name) << entry;
    EXPECT_EQ(bar->rewardValue->GetText(), value) << entry;
  }
  bar->Apply(Json("{'Gold': 5}").AsMap(), hub, 1);
  EXPECT_EQ(bar->rewardIcon->SpriteName(), "Gold");
  EXPECT_EQ(bar->rewardValue->GetNode()->Name(), "Gold");
  EXPECT_EQ(bar->toolTip->desc, "Gold\nPays for training and for second chances.");
  EXPECT_TRUE(bar->toolTip->IsActive());

  // Every kind that comes as an amount has its picture, its name and its explanation.
  for (const char* kind : {"Gold", "Cash", "Stamina", "FriendPoint", "UserExp", "CardExp", "SoulStone", "DarkPiece",
                           "SkipTicket", "RuneTicket", "LegendTicket", "TRTicket", "TREvolveTicket"}) {
    bar->rewardName->SetText("");
    bar->Apply(Dict{{kind, 3}}, hub, 1);
    EXPECT_FALSE(bar->GetName().empty()) << kind;
    EXPECT_TRUE(bar->rewardIcon->IsActive()) << kind;
    EXPECT_TRUE(bar->toolTip->IsActive()) << kind;
  }
  // An event's token is named only by its entry's "Name", and shows no explanation.
  bar->Apply(Dict{{"EventToken", 3}}, hub, 1);
  EXPECT_EQ(std::tuple(bar->GetName(), bar->rewardValue->GetText(), bar->toolTip->IsActive()),
            std::tuple(std::string(), std::string("3"), false));
  bar->Apply(Dict{{"Name", "BasicReward"}, {"EventToken", 3}}, hub, 1);
  EXPECT_EQ(bar->GetName(), ClientUtil::GetLocalStr("BasicReward"));
  EXPECT_TRUE(TakeErrors().Empty());
}

TEST_F(RewardScreens, AChestHidesItsRewardUntilItOpens) {
  const auto bar = Show<RewardBar>(R"(<Use template="Results/RewardBar"/>)");
  for (const auto [tier, sprite] :
       {std::pair{1, "TreasureChest_3"}, {2, "TreasureChest_2"}, {0, "TreasureChest_4"}, {3, "TreasureChest_4"}}) {
    bar->ShowRewardBox(tier);
    EXPECT_EQ(bar->rewardBox->SpriteName(), sprite) << tier;
  }
  bar->Apply(Dict{{"Gold", 70}}, hub, 1);
  bar->ShowRewardBox(1);
  EXPECT_FALSE(bar->rewardValue->IsActive());
  EXPECT_TRUE(bar->boxOpenBtn->IsActive());
  bar->OpenRewardBoxImmediately();
  EXPECT_TRUE(bar->rewardValue->IsActive());
  EXPECT_TRUE(bar->rewardIcon->IsActive());
  EXPECT_FALSE(bar->rewardBox->IsActive());
}

TEST_F(RewardScreens, AMultipliedAmountStartsAtItsShareAndRollsBackToWhatWasGiven) {
  const auto bar = Show<RewardBar>(R"(<Use template="Results/RewardBar"/>)");
  for (const auto [given, multiplier, first] : {std::tuple{150, 1.5f, "100"}, {5, 2.0f, "2"}, {7, 2.0f, "4"}}) {
    bar->Apply(Dict{{"Gold", given}}, hub, multiplier);
    EXPECT_EQ(bar->rewardValue->GetText(), first);
    bar->ApplyMultiplier(multiplier);
    engine->StepFor(3);
    EXPECT_EQ(bar->rewardValue->GetText(), ToText(given)) << given << " at x" << multiplier;
  }
}

TEST_F(RewardScreens, TheListShowsEachPartOfTheRecordInItsOrder) {
  const auto list = Show<RewardList>(R"(<Use template="Results/RewardList" pos="0 420"/>)");
  const auto r = Record(user,
                        "{'CardExpMultiplier': 1.5, 'CardExp': 300, 'OldStar': 1, 'Star': 3, 'TotalStar': 10,"
                        " 'MaxTotalStar': 30, 'LevelUpCard': [1],"
                        " 'ExpUserCard': [{'ID': 1, 'MasterCardID': 0}, {'ID': 2, 'MasterCardID': 1}],"
                        " 'Rewards': [{'Name': 'BasicReward', 'Gold': 150}, {'Name': 'BasicReward', 'EventToken': 9},"
                        "   {'CardExp': 30}, {'CardExp': '20'}, {'None': 0}, {'Gold': 5, 'None': 0},"
                        "   {'Name': 'ThreeStarReward', 'Cash': 1234567},"
                        "   {'Gold': 99999999, 'Name': 'The Whispering Wood Beyond the Seventh River of the North'},"
                        "   {'NewCard': {'ID': 1, 'MasterCardID': 0, 'Level': 1}}],"
                        " 'DroppedRewards': [{'Rune': 2}]}");
  list->Init(nullptr, 0, "");
  const RoutineHandle showing = list->StartRoutine(list->Show(r, true));
  engine->StepFor(12);
  Shot("reward-list");
  EXPECT_FALSE(showing.IsRunning());

  EXPECT_EQ(RowTexts(list), (List<std::string>{
                                "Gold[ff8534] x1.50 = 150",
                                "Battle reward = 9",
                                "Battle reward[ff8534] x1.50 = 300",
                                "Gold = 5",
                                "Diamonds = 1234567",
                                "The Whispering Wood Beyond the Seventh River of the North = 99999999",
                                " = [A9A6B8FF]Cole[-]",  // a card names itself in its value
                                "[999999]Rune[-] [FF0000](Inventory full)[-] = [A9A6B8FF]Rune of Acorns[-]",
                            }));
  EXPECT_EQ(r->CardExp, 350);  // the bonus entries joined the experience instead of becoming rows
  EXPECT_TRUE(r->droppedRewards.Empty());
  const auto stars = list->grid->GetInChildren<ChapterStarBar>();
  EXPECT_EQ(stars->starCnt->GetText(), "10 / 30");
  EXPECT_EQ(stars->starUp->GetText(), "+2");
}

TEST_F(RewardScreens, TheChapterStarsCountUpAStarAtATime) {
  const auto bar = Show<ChapterStarBar>(R"(<Use template="Results/ChapterStarBar"/>)");
  bar->Init(10, 30);
  bar->AddStar(3);
  EXPECT_EQ(bar->starUp->GetText(), "+3");
  const float full = bar->progressBackground->Width();
  List<std::string> seen;
  for (int frame = 0; frame < 40; ++frame) {
    const std::string shown = Format("{0} {1}", bar->starCnt->GetText(), bar->progressForeground->Width());
    if (seen.Empty() || seen.Last() != shown) seen.Add(shown);
    engine->StepFor(0.02f);
  }
  // The bar moves with the count, a whole star at a time.
  const auto at = [full](int stars) { return Format("{0} / 30 {1}", stars, RoundHalfEven(full * stars / 30)); };
  EXPECT_EQ(seen, (List<std::string>{at(10), at(11), at(12), at(13)}));

  bar->Init(0, 0);  // a chapter with no stars to win
  EXPECT_EQ(bar->starCnt->GetText(), "0 / 0");
  EXPECT_EQ(bar->progressForeground->Width(), 0);
}

TEST_F(RewardScreens, AListWithNothingBasicGoesStraightOnWithoutStars) {
  const auto list = Show<RewardList>(R"(<Use template="Results/RewardList" pos="0 420"/>)");
  const auto r = Record(user, "{'OldStar': 2, 'Star': 2, 'MaxTotalStar': 30, 'Rewards': [{'Gold': 5}]}");
  list->Init(nullptr, 0, "");
  const RoutineHandle showing = list->StartRoutine(list->Show(r, true));
  engine->StepFor(0.75f);  // 0.2 + 0.1 of pauses and one row, without the second after basic rows
  EXPECT_FALSE(showing.IsRunning());
  EXPECT_EQ(RowTexts(list), (List<std::string>{"Gold = 5"}));
  EXPECT_FALSE(list->grid->GetInChildren<ChapterStarBar>());
}

TEST_F(RewardScreens, ThePopupMergesAlikeRewardsAndTellsItsOpenerOfExperience) {
  bool finished = false;
  List<Value> rewards =
      Json(
          "[{'Gold': 10000}, {'Gold': 5000}, {'Rune': 1}, {'Rune': 1}, {'UserExp': 50},"
          " {'FriendPoint': 0}, {'SkinItem_Nickname': 1}, null, {'RewardType': 'Cash', 'RewardValue': 7}]")
          .AsList();
  rewards.Add(New<GeneralReward>("SkinItem_Nickname", 2));  // as a record, left out all the same
  hub->StartRoutine(ClientUtil::ShowRewardPopup(hub, rewards, "", "", [&] { finished = true; }));
  Settle();
  const auto popup = Top<RewardPopUp>();
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->title->GetText(), "Rewards");
  const auto counts = popup->Tiles().Select([](const auto& tile) { return tile->itemBox->gemNum->GetText(); });
  EXPECT_EQ(counts.Count(), 5);  // gold, rune, experience, the empty gold's place and gems
  EXPECT_EQ(counts[0], "15000") << "a sum is written as a single amount is, as the box's own count";
  EXPECT_EQ(counts[1], "2");
  EXPECT_FALSE(popup->Tiles()[3]->itemBox->IsActive());
  engine->StepFor(0.5f);
  Shot("reward-popup");

  driver->Tap("button");
  Settle();
  EXPECT_TRUE(finished);
  EXPECT_TRUE(hub->heard.Contains("OnRewardedUserExp RewardPopup 50"));

  // A hero's pieces, twice in one draw, make one tile whose name gives the sum.
  const int hero = MasterTable::Instance().MasterCard.First()->ID;
  const Value pieces = Json("{'HeroPiece': 10, 'Extra': " + ToText(hero) + "}");
  hub->StartRoutine(ClientUtil::ShowRewardPopup(hub, List<Value>{pieces, pieces}));
  Settle();
  const auto again = Top<RewardPopUp>();
  ASSERT_TRUE(again && again->Tiles().Count() == 1);
  EXPECT_THAT(again->Tiles()[0]->itemBox->itemLabel->GetText(), testing::HasSubstr(" x20"));
  EXPECT_EQ(again->Tiles()[0]->itemBox->gemNum->GetText(), "");
}

// The tiles' names read never under 14: a name too wide for its line goes on at its bracket, whole.
TEST_F(RewardScreens, TheTilesNamesReadWholeAndNeverUnder14) {
  // As a summon of ten showed them: "Hero piece(Wick) x10" fits its lines as it stands, "Hero piece(Mossback) x10"
  // only when "(Mossback)" starts a line.
  const auto named = [](const std::string& name) {
    return MasterTable::Instance().MasterCard.Find(
        [&](const Ref<MasterCard>& card) { return card->MasterData::GetName() == name; });
  };
  const Ref<MasterCard> shortest = named("Wick");
  const Ref<MasterCard> longest = named("Mossback");
  // A summon of a hundred: "Hero piece(Deacon Waddle) x30", whose count would be cut from two lines.
  const Ref<MasterCard> longer = named("Deacon Waddle");
  ASSERT_TRUE(shortest && longest && longer);
  List<Value> rewards;
  for (const Ref<MasterCard>& hero : {shortest, longest}) {
    rewards.Add(Json("{'HeroPiece': 10, 'Extra': " + ToText(hero->ID) + "}"));
  }
  rewards.Add(Json("{'HeroPiece': 30, 'Extra': " + ToText(longer->ID) + "}"));
  rewards.Add(Json("{'Gold': 300}"));  // a second line of tiles
  hub->StartRoutine(ClientUtil::ShowRewardPopup(hub, rewards));
  Settle();
  const auto popup = Top<RewardPopUp>();
  ASSERT_TRUE(popup && popup->Tiles().Count() == 4);
  for (const auto& tile : popup->Tiles().Take(3)) {
    EXPECT_GE(tile->itemBox->itemLabel->PrintedFontSize(), 14) << "no name is drawn under 14, however long";
  }
  // Whole, and clear of the boxes of the next line.
  const Rect next = Widget::On(*popup->Tiles()[3]->itemBox->GetNode())->BoundsIn(popup->GetNode());
  for (int i = 0; i < 3; ++i) {
    const Handle<Label> name = popup->Tiles()[i]->itemBox->itemLabel;
    EXPECT_FALSE(name->IsTruncated()) << name->GetText();
    EXPECT_GT(name->BoundsIn(popup->GetNode()).Bottom(), next.Top()) << name->GetText();
  }
  Shot("reward-popup-names");
}

// Every tile names what it gives: an amount by the name of its kind under its box, a hero's pieces by the name the
// box itself carries, never twice; the names stand whole below the boxes.
TEST_F(RewardScreens, EveryTileNamesItsReward) {
  const Ref<MasterCard> hero = MasterTable::Instance().MasterCard.Find(
      [&](const Ref<MasterCard>& card) { return card->MasterData::GetName() == "Wick"; });
  ASSERT_TRUE(hero);
  hub->StartRoutine(ClientUtil::ShowRewardPopup(
      hub, Json("[{'CardExp1': 14}, {'Gold': 300}, {'HeroPiece': 10, 'Extra': " + ToText(hero->ID) + "}]").AsList()));
  Settle();
  const auto popup = Top<RewardPopUp>();
  ASSERT_TRUE(popup && popup->Tiles().Count() == 3);
  const auto tiles = popup->Tiles();
  EXPECT_EQ(tiles[0]->itemDesc->GetText(), ClientUtil::GetLocalStr("CardExp1"));
  EXPECT_EQ(tiles[0]->itemDesc->GetText(), "Sip of Wisdom");
  EXPECT_EQ(tiles[1]->itemDesc->GetText(), "Gold");
  EXPECT_EQ(tiles[2]->itemDesc->GetText(), "") << "the pieces' box names them itself";
  EXPECT_THAT(tiles[2]->itemBox->itemLabel->GetText(), testing::HasSubstr("Wick"));
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(tiles[i]->itemDesc->IsTruncated()) << i;
    const Rect name = tiles[i]->itemDesc->BoundsIn(popup->GetNode());
    EXPECT_LT(name.Top(), tiles[i]->itemBox->gemNum->BoundsIn(popup->GetNode()).Bottom()) << i;
  }
  Shot("reward-popup-named");
}

TEST_F(RewardScreens, ATapHurriesTheTilesAndOnlyTheButtonClosesThePopup) {
  // Up to three lines the title and the button stand where the scene puts them.
  hub->StartRoutine(ClientUtil::ShowRewardPopup(hub, Json("[{'Gold': 5}]").AsList()));
  Settle();
  const auto single = Top<RewardPopUp>();
  ASSERT_TRUE(single);
  const float titleY = single->titleRoot->LocalPosition().y;
  const float buttonY = single->button->GetNode()->LocalPosition().y;
  single->TapBlocker();
  Settle();
  ASSERT_FALSE(single);

  List<Value> many;
  for (const char* kind : {"Gold", "Cash", "Stamina", "FriendPoint", "CardExp", "UserExp", "SoulStone", "DarkPiece",
                           "SkipTicket", "RuneTicket", "LegendTicket", "EquipmentTicket"}) {
    many.Add(Dict{{kind, 987654}});
  }
  // A title that is no key is shown as it stands.
  hub->StartRoutine(ClientUtil::ShowRewardPopup(hub, many, "The Whispering Wood Beyond the Seventh River of the North",
                                                "LABEL_TAP_TO_TURN"));
  engine->StepFor(0.3f);
  const auto popup = Top<RewardPopUp>();
  popup->TapBlocker();
  engine->StepFor(0.3f);
  EXPECT_TRUE(popup->button->IsActive());
  EXPECT_FALSE(popup->sceneClosed);
  EXPECT_FLOAT_EQ(popup->grid->GetNode()->LocalScale().x, 0.85f);
  // Twelve tiles, three a line, are four lines: the title goes up and the button down by half of half a line and 15,
  // and further by as much as the fourth line and its names need, which the window has room for.
  const float apart = (popup->grid->cellHeight * 0.5f + 15) * 0.5f;
  const float titleUp = popup->titleRoot->LocalPosition().y - titleY;
  EXPECT_GE(titleUp, apart);
  EXPECT_FLOAT_EQ(popup->button->GetNode()->LocalPosition().y, buttonY - titleUp);
  EXPECT_FALSE(popup->tileView->CanScroll());
  Shot("reward-popup-full");
  popup->TapBlocker();
  Settle();
  EXPECT_FALSE(popup);
}

// A hundred summoned heroes give a tile for each hero's pieces: the box stops at the window's edges with its title and
// its button on the screen, and the tiles scroll between them down to the last.
TEST_F(RewardScreens, APopupOfManyTilesStaysInTheWindowAndScrolls) {
  List<Value> pieces;
  for (const Ref<MasterCard>& hero : MasterTable::Instance().MasterCard.Take(36)) {
    pieces.Add(Json("{'HeroPiece': 10, 'Extra': " + ToText(hero->ID) + "}"));
  }
  ASSERT_EQ(pieces.Count(), 36);
  for (const auto& [width, height] : {std::pair{540, 960}, std::pair{768, 1024}, std::pair{540, 1260}}) {
    SCOPED_TRACE(Format("{0}x{1}", width, height));
    const auto popup = PopupAt(width, height, pieces);
    ASSERT_TRUE(popup && popup->tileView);
    ASSERT_EQ(popup->Tiles().Count(), 36);
    ASSERT_TRUE(popup->button->IsActive());

    const Rect window = Screen::DesignRect();
    const auto inWindow = [&](const Widget& widget) {
      const Rect r = widget.BoundsIn(popup->GetNode());
      return r.Bottom() >= window.Bottom() && r.Top() <= window.Top();
    };
    EXPECT_TRUE(inWindow(*popup->frame));
    EXPECT_TRUE(inWindow(*popup->title));
    EXPECT_TRUE(inWindow(*Widget::On(*popup->button->GetNode())));
    // The tiles stand between the title's block and the button, whose places they never cover.
    const Rect tiles = popup->tileView->BoundsIn(popup->GetNode());
    EXPECT_LT(tiles.Top(), popup->desc->BoundsIn(popup->GetNode()).Bottom());
    EXPECT_GT(tiles.Bottom(), Widget::On(*popup->button->GetNode())->BoundsIn(popup->GetNode()).Top());
    ASSERT_TRUE(popup->tileView->CanScroll());
    popup->tileView->SetScrollFraction({0, 1});
    engine->StepFrames(2);
    const Rect last = Widget::On(*popup->Tiles().Last()->GetNode())->BoundsIn(popup->GetNode());
    EXPECT_GE(last.Bottom(), popup->tileView->BoundsIn(popup->GetNode()).Bottom() - 1) << "the last line is reached";
    if (width == 540 && height == 960) Shot("reward-popup-many");
    driver->Tap("RewardPopup/button");
    Settle();
    EXPECT_FALSE(popup) << "the button closes it";
  }
  Screen::SetSize(540, 960);
  engine->StepFrames(3);
}

// A summon of ten gives a pop-up of four lines: two new heroes and eight heroes' pieces. The window has room for
// them all, so every tile stands whole with its name under it, the last line's too, without a scroll.
TEST_F(RewardScreens, FourLinesOfTilesStandWholeWithTheirNames) {
  List<Value> rewards;
  const auto heroes =
      MasterTable::Instance()
          .MasterCard.Where([](const Ref<MasterCard>& card) { return card->ID >= 1 && card->HeroPiece >= 1; })
          .Take(10);
  ASSERT_EQ(heroes.Count(), 10);
  for (int i = 0; i < 10; ++i) {
    // Heroes the player has already seen revealed come as records, as a summon's new heroes do.
    const std::string id = ToText(heroes[i]->ID);
    rewards.Add(i < 2 ? Value(New<GeneralReward>("Card", heroes[i]->ID))
                      : Json("{'HeroPiece': 10, 'Extra': " + id + "}"));
  }
  for (const auto& [width, height] : {std::pair{540, 960}, std::pair{768, 1024}, std::pair{540, 1260}}) {
    SCOPED_TRACE(Format("{0}x{1}", width, height));
    const auto popup = PopupAt(width, height, rewards);
    ASSERT_TRUE(popup && popup->tileView);
    ASSERT_EQ(popup->Tiles().Count(), 10);
    const Rect view = popup->tileView->BoundsIn(popup->GetNode());
    for (int i = 0; i < 10; ++i) {
      // Its name: the box's own label, its count's in words, or the words under the box.
      const Handle<RewardPopupItem> tile = popup->Tiles()[i];
      Handle<Label> name;
      for (const Handle<Label>& label : {tile->itemBox->itemLabel, tile->itemBox->gemNum, tile->itemDesc}) {
        if (!name && label && label->IsActive() && !label->GetText().empty()) name = label;
      }
      ASSERT_TRUE(name) << i;
      const Rect r = name->BoundsIn(popup->GetNode());
      EXPECT_GE(r.Bottom(), view.Bottom()) << i << ": its name lies below the tiles' window";
      EXPECT_LE(r.Top(), view.Top()) << i;
    }
    EXPECT_FALSE(popup->tileView->CanScroll());
    const Rect window = Screen::DesignRect();
    const Rect frame = popup->frame->BoundsIn(popup->GetNode());
    EXPECT_TRUE(frame.Bottom() >= window.Bottom() && frame.Top() <= window.Top());
    EXPECT_LT(view.Top(), popup->desc->BoundsIn(popup->GetNode()).Bottom());
    EXPECT_GT(view.Bottom(), Widget::On(*popup->button->GetNode())->BoundsIn(popup->GetNode()).Top());
    if (width == 540 && height == 960) Shot("reward-popup-ten");
    driver->Tap("RewardPopup/button");
    Settle();
  }
  Screen::SetSize(540, 960);
  engine->StepFrames(3);
}

// A guild battle's artifact is named by its id: the table's order has nothing to do with it.
TEST_F(RewardScreens, AnArtifactIsFoundByItsIdNotByItsPlaceInTheTable) {
  List<Ref<MasterGuildBattleArtifact>>& table = MasterTable::Instance().MasterGuildBattleArtifact;
  const List<Ref<MasterGuildBattleArtifact>> kept = table;
  table.Clear();
  for (const auto& [id, name] : {std::pair{7, "Ember Banner"}, {3, "Ash Standard"}, {0, "Salt Horn"}}) {
    const auto row = New<MasterGuildBattleArtifact>();
    row->ID = id;
    row->Name = name;
    table.Add(row);
  }
  hub->StartRoutine(
      ClientUtil::ShowRewardPopup(hub, Json("[{'RewardType': 'GBArtifact', 'RewardValue': 0}]").AsList()));
  Settle();
  const auto popup = Top<RewardPopUp>();
  table = kept;
  ASSERT_TRUE(popup);
  ASSERT_FALSE(popup->Tiles().Empty());
  // Its name stands in the count label, widened under the picture; the description moves up out of its way.
  const Handle<Label> name = popup->Tiles()[0]->itemBox->gemNum;
  EXPECT_EQ(name->GetText(), "Salt Horn");
  EXPECT_FLOAT_EQ(name->Width(), 300);
}

TEST_F(RewardScreens, AnEmptyPopupClosesAtOnce) {
  bool finished = false;
  const RoutineHandle wait = hub->StartRoutine(ClientUtil::ShowRewardPopup(hub, {}, "", "", [&] { finished = true; }));
  Settle();
  EXPECT_FALSE(wait.IsRunning());
  EXPECT_TRUE(finished);
}

// A value of 0 still takes a tile's place; only a rune's or a screen skin's first row is a reward to show.
TEST_F(RewardScreens, OnlyARuneOrAScreenSkinOfValue0FillsItsTile) {
  hub->StartRoutine(ClientUtil::ShowRewardPopup(
      hub,
      Json("[{'Gold': 0}, {'Equipment': 0}, {'CardBack': 0}, {'Rune': 0}, {'UISkin': 0}, {'Equipment': 1}]").AsList()));
  Settle();
  const auto popup = Top<RewardPopUp>();
  ASSERT_TRUE(popup);
  const auto filled = popup->Tiles().Select([](const auto& tile) { return tile->itemBox->IsActive(); });
  EXPECT_EQ(filled, (List<bool>{false, false, false, true, true, true}));
}

}  // namespace

namespace {

class SkipScreen : public ScreenTest {
 protected:
  SkipScreen() {
    const auto skip = New<SkipInfo>();
    skip->Mod = "Outpost";
    skip->ModID = 0;
    skip->HardLevel = 1;
    skip->BattleSetting = user->BattleSetting[0];
    skip->PreDefinedThreeCards = {0, 4, 8};
    user->SkipInfo = skip;
  }
  List<int> Picked() const {
    const auto deck = user->BattleSetting[0]->CardList;
    return {deck[0], deck[4], deck[8]};
  }
  Dict Reply(const List<int>& mulligan, std::string_view rewards) const {
    return {{"CardExp", 90},
            {"CardExpMultiplier", 1.25},
            {"ExpUserCard", mulligan.Select([this](int id) {
               return Value(Dict{{"ID", id}, {"MasterCardID", user->GetCardInfo(id)->MasterCardID}, {"Level", 2}});
             })},
            {"MulliganCard", mulligan.Select([](int id) { return Value(Dict{{"ID", id}}); })},
            {"Rewards", Json(rewards)},
            {"GameUser", Dict{{"Gold", 4321}}}};
  }
};

TEST_F(SkipScreen, ThePickIsClaimedAndItsRewardsShownThenTheScreenMayClose) {
  const auto result = Open<SkipResult>("SkipResult", [&](Handle<SkipResult> screen) { screen->Init(user); });
  EXPECT_TRUE(hub->heard.Contains("FFMode SkipResult True"));
  EXPECT_EQ(result->chapterName->GetText(),
            "[Dusk] " + MasterTable::Instance().MasterOutpostDungeon[0]->GetDungeonName());
  driver->WaitFor("btnJustClaim");
  engine->StepFor(1);
  EXPECT_GE(result->threeCardPicker->multiplier->mTarget, 1);
  Shot("skip-pick");
  EXPECT_FALSE(result->CanClose());
  driver->Tap("btnJustClaim");
  ASSERT_EQ(offline->calls.Last().function, "OutpostSkipEnd");
  EXPECT_EQ(ToJson(Value(offline->calls.Last().parameters)), R"({"FreeMulligan":true,"Rejected":[],"ByAd":false})");

  offline->calls.Last().finish({.failed = true, .error = "UNABLE_TO_CONNECT_CHECK_NETWORK"});
  Settle();
  EXPECT_EQ(Top()->GetName(), "PopupBox");  // and the pick may be claimed again
  Top()->Close();
  Settle();

  result->SendBattleEnd({}, true, false);
  offline->calls.Last().finish(
      {.reply = Reply(Picked(),
                      "[{'Name': 'BasicReward', 'Gold': 500}, {'Name': 'ThreeStarReward', 'Cash': 5},"
                      " {'Name': 'ChapterClearReward', 'Gold': 50}]")});
  engine->StepFor(12);
  EXPECT_EQ(user->Gold, 4321);
  // The chapter's rewards come alone, in pop-ups, the last of the reply first.
  auto popup = Top<RewardPopUp>();
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->title->GetText(), "Chapter cleared");
  Shot("skip-rewards");
  popup->ReqClose();
  engine->StepFor(2);
  popup = Top<RewardPopUp>();
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->title->GetText(), "Three-star reward");
  popup->ReqClose();
  engine->StepFor(2);
  EXPECT_TRUE(result->CanClose());
  EXPECT_EQ(RowTexts(result->rewardList),
            (List<std::string>{"Gold[ff8534] x1.25 = 500", "Battle reward[ff8534] x1.25 = 90"}));
  EXPECT_TRUE(hub->heard.Contains("ShowBackBtnUILayer SkipResult SkipResult"));
  Shot("skip-done");
  result->Close();
  Settle();
  EXPECT_TRUE(hub->heard.Contains("NewUserInfoReceived SkipResult"));
}

TEST_F(SkipScreen, OnALongPhoneThePickDealsFromUnderTheScreenAndShowsItsMultiplierOnlyOnceItRolls) {
  user->SkipInfo->CombinationValues.Set("Fire", 1.25);  // the three picked cards are of fire
  Screen::SetSize(1080, 2340);
  const auto result = Open<SkipResult>("SkipResult", [&](Handle<SkipResult> screen) { screen->Init(user); });
  const auto picker = result->threeCardPicker;
  for (int frame = 0; frame < 600 && picker->list.Empty(); ++frame) engine->Step();
  ASSERT_FALSE(picker->list.Empty());
  EXPECT_FALSE(picker->multiplier->IsActiveInScene());
  // A card at the deck, where the dealt ones come from and the changed ones go back to, is wholly off the screen.
  const Handle<Widget> card = picker->list[0]->Get<Widget>();
  EXPECT_GT(result->Get<Widget>()->BoundsIn(picker->origin).Bottom(), card->BoundsIn(card).height / 2);

  driver->WaitFor("btnJustClaim");
  engine->StepFor(1);
  EXPECT_TRUE(picker->multiplier->IsActiveInScene());
  EXPECT_EQ(picker->multiplier->text->GetText(), "X 1.25") << "with its hundredths";
  Screen::SetSize(540, 960);
}

TEST_F(SkipScreen, ThePickShowsTheSkipsOwnMultipliersUncapped) {
  // The server's values for the skip's deck, above what the highest mastery gives a battle.
  for (const char* type : {"Double", "Flush", "Triple", "Straight", "AllElement", "Fire", "Water", "Earth"}) {
    user->SkipInfo->CombinationValues.Set(type, 9.0);
  }
  const List<int> places = user->SkipInfo->PreDefinedThreeCards;
  const float uncapped = ThreeCardPickRules::MultiplierOfPlaces(user->SkipInfo->GetBaseMultiplier(), places);
  const float capped = ThreeCardPickRules::MultiplierOfPlaces(
      ThreeCardPickRules::LimitedBaseMultiplier(user->SkipInfo->GetBaseMultiplier()), places);
  ASSERT_GT(uncapped, capped);

  const auto result = Open<SkipResult>("SkipResult", [&](Handle<SkipResult> screen) { screen->Init(user); });
  driver->WaitFor("btnJustClaim");
  engine->StepFor(1);
  EXPECT_FLOAT_EQ(static_cast<float>(result->threeCardPicker->multiplier->mTarget), uncapped);
}

TEST_F(SkipScreen, TheMulliganPriceTakesTheProductAsAFloatBeforeTheCeiling) {
  auto& constants = *MasterTable::Const();
  const auto kept = std::pair{constants.DungeonResultMulliganPrice, constants.DungeonResultMulliganPriceRatio};
  constants.DungeonResultMulliganPrice = 10;
  for (const auto [ratio, price] : {std::pair{0.5, 16}, {0.34, 15}}) {
    constants.DungeonResultMulliganPriceRatio = ratio;
    EXPECT_EQ(SkipResult::MulliganPrice(12), price) << ratio;
  }
  std::tie(constants.DungeonResultMulliganPrice, constants.DungeonResultMulliganPriceRatio) = kept;
}

}  // namespace

namespace {

TEST_F(SkipScreen, ThePickedHeroesStandInFrontOfAScreenBroughtForward) {
  // As the hub brings the result in front of the entry screen that opened it.
  const auto result = Open<SkipResult>("SkipResult", [&](Handle<SkipResult> screen) {
    screen->SetSort(300);
    screen->Init(user);
  });
  driver->WaitFor("btnJustClaim");
  Shot("skip-pick-in-front");
  driver->Tap("pick#1");
  EXPECT_EQ(result->threeCardPicker->discarded, (List<int>{0}));
  EXPECT_TRUE(result->threeCardPicker->xs[0]->IsActive());
}

TEST_F(SkipScreen, MarkingACardOffersTheWaysToChangeIt) {
  const auto result = Open<SkipResult>("SkipResult", [&](Handle<SkipResult> screen) { screen->Init(user); });
  driver->WaitFor("btnJustClaim");
  const auto picker = result->threeCardPicker;
  const int price = SkipResult::MulliganPrice(MasterTable::Instance().MasterOutpostDungeon[0]->Stamina);
  EXPECT_EQ(picker->currencyAmount->GetText(), ToText(price));
  user->FriendPoint = price - 1;
  driver->Tap("pick#2");
  EXPECT_EQ(picker->discarded, (List<int>{1}));
  EXPECT_TRUE(picker->xs[1]->IsActive());
  EXPECT_FALSE(picker->btnJustClaim->IsActive());
  EXPECT_TRUE(picker->btnAds->IsActive());
  EXPECT_TRUE(picker->btnSpend->IsActive());
  Shot("skip-pick-marked");
  picker->OnClaim();  // one friend point short
  EXPECT_TRUE(offline->calls.Empty() || offline->calls.Last().function != "OutpostSkipEnd");

  driver->Tap("pick#2");
  EXPECT_TRUE(picker->discarded.Empty());
  EXPECT_TRUE(picker->btnJustClaim->IsActive());
  EXPECT_FALSE(picker->btnSpend->IsActive());
}

}  // namespace

namespace {

Ref<RewardListTabData> Tab(const std::string& name, int rows, int mine = -1) {
  const auto tab = New<RewardListTabData>();
  tab->tabName = name;
  tab->conditionKey = "LABEL_CHAPTER_STARS";
  for (int i = 0; i < rows; ++i) {
    const auto row = New<MasterRewardsData>();
    row->ID = i;
    row->Desc = Format("Top {0}", (i + 1) * 10);
    row->Rewards = {New<GeneralReward>("Gold", 1000 * (rows - i)), New<GeneralReward>("Cash", 50)};
    tab->rewardData.Add(row);
    if (i == mine) tab->myReward = row;
  }
  return tab;
}

TEST_F(RewardScreens, TheTabbedTableFitsItsLongestPageAndMarksThePlayersRow) {
  const auto popup = Open<RewardListTabPopup>("RewardListTabPopup", [](Handle<RewardListTabPopup> screen) {
    screen->Init("DefaultRewardTitle", {Tab("Weekly", 3, 1), Tab("Season", 10)}, 0);
  });
  EXPECT_EQ(popup->innerBG->Height(), 415);
  EXPECT_TRUE(popup->createdPages[0]->IsActive());
  EXPECT_FALSE(popup->createdPages[1]->IsActive());
  EXPECT_TRUE(popup->createdTabs[0]->isSelected);
  const auto rows = popup->createdPages[0]->grid->GetAllInChildren<RankRewardListItem>();
  ASSERT_EQ(rows.Count(), 3);
  EXPECT_EQ(rows[1]->rankDesc->GetText(), "[8CD045]Top 20[-]");
  EXPECT_TRUE(rows[1]->isMine->IsActive());
  EXPECT_FALSE(rows[0]->isMine->IsActive());
  Shot("reward-table");

  driver->Tap("\"Season\"");
  EXPECT_TRUE(popup->createdPages[1]->IsActive());
  EXPECT_FALSE(popup->createdPages[0]->IsActive());
  EXPECT_TRUE(popup->createdTabs[1]->isSelected);

  const auto shorter = Open<RewardListTabPopup>("RewardListTabPopup", [](Handle<RewardListTabPopup> screen) {
    screen->Init("DefaultRewardTitle", {Tab("Weekly", 5), Tab("Season", 0)}, 1);
  });
  EXPECT_EQ(shorter->innerBG->Height(), 290);
  EXPECT_TRUE(shorter->createdPages[1]->empty->IsActive());
}

// The table has no button of its own and leaves its closing to the hub: a tap on it or beside it puts nothing away.
TEST_F(RewardScreens, ATapBesideTheTableLeavesItOpenForTheHubsBackButton) {
  const auto popup = Open<RewardListTabPopup>("RewardListTabPopup", [](Handle<RewardListTabPopup> screen) {
    screen->Init("DefaultRewardTitle", {Tab("Weekly", 3), Tab("Season", 2)}, 0);
  });
  const auto tapAt = [&](Vec2 point) {
    Input::InjectPointer(point, true);
    driver->Wait(0.05f);
    Input::InjectPointer(point, false);
    driver->Wait(0.3f);
  };
  tapAt(Screen::Size() * 0.5f);
  tapAt({Screen::Size().x * 0.5f, Screen::Size().y * 0.05f});
  ASSERT_TRUE(popup && !popup->sceneClosed);
  EXPECT_FALSE(popup->HaveOwnClose());
}

TEST_F(RewardScreens, ArenaBoxesOfOneTierAddUpInATable) {
  const List<Ref<GeneralReward>> rewards = {New<GeneralReward>("PvPArenaBox", 2, 1), New<GeneralReward>("Gold", 5),
                                            New<GeneralReward>("PvPArenaBox", 3, 1),
                                            New<GeneralReward>("PvPArenaBox", 1, 2), New<GeneralReward>("Gold", 5)};
  const auto merged = RewardListPage::GetMergeList(rewards);
  EXPECT_EQ(merged.Select([](const auto& r) { return Format("{0} {1} {2}", r->RewardType, r->RewardValue, r->Extra); }),
            (List<std::string>{"PvPArenaBox 5 1", "Gold 5 -1", "PvPArenaBox 1 2", "Gold 5 -1"}));
  EXPECT_EQ(rewards[0]->RewardValue, 2);  // the rows' own rewards stay as they were
}

}  // namespace
