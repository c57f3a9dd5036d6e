// Turns a card skill's monster-target word into monsters. Order, tie-breaks and draws are part of the replay contract.

#include "battle/rules/cards/card_magic.h"
#include "battle/rules/cards/card_vocabulary.h"
#include "battle/rules/rule_steps.h"

using namespace EngineSupport;

namespace {

using Monster = Ref<MonsterInfo>;
using Monsters = List<Monster>;

// Turns a missing monster into an empty list, so that no null entry gets into the targets.
Monsters Only(const Monster& monster) { return monster ? Monsters{monster} : Monsters{}; }

// Also finds a monster that has died, unlike Selection::Alive.
Monster FindByID(const Ref<StageInfo>& stage, int id) {
  return stage->Monsters.Find([&](const Monster& monster) { return monster->ID == id; });
}

// The monster last attacked, dead or not, else the one that draws the attacks.
Monsters LastOrNextTarget(const Ref<StageInfo>& stage, int lastTargetID) {
  const Monster last = FindByID(stage, lastTargetID);
  return Only(last ? last : stage->GetTargetMonster(-1));
}

// What one skill needs to choose its targets. GetMonTargets returns early without a stage, so the
// functions below can use it unchecked.
struct Selection {
  GameMaster& master;
  Ref<Skill> skill;
  Ref<BattleSnapShot> state;
  Ref<StageInfo> stage;

  Monster Alive(int id) const {
    return stage->Monsters.Find([&](const Monster& monster) { return monster->ID == id && !monster->HpBelowZero(); });
  }
  // Null when nothing is marked or the marked monster has died, which sends the callers to their
  // fallback.
  Monster Marked() const { return Alive(state->firstTargetID); }
  Monsters Beside(int id) const { return GameMaster::BothSideOfTargetMon(state->firstTargetID, id, state); }
};
using S = const Selection&;

// Follows the rules of an ordinary attack, so it can give several monsters for a mass attacker and
// none for a caster without attack.
Monsters AttackTarget(S s) {
  return GameMaster::GetTargetMonsters(s.skill, s.state, s.master.lastTarget, s.state->firstTargetID);
}

// Unlike LastOrNextTarget, passes over the last target once it is dead.
Monsters AliveOne(S s) {
  const Monster last = s.Alive(s.master.lastTarget);
  return Only(last ? last : s.stage->GetTargetMonster(-1));
}

Monsters MarkedAndNeighbours(S s) {
  if (const Monster marked = s.Marked()) return Concat(Only(marked), s.Beside(marked->ID));
  return Concat(AttackTarget(s), s.Beside(s.master.lastTarget));
}

// Each pick leaves the candidates, so no monster is taken twice and each draw has a smaller range.
// Two picks from three monsters draw below 3 and then below 2. When the candidates run out the
// result is shorter and no further draw is made.
Monsters PickRandomly(S s, int count) {
  Monsters candidates = s.master.UntreatedMonsters();
  Monsters picked;
  while (picked.Count() < count && !candidates.Empty())
    picked.Add(candidates.RemoveAt(s.state->RandomRange(0, candidates.Count())));
  return picked;
}

// Does not check hit points, so dead monsters still on the stage are included.
Monsters OfElement(S s, CardAttribute element) {
  return s.stage->Monsters.Where([&](const Monster& monster) { return monster->GetAtb() == element; });
}

Monsters All(S s) { return s.stage->Monsters; }

// A debuff that has run out but is not yet removed still counts.
template <Monsters (*source)(S), DebuffType debuff>
Monsters Suffering(S s) {
  return source(s).Where([](const Monster& monster) { return monster->FindDebuff(debuff) != nullptr; });
}

// A monster whose TurnToAtk is 0 is left out even if its current count is 1 or less.
Monsters AboutToAttack(S s) {
  return s.master.UntreatedMonsters().Where(
      [](const Monster& one) { return one->currentTurnToAtk <= 1 && one->TurnToAtk != 0; });
}

template <class Before>
Monsters FirstByHitPoints(S s) {
  // Sorting with less puts the weakest first for MinHP, with greater the strongest for MaxHP. With
  // no living monster the result is empty.
  Monsters living = LivingMonsters(s.master);
  living.Sort([](const Monster& a, const Monster& b) { return Before()(a->CurrentHP, b->CurrentHP); });
  return living.Take(1);
}

// Tries the skill on each monster that can be aimed at, and takes the kill with the least overkill.
Monsters CleanestKill(S s) {
  if (s.state->firstTargetID != -1) return AttackTarget(s);
  Monster choice;
  int64_t hitPointsLeft = 0;
  for (const Monster& monster : s.master.UntreatedMonsters()) {
    // Skips a monster if aiming at it would hit another one instead.
    if (s.stage->GetTargetMonster(monster->ID) != monster) continue;
    const GameMaster::Trial trial(s.master);
    // The skill must strike the trial's monster, so it is looked up again through the master,
    // while choice keeps the one from the real stage.
    const Monster standIn = FindByID(s.master.CurrentStage(), monster->ID);
    standIn->OnSkill(s.skill, s.master, s.master.NewMessage());
    // Hit points can fall below zero, and the highest remainder wins: -5 is chosen over -40. On a
    // tie the earlier monster stays.
    if (standIn->treated && (!choice || standIn->CurrentHP > hitPointsLeft)) {
      choice = monster;
      hitPointsLeft = standIn->CurrentHP;
    }
  }
  if (!choice) return LastOrNextTarget(s.stage, s.master.lastTarget);
  // Remembered so that later target words, such as TargetLeftRight, centre on the same monster.
  s.master.lastTarget = choice->ID;
  return {choice};
}

constexpr std::string_view kRandomPrefix = "Random_";

// The keys are also the list that MonsterTargets reports, so a word added here appears there as
// well.
const Map<std::string, Monsters (*)(S)> kWords{
    {"All", All},
    {"Target", AttackTarget},
    {"TargetLeftRight", [](S s) { return s.Beside(s.master.lastTarget); }},
    {"UserSelectedTarget", [](S s) { return s.Marked() ? Only(s.Marked()) : AttackTarget(s); }},
    {"UserSelectedOneOrAliveOne", [](S s) { return s.Marked() ? Only(s.Marked()) : AliveOne(s); }},
    {"UserSelectedAndLeftRight", MarkedAndNeighbours},
    {"AliveOne", AliveOne},
    {"Random", [](S s) { return PickRandomly(s, 1); }},
    {"RandomTwo", [](S s) { return PickRandomly(s, 2); }},
    {"Fire", [](S s) { return OfElement(s, CardAttribute::Fire); }},
    {"Water", [](S s) { return OfElement(s, CardAttribute::Water); }},
    {"Earth", [](S s) { return OfElement(s, CardAttribute::Earth); }},
    {"SameElement", [](S s) { return OfElement(s, s.skill->getCaster(s.state)->GetAtb(s.state)); }},
    {"Poisoned", Suffering<All, DebuffType::Poison>},
    {"Stunned", Suffering<All, DebuffType::Stun>},
    {"Frozen", Suffering<All, DebuffType::Freeze>},
    {"PoisonedTarget", Suffering<AttackTarget, DebuffType::Poison>},
    {"StunnedTarget", Suffering<AttackTarget, DebuffType::Stun>},
    {"FrozenTarget", Suffering<AttackTarget, DebuffType::Freeze>},
    {"OneTurnLeft", AboutToAttack},
    {"MinHP", FirstByHitPoints<std::less<>>},
    {"MaxHP", FirstByHitPoints<std::greater<>>},
    {"TargetCanKill", CleanestKill},
};

}  // namespace

List<std::string> CardVocabulary::MonsterTargets() {
  return Concat(kWords.Keys(), List<std::string>{Format("{0}*", kRandomPrefix)});
}

Monsters GameMaster::GetMonTargets(const Ref<Skill>& skill) {
  const Selection selection{*this, skill, battleStatus, CurrentStage()};
  if (!selection.stage) return {};
  // Whole words come before the prefix. "Random_3" picks up to three monsters, a suffix that is no
  // number counts as 0 and picks none, and an unknown word gives an empty list.
  if (const auto* select = kWords.Find(skill->MonTarget)) return (*select)(selection);
  if (!skill->MonTarget.starts_with(kRandomPrefix)) return {};
  return PickRandomly(selection, Text::TryParseInt(skill->MonTarget.substr(kRandomPrefix.size())).value_or(0));
}

Monsters GameMaster::GetTargetMonsters(const Ref<Skill>& skill, const Ref<BattleSnapShot>& state, int lastTargetID,
                                       int firstTargetID) {
  const auto caster = skill->getCaster(state);
  const auto stage = state->DungeonInfo->GetCurrentStage();
  // A caster without attack has no targets, not even as a mass attacker.
  if (caster->GetAtk(state) == 0 || !stage) return {};
  if (caster->GetAttackType() != CardInfoInBattle::AttackType::Mass) return LastOrNextTarget(stage, lastTargetID);
  // One explosion blocker shields the whole stage from a mass attack, not just itself.
  return FindExplosionBlocker(stage->Monsters) ? Monsters{} : stage->Monsters;
}
