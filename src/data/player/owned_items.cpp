/*
 * Joins owned runes and equipment with their master rows to give descriptions, enchant costs and
 * upgrade checks. EnchantCost prices both scrolls and gold from separate lists, and the upgrade
 * checks compare those prices with what the user holds. Apart from GetDesc, the equipment methods
 * that read the master row need it to exist.
 */
#include "data/player/player_support.h"

namespace {

// Entry i of `costs` is the step from level i + 1. Steps past the end of the list cost nothing.
int EnchantCost(const List<int>& costs, int level, int levels) {
  // A level below 1 would find no entry and sum to nothing, which would read as a free upgrade;
  // the unaffordable price prevents that.
  if (level < 1 || costs.Count() < level - levels) return kUnaffordable;
  int sum = 0;
  // With costs of 10, 20, 30 and 40, rising two levels from level 2 reads entries 1 and 2 and
  // costs 50.
  for (int step = 0; step < levels && costs.HasIndex(level - 1 + step); ++step) sum += costs[level - 1 + step];
  return sum;
}

List<std::string> AbilityLines(const List<Ref<EquipAbility>>& abilities, int level) {
  return abilities.Select([&](const Ref<EquipAbility>& ability) { return ability->GetDesc(level, 1); });
}

}  // namespace

Ref<MasterRune> RuneInfo::GetMasterRune() const { return Tables().MasterRune[MasterID]; }

bool RuneInfo::IsCollectionRune() const { return objectId.starts_with(kCollectionPrefix); }

Ref<MasterEquipment> EquipmentInfo::GetMasterEquip() const { return FindByID(Tables().MasterEquipment, MasterID); }

List<Ref<MasterEquipmentAdditionalAbility>> EquipmentInfo::GetAdditionalAbility() const {
  auto rows = AdditionalAbility.Select([](int id) { return FindByID(Tables().MasterEquipmentAdditionalAbility, id); });
  // Ids without a master row come back null and are dropped, so the result can be shorter than
  // AdditionalAbility.
  rows.RemoveAll(std::logical_not());
  return rows;
}

std::string EquipmentInfo::GetDesc() const {
  const Ref<MasterEquipment> row = GetMasterEquip();
  if (!row) return "";
  std::string text = Text::Join(AbilityLines(row->Abilities, Level), "\n");
  const Ref<SetEquipInfo> set = row->SetEquipInfo;
  if (!set) return text;

  text += "\n\n[58FD21]" + GetLocalStr("LABEL_Equipment_SetAbility") + ":\n[-]";
  const auto partner = FindBy(Tables().MasterEquipment, &MasterEquipment::BaseType, set->RequiredBaseType);
  // Leaving before the second colour tag opens keeps the tags paired; past this point the final
  // return closes it.
  if (!partner) return text;
  text += "[58FD21]" + FormatLocal("SET_EQUIP_REQ_TEXT", partner->GetName());
  for (const std::string& line : AbilityLines(set->Abilities, Level)) text += "\n" + line;
  return text + "[-]";
}

int EquipmentInfo::GetEnchantScroll(int levels) const {
  return EnchantCost(MasterTable::Const()->EnchantEquipScroll, Level, levels);
}

int EquipmentInfo::GetEnchantPrice(int levels) const {
  return EnchantCost(MasterTable::Const()->EnchantEquipPrice, Level, levels);
}

bool EquipmentInfo::IsUpgradable(const Ref<UserInfo>& user) const {
  const Ref<MasterEquipment> row = GetMasterEquip();
  // The level has to be checked as well as the price, since steps past the end of a cost list are
  // free.
  return user->GetScrollCnt(row->EquipType) >= GetEnchantScroll() && Level < row->MaxLevel &&
         user->Gold >= GetEnchantPrice();
}

int EquipmentInfo::GetUpgradableLevel(const Ref<UserInfo>& user) const {
  const Ref<MasterEquipment> row = GetMasterEquip();
  const int scrolls = user->GetScrollCnt(row->EquipType);
  const int gold = user->GetCurrency("Gold");
  const auto isAffordable = [&](int levels) {
    return gold >= GetEnchantPrice(levels) && scrolls >= GetEnchantScroll(levels);
  };
  // Tries one more level at a time, each time pricing the whole climb from the current level. At
  // level 1 with costs of 10, 20 and 30, 35 gold and enough scrolls, the totals are 10, 30 and 60,
  // so the answer is 2. MaxLevel also ends the loop when further steps cost nothing.
  int levels = 0;
  while (Level + levels < row->MaxLevel && isAffordable(levels + 1)) ++levels;
  return levels;
}

bool EquipmentInfo::IsComposable(const Ref<UserInfo>& user) const {
  // Three pieces with the same master id are needed, whatever their levels; this piece counts if
  // it is in the user's list. A negative UpgradeTo means there is nothing to compose into.
  return GetMasterEquip()->UpgradeTo >= 0 &&
         user->allEquipItems.Count([&](const Ref<EquipmentInfo>& piece) { return piece->MasterID == MasterID; }) >= 3;
}

Ref<MasterEquipmentAdditionalAbilityPrice> EquipmentInfo::GetAttachAbilityPricePriceInfo() const {
  const auto& prices = Tables().MasterEquipmentAdditionalAbilityPrice;
  const auto price = FindBy(prices, &MasterEquipmentAdditionalAbilityPrice::SpendEquipTier, GetMasterEquip()->Tier);
  // A tier without a price row of its own uses the last row.
  return price ? price : prices.Last();
}

// The price doubles with each locked ability: 1 for none, 2 for one, 8 for three.
double EquipmentInfo::GetAttachAbilityPriceRatio(int lockedCount) { return std::ldexp(1.0, lockedCount); }
