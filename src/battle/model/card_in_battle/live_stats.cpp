// A card's attack, recovery, counts, criticals and leech. The server replays these to the last bit, so the order of
// the terms matters, and `x + x * r` must not become `x * (1 + r)`.

#include "battle/model/battle_model.h"
#include "battle/rules/artifacts/artifact_extensions.h"
#include "battle/rules/artifacts/event_artifacts.h"
#include "battle/rules/components/stat_components.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"

namespace {

constexpr int kMostAttacksInTurn = 50;

// The card's master row where the table holds it: a copy of the reference would be a locked instruction, the rows being
// every thread's.
const Ref<MasterCard>& RowOf(const CardInfoInBattle& card) {
  return MasterTable::Instance().MasterCard[card.MasterCardID];
}

using Magics = std::initializer_list<std::string_view>;

// The skills in effect on a card, in their order, for a walk. The walk holds the list, since a skill's number may
// read a card's attack, which gives that card a new list; but most cards have none, and an empty list is passed over
// without taking a reference to it, whose count is a locked instruction on a record seldom in the cache.
template <class Visit>
void ForEachSkill(const CardInfoInBattle& card, Visit visit) {
  if (card.skills->Empty()) return;
  for (const auto& skill : card.skills) visit(skill);
}

bool IsOneOf(const Skill& skill, Magics magics) {
  return std::ranges::find(magics, skill.CardMagic.view()) != magics.end();
}

double SumOfParam1(const CardInfoInBattle& card, const Ref<BattleSnapShot>& state, Magics magics, double sum = 0) {
  ForEachSkill(card, [&](const Ref<Skill>& skill) {
    if (IsOneOf(*skill, magics)) sum += skill->GetParam1(state);
  });
  return sum;
}

double SumOfParam2(const CardInfoInBattle& card, const Ref<BattleSnapShot>& state, Magics magics) {
  double sum = 0;
  ForEachSkill(card, [&](const Ref<Skill>& skill) {
    if (IsOneOf(*skill, magics)) sum += skill->GetParam2(state);
  });
  return sum;
}

// Whether a magic is one of the raises of a stat that last beyond the attack: "Persist", "WhileNextAppear" and
// "UntilUsed" after the stat's prefix. Every card's stats are reset from these a few dozen times an attack, so the
// prefix that the three share is compared once.
bool RaisesPersisting(std::string_view magic, std::string_view prefix) {
  if (!magic.starts_with(prefix)) return false;
  const std::string_view rest = magic.substr(prefix.size());
  return rest == "Persist" || rest == "WhileNextAppear" || rest == "UntilUsed";
}

// The persisting raises of a stat, summed in the order of the card's skills.
double SumOfPersisting(const CardInfoInBattle& card, const Ref<BattleSnapShot>& state, std::string_view prefix) {
  double sum = 0;
  ForEachSkill(card, [&](const Ref<Skill>& skill) {
    if (RaisesPersisting(skill->CardMagic, prefix)) sum += skill->GetParam2(state);
  });
  return sum;
}

int SumOfWholeParam1(const CardInfoInBattle& card, const Ref<BattleSnapShot>& state, Magics magics) {
  int sum = 0;
  ForEachSkill(card, [&](const Ref<Skill>& skill) {
    if (IsOneOf(*skill, magics)) sum += FloorToInt(skill->GetParam1(state));
  });
  return sum;
}

double SumOfComponents(const BattleSnapShot& state, ComponentType type) {
  return SumParam2(state.DungeonInfo->ExtraComponents, type);
}

template <class Test>
double SumOfBuffsWhere(const BattleSnapShot& state, BuffType type, Test counts) {
  double sum = 0;
  for (const Ref<UserBuff>& buff : state.User->userBuffList.Items()) {
    if (buff->buffType == type && counts(*buff)) sum += buff->value;
  }
  return sum;
}

double Raised(double value, double ratio) { return value + value * ratio; }

// Each buff of the type, and each that raises both attack and recovery, compounds on the ones before it.
double CompoundBuffs(double value, const BattleSnapShot& state, BuffType type) {
  for (const Ref<UserBuff>& buff : state.User->userBuffList.Items()) {
    if (buff->buffType == type || buff->buffType == BuffType::IncreaseAttackRecover) value = Raised(value, buff->value);
  }
  return value;
}

// A count (int) is rounded down after every change.
template <class Number>
Number ChangedByArtifacts(Number value, StatType stat, CardInfoInBattle& card, const Ref<BattleSnapShot>& state) {
  for (const auto& artifact : state->User->Artifacts) {
    for (const auto& extension : artifact->Extensions) {
      const auto change = extension.template As<ChangeCardStat>();
      if (!change || change->StatType != stat) continue;
      const double changed = change->GetStat(value, &card, state);
      value = std::is_integral_v<Number> ? FloorToInt(changed) : changed;
    }
  }
  return value;
}

double WithSkillBonus(double value, double ratio, double flat) { return value + (flat + value * ratio); }

using StatQuery = double (CardInfoInBattle::*)(const Ref<BattleSnapShot>&, List<int>);

// For the skills that lift a card to the best of a zone. A rival that is itself waiting for this answer resets the
// best so far to the card's own value, and replays count on that.
double BestOfZone(const CardInfoInBattle& card, double ownValue, const Skill& skill, const List<int>& zone,
                  StatQuery query, const Ref<BattleSnapShot>& state, List<int>& processed) {
  processed.Add(skill.ID);
  double best = 0;
  for (const int id : zone) {
    const auto rival = id == card.ID ? nullptr : state->GetBCB(id);
    if (!rival) continue;
    const bool isWaiting = rival->skills->Any(
        [&](const Ref<Skill>& other) { return other->CardMagic == skill.CardMagic && processed.Contains(other->ID); });
    best = isWaiting ? ownValue : std::max(best, ((*rival).*query)(state, processed));
  }
  return std::max(best, ownValue);
}

// What raises the attack of the cards of one element.
struct ElementBonus {
  CardAttribute element;
  BuffType flatBuff;
  BuffType ratioBuff;
  ComponentType ratioComponent;
};

constexpr ElementBonus kElementBonuses[] = {
    {CardAttribute::Fire, BuffType::IncreaseAttackFire, BuffType::IncreaseAttackFireRatio,
     ComponentType::IncreaseAttackFireRatio},
    {CardAttribute::Water, BuffType::IncreaseAttackWater, BuffType::IncreaseAttackWaterRatio,
     ComponentType::IncreaseAttackWaterRatio},
    {CardAttribute::Earth, BuffType::IncreaseAttackEarth, BuffType::IncreaseAttackEarthRatio,
     ComponentType::IncreaseAttackEarthRatio},
};

// Most cards hold no skill in effect: an empty list stays as it is, since no walk can be under way over it. Any other
// is sorted as a new list, so that a walk that has begun goes on over the old one, and a skill added to the card later
// is not seen by that walk. A list already in order that the card alone holds stays as it is: no walk is under way
// over it, and a copy would be the same list.
void SortByActivation(CardInfoInBattle& card) {
  if (card.skills->Empty()) return;
  const auto& items = card.skills->Items();
  const bool inOrder = std::ranges::is_sorted(items, {}, [](const Ref<Skill>& skill) { return skill->ActivateOrder; });
  if (inOrder && card.skills.Sole()) return;
  card.skills = NewSkillsInEffect(*card.skills);
  if (card.skills->Count() > 1) card.skills->SortBy(&Skill::ActivateOrder);
}

// One run of the attack formula for one card.
class AttackFormula {
 public:
  AttackFormula(CardInfoInBattle& card, const Ref<BattleSnapShot>& state, List<int> processed)
      : card_(card), state_(state), processed_(std::move(processed)), attack_(card.AtkCurrent) {}

  double Run() {
    const CardAttribute element = card_.GetAtb(state_);
    const auto bonus = std::ranges::find(kElementBonuses, element, &ElementBonus::element);
    if (bonus != std::end(kElementBonuses)) elementBonus_ = bonus;
    const bool inField = state_->field.Contains(card_.ID);

    MatchBestOfHand();
    AddSkillBonuses();
    attack_ = ChangedByArtifacts(attack_, StatType::Atk, card_, state_);
    if (inField) AddFlatBuffs();
    SortSkills();
    ApplySkillRatios();
    if (inField) ApplyFieldRatios();
    attack_ += card_.GetIncreaseStatFromEC(state_, "Atk", attack_);
    if (RowOf(card_)->KappasFriend) Raise(Buffs(BuffType::IncreaseAttackKappasFriendRatio));
    BorrowFromOtherCards();
    return std::max(attack_, 0.0);
  }

 private:
  bool IsPending(const Skill& skill, std::string_view magic) const {
    return skill.CardMagic == magic && !processed_.Contains(skill.ID);
  }
  double Buffs(BuffType type) const { return state_->User->SumOfBuffs(type); }
  double Components(ComponentType type) const { return SumOfComponents(*state_, type); }
  void Raise(double ratio) { attack_ = Raised(attack_, ratio); }

  void MatchBestOf(const List<int>& zone, const Skill& skill) {
    attack_ = BestOfZone(card_, attack_, skill, zone, &CardInfoInBattle::GetAtk, state_, processed_);
  }

  void MatchBestOfHand() {
    ForEachSkill(card_, [this](const Ref<Skill>& skill) {
      if (IsPending(*skill, "ChangeAtkToTopAtkInHand")) MatchBestOf(state_->hand, *skill);
    });
  }

  void AddSkillBonuses() {
    ForEachSkill(card_, [this](const Ref<Skill>& skill) {
      if (!IsPending(*skill, "IncreaseAtkBuff")) return;
      const double ratio = skill->GetParam1(state_);
      const double flat = skill->GetParam2(state_);
      attack_ = WithSkillBonus(attack_, ratio, flat);
      processed_.Add(skill->ID);
    });
  }

  void AddFlatBuffs() {
    if (card_.GetJobCategory() == JobCategory::Sword) attack_ += Buffs(BuffType::IncreaseAttackSword);
    if (!elementBonus_) return;
    attack_ += SumOfBuffsWhere(*state_, elementBonus_->flatBuff,
                               [this](const UserBuff& buff) { return buff.ownerCardID != card_.ID; });
  }

  void SortSkills() { SortByActivation(card_); }

  void ApplySkillRatios() {
    ForEachSkill(card_, [this](const Ref<Skill>& skill) {
      if (IsPending(*skill, "ChangeAtkRatioPersist")) attack_ *= skill->GetParam2(state_);
    });
  }

  void ApplyFieldRatios() {
    attack_ += Components(ComponentType::IncreaseAttackFixed);
    Raise(Components(ComponentType::IncreaseAttackRatio));
    attack_ = CompoundBuffs(attack_, *state_, BuffType::IncreaseAttack);
    Raise(state_->User->Artifacts.Sum([](const Ref<Artifact>& artifact) {
      return artifact.IsExactly<GiantFist>() ? artifact.As<GiantFist>()->GetValue() : 0.0;
    }));
    if (elementBonus_) Raise(Buffs(elementBonus_->ratioBuff) + Components(elementBonus_->ratioComponent));
    Raise(CategoryRatio());
    Raise(SumOfBuffsWhere(*state_, BuffType::IncreaseAttackByTier,
                          [this](const UserBuff& buff) { return buff.extraParam == std::to_string(card_.Tier); }));
    Raise(SumOfBuffsWhere(*state_, BuffType::IncreaseAttackByType,
                          [this](const UserBuff& buff) { return buff.extraParam == RowOf(card_)->Type; }));
  }

  double CategoryRatio() const {
    switch (card_.GetJobCategory()) {
      case JobCategory::Sword: return Buffs(BuffType::IncreaseAttackSwordRatio);
      case JobCategory::Magic: return Buffs(BuffType::IncreaseAttackMagicRatio) + Components(ComponentType::FullMoon);
      case JobCategory::Faith: return Buffs(BuffType::IncreaseAttackFaithRatio);
      default: return 0;
    }
  }

  void BorrowFromOtherCards() {
    ForEachSkill(card_, [this](const Ref<Skill>& skill) {
      if (IsPending(*skill, "SpiritBomb")) {
        ApplySpiritBomb(*skill);
      } else if (IsPending(*skill, "AtkCompetive")) {
        MatchBestOf(state_->field, *skill);
      } else if (IsPending(*skill, "RaiseAtkAsMuchAsMine")) {
        MatchCaster(*skill);
      }
    });
  }

  // The caster gathers a share of the others' attack, and they are left with none.
  void ApplySpiritBomb(const Skill& skill) {
    if (skill.CasterCardID != card_.ID) {
      attack_ = 0;
      return;
    }
    for (const int id : skill.affectedCardIds) {
      const auto donor = id == card_.ID ? nullptr : state_->GetBCB(id);
      if (!donor) continue;
      processed_.Add(skill.ID);
      processed_.AddRange(skill.childrenCardMagics);
      const double given = donor->GetAtk(state_, processed_);
      attack_ += given * skill.GetParam1(state_);
    }
  }

  void MatchCaster(const Skill& skill) {
    processed_.Add(skill.ID);
    const auto caster = skill.CasterCardID == card_.ID ? nullptr : skill.getCaster(state_);
    if (caster) attack_ = std::max(caster->GetAtk(state_, processed_), attack_);
  }

  CardInfoInBattle& card_;
  const Ref<BattleSnapShot>& state_;
  List<int> processed_;
  double attack_;
  const ElementBonus* elementBonus_ = nullptr;  // none for a card without one of the three elements
};

}  // namespace

double CardInfoInBattle::GetAtk(const Ref<BattleSnapShot>& battleStatus, List<int> processed) {
  return AttackFormula(*this, battleStatus, std::move(processed)).Run();
}

namespace {

// Whether reading a skill's numbers only reads the battle. A modifier word can read any card's attack, which sorts that
// card's skills, and so can a raise by the caster's skills, whose own numbers may have a word; a number without
// either is its own field, scaled by fields of the battle and of master rows.
bool NumbersOnlyRead(const Skill& skill, const Ref<BattleSnapShot>& battleStatus) {
  const auto plain = [](std::string_view word) { return word.empty() || word == "None" || word == "Done"; };
  if (!plain(skill.Param1Mod) || !plain(skill.Param2Mod)) return false;
  const auto caster = skill.getCaster(battleStatus);
  return !caster ||
         !caster->skills->Any([](const Ref<Skill>& held) { return held->CardMagic.starts_with("IncreaseParam"); });
}

}  // namespace

void CardInfoInBattle::ReadStatsUnread(const Ref<BattleSnapShot>& battleStatus) {
  // The skills that ask other cards for their stats, and the skills whose numbers the formulas read, where a number
  // may read anything. Every other step of both formulas only reads.
  static constexpr std::string_view kAsking[] = {"ChangeAtkToTopAtkInHand", "AtkCompetive", "SpiritBomb",
                                                 "RaiseAtkAsMuchAsMine", "RcvCompetive"};
  static constexpr std::string_view kNumbered[] = {"IncreaseAtkBuff", "ChangeAtkRatioPersist"};
  const bool reaches = skills->Any([&](const Ref<Skill>& skill) {
    if (std::ranges::find(kAsking, skill->CardMagic.view()) != std::end(kAsking)) return true;
    const bool numbered = Text::Contains(skill->CardMagic, "ChangeAtb") ||
                          std::ranges::find(kNumbered, skill->CardMagic.view()) != std::end(kNumbered);
    return numbered && !NumbersOnlyRead(*skill, battleStatus);
  });
  if (reaches) {
    GetAtk(battleStatus);
    GetRcv(battleStatus);
    return;
  }
  static_cast<void>(RowOf(*this)->KappasFriend);  // a card without its row fails as the formula does
  SortByActivation(*this);
}

void CardInfoInBattle::ResetCurrentStats(const Ref<BattleSnapShot>& battleStatus, bool skillsInEffect) {
  const StatsBefore before(*this);
  AtkCurrent = AtkOrigin;
  RcvCurrent = RcvOrigin;
  RaiseAtkLastingly(battleStatus, skillsInEffect);
  RaiseRcvLastingly(battleStatus, skillsInEffect);
  WrittenIfMoved(before);
}

void CardInfoInBattle::ApplyAtkPersist(const Ref<BattleSnapShot>& battleStatus, bool skillsInEffect) {
  const StatsBefore before(*this);
  RaiseAtkLastingly(battleStatus, skillsInEffect);
  WrittenIfMoved(before);
}

void CardInfoInBattle::ApplyRcvPersist(const Ref<BattleSnapShot>& battleStatus, bool skillsInEffect) {
  const StatsBefore before(*this);
  RaiseRcvLastingly(battleStatus, skillsInEffect);
  WrittenIfMoved(before);
}

void CardInfoInBattle::WrittenIfMoved(const StatsBefore& before) {
  if (std::memcmp(&before.attack, &AtkCurrent, sizeof(double)) != 0 ||
      std::memcmp(&before.recovery, &RcvCurrent, sizeof(double)) != 0) {
    Written();
  }
}

void CardInfoInBattle::RaiseAtkLastingly(const Ref<BattleSnapShot>& battleStatus, bool skillsInEffect) {
  if (skillsInEffect) {
    AtkCurrent += SumOfPersisting(*this, battleStatus, "IncreaseAtk");
    ForEachSkill(*this, [&](const Ref<Skill>& skill) {
      if (std::string_view(skill->CardMagic) != std::string_view("IncreaseAtkUntilAttackFinish")) return;
      const double ratio = skill->GetParam1(battleStatus);
      const double flat = skill->GetParam2(battleStatus);
      AtkCurrent = WithSkillBonus(AtkCurrent, ratio, flat);
    });
  } else {
    AtkCurrent += 0.0;  // the sum of no raises, which makes a negative zero positive as that sum does
  }

  const auto applies = [&](const UserBuff& buff, BuffType type) {
    if (buff.buffType != type) return false;
    if (buff.extraParam == "InField") return battleStatus->field.Contains(ID);
    return buff.extraParam != "InHand" || battleStatus->hand.Contains(ID);
  };
  const auto& buffs = battleStatus->User->userBuffList.Items();
  for (const Ref<UserBuff>& buff : buffs) {
    if (applies(*buff, BuffType::IncreaseAtkPersistFixed)) AtkCurrent += buff->value;
  }
  for (const Ref<UserBuff>& buff : buffs) {
    if (applies(*buff, BuffType::IncreaseAtkPersistRatio)) AtkCurrent = Raised(AtkCurrent, buff->value);
  }
}

double CardInfoInBattle::GetAtkWithoutTempMagic(const Ref<BattleSnapShot>& battleStatus) const {
  double attack = AtkOrigin + SumOfParam2(*this, battleStatus, {"IncreaseAtkPersist"});
  for (const double ratio : GetSkillParam2(battleStatus, "ChangeAtkRatioPersist")) attack *= ratio;
  return attack;
}

double CardInfoInBattle::GetIncreaseStatFromEC(const Ref<BattleSnapShot>& battleStatus, const std::string& statType,
                                               double originValue) {
  // Asked at every attack and recovery of every card: the kinds are told by their names, found once, and the
  // components are read where they lie.
  static const ComponentKindTest kRaises(ComponentType::IncreaseStat);
  static const ComponentKindTest kRaisesOnEvents(ComponentType::OnEventIncreaseStat);
  static const ComponentKindTest kRaisesOnTheField(ComponentType::IncreaseStatOnlyField);
  double increase = 0;
  for (const Ref<ExtraComponent>& component : battleStatus->DungeonInfo->ExtraComponents.Items()) {
    if (kRaises(*component) || kRaisesOnEvents(*component) ||
        (kRaisesOnTheField(*component) && battleStatus->field.Contains(ID))) {
      increase += component.Cast<ECIncreaseStat>()->GetIncreaseValue(this, statType, originValue);
    }
  }
  return increase;
}

double CardInfoInBattle::GetRcv(const Ref<BattleSnapShot>& battleStatus, List<int> processed) {
  double recovery = ChangedByArtifacts(RcvCurrent, StatType::Rcv, *this, battleStatus);
  if (battleStatus->field.Contains(ID)) recovery = CompoundBuffs(recovery, *battleStatus, BuffType::IncreaseRecover);
  recovery += GetIncreaseStatFromEC(battleStatus, "Rcv", recovery);
  ForEachSkill(*this, [&](const Ref<Skill>& skill) {
    if (skill->CardMagic != "RcvCompetive" || processed.Contains(skill->ID)) return;
    recovery =
        BestOfZone(*this, recovery, *skill, battleStatus->field, &CardInfoInBattle::GetRcv, battleStatus, processed);
  });
  return recovery;
}

void CardInfoInBattle::RaiseRcvLastingly(const Ref<BattleSnapShot>& battleStatus, bool skillsInEffect) {
  RcvCurrent += skillsInEffect ? SumOfPersisting(*this, battleStatus, "IncreaseRcv") : 0.0;
}

double CardInfoInBattle::GetRcvWithoutTempMagic(const Ref<BattleSnapShot>& battleStatus) const {
  return RcvOrigin + SumOfParam2(*this, battleStatus, {"IncreaseRcvPersist"});
}

int CardInfoInBattle::GetAtkCnt(const Ref<BattleSnapShot>& battleStatus) {
  int count = AtkCntOrigin + SumOfWholeParam1(*this, battleStatus,
                                              {"IncreaseAtkCnt", "MultiAttack", "IncreaseAtkCntWhileNextAppear",
                                               "IncreaseAtkCntUntilNextTurn", "IncreaseAtkCntUntilAttackFinish"});
  count = ChangedByArtifacts(count, StatType::AtkCnt, *this, battleStatus);
  // Asked of every card at every attack: the kind's name is found once, and the components are read where they lie.
  static const ComponentKindTest kRaisesAttacks(ComponentType::IncreaseAttackCnt);
  for (const Ref<ExtraComponent>& component : battleStatus->DungeonInfo->ExtraComponents.Items()) {
    if (kRaisesAttacks(*component)) count += ToInt32(component->Param2);
  }
  return std::min(count, kMostAttacksInTurn);
}

int CardInfoInBattle::GetRcvCnt(const Ref<BattleSnapShot>& battleStatus) {
  const int count = RcvCntOrigin + SumOfWholeParam1(*this, battleStatus, {"IncreaseRcvCntPersist", "IncreaseRcvCnt"});
  return ChangedByArtifacts(count, StatType::RcvCnt, *this, battleStatus);
}

double CardInfoInBattle::GetCriticalChance(const Ref<BattleSnapShot>& battleStatus) {
  double chance = BaseCriticalChance;
  ForEachSkill(*this, [&](const Ref<Skill>& skill) {
    if (std::ranges::find(criticalMagicList, skill->CardMagic.view()) != criticalMagicList.end()) {
      chance += skill->GetParam1(battleStatus);
    }
  });
  chance += battleStatus->User->SumOfBuffs(BuffType::IncreaseCriticalChance);
  chance += SumOfComponents(*battleStatus, ComponentType::IncreaseCriticalChance);
  return ChangedByArtifacts(chance, StatType::CriticalChance, *this, battleStatus);
}

double CardInfoInBattle::GetCriticalRatio(const Ref<BattleSnapShot>& battleStatus) {
  double ratio = BaseCriticalRatio;
  for (const double least : GetSkillParam1(battleStatus, "CriticalRatio")) ratio = std::max(ratio, least);
  for (const double extra : GetSkillParam1(battleStatus, "CriticalDamage")) ratio += std::max(extra, 0.0);
  ratio += battleStatus->User->SumOfBuffs(BuffType::IncreaseCriticalDamage);
  ratio += SumOfComponents(*battleStatus, ComponentType::IncreaseCriticalRatio);
  return ChangedByArtifacts(ratio, StatType::CriticalDamage, *this, battleStatus);
}

double CardInfoInBattle::GetLeech(const Ref<BattleSnapShot>& battleStatus) {
  if (battleStatus->User->currentHP <= 0 || HasSkill("IgnoreLeech")) return 0;
  double leech = BaseLeech + SumOfParam1(*this, battleStatus, {"Leech"});
  leech += battleStatus->User->SumOfBuffs(BuffType::IncreaseLeech);
  return ChangedByArtifacts(leech, StatType::Leech, *this, battleStatus);
}

double CardInfoInBattle::GetDoubleHealChance(const Ref<BattleSnapShot>& battleStatus) const {
  return SumOfParam1(*this, battleStatus, {"DoubleHeal"});
}

int64_t CardInfoInBattle::GetFixedDamage(const Ref<BattleSnapShot>& battleStatus) const {
  return GetSkillParam1(battleStatus, "FixedDamage").Sum([](double damage) { return ToInt64(std::floor(damage)); });
}
