/*
 * Drives the timed expedition's menu from setting a price to bringing the party home. The slider's
 * share of six base prices sets stamina, duration and rewards; once a start is confirmed, the menu
 * goes from readyState through ingState to resultState. The tests play the server: they fill in
 * ExpeditionInfo and ExpeditionStartedAt, move the server clock and step the engine so that the
 * countdown ticks. Star records are written before the menu opens, because it picks its chapter
 * from them.
 */
#include <limits>

#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/master/const_value.h"
#include "data/master/expedition_rules.h"
#include "data/master/master_outpost.h"
#include "data/master/master_table.h"
#include "data/player/battle_setting.h"
#include "data/player/expedition_records.h"
#include "data/player/mode_records.h"
#include "data/player/player_fixture.h"
#include "data/player/user_info.h"
#include "features/modes/expedition/expedition_menu.h"
#include "platform/render/renderers.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "ui/framework/characters/sprite_animation.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/screen_fixture.h"

namespace {

// Nothing in the game opens the timed expedition's menu: the tests open it as a token would.
class TimedExpeditionScreens : public ScreenTest {
 protected:
  // The first two chapters three-starred at the normal level.
  void StarTwoChapters() {
    // Appends without emptying the records, so the stars fall on chapters 0 and 1 only when the
    // user starts with none.
    const auto& chapters = MasterTable::Instance().MasterOutpost;
    for (int chapter = 0; chapter < 2; ++chapter) {
      for (int dungeon = 0; dungeon < chapters[chapter]->Dungeons.Count(); ++dungeon) {
        user->ModClearRecord->Outpost.Add(1);
        user->ModStarRecord->Outpost.Add(3);
      }
    }
  }
  Handle<ExpeditionMenu_OLD> OpenMenu() {
    return Open<ExpeditionMenu_OLD>("ExpeditionMenu_OLD", [this](auto menu) { menu->Init(user, nullptr, false); });
  }
  void SetStamina(int amount) {
    user->Stamina = amount;
    // Dating the last spending to this moment leaves no time passed that could count as a refill
    // on top of the amount.
    user->LastStaminaSpent = Util::GetServerTime();
  }
};

TEST_F(TimedExpeditionScreens, TheSliderSetsThePriceTheTimeAndTheRewards) {
  StarTwoChapters();
  SetStamina(1000);
  const Handle<ExpeditionMenu_OLD> menu = OpenMenu();
  Shot("timed-expedition-ready");
  ASSERT_EQ(menu->chapterID, 1) << "the last three-starred chapter";
  const Ref<MasterOutpost> chapter = MasterTable::Instance().MasterOutpost[1];
  const int base = ExpeditionRules::BaseStamina(*chapter, 0);
  const int gold = ExpeditionRules::BaseGold(*chapter, 0);
  const Ref<ConstValue> values = MasterTable::Const();
  EXPECT_EQ(menu->minStamina, base);
  EXPECT_EQ(menu->maxStamina, 6 * base);

  menu->slider->SetValue(0.01f);
  EXPECT_NEAR(menu->slider->GetValue(), 1.0f / 6, 1e-4) << "never below a sixth";
  EXPECT_EQ(menu->GetUseStamina(), base);
  EXPECT_FALSE(menu->minBtn->IsInteractable());
  EXPECT_EQ(menu->duration->GetText(),
            ClientUtil::GetLocalStr("CODE_EXPEDITION_TIME", false, ClientUtil::GetLocalStr("CODE_HOUR", false, 2)));
  // The first item is the gold. One base price earns at ExpeditionMaxRewardRatio, while at the
  // full end below six base prices earn at ExpeditionMinRewardRatio; both amounts are cut to a
  // whole number.
  EXPECT_EQ(menu->createdItems[0]->gemNum->GetText(),
            ToText(static_cast<int64_t>(std::floor(values->ExpeditionMaxRewardRatio * gold))));

  driver->Tap("max");
  EXPECT_EQ(menu->GetUseStamina(), 6 * base);
  EXPECT_FALSE(menu->maxBtn->IsInteractable());
  EXPECT_TRUE(menu->minBtn->IsInteractable());
  EXPECT_EQ(menu->createdItems[0]->gemNum->GetText(),
            ToText(static_cast<int64_t>(std::floor(6 * values->ExpeditionMinRewardRatio * gold))));

  SetStamina(3 * base);
  // The earlier tap on max left that button disabled, so min has to move the slider back before
  // max can be tapped again. With three base prices in hand, max then stops at half the slider.
  driver->Tap("min");
  driver->Tap("max");
  EXPECT_EQ(menu->GetUseStamina(), 3 * base) << "as far as the stamina goes";
  EXPECT_FALSE(menu->maxBtn->IsInteractable());
  EXPECT_EQ(menu->curStamina->GetColor(), (Color{1, 1, 1, 1}));
  // The slider itself may pass what the player can pay: 0.75 x 6 is 4.5 base prices against the 3
  // in hand, which turns the stamina red.
  menu->slider->SetValue(0.75f);
  EXPECT_EQ(menu->curStamina->GetColor(), (Color{1, 0, 0, 1})) << "more than the player has";
}

TEST_F(TimedExpeditionScreens, AStartIsRefusedUnlessThreeStarredAndAffordableAndAsksFirst) {
  StarTwoChapters();
  SetStamina(0);
  const Handle<ExpeditionMenu_OLD> menu = OpenMenu();
  menu->chapterID = 2;  // not played
  menu->UpdateUI();
  // Stamina is 0 here as well, so the toast shows that missing stars are reported ahead of missing
  // stamina.
  driver->Tap("start");
  EXPECT_EQ(hub->toasts.Last(), ClientUtil::GetLocalStr("REQ_THREE_STAR"));
  EXPECT_TRUE(offline->calls.Empty());

  menu->chapterID = 1;
  menu->UpdateUI();
  driver->Tap("start");
  Settle();
  const List<std::string> asked = TakeNotYetRequests();
  TakeErrors();
  EXPECT_TRUE(asked.Contains("the screen StaminaChargingStation") || Top<ScenePopupController>() != menu)
      << "not enough stamina: the charging station";
  EXPECT_TRUE(offline->calls.Empty());
}

// The countdown reads the time left cut to the second, as every count of time does, and the finished state comes with
// its next tick after the end: no claim stands beside this count to read zero over.
TEST_F(TimedExpeditionScreens, TheCountdownReadsTheTimeLeftCutToTheSecond) {
  StarTwoChapters();
  const auto away = New<ExpeditionInfo>();
  away->ChapterID = 1;
  away->Duration = 1;
  away->BattleSetting = user->BattleSetting.Empty() ? New<BattleSetting>() : user->BattleSetting[0];
  user->ExpeditionInfo = away;
  // One minute less 59.3 seconds leaves about 0.7, which rounding would show as 1.
  user->ExpeditionStartedAt = Util::GetServerTime().AddSeconds(-59.3);
  const Handle<ExpeditionMenu_OLD> menu = OpenMenu();
  ASSERT_TRUE(menu->ingState->IsActive());
  EXPECT_EQ(menu->timer->GetText(), ClientUtil::GetRemainTimeStr(TimeSpan{})) << "under a second left reads none";
  // About 60.3 seconds are now gone, past the one minute; the step that follows gives the
  // countdown time to tick and notice it.
  Util::SetServerTime(Util::GetServerTime().AddSeconds(1));
  engine->StepFor(1.1f);
  EXPECT_TRUE(menu->resultState->IsActive());
}

TEST_F(TimedExpeditionScreens, TheStartIsSentAndTheMenuFollowsTheExpedition) {
  StarTwoChapters();
  SetStamina(1000);
  const Handle<ExpeditionMenu_OLD> menu = OpenMenu();
  driver->Tap("start");
  driver->Tap("YesNoPopupBox/yes");
  Settle();
  ASSERT_EQ(offline->calls.Count(), 1);
  const auto& sent = offline->calls[0].parameters;
  EXPECT_EQ(sent["ChapterID"], Value(1));
  EXPECT_EQ(sent["HardLevel"], Value(0));
  // Nothing has moved the slider, so this is the half at which the menu opens.
  EXPECT_NEAR(sent["StaminaRatio"].To<double>(), 0.5, 1e-3);

  // The server's answer, as the call queue applies it.
  const auto away = New<ExpeditionInfo>();
  away->ChapterID = 1;
  away->Duration = 360;
  away->BattleSetting = user->BattleSetting.Empty() ? New<BattleSetting>() : user->BattleSetting[0];
  // The user's record is filled in before the call is finished, so the expedition is already there
  // when the reply reaches the menu.
  user->ExpeditionInfo = away;
  user->ExpeditionStartedAt = Util::GetServerTime();
  // The reference sent points into the entry taken out here, so it must not be read from this line
  // on.
  auto call = offline->calls.RemoveAt(0);
  Dict reply;
  reply.Set("ErrNo", "0");
  call.finish(CloudResult{.reply = reply});
  Settle();
  EXPECT_TRUE(menu->ingState->IsActive());
  EXPECT_FALSE(menu->readyState->IsActive());
  EXPECT_FALSE(menu->timer->GetText().empty());
  Shot("timed-expedition-away");

  // Duration counts minutes, so 361 puts the clock one minute past the end of 360.
  Util::SetServerTime(Util::GetServerTime().AddMinutes(361));
  engine->StepFor(1.5f);
  EXPECT_TRUE(menu->resultState->IsActive()) << "the countdown ran out";
  Shot("timed-expedition-back");
  // The cheering party stands in the menu's own drawing, the higher figures drawn first, and stays under the result.
  const List<Handle<SpriteAnimation>> figures = menu->resultCharRoot->GetAllInChildren<SpriteAnimation>();
  ASSERT_GE(figures.Count(), 2);
  float higher = std::numeric_limits<float>::max();
  for (const Handle<SpriteAnimation>& figure : figures) {
    for (const Handle<SpriteRenderer>& part : figure->parts) {
      EXPECT_EQ(part->sortingOrder, 0) << "drawn in the screen's tree, not above every screen";
      EXPECT_EQ(part->sortingLayer, "Default");
    }
    const float y = figure->GetNode()->WorldPosition().y;
    EXPECT_LE(y, higher + 0.001f) << "the figures drawn from the highest down";
    higher = y;
  }
  driver->Tap("bringHome");
  Settle();
  const Handle<ExpeditionResult> result = Scenes::Find<ExpeditionResult>();
  ASSERT_TRUE(result);
  // The free expedition's claim opens this same screen type, so the flag is what marks the result
  // as the timed one's.
  EXPECT_TRUE(result->timed);
  EXPECT_TRUE(menu->resultCharRoot->IsActive()) << "the figures stay under the result";
}

}  // namespace
