/*
 * Works out what a gacha shop row offers: its price for each draw size, the free draws left, the
 * odds of each tier and the cards that can come out. The base class does the shared arithmetic and
 * asks the subclasses for the used count and last date of free draws, because each kind keeps its
 * own on the player. Running events alter the odds, the card pool and the guarantee at the time of
 * the call, so results should not be kept for long.
 */
#include "data/master/gacha_shop_price.h"

#include "data/master/const_value.h"
#include "data/master/enchant_event.h"
#include "data/master/gacha_table.h"
#include "data/master/master_card.h"
#include "data/master/master_equipment.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/master/rules_host.h"
#include "data/player/user_info.h"

int DrawsOf(GachaType type) {
  switch (type) {
    case GachaType::Single: return 1;
    case GachaType::Multi: return 10;
    case GachaType::Multi100: return 100;
  }
  return 1;
}

namespace {

constexpr std::string_view kDailyFreeCurrency = "Time";

// Both conditions must hold, and one that is absent counts as met, so a bonus with neither goes to
// everyone.
bool EarnsFreeDrawBonus(const Ref<UserInfo>& user, const Dict& bonus) {
  const Value* count = bonus.Find("MembershipCount");
  if (count && user->GetMembershipCount() < count->As<int>()) return false;
  const Value* type = bonus.Find("MembershipType");
  return !type || user->IsActiveMembership(ParseEnum<MembershipType>(type->ToString()));
}

// What running events add to a tier's chance. They do not stack: the best one counts.
float EventChanceBonus(const std::string& chanceType, int tier) {
  if (chanceType != "Cash") return 0;
  // The tier is part of the verb: tier 3 looks for "CashGacha3".
  const std::string action = Format("CashGacha{0}", tier);
  // Starting from 0 means that a negative bonus has no effect.
  float bonus = 0;
  for (const auto& event : RulesHost::Get().GetCurrEvent()) {
    if (event->Action == action && event->Param1 == "Chance")
      bonus = std::max(bonus, static_cast<float>(event->Param2));
  }
  return bonus;
}

std::string TierOddsText(const std::string& color, const std::string& tierName, double chance) {
  // `chance` is a fraction: 0.035 is shown as 3.50%.
  return Format("[{0}]{1} {2:0.00%}[-]", color, tierName, chance);
}

template <class T>
T ByGachaType(GachaType gachaType, const List<T>& choices, T otherwise) {
  // The enum's number is the index, so every list passed in must follow the order of GachaType. A
  // type beyond the list gets `otherwise`.
  return choices.GetOr(static_cast<int>(gachaType), otherwise);
}

}  // namespace

int GachaShopPrice::GetTotalFreeGachaCount(const Ref<UserInfo>& user) const {
  if (CurrencyType1 != kDailyFreeCurrency) return 0;
  // Earned bonuses add up: a day limit of 1 with bonuses of 1 and 2 gives 4 draws.
  return DayLimit + MembershipBonus.Sum([&](const Dict& bonus) {
    return EarnsFreeDrawBonus(user, bonus) ? bonus["BonusCount"].As<int>() : 0;
  });
}

int GachaShopPrice::GetRemainFreeGachaCount(const Ref<UserInfo>& user) const {
  if (CurrencyType1 != kDailyFreeCurrency && CurrencyType10 != kDailyFreeCurrency) return 0;
  // Ask for the renewal first: it answers with the clock, which must not be read before it.
  const DateTime renewal = UserInfo::GetNextFreeGachaTime(GetLastFreeGachaDate(user));
  // Once the renewal time has come, the stored count belongs to an earlier period and is ignored.
  const int usedToday = renewal <= Util::GetServerTime() ? 0 : GetUsedFreeCount(user);
  // This can fall below zero when a membership ends after its bonus draws were used, so test for
  // more than zero.
  return GetTotalFreeGachaCount(user) - usedToday;
}

List<double> GachaShopPrice::GetChances(bool removeZeroChance) const {
  return GetChances(ChanceType, removeZeroChance);
}

List<double> GachaShopPrice::GetChances(const std::string& chanceType, bool removeZeroChance) {
  const auto rows = RowsWhere(Tables().GachaChance, [&](const GachaChance& row) { return row.Type == chanceType; });
  // A row's position among those of its type is its tier. For that reason only zeros at the end
  // are trimmed; one in the middle must stay, or the later tiers would move down. Trimming comes
  // before the bonuses, so an event cannot bring back a trimmed tier.
  List<double> weights = rows.Select(&GachaChance::Chance);
  while (removeZeroChance && !weights.Empty() && weights.Last() == 0) weights.RemoveAt(weights.Count() - 1);
  for (int tier = 0; tier < weights.Count(); ++tier) weights[tier] += EventChanceBonus(chanceType, tier);
  const double total = weights.Sum();
  // Bonuses are added to the weights, and the sum is then brought back to 1: weights 0.7 and 0.3
  // with 0.1 added to the second become about 63.6% and 36.4%.
  return weights.Select([total](double weight) { return weight / total; });
}

std::string GachaShopPrice::GetGachaCurrencyType(GachaType gachaType) const {
  return ByGachaType<std::string>(gachaType, {CurrencyType1, CurrencyType10, CurrencyType100}, "");
}

int GachaShopPrice::GetGachaCurrencyAmount(GachaType gachaType) const {
  return ByGachaType(gachaType, {CurrencyAmount1, CurrencyAmount10, CurrencyAmount100}, -1);
}

std::string GachaShopPrice::GetGachaCountTitle(GachaType) const { return ""; }

std::string CardGachaShop::GetGachaCountTitle(GachaType gachaType) const {
  return ByGachaType<std::string>(gachaType,
                                  {"CARD_GACHA_SINGLE_NAME", "CARD_GACHA_MULTI_NAME", "CARD_GACHA_MULTI100_NAME"}, "");
}

List<Ref<MasterCard>> CardGachaShop::GetGachableList(bool addPickupCard) const {
  // Zeros are kept, and a tier without a row counts as zero too, which shuts its cards out of the
  // pool.
  const List<double> chances = GetChances(false);
  List<int> featured = EnchantEvent::GetAddToGachaEvent(ShareRow(this)).Select([](const Ref<EnchantEvent>& event) {
    return event->Param["MasterCardID"].To<int>();
  });
  if (addPickupCard) featured.AddRange(PickupCardIDs);

  // An unset element or category does not restrict the pool.
  const auto isInPool = [&](const MasterCard& card) {
    return card.isEnabled && card.Gachable && chances.GetOr(card.Tier, 0) > 0 &&
           (IsNullOrEmptyOrNone(Element) || Element == card.Element) &&
           (IsNullOrEmptyOrNone(Category) || Category == MasterCard::GetJobCategory(card.Job));
  };
  return RowsWhere(Tables().MasterCard,
                   [&](const MasterCard& card) { return featured.Contains(card.ID) || isInPool(card); });
}

std::string CardGachaShop::GetChanceString(const std::string& separate) const {
  const List<double> chances = GetChances(true);
  List<std::string> pieces;
  for (int tier = 0; tier < chances.Count(); ++tier) {
    // Tiers raised by an event are shown in green instead of their own colour.
    const std::string color = EventChanceBonus(ChanceType, tier) > 0 ? "00FF00" : GetTierColorHTML(tier);
    pieces.Add(TierOddsText(color, GetLocalStr(Format("SCNDT_Tier{0}", tier)), chances[tier]));
  }
  return Text::Join(pieces, separate);
}

int CardGachaShop::LegendGuaranteeGoal() const {
  const ConstValue& rules = *MasterTable::Const();
  // Pickup gachas have their own goal, which events do not shorten and which may be 0.
  if (IsPickup()) return std::max(rules.LegendGuarenteeStandardForPickup, 0);
  if (!LegendGuarentee) return 0;
  int goal = rules.LegendGuarenteeStandard;
  for (const auto& event : RulesHost::Get().GetCurrEvent()) {
    // Unlike the chance bonuses, these do stack: a goal of 100 with events of 10 and 20 becomes
    // 70. The result is held at 1 or more, since 0 is what a gacha without the guarantee returns.
    if (event->Action == "CashGacha3" && event->Param1 == "Count") goal -= static_cast<int>(event->Param2);
  }
  return std::max(goal, 1);
}

int CardGachaShop::GetUsedFreeCount(const Ref<UserInfo>& user) const {
  // "Myth" has its own counter and its own date. This choice and the one in GetLastFreeGachaDate
  // must stay paired, or a count would be judged by another gacha's renewal.
  return ChanceType == "Myth" ? user->MythFreeGachaCount : user->CardFreeGachaCount;
}

DateTime CardGachaShop::GetLastFreeGachaDate(const Ref<UserInfo>& user) const {
  return ChanceType == "Myth" ? user->LastFreeMythGachaDate : user->LastFreeGachaDate;
}

std::string EquipGacha::GetChanceString(const std::string& separate) const {
  const List<double> chances = GetChances(true);
  List<std::string> pieces;
  for (int tier = 0; tier < chances.Count(); ++tier) {
    pieces.Add(
        TierOddsText(MasterEquipment::GetTierColorHTML(tier), MasterEquipment::GetTierName(tier), chances[tier]));
  }
  return Text::Join(pieces, separate);
}

// The position is the part's number, which also picks its name in GetPartsChanceString. The
// weights add up to 7, so the last part has 2/7, or 28.57%, and each of the others 14.29%.
List<double> EquipGacha::PartWeights() { return {1, 1, 1, 1, 1, 2}; }

std::string EquipGacha::GetPartsChanceString(const std::string& separate) const {
  const List<double> weights = PartWeights();
  List<std::string> pieces;
  for (int part = 0; part < weights.Count(); ++part) {
    pieces.Add(Format("{0} {1:0.00%}", GetLocalStr(Format("EQUIPTYPE_{0}", part)), weights[part] / weights.Sum()));
  }
  return Text::Join(pieces, separate);
}

int EquipGacha::GetUsedFreeCount(const Ref<UserInfo>& user) const { return user->EquipFreeGachaCount; }

DateTime EquipGacha::GetLastFreeGachaDate(const Ref<UserInfo>& user) const { return user->EquipFreeGachaDate; }

int RuneGacha::GetUsedFreeCount(const Ref<UserInfo>& user) const { return user->RuneFreeGachaCount; }

DateTime RuneGacha::GetLastFreeGachaDate(const Ref<UserInfo>& user) const { return user->RuneFreeGachaDate; }

std::string MasterSelectionGachaExtraInfo::GetNotiTitle() const { return GetLocalStr(NotiTitle); }
