/*
 * Works out what the player must pay and how much is still free today. Daily counters are stored
 * with the date of their last use, and a counter from an earlier day is read as zero, so none of
 * these methods has to reset it. They change no stored field: OnUsing only tells whether the
 * amount is there, and goes to PlayerHost when it is not.
 */
#include "data/master/rules_host.h"
#include "data/player/player_support.h"

namespace {

bool CostsNothing(const std::string& currency) { return currency == "Time" || currency == "None"; }

bool HasChargingStation(const std::string& currency) {
  static const List<std::string> kCurrencies = Text::Split(
      "Cash Stamina Gold FireGem WaterGem EarthGem SuperGem CardExp SkipTicket EquipEnchantScroll0 EquipEnchantScroll1 "
      "EquipEnchantScroll2 EquipEnchantScroll3 EquipEnchantScroll4 EquipEnchantScroll5",
      ' ');
  return kCurrencies.Contains(currency);
}

// Hard levels raise the gold in step with the added stamina: 100 gold at 5 stamina with 10 added
// gives a factor of 3, so 300. Level 0, or a level without an enabled row, keeps the plain gold.
int OutpostGold(int dungeonID, int hardLevel) {
  const Ref<MasterOutpostDungeon> dungeon = Tables().MasterOutpostDungeon[dungeonID];
  const auto hard =
      FindRow(Tables().MasterHardOutpost, [&](auto& row) { return row.Enabled && row.HardLevel == hardLevel; });
  return dungeon->Gold * (hardLevel > 0 && hard ? Divide(hard->AddStamina, dungeon->Stamina) + 1 : 1);
}

}  // namespace

// True means the amount is covered, and holding exactly that much is enough. Nothing is deducted
// here; that is left to the caller. On false the player has already been told, so the caller need
// not show a message.
bool UserInfo::OnUsing(const std::string& currency, int amount, const ShortagePrompt& prompt) {
  if (CostsNothing(currency)) return true;
  const int held = GetCurrency(currency);
  if (held >= amount) return true;
  // The currency's name follows the missing amount: the event token's text, which the event shops share, names it.
  const std::string message = FormatLocal("SHORTAGE_" + Text::ToUpper(currency), amount - held, GetLocalStr(currency));
  if (prompt.offerCharging && HasChargingStation(currency)) {
    PlayerHost::Get().OfferCharging(this, currency, message + "\n" + GetLocalStr("WANT_CHARGING"), prompt);
  } else {
    PlayerHost::Get().ShowShortage(message, prompt);
  }
  return false;
}

// The first entry of a day is free, and the price climbs from the second on: with a base of 10 and
// a step of 5, the third entry costs 15.
int UserInfo::GetArenaPrice() const {
  if (!Util::IsToday(LastArenaPlayedDate) || LastArenaPlayedCount <= 0) return 0;
  return MasterTable::Const()->ArenaPriceBase + (LastArenaPlayedCount - 1) * MasterTable::Const()->ArenaPriceInc;
}

// Cash prices grow by one with each continue, so after two the next costs 3, unless a running
// event fixes them at 1. Any other currency is priced as gold according to the game mode, with
// 9999 for modes that have no rule.
int UserInfo::GetContinuePrice(const std::string& currency, const std::string& gameMod, int modID,
                               int hardLevel) const {
  if (currency == "Cash") {
    return FindBy(RulesHost::Get().GetCurrEvent(), &EnchantEvent::Action, "FixContinuePrice") ? 1
                                                                                              : CashContinueTime + 1;
  }
  const auto shareOf = [](int gold) { return FloorToInt(MasterTable::Const()->ResurrectionGoldRatio * gold); };
  if (gameMod == "Mine") return MasterTable::Const()->MineResurrectionGold;
  if (gameMod == "Outpost") return shareOf(OutpostGold(modID, hardLevel));
  if (gameMod == "MonsterDungeon") return shareOf(Tables().MasterMonsterDungeonDungeon[modID]->Gold);
  return gameMod == "DungeonEventDungeon" ? Level * 10 : 9999;
}

// Pays with as many whole tickets as fit and leaves the rest in the main currency. For a price of
// 1000 with tickets worth 300, holding 2 leaves 400, and holding 5 uses just 3 and leaves 100.
List<Ref<GeneralReward>> UserInfo::GetGachaPrice(const Ref<GachaShopPrice>& item, GachaType type) const {
  const std::string currency = item->GetGachaCurrencyType(type);
  int amount = item->GetGachaCurrencyAmount(type);
  List<Ref<GeneralReward>> price;
  if (!IsNullOrEmptyOrNone(item->ReplaceableCurrency)) {
    const int tickets = std::min(GetCurrency(item->ReplaceableCurrency), Divide(amount, item->ReplaceAmount));
    if (tickets > 0) {
      price.Add(New<GeneralReward>(item->ReplaceableCurrency, tickets));
      amount -= tickets * item->ReplaceAmount;
    }
  }
  // The main currency goes first when it is still owed. A currency that costs nothing stays in the
  // list even at amount 0, so that the price names it.
  if (amount > 0 || CostsNothing(currency)) price.Insert(0, New<GeneralReward>(currency, amount));
  return price;
}

// Free draws return at midnight server time: after a draw today that is the start of tomorrow,
// otherwise a draw is possible now.
DateTime UserInfo::GetNextFreeGachaTime(DateTime lastFreeDraw) {
  const DateTime now = GetServerTime();
  return lastFreeDraw > now.Date() ? now.Date().AddDays(1) : now;
}

// The used count matters only if the last draw was today; otherwise the full allowance is back.
int UserInfo::GetRemainFreeGachaCount(const Ref<GachaShopPrice>& item, DateTime lastFreeDraw, int used) const {
  const bool drewToday = lastFreeDraw > GetServerTime().Date();
  return item->GetTotalFreeGachaCount(ShareRow(this)) - (drewToday ? used : 0);
}

int UserInfo::GetRemainCardFreeGachaCount() const {
  return GetRemainFreeGachaCount(Tables().CardGachaShop[CardGachaShop::FREE_GACHA_ID], LastFreeGachaDate,
                                 CardFreeGachaCount);
}

int UserInfo::GetRemainMythFreeGachaCount() const {
  return GetRemainFreeGachaCount(Tables().CardGachaShop[CardGachaShop::FREE_MYTH_GACHA_ID], LastFreeMythGachaDate,
                                 MythFreeGachaCount);
}

int UserInfo::GetRemainEquipFreeGachaCount() const {
  return GetRemainFreeGachaCount(Tables().EquipGacha[EquipGacha::FREE_GACHA_ID], EquipFreeGachaDate,
                                 EquipFreeGachaCount);
}

int UserInfo::GetRemainRuneFreeGachaCount() const {
  return GetRemainFreeGachaCount(Tables().RuneGacha[RuneGacha::FREE_GACHA_ID], RuneFreeGachaDate, RuneFreeGachaCount);
}

bool UserInfo::CanBuyFreeDailyShopItem() const {
  const Ref<UserInfo> self = ShareRow(this);
  const DateTime now = GetServerTime();
  return Tables().DailyShop.Any([&](const Ref<MasterDailyShopItem>& item) {
    return item->IsSellable(self, now) && item->MarketPriceWon == 0 && !item->IsSoldOut(self);
  });
}

bool UserInfo::IsMaxOverChargeCount() const {
  return DiaOverChargeCount >= MasterTable::Const()->MaxDiaOverChargeCount;
}

// LastFreeSkipDate dates both this counter and LastFreeSkipCount.
int UserInfo::GetTodayAdFreeSkipCount() const { return Util::IsToday(LastFreeSkipDate) ? LastAddFreeSkipCount : 0; }

int UserInfo::GetRemainFreeSkipCount() const {
  const Ref<ConstValue> tunables = MasterTable::Const();
  // Double members get the adverts' skips without watching them.
  int total = tunables->FreeSkipCount + (IsDoubleMember() ? tunables->AdFreeSkipCount : GetTodayAdFreeSkipCount());
  if (IsActiveMembership(MembershipType::StaminaMembership)) total += tunables->StaminaMembershipFreeSkipCount;
  // The allowance can shrink during the day, for instance when a membership ends: 5 skips used
  // against a total of 3 give 0, not -2.
  return std::max(total - (Util::IsToday(LastFreeSkipDate) ? LastFreeSkipCount : 0), 0);
}

// Each ignored match moves one step along the list, and counts past its end keep the last value:
// with 1, 5, 30 a count of 7 gives 30 minutes. The list must not be empty.
DateTime UserInfo::GetPvPMatchPenaltyEndDate() const {
  const List<int> minutes = MasterTable::Const()->PvPMatchIgnorePenalty;
  return LastPvPMatchIgnoreDate.AddMinutes(minutes.GetOr(PvPMatchIgnoreCnt, minutes.Last()));
}
