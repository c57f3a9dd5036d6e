/*
 * Draws equipment and runes by weights taken from the master tables. Tiers or slots without a
 * drawable item get weight 0 before a draw, so a draw does not land on an empty pool.
 * DrawEquipment and DrawRunes also advance a guarantee counter stored on the user, so the caller's
 * user record changes with them. The range draw at the end has no counter and uses the same
 * weights that RuneRangeOdds gives out.
 */
#include "server/calls/item_draws.h"

#include "data/master/const_value.h"
#include "data/master/gacha_shop_price.h"
#include "data/master/gacha_table.h"
#include "data/master/master_equipment.h"
#include "data/master/master_rune.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "server/calls/card_draws.h"
#include "server/calls/weighted_draw.h"

namespace {

template <class T>
Ref<T> Evenly(const List<Ref<T>>& rows) {
  return rows.Empty() ? nullptr : rows[DrawBelow(rows.Count())];
}

// The weights of the tiers of `odds` that `has` finds something in.
template <class F>
List<double> TiersWithItems(const List<double>& odds, F has) {
  // The list keeps its length, so an index is still a tier: odds of 60, 30 and 10 with nothing in
  // tier 1 become 60, 0 and 10. Negative odds count as 0.
  List<double> weights;
  for (int tier = 0; tier < odds.Count(); ++tier) weights.Add(has(tier) ? std::max(odds[tier], 0.0) : 0.0);
  return weights;
}

// One draw of a guarantee: `counter` counts the draws since the last of `legendFrom` or above, and the draw that
// reaches `goal` is taken by `legendWeights`. Gives the tier drawn and whether the guarantee gave it.
std::pair<int, bool> DrawTier(int& counter, int goal, int legendFrom, const List<double>& weights,
                              const List<double>& legendWeights) {
  // With a goal of 10, a counter of 9 makes this the tenth draw and the guarantee takes it. If the
  // legend weights sum to 0, the draw stays an ordinary one.
  const bool guaranteed = goal > 0 && counter + 1 >= goal && legendWeights.Sum() > 0;
  const int tier = DrawIndex(guaranteed ? legendWeights : weights);
  // A lucky ordinary draw of a legend tier resets the count too. Without a goal the counter keeps
  // its value for gachas that do count.
  if (goal > 0) counter = tier >= legendFrom ? 0 : counter + 1;
  return {tier, guaranteed};
}

// A negative slot stands for any slot.
List<Ref<MasterEquipment>> EquipmentOf(int tier, int slot) {
  return MasterTable::Instance().MasterEquipment.Where([&](const Ref<MasterEquipment>& row) {
    return row->Enabled && row->Gachable && row->Tier == tier && (slot < 0 || row->EquipType == slot);
  });
}

List<double> EquipmentWeights(const EquipGacha& gacha) {
  return TiersWithItems(gacha.GetChances(false), [](int tier) { return !EquipmentOf(tier, -1).Empty(); });
}

// The weights from the guarantee's first tier up. Where the odds give those tiers nothing there is no guarantee.
List<double> FromTier(List<double> weights, int first) {
  for (int tier = 0; tier < weights.Count() && tier < first; ++tier) weights[tier] = 0;
  return weights;
}

}  // namespace

List<double> EquipmentTierOdds(const EquipGacha& gacha) { return Shares(EquipmentWeights(gacha)); }

List<double> EquipmentSlotOdds(int tier) {
  List<double> weights = EquipGacha::PartWeights();
  for (int slot = 0; slot < weights.Count(); ++slot) {
    // An empty slot leaves its chance to the other slots of the tier, so the slot drawn has a
    // piece to give.
    if (EquipmentOf(tier, slot).Empty()) weights[slot] = 0;
  }
  return Shares(weights);
}

List<DrawnEquipment> DrawEquipment(UserInfo& user, const EquipGacha& gacha, int count) {
  const List<double> weights = EquipmentWeights(gacha);
  List<DrawnEquipment> drawn;
  if (weights.Sum() <= 0) return drawn;

  // The guarantee's tiers by their own odds, among those that hold drawable pieces.
  const ConstValue& rules = *MasterTable::Const();
  List<double> legendWeights;
  for (int tier = 0; tier < weights.Count(); ++tier) legendWeights.Add(0);
  // Starts one past the last tier, so that the first usable entry below lowers it.
  int legendFrom = weights.Count();
  for (const Map<std::string, double>& entry : rules.EquipLegendGuaranteeTierChance) {
    const int tier = static_cast<int>(entry.GetOr("Tier", -1));
    // An entry without a tier reads as -1 and is skipped, as is a tier outside the odds or without
    // drawable pieces.
    if (tier < 0 || tier >= weights.Count() || EquipmentOf(tier, -1).Empty()) continue;
    legendWeights[tier] += std::max(entry.GetOr("Chance", 0), 0.0);
    legendFrom = std::min(legendFrom, tier);
  }
  // With no usable entry in the guarantee's table, the ordinary weights from kGuaranteedTier up
  // serve instead.
  if (legendWeights.Sum() <= 0) {
    legendFrom = kGuaranteedTier;
    legendWeights = FromTier(weights, legendFrom);
  }

  const int goal = gacha.LegendGuarantee ? rules.EquipLegendGuaranteeStandard : 0;
  for (int i = 0; i < count; ++i) {
    // The counter is passed by reference and carries on within a batch: with a goal of 10 and a
    // counter of 7, the third draw is guaranteed if the first two give no legend.
    const auto [tier, guaranteed] = DrawTier(user.EquipLegendGuaranteeCount, goal, legendFrom, weights, legendWeights);
    const int slot = DrawIndex(EquipmentSlotOdds(tier));
    drawn.Add({Evenly(EquipmentOf(tier, slot)), guaranteed});
  }
  return drawn;
}

List<DrawnRune> DrawRunes(UserInfo& user, const RuneGacha& gacha, int count) {
  const List<RuneGachaOdds::Group> groups = RuneGachaOdds::Groups(gacha);
  const List<double> weights = groups.Select(&RuneGachaOdds::Group::chance);
  List<DrawnRune> drawn;
  if (weights.Sum() <= 0) return drawn;

  // The guarantee's draw is of an ordinary rune of a legend tier, by the odds of those groups.
  const List<double> legendWeights = groups.Select([](const RuneGachaOdds::Group& group) {
    // One weight for each group, 0 for those left out, so that an index drawn from either list
    // picks the same group.
    return !group.experience && group.tier >= kGuaranteedTier ? group.chance : 0.0;
  });
  const int goal = gacha.LegendGuarantee ? MasterTable::Const()->RuneLegendGuaranteeStandard : 0;
  int& counter = user.RuneLegendGuaranteeCount;
  for (int i = 0; i < count; ++i) {
    const bool guaranteed = goal > 0 && counter + 1 >= goal && legendWeights.Sum() > 0;
    const RuneGachaOdds::Group& group = groups[DrawIndex(guaranteed ? legendWeights : weights)];
    drawn.Add({Evenly(group.runes), guaranteed});
    // Uses the same test as the legend weights, so an experience rune of a high tier does not end
    // the count.
    if (goal > 0) counter = !group.experience && group.tier >= kGuaranteedTier ? 0 : counter + 1;
  }
  return drawn;
}

namespace {

List<Ref<MasterRune>> RunesInRange(int tier, int lowest, int highest) {
  return MasterTable::Instance().MasterRune.Where([&](const Ref<MasterRune>& rune) {
    return rune && rune->Enabled && rune->Gachable && !rune->IsExpRune() && rune->Tier == tier &&
           rune->ReqLv >= lowest && rune->ReqLv <= highest;
  });
}

}  // namespace

List<double> RuneRangeOdds(const std::string& chanceGroup, int lowest, int highest, bool legendOnly) {
  List<double> byTier;
  for (const Ref<GachaChance>& row : MasterTable::Instance().GachaChance) {
    if (!row || row->Type != chanceGroup || row->Tier < 0) continue;
    while (byTier.Count() <= row->Tier) byTier.Add(0);
    byTier[row->Tier] += std::max(row->Chance, 0.0);
  }
  return TiersWithItems(byTier, [&](int tier) {
    return (!legendOnly || tier >= kGuaranteedTier) && !RunesInRange(tier, lowest, highest).Empty();
  });
}

Ref<MasterRune> DrawRuneInRange(const std::string& chanceGroup, int lowest, int highest, bool legendOnly) {
  const int tier = DrawIndex(RuneRangeOdds(chanceGroup, lowest, highest, legendOnly));
  // No tier is drawn when no weight is left, and the caller gets null.
  return tier < 0 ? nullptr : Evenly(RunesInRange(tier, lowest, highest));
}
