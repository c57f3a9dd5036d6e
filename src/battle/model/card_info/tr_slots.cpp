/*
 * Maps slot numbers to transcendence skills and their locks. Slot 0 is TrSkill and slot n is
 * TRSkills[n - 1], while TRSkillSlotStates is indexed by the slot number itself.
 */
#include "battle/model/card_info.h"
#include "battle/model/tr_skill.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"

namespace {

int PricedSlotCount() { return MasterTable::Const()->TRSkillSlotPrice.Count(); }

}  // namespace

Ref<TrSkill> CardInfoBase::GetTrSkill(int slot) const {
  // The price list sets how many slots exist; slot 0 is exempt.
  if (slot > 0 && slot > PricedSlotCount()) return nullptr;
  const auto skill = slot <= 0 ? TrSkill : TRSkills.GetOr(slot - 1);
  return skill && skill->ID >= 0 ? skill : nullptr;
}

int CardInfoBase::GetTrSkillIdx(int masterSkillID) const {
  const auto grantsIt = [masterSkillID](const Ref<::TrSkill>& skill) {
    return skill && skill->SkillParam1 == masterSkillID;
  };
  return grantsIt(TrSkill) ? 0 : TRSkills.FindIndex(grantsIt) + 1;
}

bool CardInfoBase::TrSlotIsLocked(int slot) const {
  // A slot without a recorded state counts as locked; slot 0 never is.
  return slot >= 1 && TRSkillSlotStates.GetOr(slot, LOCKED_TR_SLOT) == LOCKED_TR_SLOT;
}

int CardInfoBase::GetWildTrSkillIdx() const {
  const int slotCount = PricedSlotCount();
  for (int slot = 0; slot < slotCount; ++slot) {
    const auto skill = GetTrSkill(slot);
    if (skill && skill->IsWildSkill()) return slot;
  }
  return -1;
}

int CardInfoBase::NextLockedTrSlot() const {
  const int marked = TRSkillSlotStates.IndexOf(LOCKED_TR_SLOT);
  // With three states and none locked, the answer is 3; an empty list gives 1.
  return marked >= 0 ? marked : std::max(TRSkillSlotStates.Count(), 1);
}
