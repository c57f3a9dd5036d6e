#pragma once

#include "base/base.h"

struct EquipGacha;
struct MasterEquipment;
struct MasterRune;
struct RuneGacha;
struct UserInfo;

// The draws of the equipment and rune gachas, made with the server's own generator by the odds that their pages show,
// with the legend guarantee of each kept on `user`. Empty when the gacha holds nothing to give.

struct DrawnEquipment {
  Ref<MasterEquipment> equipment;
  bool guaranteed = false;
};
// A tier by the gacha's odds, then a slot by the shown shares of the slots, then evenly among the drawable pieces of
// both. The guarantee's draw takes its tier by the guarantee's own tier odds; any piece of those tiers ends the count.
List<DrawnEquipment> DrawEquipment(UserInfo& user, const EquipGacha& gacha, int count);
// The chance of each tier and, within a tier, of each slot: what `DrawEquipment` draws by outside the guarantee.
List<double> EquipmentTierOdds(const EquipGacha& gacha);
List<double> EquipmentSlotOdds(int tier);

struct DrawnRune {
  Ref<MasterRune> rune;
  bool guaranteed = false;
};
// A group of the rune summon's shown odds by its chance, then one of its runes evenly. The guarantee's draw is of an
// ordinary rune of a legend tier.
List<DrawnRune> DrawRunes(UserInfo& user, const RuneGacha& gacha, int count);

// A rune of a range of requirement levels, as a reward of a rune summon or of a rune by level gives it: a tier by the
// chances of a chance group's rows, then one evenly among the enabled, summonable runes of that tier whose requirement
// level lies from `lowest` to `highest`. Experience runes are not drawn. A tier without such a rune leaves its chance
// to the others, by their shares; with `legendOnly` only the tiers of a legend or above are drawn. Nothing when no
// rune lies in the range.
Ref<MasterRune> DrawRuneInRange(const std::string& chanceGroup, int lowest, int highest, bool legendOnly = false);
// The weight of each tier that `DrawRuneInRange` draws by, 0 for a tier without a rune in the range.
List<double> RuneRangeOdds(const std::string& chanceGroup, int lowest, int highest, bool legendOnly = false);
