#include "features/modes/expedition/expedition_menu.h"

#include "core/local_text.h"
#include "core/server_clock.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/player/battle_setting.h"
#include "data/player/expedition_records.h"
#include "data/player/player_fixture.h"
#include "data/player/user_info.h"
#include "features/modes/stages/confirm_dungeon_enter.h"
#include "platform/render/renderers.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "ui/framework/characters/sprite_animation.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/screen_fixture.h"

namespace {

class ExpeditionScreens : public ScreenTest {
 protected:
  // The menu of an expedition that has just set out.
  Handle<ExpeditionMenu> OpenOnNewExpedition() {
    const auto expedition = New<FreeExpeditionInfo>();
    expedition->StartTime = Util::GetServerTime();
    expedition->BattleSetting = user->BattleSetting[0];
    user->FreeExpeditionInfo = expedition;
    return Open<ExpeditionMenu>("ExpeditionMenu", [this](auto opened) { opened->Init(user, nullptr, false); });
  }
};

// The menu can stand open before the server has told of the player's first expedition: its buttons wait for that
// answer, which then fills the menu.
TEST_F(ExpeditionScreens, TheMenuWaitsForTheFirstExpeditionBeforeItsButtonsDoAnything) {
  ASSERT_FALSE(user->FreeExpeditionInfo);
  const Handle<ExpeditionMenu> menu =
      Open<ExpeditionMenu>("ExpeditionMenu", [this](auto opened) { opened->Init(user, nullptr, false); });
  ASSERT_TRUE(menu);
  for (const char* button : {"found", "claim", "party"}) {
    driver->Tap(button);
    Settle();
    EXPECT_EQ(Top(), menu) << button << " opened nothing";
  }
  EXPECT_FALSE(menu->rewardsWidget->IsActive());

  const auto expedition = New<FreeExpeditionInfo>();
  expedition->StartTime = Util::GetServerTime().AddHours(-2);
  expedition->BattleSetting = user->BattleSetting[0];
  user->FreeExpeditionInfo = expedition;
  menu->OnMessage(nullptr, EPopupMsg::NewUserInfoReceived, {});
  driver->Tap("found");
  Settle();
  EXPECT_TRUE(menu->rewardsWidget->IsActive()) << "the two hours' rewards";
}

// The party stands in the menu's own drawing: a screen opened over the menu covers the figures, which stay where they
// are, the higher heroes drawn first and each monster just before its hero.
TEST_F(ExpeditionScreens, AScreenOverTheMenuCoversItsPartyWhichStaysInPlace) {
  const Handle<ExpeditionMenu> menu = OpenOnNewExpedition();
  ASSERT_TRUE(menu);
  engine->StepFor(6);  // the monsters have come in
  const List<Handle<SpriteAnimation>> figures =
      menu->charRoot->GetAllInChildren<SpriteAnimation>().Where([](const auto& figure) { return bool(figure); });
  ASSERT_GE(figures.Count(), 2);
  for (const Handle<SpriteAnimation>& figure : figures) {
    for (const Handle<SpriteRenderer>& part : figure->parts) {
      EXPECT_EQ(part->sortingOrder, 0) << "drawn in the screen's tree, not above every screen";
      EXPECT_EQ(part->sortingLayer, "Default");
    }
  }
  float higher = std::numeric_limits<float>::max();
  for (int i = 0; i < figures.Count(); ++i) {
    const auto owner = menu->createdChars.Find([&](const auto& hero) { return hero->monAnim == figures[i]; });
    if (owner) {
      ASSERT_LT(i + 1, figures.Count());
      EXPECT_EQ(figures[i + 1], owner->charAnim) << "a monster just before its hero";
      continue;
    }
    const float y = figures[i]->GetNode()->WorldPosition().y;
    EXPECT_LE(y, higher + 0.001f) << "the heroes drawn from the highest down";
    higher = y;
  }
  driver->Tap("party");
  Settle();
  EXPECT_NE(Top(), menu) << "the party's pop-up";
  EXPECT_TRUE(menu->charRoot->IsActive()) << "the figures stay";
}

// The gathered time reads first in its short form, which counts days once there are any, and then in whole hours.
TEST_F(ExpeditionScreens, TheGatheredTimeReadsInItsShortFormAndThenInWholeHours) {
  MasterTable::Const()->FreeExpeditionData->MaxRewardMinutes = 48 * 60;
  Localization::Set("LABEL_ACCUMULATE_TIME", "Away {0}");
  const Handle<ExpeditionMenu> menu = OpenOnNewExpedition();
  ASSERT_TRUE(menu);
  struct Case {
    TimeSpan gathered;
    std::string shown;
  };
  for (const Case& each : List<Case>{{TimeSpan::FromSeconds(2 * 3600 + 5 * 60 + 7), "Away 02:05:07 : 02:05:07"},
                                     {TimeSpan::FromSeconds(26 * 3600 + 3 * 60 + 4), "Away 1d 2h : 26:03:04"},
                                     {TimeSpan::FromHours(60), "Away 2d 0h : 48:00:00"}}) {
    user->FreeExpeditionInfo->StartTime = Util::GetServerTime() - each.gathered;
    menu->UpdateTimerText();
    EXPECT_EQ(menu->timeLabel->GetText(), each.shown);
  }
}

// Soul stones or runes held to their cap ask first; the question's way past it claims all the same, and for soul
// stones it goes on to the runes' question.
TEST_F(ExpeditionScreens, AFullStoreAsksBeforeTheClaimAndLetsThePlayerClaimAnyway) {
  const Handle<ExpeditionMenu> menu = OpenOnNewExpedition();
  ASSERT_TRUE(menu);
  user->FreeExpeditionInfo->StartTime = Util::GetServerTime().AddHours(-2);
  user->FreeExpeditionInfo->RewardsByTime.Set("60", ParseJson(R"([{"RewardType": "SoulStone", "RewardValue": 5},
                                                                         {"RewardType": "Rune", "RewardValue": 1}])"));
  user->SoulStone = MasterTable::Const()->MaxSoulStone;
  user->RuneInvenSize = 0;
  menu->UpdateUI();
  driver->Tap("claim");
  Settle();
  for (const char* store : {"soul stones", "runes"}) {
    const Handle<ConfirmDungeonEnter> question = Top<ConfirmDungeonEnter>();
    ASSERT_TRUE(question) << store;
    EXPECT_EQ(question->passLB->GetText(), ClientUtil::GetLocalStr("BTN_JUST_CLAIM")) << store;
    Shot(Format("expedition-full-{0}", store[0] == 's' ? "soul-stones" : "runes"));
    driver->Tap("enterAnyway");
    Settle();
  }
  EXPECT_TRUE(Top<ExpeditionResult>()) << "claimed anyway";
}

// The found rewards' panel is as tall as its lines of rewards need, holds every one of them, and keeps clear of the
// buttons below it; a panel taller than 138 reaches no higher than that over where a one-line panel stands.
TEST_F(ExpeditionScreens, TheFoundRewardsPanelHoldsItsLinesAndKeepsClearOfTheButtons) {
  const Handle<ExpeditionMenu> menu = OpenOnNewExpedition();
  ASSERT_TRUE(menu);
  user->FreeExpeditionInfo->StartTime = Util::GetServerTime().AddHours(-2);
  driver->Tap("found");
  Settle();
  ASSERT_TRUE(menu->rewardsWidget->IsActive());
  const Handle<Node> page = menu->GetNode();
  struct Case {
    const char* extra;  // the rewards that join gold and card experience
    float height;
  };
  std::optional<float> line;  // where a one-line panel stands
  for (const Case& each : List<Case>{{"[]", 78},
                                     {R"([{"RewardType": "FireGem", "RewardValue": 1},
                                          {"RewardType": "WaterGem", "RewardValue": 2},
                                          {"RewardType": "EarthGem", "RewardValue": 3},
                                          {"RewardType": "FriendPoint", "RewardValue": 40},
                                          {"RewardType": "SuperGem", "RewardValue": 5}])",
                                      164}}) {
    user->FreeExpeditionInfo->RewardsByTime.Set("60", ParseJson(each.extra));
    user->FreeExpeditionInfo->StartTime = user->FreeExpeditionInfo->StartTime.AddSeconds(-1);  // as a new expedition
    menu->UpdateRewards();
    Settle();
    Shot(Format("expedition-found-{0}", each.height));
    EXPECT_FLOAT_EQ(menu->rewardsWidget->Height(), each.height);
    const Rect panel = menu->rewardsWidget->BoundsIn(page);
    for (const Handle<ItemBox>& box : menu->createdItems) {
      if (!box->IsActiveInScene()) continue;
      const Rect icon = box->Get<Widget>()->BoundsIn(page);
      EXPECT_TRUE(panel.Contains({icon.Left(), icon.Bottom()}) && panel.Contains({icon.Right(), icon.Top()}))
          << "a box of the " << each.height << " panel";
    }
    EXPECT_GT(panel.Bottom(), menu->claimRewardBtn->Get<Widget>()->BoundsIn(page).Top()) << each.height;
    if (!line) line = panel.Bottom();
    EXPECT_LE(panel.Top(), *line + 138 + 0.01f) << each.height;
  }
}

// The party's button keeps its caption on one line at the narrowest screen.
TEST_F(ExpeditionScreens, TheChangeOfPartyFitsItsButtonOnOneLine) {
  const Handle<ExpeditionMenu> menu = OpenOnNewExpedition();
  ASSERT_TRUE(menu);
  const Handle<Button> party = menu->GetNode()->FindDeep("party")->Get<Button>();
  ASSERT_TRUE(party && party->caption);
  EXPECT_LT(party->caption->PrintedSize().y, 1.5f * party->caption->fontSize) << party->caption->GetText();
  EXPECT_FALSE(party->caption->IsTruncated());
}

}  // namespace
