/*
 * Answers questions about a dungeon event's shop, entry and monsters. Shop queries build a
 * short-lived EventShopRules from the event's Shop and the player's progress and leave the
 * decision to it. That progress is looked up in the player's data by event ID, while entry depends
 * on a cleared outpost chapter instead.
 */
#include "data/master/master_dungeon_event.h"

#include "data/master/event_shop_item.h"
#include "data/master/master_monster.h"
#include "data/master/master_outpost.h"
#include "data/master/record_helpers.h"
#include "data/player/user_info.h"

Ref<DungeonEventInfo> MasterDungeonEvent::GetEventInfo(const Ref<UserInfo>& user) const {
  return FindByID(user->DungeonEvent, ID);
}

int MasterDungeonEvent::RemainSellCnt(const Ref<DungeonEventInfo>& userEventInfo,
                                      const Ref<EventShopItemBase>& shopItem) const {
  return EventShopRules(Shop, userEventInfo).RemainSellCnt(shopItem);
}

bool MasterDungeonEvent::IsLockedItem(const Ref<DungeonEventInfo>& userEventInfo,
                                      const Ref<EventShopItemBase>& shopItem) const {
  return EventShopRules(Shop, userEventInfo).IsLockedItem(shopItem);
}

bool MasterDungeonEvent::PageSoldOut(const Ref<DungeonEventInfo>& userEventInfo, int page) const {
  return EventShopRules(Shop, userEventInfo).PageSoldOut(page);
}

bool MasterDungeonEvent::RemainBuyableItem(const Ref<UserInfo>& user) const {
  const auto progress = GetEventInfo(user);
  // Without progress there is no token count to spend, so the answer is false before any rule is
  // asked.
  return progress && EventShopRules(Shop, progress).CanBuyAny("DungeonEventToken", progress->Token);
}

std::string MasterDungeonEvent::GetTokenNameKey() const { return Format("DungeonEventToken{0}", ID); }

// Event 12 gives TOOLTIP_DUNGEONEVENTTOKEN12.
std::string MasterDungeonEvent::GetTokenTooltipKey() const { return "TOOLTIP_" + Text::ToUpper(GetTokenNameKey()); }

bool MasterDungeonEvent::IsEnterable(const Ref<UserInfo>& user) const {
  // A chapter below 1 means no requirement, and then no outpost is looked up.
  return ReqMinChapter < 1 || user->CheckOutpostClear(MasterOutpost::FindEnabledChapter(ReqMinChapter));
}

Ref<MasterDungeonEvent> MasterDungeonEventDungeon::GetMasterEvent() const {
  return FindByID(Tables().MasterDungeonEvent, EventID);
}

List<Ref<MasterMonster>> MasterDungeonEventDungeon::GetMonsterList() const {
  // Stage IDs index the table directly, so each one must exist there.
  auto monsters =
      DistinctMonstersOfStages(Stages.Select([](int id) { return Tables().MasterDungeonEventStage[id]->Monsters; }));
  monsters.RemoveAll(&MasterMonster::IsPasserBy);
  return monsters;
}

int MasterEventDungeonTicketShop::GetPrice(int boughtToday) const {
  // Each purchase today multiplies the price by the ratio: a value of 100 and a ratio of 1.5 give
  // 100, 150, 225 and then 337, rounded down from 337.5.
  return FloorToInt(std::pow(CurrencyIncRatio, boughtToday) * CurrencyValue);
}
