/*
 * Implements the configurable effects that hang on artifacts. Some act when an event's name equals
 * their Timing and add what happened to the parent message; others are asked for a number, a
 * damage multiplier or a card's stat. GetDescParam picks the one figure that a description shows.
 * ChangeCardStat joins both styles: its event advances a counter that GetStat then reads.
 */
#include "battle/rules/artifacts/artifact_extensions.h"

#include "battle/model/battle_model.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/rules/rule_steps.h"

void MonsterDamage::OnEvent(const Ref<GameMessage>& parent, GameMaster& master, std::string_view event) {
  if (event != Timing) return;
  // With Ratio 0.1, Damage 50 and a maximum of 2000, "MaxHP" gives 250; with another base Ratio is
  // ignored and the damage is 50.
  const int64_t damage = ToInt64(DamageBase == "MaxHP" ? Damage + Ratio * master.User()->maxHP : Damage);

  List<Ref<MonsterInfo>> targets = master.UntreatedMonsters();
  // Any other Target does nothing, and an empty list never reaches PickRandom.
  if (targets.Empty() || (Target != "All" && Target != "Random")) return;
  if (Target == "Random") targets = {master.battleStatus->PickRandom(targets)};

  for (const auto& target : targets) {
    const auto hit = target->OnDamage(master, EMPTY_ID, damage, damage, DamageType, 0, HitParticle, 0, false);
    target->AfterDamage(master, hit);
    parent->Add(hit);
  }
}

double MonsterDamage::GetDescParam(double) const { return Ratio != 0 ? Ratio : Damage; }

void ChangeUserHP::OnEvent(const Ref<GameMessage>& parent, GameMaster& master, std::string_view event) {
  if (event != Timing) return;
  const double max = master.User()->maxHP;
  const double current = master.User()->currentHP;
  // With a maximum of 1000, 400 left, LostHPRatio 0.5 and RemainHPRatio -0.25, this is 300 - 100,
  // a heal of 200. A negative sum becomes damage with its sign turned.
  const double amount =
      LostHPRatio * (max - current) + Ratio * max + RemainHPRatio * current + Fixed / master.battleStatus->ComfortRatio;
  if (amount >= 0) {
    parent->Add(master.Heal(nullptr, amount, false));
  } else {
    parent->Add(master.DamageUserByEvent(-ToInt64(amount)))->Set("Immediately", true);
  }
}

double ChangeUserHP::GetDescParam(double comfortRatio) const {
  for (const double share : {LostHPRatio, RemainHPRatio, Ratio}) {
    if (share != 0) return share;
  }
  return Fixed / comfortRatio;
}

// The result is a multiplier, so 1 leaves the damage unchanged.
double ElementalShield::GetRatio(const Ref<BattleSnapShot>& battleStatus, CardAttribute attribute) const {
  if (Element != CardAttribute::Wild && Element != attribute) return 1;

  const double hpRatio = static_cast<double>(battleStatus->User->currentHP) / battleStatus->User->maxHP;
  // An unset bound counts as met, and all set bounds must hold: GT 0.25 with LTE 0.5 is active at
  // 0.5 but not at 0.25.
  const auto meets = [hpRatio](auto compare, double bound) { return bound == -1 || compare(hpRatio, bound); };
  const bool active = meets(std::less(), UserHPRatioLT) && meets(std::less_equal(), UserHPRatioLTE) &&
                      meets(std::greater(), UserHPRatioGT) && meets(std::greater_equal(), UserHPRatioGTE) &&
                      meets(std::equal_to(), UserHPRatioE);
  return active ? Ratio : 1;
}

double ElementalShield::GetDescParam(double) const { return Ratio; }

bool ChangeCardStat::Accepts(const Ref<CardInfoInBattle>& card, const Ref<BattleSnapShot>& battleStatus) const {
  if (Element != CardAttribute::None && Element != card->GetAtb(battleStatus)) return false;
  if (JobCategory != ::JobCategory::None && JobCategory != card->GetJobCategory()) return false;
  if (Job != ::Job::None && Job != card->GetJob()) return false;
  if (Tier >= 0 && Tier != card->Tier) return false;
  if (CurrentSwapChance < 0) return true;

  const BattleUser& user = *battleStatus->User;
  if (user.MaxSwapChance < 1) return false;
  // FULL_SWAP_CHANCES asks for a full count, whatever the maximum is; smaller numbers must match
  // exactly. A player whose maximum is below 1 has already failed, even for a filter of 0.
  return CurrentSwapChance >= FULL_SWAP_CHANCES ? user.CurrentSwapChance >= user.MaxSwapChance
                                                : user.CurrentSwapChance == CurrentSwapChance;
}

// Amounts scale with the comfort ratio; counts and chances do not.
double ChangeCardStat::FlatDivisor(double comfortRatio) const {
  const bool isAmount = StatType == ::StatType::Atk || StatType == ::StatType::Rcv || StatType == ::StatType::Hth;
  return isAmount ? comfortRatio : 1;
}

double ChangeCardStat::GetStat(double base, const Ref<CardInfoInBattle>& card,
                               const Ref<BattleSnapShot>& battleStatus) const {
  if (!Accepts(card, battleStatus)) return base;
  // With base 200, Ratio 1, IncRatio 0.25, IncFixed 10, two steps and a divisor of 2, this is 1.5
  // * 200 + 20 / 2 = 310.
  return (Ratio + IncRatio * IncStack) * base + (Fixed + IncFixed * IncStack) / FlatDivisor(battleStatus->ComfortRatio);
}

void ChangeCardStat::OnEvent(const Ref<GameMessage>& parent, GameMaster& master, std::string_view event) {
  // Without the first test, an empty Timing would match an event with an empty name.
  if (Timing.empty() || event != Timing) return;
  ++IncStack;
  master.AttachStatMap(parent->Add(master, MessageType::UpdateCardStat), FieldAndHand(master.battleStatus));
}

double ChangeCardStat::GetDescParam(double comfortRatio) const {
  // Shows the distance from 1, so ratios of 0.75 and 1.25 both read 0.25. Later figures count only
  // when the earlier ones are neutral.
  if (Ratio != 1) return std::abs(Ratio - 1);
  if (Fixed != 0) return Fixed / FlatDivisor(comfortRatio);
  return IncRatio != 0 ? IncRatio : IncFixed / FlatDivisor(comfortRatio);
}
