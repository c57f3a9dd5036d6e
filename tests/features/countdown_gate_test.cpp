// Countdowns beside a button that their own end unlocks. Each reads the time left cut to the second, written once a
// second, and the button opens with the first pass that finds the time run out.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#include "core/bit_set.h"
#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/client/raid_cache.h"
#include "data/master/const_value.h"
#include "data/master/gacha_shop_price.h"
#include "data/master/gacha_table.h"
#include "data/master/master_table.h"
#include "data/player/expedition_records.h"
#include "data/player/raid_records.h"
#include "data/player/user_info.h"
#include "features/gacha/gacha_screens.h"
#include "features/gacha/gacha_shop_boxes.h"
#include "features/guild/guild_donate_popup.h"
#include "features/guild/guild_screen_fixture.h"
#include "features/meta/social/feed/stamina_rows.h"
#include "features/modes/expedition/expedition_menu.h"
#include "features/modes/raid/raid_user_list.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "ui/screen_fixture.h"

namespace {

// A server day's last seconds: the free draws renew at its end.
const DateTime kMidnight = DateTime::ParseUtc("2026-12-31T00:00:00Z");

// The server's clock reads `at` (it runs a second ahead of what it is given).
void ClockAt(DateTime at) { Util::SetServerTime(at.AddSeconds(-1)); }

// The test reads `cooltime` and `button` of this box; shopID 2 matches the EquipGacha row whose
// free draws are used up before it is shown.
constexpr const char* kFreeEquipBox = R"(
  <Button component="ShopEquipGachaBoxFree" shopID="2" size="200 80" onClick="OnGachaSingle">
    <Label id="title"/> <Node id="adIcon"/> <Node id="doubleMemberIcon"/> <Node id="notiIcon"/>
    <Sprite id="membershipIcon" size="20"/> <Label id="remainCount"/>
    <Node id="cooltimeRoot"><Label id="cooltime"/></Node>
    <With class="Button" id="button"/>
  </Button>)";

constexpr const char* kStaminaWriter = R"(
  <Widget component="UIListItemSocialActionWriteReqStamina" size="400 96">
    <Label id="remainTime" maxWidth="250" maxLines="1"/>
    <Button id="btn" width="136" text="@BTN_ASK_STAMINA" onClick="OnRequest"/>
  </Widget>)";

// Moves the server's clock and the engine by hand, so that a countdown of some seconds runs in
// small fixed steps instead of waiting for real time.
class CountdownGate : public GuildScreens {
 protected:
  // The server clock and the raid cache outlive the fixture, so without this a later test in the
  // same process would meet a faked time and a raid that is not its own.
  ~CountdownGate() override {
    Util::ResetServerClock();
    RaidCache::Instance() = RaidCache();
  }

  // Time passes on the server's clock and on the frames' together, as it does in play.
  void Pass(double seconds) {
    // The start is read once and each step sets the clock to start plus elapsed time, so nothing
    // the clock does between frames can add up.
    const DateTime from = Util::GetServerTime();
    // The small margin keeps a rounding remainder from costing an extra, nearly empty frame.
    // Pass(0.05) makes steps of 0.02, 0.02 and 0.01.
    for (double gone = 0; gone < seconds - 1e-6;) {
      const double step = std::min(0.02, seconds - gone);
      gone += step;
      // The clock moves before the engine steps, so whatever runs in the frame already reads that
      // frame's time.
      ClockAt(from + TimeSpan::FromSeconds(gone));
      engine->Step(static_cast<float>(step));
    }
  }
};

// Each opener puts the player's records in a state whose wait runs out at `end`. After that all
// screens are treated alike: opened with 3.3 seconds left, stepped until the button opens, then
// judged by the readings collected. With passes at 2.3, 1.3 and 0.3 seconds left, the texts read
// 2, 1 and 0 and the button opens at -0.7.
TEST_F(CountdownGate, EachCountReadsTheTimeLeftCutToTheSecondEachSecondAndItsButtonOpensWithTheNextPass) {
  struct Screen {
    const char* name;
    // Opens the screen on a countdown that ends at `end`; gives the count's label and whether its button is open.
    std::function<std::pair<Handle<Label>, std::function<bool()>>(DateTime end)> open;
  };
  const List<Screen> screens = {
      {"summon detail's free draw",
       [&](DateTime end) {
         const Ref<GachaShopPrice> priced = MasterTable::Instance().CardGachaShop[1];
         const Ref<GachaShopPrice> free = MasterTable::Instance().CardGachaShop[10];
         // The last free draw falls at 21:00 on the day that ends at `end`, and the count below is
         // set to the full allowance, so nothing is left to draw until the day turns.
         user->LastFreeGachaDate = end.AddHours(-3);
         user->CardFreeGachaCount = free->GetTotalFreeGachaCount(user);
         const Handle<GachaDetailMenu> page =
             Open<GachaDetailMenu>("GachaDetailMenu", [&](auto screen) { screen->Init(user, priced, free); });
         return std::pair{page->freeTimer, std::function<bool()>([page] { return page->freeBtn->IsInteractable(); })};
       }},
      {"shop's free equipment summon",
       [&](DateTime end) {
         user->EquipFreeGachaDate = end.AddHours(-3);
         user->EquipFreeGachaCount = MasterTable::Instance().EquipGacha[2]->GetTotalFreeGachaCount(user);
         const Handle<ShopEquipGachaBoxFree> box = Show<ShopEquipGachaBoxFree>(kFreeEquipBox);
         box->Init(user);
         Settle();
         return std::pair{box->cooltime, std::function<bool()>([box] { return box->button->IsInteractable(); })};
       }},
      {"expedition's claim",
       [&](DateTime end) {
         const auto expedition = New<FreeExpeditionInfo>();
         // Starting the minimum reward time before `end` makes that minimum run out exactly at
         // `end`, whatever length the master data gives it.
         expedition->StartTime = end.AddMinutes(-MasterTable::Const()->FreeExpeditionData->MinRewardMinutes);
         expedition->BattleSetting = user->BattleSetting[0];
         user->FreeExpeditionInfo = expedition;
         const Handle<ExpeditionMenu> menu =
             Open<ExpeditionMenu>("ExpeditionMenu", [&](auto screen) { screen->Init(user, nullptr, false); });
         return std::pair{menu->remainMinTimeLabel,
                          std::function<bool()>([menu] { return menu->claimRewardBtn->IsInteractable(); })};
       }},
      {"expedition's party change",
       [&](DateTime end) {
         const auto expedition = New<FreeExpeditionInfo>();
         expedition->StartTime = end.AddMinutes(-MasterTable::Const()->FreeExpeditionData->MinRewardMinutes);
         expedition->BattleSetting = user->BattleSetting[0];
         user->FreeExpeditionInfo = expedition;
         const Handle<ExpeditionMenu> menu =
             Open<ExpeditionMenu>("ExpeditionMenu", [&](auto screen) { screen->Init(user, nullptr, false); });
         menu->ShowExpeditionSettingPopup();
         Settle();
         const Handle<ExpeditionSettingPopup> popup = Top<ExpeditionSettingPopup>();
         // An empty pair makes the check after opening fail with the screen's name, where going on
         // would read through a missing pop-up. It has the same type as the pair below, as the
         // lambda's deduced return type requires.
         if (!popup) return std::pair{Handle<Label>(), std::function<bool()>()};
         return std::pair{popup->remainMinTimeLabel,
                          std::function<bool()>([popup] { return popup->saveButton->IsInteractable(); })};
       }},
      {"guild donation of the day",
       [&](DateTime end) {
         user->GuildInfo = GuildOf(user->objectId, "");
         const Ref<GuildUser> me = user->GuildInfo->GetGuildUser(user->objectId);
         me->createdAt = ServerDateTime::FromServerTime(end.AddDays(-30));
         // The donation lies an hour before `end`, at 23:00 of the same server day, so it still
         // counts as today's until the count runs out.
         me->LastDonate = ServerDateTime::FromServerTime(end.AddHours(-1));
         me->TodayDonateHistory = Util::MakeBitArray({1});
         const auto popup =
             Open<DonateGuildPointPopup>("DonateGuildPointPopup", [&](auto screen) { screen->Init(user); });
         const Handle<UIListItemGuildDonate> row = popup->donateList->GetAllItems<UIListItemGuildDonate>()[0];
         return std::pair{row->timer, std::function<bool()>([row] { return row->goldBtn->IsInteractable(); })};
       }},
      {"raid's reward claim",
       [&](DateTime end) {
         // The player's own raid, its boss beaten, still being reckoned.
         const auto detail = New<RaidDetailInfo>();
         const Ref<UserRaid> raid = detail->raidInfo;
         raid->objectId = "raid";
         raid->OwnerObjectID = user->objectId;
         raid->MonsterID = 800;
         raid->RaidLevel = 1;
         raid->MaxHP = 1000;
         raid->CurrentHP = 0;
         // EndDate is already ten minutes past while RealEndDate is still to come; the count is
         // expected to run to the second of them.
         raid->EndDate = end.AddMinutes(-10);
         raid->RealEndDate = end;
         raid->PlayedUsers = {user->objectId};
         // Init is given only the player, so the raid reaches the page through this shared cache
         // and has to be there before the page opens.
         RaidCache::Instance().raidDetailInfos.Set("", detail);
         const Handle<RaidUserList> page = Open<RaidUserList>("RaidUserList", [&](auto screen) { screen->Init(user); });
         return std::pair{page->rewardTimer,
                          std::function<bool()>([page] { return page->takeRewardBtn->IsInteractable(); })};
       }},
      {"news feed's stamina request",
       [&](DateTime end) {
         user->NextStaminaAvailable = end;
         const Handle<UIListItemSocialActionWriteReqStamina> writer =
             Show<UIListItemSocialActionWriteReqStamina>(kStaminaWriter);
         writer->Apply(user);
         return std::pair{writer->remainTime,
                          std::function<bool()>([writer] { return writer->btn->IsInteractable(); })};
       }},
  };
  // Expected texts come from the game's own formatter, so the test checks which second is shown
  // and not how it is written.
  const auto shows = [](int seconds) { return ClientUtil::GetRemainTimeStr(TimeSpan::FromSeconds(seconds)); };
  for (const Screen& screen : screens) {
    SCOPED_TRACE(screen.name);
    const DateTime end = kMidnight;
    // The extra 0.3 tells cutting from rounding up: the text must hold 3, not 4.
    ClockAt(end.AddSeconds(-3.3));
    const auto [count, unlocked] = screen.open(end);
    ASSERT_TRUE(count && unlocked);
    EXPECT_THAT(count->GetText(), testing::HasSubstr(shows(3))) << "opened with 3.3 seconds left";
    EXPECT_FALSE(unlocked());
    // Opening may have taken time of its own, so the clock is set back and the watch below starts
    // from 3.3 seconds on every screen.
    ClockAt(end.AddSeconds(-3.3));

    // Frame by frame: each new text is a pass of the count, which reads the clock of that frame.
    struct Reading {
      double left;
      std::string text;
    };
    List<Reading> passes;
    std::string last = count->GetText();
    std::optional<double> openedAt;
    // The count passes once a second, so the first pass after the end can come up to a second
    // late; 1.5 seconds leave room for it and still end the loop if the button stays shut.
    while (!openedAt && Util::GetServerTime() < end.AddSeconds(1.5)) {
      Pass(0.02);
      const double left = (end - Util::GetServerTime()).TotalSeconds();
      // The button is looked at before the text, so the pass that opens it is not stored as a
      // reading and the last entry of `passes` stays the one before it.
      if (unlocked()) {
        openedAt = left;
      } else if (count->GetText() != last) {
        last = count->GetText();
        passes.Add({left, last});
      }
    }
    ASSERT_GE(passes.Count(), 2);
    for (const Reading& pass : passes) {
      // The time left cut to the second: the part-second is dropped, never counted as one.
      const double part = pass.left - std::floor(pass.left);
      // Close to a whole second, one frame decides which number is right, so those readings are
      // left out: 2.31 must read 2, while 1.99 is not judged. The margin of 0.03 is a little over
      // one frame of 0.02.
      if (pass.left > 0 && part > 0.03 && part < 0.97) {
        EXPECT_THAT(pass.text, testing::HasSubstr(shows(static_cast<int>(std::floor(pass.left)))))
            << pass.left << " s left";
      }
    }
    // Two readings are the least that give an interval, hence the check above. Time left shrinks,
    // so the earlier minus the later is positive, and 0.05 allows for the frame steps.
    for (int n = 1; n < passes.Count(); ++n) {
      EXPECT_NEAR(passes[n - 1].left - passes[n].left, 1, 0.05) << "a pass each second";
    }
    // The button opens with the first pass after the end, a second after the last one that found time left.
    ASSERT_TRUE(openedAt) << "the button is still shut a second and a half after the end";
    EXPECT_LE(*openedAt, 0) << "the button opened before the end";
    // A last reading at 0.3 and an opening at -0.7 are one second apart, so the button took the
    // very next pass.
    EXPECT_NEAR(passes.Last().left - *openedAt, 1, 0.05) << "the button opens with the next pass";
    std::string shot = std::string("countdown-over-") + screen.name;
    // Names hold spaces and apostrophes, which become dashes: "raid's reward claim" gives
    // "countdown-over-raid-s-reward-claim". The cast is needed because isalnum is undefined for
    // negative char values.
    std::replace_if(shot.begin(), shot.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '-');
    Shot(shot);
    if (const Handle<ScenePopupController> top = Top()) top->Close();
    Settle();
  }
}

}  // namespace
