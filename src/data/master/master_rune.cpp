/*
 * Builds the display texts of a rune row and works out the figures of composing, bag expansion and
 * summoning. For a composition, Row finds the chances and ResultLevel the target level; Price
 * calls ResultLevel itself, while Candidates is handed both results by its caller.
 * RuneGachaOdds::Groups filters the rune table once, collects ordinary runes by tier and level,
 * and sets their chances only when all groups are known. Nothing here keeps state: everything is
 * computed from the loaded tables and the arguments.
 */
#include "data/master/master_rune.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/model/battle_user.h"
#include "data/master/const_value.h"
#include "data/master/extra_ability.h"
#include "data/master/gacha_shop_price.h"
#include "data/master/record_helpers.h"

namespace {
constexpr int kArtificialRuneType = 5;
constexpr int kExpRuneType = 6;
}  // namespace

bool MasterRune::IsArtificialRune() const { return Type == kArtificialRuneType; }

bool MasterRune::IsExpRune() const { return Type == kExpRuneType; }

bool MasterRune::ShowReqLevel() const { return !IsArtificialRune() && !IsExpRune(); }

std::string MasterRune::GetName() const { return WithColorTag(GetTierColorHTML(Tier), MasterData::GetName()); }

std::string MasterRune::GetTierString() const {
  // A tier past the colour table gets an empty string instead of a lookup of a text that was not
  // foreseen.
  return Tier < tierColor().Count() ? GetLocalStr(Format("CARD_TIER_{0}", Tier)) : "";
}

std::string MasterRune::GetTypeString() const { return GetLocalStr(Format("FILTER_RUNE_TYPE_{0}", Type)) + " "; }

std::string MasterRune::GetRequireLevelString() const { return FormatLocal("RUNE_ABILITY_LV", ReqLv); }

std::string MasterRune::GetDesc() const {
  // An experience rune is described by its Exp alone, even if the row has abilities.
  if (IsExpRune()) return FormatLocal("EXP_RUNE_DESC", Exp);
  return Text::Join(Ability.Select([](const auto& ability) { return ability->GetDesc(); }), "\n");
}

std::string MasterRune::GetDesc(const Ref<BattleUser>& user, double comfortRatio) const {
  return Text::Join(
      Ability.Select([&](const auto& ability) { return ability->GetDesc(user->UserLevel, comfortRatio); }), "\n");
}

std::string MasterRune::GetTooltip() const {
  return Format("[{0}]{1} - {2} ({3})[-]\n{4}\n{5}\n{6}", GetTierColorHTML(Tier), GetLocalStr("LABEL_RUNE"), GetName(),
                GetTierString(), GetRequireLevelString(), GetLocalStr(Format("RUNE_TYPE_{0}", Type)), GetDesc());
}

// Tiers count from 0 and the images from 1, so tier 0 shows Stone_1.
std::string MasterRune::StoneImg() const { return Format("Stone_{0}", Tier + 1); }

namespace RuneComposing {

Ref<MasterRuneCompose> Row(int tier, int level) {
  for (const Ref<MasterRuneCompose>& row : Tables().MasterRuneCompose) {
    if (row->Tier == tier && row->Level == level) return row;
  }
  return nullptr;
}

int HighestLevel(int tier) {
  int highest = 0;
  for (const Ref<MasterRuneCompose>& row : Tables().MasterRuneCompose) {
    if (row->Tier == tier) highest = std::max(highest, row->Level);
  }
  return highest;
}

double ResultLevel(const List<Ref<MasterRune>>& inputs) {
  // Without inputs there is no mean to take, and the lift alone avoids a division by zero.
  if (inputs.Empty()) return MasterTable::Const()->ComposeRuneAddReqLevel;
  double sum = 0;
  for (const Ref<MasterRune>& rune : inputs) sum += rune->ReqLv;
  // Levels 10, 20 and 30 with a lift of 5 give 25. The sum is a double, so a fractional mean is
  // kept.
  return sum / inputs.Count() + MasterTable::Const()->ComposeRuneAddReqLevel;
}

int Price(const List<Ref<MasterRune>>& inputs, int level) {
  if (inputs.Empty()) return 0;
  const List<int>& factors = MasterTable::Const()->ComposeRunePriceFactor;
  // The first rune's tier stands for all inputs. A tier past the end of the list takes the last
  // factor, and an empty list makes the price 0.
  const int factor = factors.GetOr(inputs[0]->Tier, factors.Empty() ? 0 : factors.Last());
  double price = ResultLevel(inputs) * (static_cast<double>(factor) * inputs.Count());
  // The logarithm needs a positive price. Here digits is one less than the number of digits: 525
  // gives 2, so the step is 10 and the price rounds up to 530; 1234 rounds up to 1300. Below 100
  // nothing is rounded.
  if (price > 0) {
    const int digits = static_cast<int>(std::floor(std::log10(price)));
    if (digits > 1) {
      const double step = std::pow(10.0, digits - 1);
      price = step * std::ceil(price / step);
    }
  }
  // Doubling comes after rounding, so 530 at level 3 costs exactly 2120.
  price *= std::pow(2.0, level - 1);
  // Capped while still a double, because converting a value beyond the range of int is undefined.
  return price >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(price);
}

List<Odds> Candidates(const Ref<MasterRuneCompose>& row, double resultLevel) {
  List<Odds> odds;
  // A missing row gives no candidates, so the result of Row can be passed on unchecked.
  if (!row) return odds;
  for (int tier = 0; tier < row->Chances.Count(); ++tier) {
    if (row->Chances[tier] <= 0) continue;
    List<Ref<MasterRune>> nearest;
    double distance = std::numeric_limits<double>::infinity();
    for (const Ref<MasterRune>& rune : Tables().MasterRune) {
      if (!rune->Enabled || !rune->Gachable || rune->IsExpRune() || rune->Tier != tier) continue;
      const double d = std::abs(rune->ReqLv - resultLevel);
      // A strictly nearer rune discards those found so far, and equally near ones then join it.
      // For result level 25, runes at 20, 30 and 35 leave the first two; a tier chance of 0.4
      // gives each 0.2.
      if (d < distance) {
        distance = d;
        nearest.Clear();
      }
      if (d == distance) nearest.Add(rune);
    }
    for (const Ref<MasterRune>& rune : nearest) odds.Add({rune, row->Chances[tier] / nearest.Count()});
  }
  return odds;
}

}  // namespace RuneComposing

int RuneBagExpansionPrice(int bagSize) {
  const ConstValue& rules = *MasterTable::Const();
  // Guards the division below; without a usable step size the cap is the price.
  if (rules.RuneInvenAddingSize <= 0) return rules.RuneInvenExpandMaxPrice;
  const double bought =
      std::floor(static_cast<double>(bagSize - rules.RuneInvenDefaultSize) / rules.RuneInvenAddingSize);
  // With a default size of 30, steps of 5 and a price of 100, a bag of 40 has two expansions and
  // pays 300. A bag below the default size pays for the first step.
  const double price = static_cast<double>(rules.RuneInvenExpandPrice) * (std::max(bought, 0.0) + 1);
  // The minimum is taken in double, so a large product cannot overflow int before the cap applies.
  return static_cast<int>(std::min(price, static_cast<double>(rules.RuneInvenExpandMaxPrice)));
}

namespace RuneGachaOdds {

List<Group> Groups(const RuneGacha& gacha, bool withDisabled) {
  const List<double> tierChances = gacha.GetChances(true);
  const double sum = tierChances.Sum();
  const double experienceShare = std::clamp(gacha.ExpRuneChance, 0.0, 1.0);
  List<List<Group>> byTier = List<List<Group>>::Filled(tierChances.Count());
  List<Group> experience;
  for (const Ref<MasterRune>& rune : Tables().MasterRune) {
    // The HasIndex test must come before the tier is used as an index into tierChances and byTier
    // below.
    if ((!rune->Enabled && !withDisabled) || !rune->Gachable || rune->ReqLv > gacha.MaxLevel ||
        !tierChances.HasIndex(rune->Tier))
      continue;
    if (rune->IsExpRune()) {
      experience.Add({rune->Tier, rune->ReqLv, tierChances[rune->Tier] * experienceShare, true, {rune}});
      continue;
    }
    auto& groups = byTier[rune->Tier].Items();
    auto group = std::ranges::find(groups, rune->ReqLv, &Group::level);
    // Inserting may move the list's storage, so the iterator is taken anew from insert. Appending
    // keeps levels in the order they first occur.
    if (group == groups.end()) group = groups.insert(groups.end(), Group{rune->Tier, rune->ReqLv, 0, false, {}});
    if (!group->runes.Contains(rune)) group->runes.Add(rune);
  }
  List<Group> all;
  for (int tier = 0; tier < byTier.Count(); ++tier) {
    for (Group& group : byTier[tier].Items()) {
      // The division by the number of levels has to wait until every rune is sorted in. With
      // chances that sum to 1, a tier chance of 0.6, an experience share of 0.1 and three levels
      // give 0.18 each.
      group.chance = sum > 0 ? tierChances[tier] * (1 - experienceShare) / sum / byTier[tier].Count() : 0;
      all.Add(std::move(group));
    }
  }
  all.AddRange(experience);
  // A tier without an experience rune leaves its experience share to nobody: what is listed shares the whole.
  const double listed = all.Sum(&Group::chance);
  // If nothing has a chance, the zeros stay instead of being divided by zero. Otherwise a listed
  // total of 0.9 turns 0.18 into 0.2.
  if (listed > 0) {
    for (Group& group : all.Items()) group.chance /= listed;
  }
  return all;
}

}  // namespace RuneGachaOdds
