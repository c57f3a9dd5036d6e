/*
 * Builds the texts that describe equipment and its additional abilities, and works out the odds of
 * attaching such an ability. The tier ties these together: it selects the color, the name, the
 * sprite and the number of extra slots, and the additional abilities borrow the same tier colors.
 * The functions keep no state of their own and read the master tables on demand.
 */
#include "data/master/master_equipment.h"

#include "data/master/const_value.h"
#include "data/master/extra_ability.h"
#include "data/master/record_helpers.h"

std::string MasterEquipment::GetTierColorHTML(int tier) {
  // A tier missing from the table falls back to white.
  return MasterTable::Const()->EquipmentTierColors.GetOr(tier, "FFFFFF");
}

std::string MasterEquipment::GetTierName(int tier) { return GetLocalStr(Format("TierName_Equipment_{0}", tier)); }

std::string MasterEquipment::GetTierColorHTML() const { return GetTierColorHTML(Tier); }

std::string MasterEquipment::GetTierName() const { return GetTierName(Tier); }

std::string MasterEquipment::GetNameWithTierColor() const { return WithColorTag(GetTierColorHTML(), GetName()); }

// The number is padded to two digits, so tier 3 gives equip_03.
std::string MasterEquipment::GetTierSpriteName() const { return Format("equip_{0:00}", Tier); }

int MasterEquipment::GetMaxAdditionalAbilityCnt() const {
  return MasterTable::Const()->EquipmentAdditionalAbilitySlot.GetOr(Tier, 0);
}

std::string MasterEquipment::GetEquipEnchantScrollStr() const { return Format("EquipEnchantScroll{0}", EquipType); }

std::string MasterEquipment::GetAbility(int level, int comportRatio) const {
  return Text::Join(Abilities.Select([&](const auto& ability) { return ability->GetDesc(level, comportRatio); }), "\n");
}

std::string MasterEquipment::GetDesc() const {
  // A table row has no level of its own, so the abilities are described at level 1 with a ratio of
  // 1.
  std::string text = GetAbility(1, 1);
  if (!SetEquipInfo) return text;

  text += "\n\n";
  // Other rows may share the required base type; a single one of them lends its name to the set
  // text.
  const auto partner = FindRow(Tables().MasterEquipment,
                               [&](const auto& row) { return row.BaseType == SetEquipInfo->RequiredBaseType; });
  if (!partner) return text;
  text += "[58FD21]" + FormatLocal("SET_EQUIP_REQ_TEXT", partner->GetName());  // green to the end of the text
  for (const auto& ability : SetEquipInfo->Abilities) text += "\n" + ability->GetDesc();
  return text;
}

std::string MasterEquipment::GetTooltip() const {
  return Format("[{0}]{1} - {2} ({3})[-]\n{4}", GetTierColorHTML(), GetLocalStr("Equipment"), GetName(), GetTierName(),
                GetDesc());
}

std::string MasterEquipmentAdditionalAbility::GetDesc() const {
  // The base description is a template for the first ability's two parameters, so the row needs at
  // least one ability.
  const std::string text = Format(MasterData::GetDesc(), Abilities[0]->Param1, Abilities[0]->Param2);
  return WithColorTag(MasterEquipment::GetTierColorHTML(Tier), text);
}

std::string MasterEquipmentAdditionalAbilityChance::GetChanceDesc() const {
  return Format("[{0}]{1}:{2:0.##%}[-]", MasterEquipment::GetTierColorHTML(Tier), MasterEquipment::GetTierName(Tier),
                Chance);
}

List<Ref<MasterEquipmentAdditionalAbilityChance>> GetAdditionalAbilityTierChances(int spendEquipTier) {
  List<Ref<MasterEquipmentAdditionalAbilityChance>> rows = Tables().MasterEquipmentAdditionalAbilityChance.Where(
      [&](const auto& row) { return row->SpendEquipTier == spendEquipTier; });
  rows.SortBy([](const auto& row) { return row->Tier; });
  return rows;
}

List<AdditionalAbilityOdds> GetAdditionalAbilityOdds(int equipType, int spendEquipTier) {
  const List<Ref<MasterEquipmentAdditionalAbilityChance>> tiers = GetAdditionalAbilityTierChances(spendEquipTier);
  const auto chanceOf = [&](int tier) {
    const auto row = tiers.Find([&](const auto& chance) { return chance->Tier == tier; });
    // A tier without a row has no chance, and the filter below then drops its abilities.
    return row ? row->Chance : 0.0f;
  };
  List<Ref<MasterEquipmentAdditionalAbility>> abilities = Tables().MasterEquipmentAdditionalAbility.Where(
      [&](const auto& row) { return row->Enabled && row->BaseTypes.Contains(equipType) && chanceOf(row->Tier) > 0; });
  abilities.SortBy([](const auto& row) { return row->Tier; });
  return abilities.Select([&](const Ref<MasterEquipmentAdditionalAbility>& ability) {
    // The count runs over the filtered list, so disabled or unfitting abilities take no share: a
    // tier chance of 0.3 with three fitting abilities gives 0.1 each. A tier with no fitting
    // ability adds no entry, so the results can sum to less than the tier chances.
    const int sameTier = abilities.Count([&](const auto& other) { return other->Tier == ability->Tier; });
    return AdditionalAbilityOdds{ability, chanceOf(ability->Tier) / static_cast<float>(sameTier)};
  });
}
