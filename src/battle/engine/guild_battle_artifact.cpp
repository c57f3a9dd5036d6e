/*
 * Applies guild-battle artifacts to a battle that is being set up. EquipBeforeBattle first gives
 * the user the artifacts, then goes through those held in ascending ActiveOrder, running each
 * one's own action and after it its extensions. The extensions write straight into the user and
 * the user's cards, so a later artifact works on values that an earlier one has already raised.
 * Engine and parent message are null on this path, and code reached from it has to cope with that.
 */
#include "battle/engine/guild_battle_artifact.h"

#include "battle/model/battle_model.h"
#include "data/master/master_artifact.h"
#include "data/master/master_table.h"

namespace {

// Only these are scaled by the battle's comfort ratio.
bool IsAmount(StatType stat) { return stat == StatType::Atk || stat == StatType::Rcv || stat == StatType::Hth; }

// The filters are joined by "and": with Element None, both job filters None and Tier 3, every card
// of tier 3 passes and no other.
bool PassesFilters(const GBAE_IncCardStat& raise, const CardInfoInBattle& card, const Ref<BattleSnapShot>& state) {
  return (raise.Element == CardAttribute::None || raise.Element == card.GetAtb(state)) &&
         (raise.JobCategory == JobCategory::None || raise.JobCategory == card.GetJobCategory()) &&
         (raise.Job == Job::None || raise.Job == card.GetJob()) && (raise.Tier < 0 || raise.Tier == card.Tier);
}

// The new origin is addend + factor * origin: 50 and 1.2 turn an attack of 200 into 290. Attack
// and recovery also overwrite their current value, losing any change it held. A stat without a
// case leaves the card alone.
void RaiseStat(CardInfoInBattle& card, StatType stat, double addend, double factor) {
  const auto raised = [&](double value) { return addend + factor * value; };
  switch (stat) {
    case StatType::Atk:
      card.Set(&CardInfoInBattle::AtkOrigin, raised(card.AtkOrigin));
      // Reads the origin that the line above has just raised; in the other order the current
      // attack would stay at the old value.
      card.Set(&CardInfoInBattle::AtkCurrent, card.AtkOrigin);
      break;
    case StatType::Rcv:
      card.Set(&CardInfoInBattle::RcvOrigin, raised(card.RcvOrigin));
      card.Set(&CardInfoInBattle::RcvCurrent, card.RcvOrigin);
      break;
    case StatType::Hth: card.Set(&CardInfoInBattle::HthOrigin, SaturateToInt32(raised(card.HthOrigin))); break;
    case StatType::AtkCnt: card.Set(&CardInfoInBattle::AtkCntOrigin, SaturateToInt32(raised(card.AtkCntOrigin))); break;
    case StatType::RcvCnt: card.Set(&CardInfoInBattle::RcvCntOrigin, SaturateToInt32(raised(card.RcvCntOrigin))); break;
    case StatType::CriticalChance:
      card.Set(&CardInfoInBattle::BaseCriticalChance, raised(card.BaseCriticalChance));
      break;
    case StatType::CriticalDamage:
      card.Set(&CardInfoInBattle::BaseCriticalRatio, raised(card.BaseCriticalRatio));
      break;
    case StatType::Leech: card.Set(&CardInfoInBattle::BaseLeech, raised(card.BaseLeech)); break;
  }
}

}  // namespace

void GuildBattleArtifactExtension::OnEvent(GameMaster*, const Ref<BattleSnapShot>&, const Ref<GameMessage>&,
                                           const std::string&) {}

double GuildBattleArtifactExtension::GetDescParam(double) const { return 0; }

void GBAE_IncCardStat::OnEvent(GameMaster*, const Ref<BattleSnapShot>& state, const Ref<GameMessage>&,
                               const std::string& timing) {
  if (timing != Timing) return;
  // With Fixed 100, a stack of 2 and a comfort ratio of 4, attack gains 50, but a stat outside
  // IsAmount gains the full 200.
  const double addend = Fixed * ArtifactStack / (IsAmount(StatType) ? state->ComfortRatio : 1);
  // Stacks add up and do not compound: Ratio 1.1 at stack 3 gives 1.3, not 1.331.
  const double factor = 1 + (Ratio - 1) * ArtifactStack;
  state->User->CardStatsChanged();
  for (const auto& card : state->User->cardinfos) {
    if (PassesFilters(*this, *card, state)) RaiseStat(*card, StatType, addend, factor);
  }
}

double GBAE_IncCardStat::GetDescParam(double comfortRatio) const {
  // A ratio other than 1 hides Fixed: Ratio 1.15 returns 0.15 whatever Fixed holds. The stack is
  // not counted in.
  if (Ratio != 1) return Ratio - 1;
  return IsAmount(StatType) ? Fixed / comfortRatio : Fixed;
}

void GBAE_IncUserStat::OnEvent(GameMaster*, const Ref<BattleSnapShot>& state, const Ref<GameMessage>&,
                               const std::string& timing) {
  if (timing != Timing) return;
  const auto user = state->User;
  if (StatType == "MaxHP") {
    const double factor = 1 + (Ratio - 1) * ArtifactStack;
    // Fixed is not multiplied by the factor, and current hit points are filled to the new maximum.
    // For a maximum of 1000, Fixed 100, Ratio 1.2, stack 2 and comfort ratio 2 this is 100 + 1.4 *
    // 1000 = 1500.
    user->currentHP = user->maxHP = SaturateToInt32(Fixed * ArtifactStack / state->ComfortRatio + factor * user->maxHP);
  } else if (StatType == "StartSwapChance") {
    // Only the product is rounded down, before Fixed is added: 3 chances with Ratio 1.5 and Fixed
    // 1 become 1 + 4 = 5.
    user->StartSwapChance = ToInt32(Fixed + std::floor(Ratio * user->StartSwapChance));  // does not stack
  }
}

double GBAE_IncUserStat::GetDescParam(double comfortRatio) const {
  if (Ratio != 1) return Ratio - 1;
  return StatType == "MaxHP" ? Fixed / comfortRatio : Fixed;
}

Ref<GameMessage> GuildBattleArtifact::Do(GameMaster*, const Ref<BattleSnapShot>&) { return nullptr; }

void GuildBattleArtifact::Do(GameMaster* master, const Ref<BattleSnapShot>& state, const Ref<GameMessage>& parent,
                             const std::string& condition) {
  // This condition gates the artifact's own action only; extensions compare their own Timing.
  if (condition != ActivateCondition) return;
  const auto message = Do(master, state);
  if (parent) parent->Add(message);
}

double GuildBattleArtifact::GetDescParam(double) const { return Value * Stack; }

void GuildBattleArtifact::OnEvent(GameMaster* master, const Ref<BattleSnapShot>& state, const Ref<GameMessage>& parent,
                                  const std::string& condition) {
  for (const auto& extension : Extensions) extension->OnEvent(master, state, parent, condition);
}

void GuildBattleArtifact::EquipBeforeBattle(const Ref<BattleSnapShot>& state, const List<int>& artifactIDs) {
  for (const int id : artifactIDs) {
    // All rows are added before any artifact acts, so the effects below see the final stacks.
    state->User->AddGBArtifact(RequireByID(MasterTable::Instance().MasterGuildBattleArtifact, id));
  }
  List<Ref<GuildBattleArtifact>> artifacts = state->User->GBArtifacts;
  artifacts.SortBy(&GuildBattleArtifact::ActiveOrder);
  // This covers everything the user holds, not just the ids passed in. Raises build on the present
  // values, so a second call for the same battle would apply them twice.
  for (const auto& artifact : artifacts) {
    artifact->Do(nullptr, state, nullptr, "BeforeBattleStart");
    artifact->OnEvent(nullptr, state, nullptr, "BeforeBattleStart");
  }
}
