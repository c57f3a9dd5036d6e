/*
 * Decides whether world-map tokens are open, whether NPC tokens are shown, and whether they carry
 * the event UI. IsShowable builds on IsOpen and then reads ShowCondition, whose prefix picks the
 * rule and whose number picks the event row. GetShowEventUI is independent of both and looks at
 * Func and the running events.
 */
#include "data/master/master_world_map_token.h"

#include "data/master/enchant_event.h"
#include "data/master/event_shop_item.h"
#include "data/master/master_dungeon_event.h"
#include "data/master/master_outpost.h"
#include "data/master/master_quest.h"
#include "data/master/record_helpers.h"
#include "data/master/rules_host.h"
#include "data/player/user_info.h"

namespace {

// The ID in a show condition of the form "<rule>,<id>".
int ShowConditionID(const std::string& condition) { return Text::ParseInt(Text::Split(condition, ',')[1]); }

// Between the end of an event's battles and the closing of its shop, for a player with tokens left to spend.
bool IsExtraShopWorthVisiting(const MasterDungeonEvent& event, const Ref<UserInfo>& user, DateTime now) {
  const auto progress = event.GetEventInfo(user);
  // A player without progress in the event has no tokens to spend, so the shop is not worth a
  // visit.
  if (!progress || !IsWithinWindow(event.EndDate, event.ExtraShopDate, now)) return false;
  return event.Shop.Any([&](const Ref<EventShopItemBase>& item) {
    // With 30 tokens, an item at 30 counts and one at 50 does not; items in other currencies are
    // ignored.
    return item->CurrencyType == "DungeonEventToken" && item->CurrencyAmount <= progress->Token;
  });
}

bool HasFreePackManRefresh(const Ref<UserInfo>& user) {
  const auto event = FindRow(RulesHost::Get().GetCurrEvent(), [](const EnchantEvent& running) {
    return running.Atb == "PackmanShop" && running.Action == "SetMaxFreeRefreshCnt";
  });
  // Param2 is compared with the refreshes counted so far: at 3 against 2 one is left, at 3 against
  // 3 none.
  return event && event->Param2 > user->PackManShop->FreeRefreshCount;
}

bool IsChargingEventRunning() {
  return RulesHost::Get().GetCurrEvent().Any([](const Ref<EnchantEvent>& event) {
    return event->Atb == "ChargingStation" && ChargingStationTypes().Contains(event->Param1);
  });
}

}  // namespace

bool MasterWorldMapToken::IsOpen(const Ref<UserInfo>& user) const {
  if (!Enabled || !user->CheckOpen(Mod)) return false;
  // OverrideOC adds a second condition on top of the one for Mod rather than replacing it; -1
  // means there is none.
  if (OverrideOC != -1 && !user->CheckOpen(Tables().OpenCondition[OverrideOC])) return false;
  return Util::CheckOpenTime(OpenTime, CloseTime);
}

bool MasterWorldMapToken::CheckOutpost(const Ref<UserInfo>& user) const {
  const auto previous =
      FindRow(Tables().MasterWorldMapToken, [this](const auto& token) { return token.GUID == PrevTokenGUID; });
  // A token without a predecessor passes. Otherwise the predecessor must be an outpost strictly
  // below the player's last one: with a last ID of 12, 11 passes and 12 fails.
  return !previous || (previous->Mod == "Outpost" && previous->ModID < user->GetLastOutpostID(0, false));
}

bool MasterNpcToken::IsOpen(const Ref<UserInfo>& user) const {
  return Enabled && user->Level >= ReqLevel &&
         user->CheckOutpostClear(MasterOutpost::FindEnabledChapter(ChapterNumber)) &&
         Util::CheckOpenTime(OpenTime, CloseTime) && MeetsCardRequirement(user, ReqCardIDs);
}

bool MasterNpcToken::IsShowable(const Ref<UserInfo>& user) const {
  if (!IsOpen(user)) return false;
  const DateTime now = Util::GetServerTime();
  if (ShowCondition == "PackManShopOnSell") {
    const auto shop = user->PackManShop;
    // A shop that is absent, sold out or past its end hides the token.
    return shop && !shop->SellList.Empty() && now < shop->EndDate;
  }
  if (ShowCondition.starts_with("DungeonEvent")) {
    // "DungeonEvent,12" selects row 12. The comma is required, since the helper reads the second
    // part of the split.
    const auto event = Tables().MasterDungeonEvent[ShowConditionID(ShowCondition)];
    // This longer prefix also starts with "DungeonEvent", so it has to be told apart before the
    // plain event window is tested.
    if (ShowCondition.starts_with("DungeonEventExtraShop")) return IsExtraShopWorthVisiting(*event, user, now);
    return IsWithinWindow(event->BeginDate, event->EndDate, now);
  }
  if (ShowCondition.starts_with("DayProgressEvent")) {
    const auto event = Tables().MasterDayProgressEvent[ShowConditionID(ShowCondition)];
    const auto progress = DayProgressEventInfo::GetDayProgressInfoByType(user, event->Type);
    // The token goes away once the player has finished the event, and does not appear without a
    // progress record.
    return progress && !progress->Done;
  }
  // Any other condition, an unset one included, leaves an open token visible.
  return true;
}

bool MasterNpcToken::GetShowEventUI(const Ref<UserInfo>& user) const {
  // The row's own flag wins over the running events. After it, a Func that contains "PackManShop"
  // is settled by free refreshes alone.
  if (ShowEventUI) return true;
  if (Text::Contains(Func, "PackManShop")) return HasFreePackManRefresh(user);
  return Text::Contains(Func, "TradeShop") && IsChargingEventRunning();
}

const List<std::string>& ChargingStationTypes() {
  // Built once, on the first call; callers share this list by reference.
  static const List<std::string> types = {"Gold",
                                          "FireGem",
                                          "WaterGem",
                                          "EarthGem",
                                          "SuperGem",
                                          "CardExp",
                                          "EquipEnchantScroll0",
                                          "EquipEnchantScroll1",
                                          "EquipEnchantScroll2",
                                          "EquipEnchantScroll3",
                                          "EquipEnchantScroll4",
                                          "EquipEnchantScroll5"};
  return types;
}
