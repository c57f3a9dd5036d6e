#include "server/calls/equipment_draws.h"

#include "data/master/master_equipment.h"
#include "server/accounts/secrets.h"

namespace {

constexpr int kSteps = 1 << 30;  // the resolution of a draw

}  // namespace

Ref<MasterEquipmentAdditionalAbility> DrawAdditionalAbility(int equipType, int spendEquipTier) {
  const List<AdditionalAbilityOdds> odds = GetAdditionalAbilityOdds(equipType, spendEquipTier);
  double total = 0;
  for (const AdditionalAbilityOdds& entry : odds) total += entry.chance;
  if (odds.Empty() || total <= 0) return nullptr;

  // Where the odds add up to less or more than a whole, each keeps its share of what they add up to.
  double point = (Secrets::RandomBelow(kSteps) + 0.5) / kSteps * total;
  for (const AdditionalAbilityOdds& entry : odds) {
    point -= entry.chance;
    if (point < 0) return entry.ability;
  }
  return odds.Last().ability;
}
