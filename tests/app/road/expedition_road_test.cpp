/*
 * Drives two expedition screens by touch, one that gathers while idle and one that is sent out for
 * stamina and a fixed number of hours, and checks what the player's data says after each step.
 * Neither test waits for real hours: it quits the game, moves the stored start time back through
 * SeedPlayer, then launches again and reopens the screen. Balances are read just before the tap
 * that changes them, so each later check is a difference and not a fixed total. Both tests end by
 * failing on whatever the log has collected.
 */
#include "app/road/mode_road.h"
#include "core/server_date_time.h"
#include "data/player/expedition_records.h"
#include "data/player/user_info.h"
#include "features/modes/expedition/expedition_menu.h"
#include "platform/scene/scene.h"
#include "platform/widgets/controls.h"

namespace {

bool MenuIsUp() {
  const Handle<ExpeditionMenu> menu = Scenes::Find<ExpeditionMenu>();
  // The handle is tested first, so a menu that is not in the scene gives false instead of being
  // dereferenced.
  return menu && menu->IsActive();
}

// Gives null both when the screen is absent and when it is present but inactive, so one call
// serves as a test of presence and as access. Callers that may run during a change of screen must
// test the result before using it.
Handle<ExpeditionMenu_OLD> LongMenu() {
  const Handle<ExpeditionMenu_OLD> menu = Scenes::Find<ExpeditionMenu_OLD>();
  return menu && menu->IsActive() ? menu : nullptr;
}

class ExpeditionRoad : public ModeRoad {
 protected:
  void OpenExpedition() {
    Tap("mapBtn");
    driver->Wait(2);
    Tap("Expedition");
    driver->WaitUntil(MenuIsUp, "the expedition");
    driver->Wait(1);
  }
  void OpenLongExpedition() {
    Tap("mapBtn");
    driver->Wait(2);
    Shot("long-expedition-map");
    Tap("TimedExpedition");
    driver->WaitUntil([] { return bool(LongMenu()); }, "the long expedition");
    driver->Wait(1);
  }
};

TEST_F(ExpeditionRoad, AnIdleExpeditionGathersByTheServersHoursIsBroughtHomeAndSetsOutAgain) {
  FirstStart();
  OpenExpedition();
  // An expedition must already be running here, since the seeding further down rewrites the
  // StartTime of the stored FreeExpeditionInfo.
  const Ref<FreeExpeditionInfo> first = Player()->FreeExpeditionInfo;
  ASSERT_TRUE(first && !first->RewardsByTime.Empty()) << "the first tap set the expedition out";
  Shot("expedition-menu");
  ExpectTheBarsPurseOver(Scenes::Find<ExpeditionMenu>()->GetNode(),
                         {{"soulStone", Player()->SoulStone}, {"darkPiece", Player()->DarkPiece}}, "the expedition");
  EXPECT_FALSE(Scenes::Find<ExpeditionMenu>()->claimRewardBtn->IsInteractable()) << "nothing to bring home at first";

  // Three hours pass on the server's clock: the expedition's start lies that far back when the game starts again.
  Quit();
  SeedPlayer([](Dict& profile) {
    Dict& expedition = profile["FreeExpeditionInfo"].AsMap();
    const DateTime start = ServerDateTime::FromValue(expedition["StartTime"]).ToServerTime();
    // Only the start moves and the rest of the record stays as stored: a start at 12:00 becomes
    // 09:00, which the next launch sees as 180 minutes gathered.
    expedition.Set("StartTime", start.AddHours(-3));
  });
  Launch();
  WaitForHub();
  OpenExpedition();
  // A lower bound, because the relaunch and the taps add their own time to the 180 minutes.
  EXPECT_GE(Player()->FreeExpeditionInfo->GetAccTime().TotalMinutes(), 180);
  Tap("found");
  driver->Wait(0.5f);
  Shot("expedition-found");
  Tap("closeRewards");
  const int gold = Player()->Gold;
  Tap("claim");
  driver->WaitUntil([] { return bool(Scenes::Find<ExpeditionResult>()); }, "the result");
  driver->WaitFor("btnJustClaim");
  Shot("expedition-pick");
  Tap("btnJustClaim");
  // The result accepts closing only once canClose is set, so the Back below has to come after this
  // wait.
  driver->WaitUntil([] { return Scenes::Find<ExpeditionResult>()->canClose; }, "the rewards");
  driver->Wait(0.5f);
  Shot("expedition-result");
  // At least 40 × 3 = 120 gold; more is accepted.
  EXPECT_GE(Player()->Gold - gold, 40 * 3) << "three hours of the first row's gold";
  // Claiming restarts the count: the same value was at least 180 before the claim.
  EXPECT_LT(Player()->FreeExpeditionInfo->GetAccTime().TotalMinutes(), 5) << "the next one has set out";
  driver->Back();
  driver->WaitUntil([] { return !Scenes::Find<ExpeditionResult>(); }, "the menu again");

  // A new party: the setting pop-up shows what the chapters find, and sending it waits for the shortest time.
  Tap("party");
  driver->WaitUntil([] { return bool(Scenes::Find<ExpeditionSettingPopup>()); }, "the party");
  driver->Wait(0.5f);
  Shot("expedition-setting");
  ExpectTheHubsBackButtonAlone(Scenes::Find<ExpeditionSettingPopup>()->GetNode(), "the party");
  EXPECT_FALSE(Scenes::Find<ExpeditionSettingPopup>()->saveButton->IsInteractable());
  driver->Back();
  ExpectNoNotYet("the expedition");
  for (const LogEntry& entry : log.entries) ADD_FAILURE() << entry.message;
}

// The first chapter three-starred: the party sets out for the least stamina and two hours, is away when the game
// starts again, and once its hours have passed on the server's clock it is brought home and paid.
TEST_F(ExpeditionRoad, ALongExpeditionCostsItsShareOfStaminaIsAwayItsHoursAndIsPaidWhenBroughtHome) {
  StartPastTheCampaign(6);
  OpenLongExpedition();
  ExpectTheBarsPurseOver(LongMenu()->GetNode(),
                         {{"soulStone", Player()->SoulStone}, {"darkPiece", Player()->DarkPiece}},
                         "the long expedition");
  EXPECT_EQ(LongMenu()->chapterID, 0) << "the three-starred chapter";
  Shot("long-expedition-ready");
  // The chapters to go to, closed by the hub's back button, which stands clear of their rows.
  Tap("area");
  driver->WaitUntil([] { return bool(Scenes::Find<ExpeditionChapterList>()); }, "the chapters");
  driver->Wait(0.5f);
  Shot("long-expedition-chapters");
  CloseByTheHubsBackButton("ExpeditionChapterList");
  // Read while the menu is still ready to send a party, then used twice: as the amount the "min"
  // button must select and as the stamina that must be gone afterwards.
  const int base = LongMenu()->minStamina;
  const int stamina = Player()->CurStamina();
  Tap("min");
  EXPECT_EQ(LongMenu()->GetUseStamina(), base);
  Tap("start");
  driver->WaitFor("YesNoPopupBox/yes");
  Tap("YesNoPopupBox/yes");
  // LongMenu() is tested again inside the condition because it is polled while the screen changes
  // and may be null at that moment.
  driver->WaitUntil([] { return LongMenu() && LongMenu()->ingState->IsActiveInScene(); }, "the party away");
  driver->Wait(1);
  Shot("long-expedition-away");
  EXPECT_EQ(stamina - Player()->CurStamina(), base) << "the server charged the least share";
  EXPECT_EQ(Player()->ExpeditionInfo->Duration, 120);

  // Two hours and a minute pass on the server's clock.
  Quit();
  SeedPlayer([](Dict& profile) {
    const DateTime start = ServerDateTime::FromValue(profile["ExpeditionStartedAt"]).ToServerTime();
    // Duration is 120 minutes, so 121 puts the end one minute in the past and the menu opens on
    // its result state.
    profile.Set("ExpeditionStartedAt", start.AddMinutes(-121));
  });
  Launch();
  WaitForHub();
  OpenLongExpedition();
  driver->WaitUntil([] { return LongMenu()->resultState->IsActiveInScene(); }, "the party back");
  driver->Wait(1);
  Shot("long-expedition-back");
  // Taken after the relaunch and before the party is brought home, so that the rise measured below
  // comes from this reward.
  const int gold = Player()->Gold;
  Tap("bringHome");
  driver->WaitUntil([] { return bool(Scenes::Find<ExpeditionResult>()); }, "the result");
  driver->WaitFor("btnJustClaim");
  Tap("btnJustClaim");
  driver->WaitUntil([] { return Scenes::Find<ExpeditionResult>()->canClose; }, "the rewards");
  driver->Wait(0.5f);
  Shot("long-expedition-result");
  EXPECT_GT(Player()->Gold, gold) << "the chapter's gold, by the share";
  EXPECT_TRUE(Player()->ExpeditionInfo->Rewarded);
  driver->Back();
  driver->WaitUntil([] { return LongMenu() && LongMenu()->readyState->IsActiveInScene(); }, "the menu ready again");
  ExpectNoNotYet("the long expedition");
  for (const LogEntry& entry : log.entries) ADD_FAILURE() << entry.message;
}

}  // namespace
