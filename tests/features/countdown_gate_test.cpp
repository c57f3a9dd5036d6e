// Countdowns beside a button that their own end unlocks: the count reads its last part-second as one, the button
// stays locked while it does, and it unlocks the instant the count has run out.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#include "core/bit_set.h"
#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/master/const_value.h"
#include "data/master/gacha_shop_price.h"
#include "data/master/gacha_table.h"
#include "data/master/master_table.h"
#include "data/player/expedition_records.h"
#include "data/player/user_info.h"
#include "features/gacha/gacha_screens.h"
#include "features/gacha/gacha_shop_boxes.h"
#include "features/guild/guild_donate_popup.h"
#include "features/guild/guild_screen_fixture.h"
#include "features/meta/social/feed/stamina_rows.h"
#include "features/modes/expedition/expedition_menu.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "ui/screen_fixture.h"

namespace {

// A server day's last seconds: the free draws renew at its end.
const DateTime kMidnight = DateTime::ParseUtc("2026-12-31T00:00:00Z");

// The server's clock reads `at` (it runs a second ahead of what it is given).
void ClockAt(DateTime at) { Util::SetServerTime(at.AddSeconds(-1)); }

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

class CountdownGate : public GuildScreens {
 protected:
  ~CountdownGate() override { Util::ResetServerClock(); }

  // Time passes on the server's clock and on the frames' together, as it does in play.
  void Pass(double seconds) {
    const DateTime from = Util::GetServerTime();
    for (double gone = 0; gone < seconds - 1e-6;) {
      const double step = std::min(0.02, seconds - gone);
      gone += step;
      ClockAt(from + TimeSpan::FromSeconds(gone));
      engine->Step(static_cast<float>(step));
    }
  }
};

TEST_F(CountdownGate, EachCountReadsItsLastPartSecondAsOneOverALockedButtonAndUnlocksItAsItRunsOut) {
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
         if (!popup) return std::pair{Handle<Label>(), std::function<bool()>()};
         return std::pair{popup->remainMinTimeLabel,
                          std::function<bool()>([popup] { return popup->saveButton->IsInteractable(); })};
       }},
      {"guild donation of the day",
       [&](DateTime end) {
         user->GuildInfo = GuildOf(user->objectId, "");
         const Ref<GuildUser> me = user->GuildInfo->GetGuildUser(user->objectId);
         me->createdAt = ServerDateTime::FromServerTime(end.AddDays(-30));
         me->LastDonate = ServerDateTime::FromServerTime(end.AddHours(-1));
         me->TodayDonateHistory = Util::MakeBitArray({1});
         const auto popup =
             Open<DonateGuildPointPopup>("DonateGuildPointPopup", [&](auto screen) { screen->Init(user); });
         const Handle<UIListItemGuildDonate> row = popup->donateList->GetAllItems<UIListItemGuildDonate>()[0];
         return std::pair{row->timer, std::function<bool()>([row] { return row->goldBtn->IsInteractable(); })};
       }},
      {"news feed's stamina request",
       [&](DateTime end) {
         user->NextStaminaAvailable = end;
         const Handle<UIListItemSocialActionWriteReqStamina> writer =
             Show<UIListItemSocialActionWriteReqStamina>(kStaminaWriter);
         writer->Apply(user);
         Settle();
         return std::pair{writer->remainTime,
                          std::function<bool()>([writer] { return writer->btn->IsInteractable(); })};
       }},
  };
  const auto shows = [](int seconds) { return ClientUtil::GetRemainTimeStr(TimeSpan::FromSeconds(seconds)); };
  for (const Screen& screen : screens) {
    SCOPED_TRACE(screen.name);
    const DateTime end = kMidnight;
    ClockAt(end.AddSeconds(-2.5));
    const auto [count, unlocked] = screen.open(end);
    ASSERT_TRUE(count && unlocked);
    ClockAt(end.AddSeconds(-2.5));
    Pass(0.25);
    EXPECT_THAT(count->GetText(), testing::HasSubstr(shows(3))) << "two and a quarter seconds left";
    EXPECT_FALSE(unlocked());

    // Half a second before the end the count still reads a second, over a locked button, until the second is gone.
    Pass(1.75);
    EXPECT_THAT(count->GetText(), testing::HasSubstr(shows(1)));
    EXPECT_FALSE(unlocked());
    Pass(0.4);
    EXPECT_THAT(count->GetText(), testing::HasSubstr(shows(1)));
    EXPECT_FALSE(unlocked());

    // Within a frame of the end the button is open.
    Pass(0.12);
    EXPECT_TRUE(unlocked());
    std::string shot = std::string("countdown-over-") + screen.name;
    std::replace_if(shot.begin(), shot.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '-');
    Shot(shot);
    if (const Handle<ScenePopupController> top = Top()) top->Close();
    Settle();
  }
}

// The expedition's claim, frame by frame over its last seconds: its count reads the seconds left with a part-second
// as a whole one, so that it never reads zero over the greyed claim, and the claim opens within a frame of its end.
// Read to the second as it is cut, the count would sit at zero for up to a second while the claim stays shut.
TEST_F(CountdownGate, TheExpeditionsClaimCountNeverReadsZeroOverTheShutClaim) {
  const DateTime end = kMidnight;
  const auto expedition = New<FreeExpeditionInfo>();
  expedition->StartTime = end.AddMinutes(-MasterTable::Const()->FreeExpeditionData->MinRewardMinutes);
  expedition->BattleSetting = user->BattleSetting[0];
  user->FreeExpeditionInfo = expedition;
  ClockAt(end.AddSeconds(-3.3));
  const Handle<ExpeditionMenu> menu =
      Open<ExpeditionMenu>("ExpeditionMenu", [&](auto screen) { screen->Init(user, nullptr, false); });
  ClockAt(end.AddSeconds(-3.3));
  const auto shows = [](int seconds) { return ClientUtil::GetRemainTimeStr(TimeSpan::FromSeconds(seconds)); };
  int shutFrames = 0;
  std::optional<double> zeroOverShut, wrongCount, openEarly, shutLate;
  while (Util::GetServerTime() < end.AddSeconds(0.1)) {
    Pass(0.02);
    const double left = (end - Util::GetServerTime()).TotalSeconds();
    const bool shut = !menu->claimRewardBtn->IsInteractable();
    const bool counting = menu->remainMinTimeLabel->IsActive();
    const std::string count = menu->remainMinTimeLabel->GetText();
    if (left > 0) {
      ++shutFrames;
      if (!shut && !openEarly) openEarly = left;
      if (shut && (!counting || count == shows(0)) && !zeroOverShut) zeroOverShut = left;
      // Away from the turns of the seconds, where the count wakes, it reads the whole seconds left rounded up.
      const double part = left - std::floor(left);
      if (part > 0.05 && part < 0.95 && count != shows(static_cast<int>(std::ceil(left))) && !wrongCount) {
        wrongCount = left;
      }
    } else if (left < -0.03 && (shut || counting) && !shutLate) {
      shutLate = left;
    }
  }
  EXPECT_GT(shutFrames, 100);
  EXPECT_FALSE(zeroOverShut) << "the count read zero over the shut claim " << *zeroOverShut << " s before its end";
  EXPECT_FALSE(wrongCount) << "the count missed the seconds left " << *wrongCount << " s before the end";
  EXPECT_FALSE(openEarly) << "the claim opened " << *openEarly << " s early";
  EXPECT_FALSE(shutLate) << "the claim was still shut " << -*shutLate << " s after its end";
}

}  // namespace
