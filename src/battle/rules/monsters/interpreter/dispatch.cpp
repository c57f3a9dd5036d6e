// Decides which of a monster's master-table skills fire on an event, and runs them.

#include "battle/rules/monsters/interpreter/row_cast.h"
#include "battle/rules/monsters/monster_vocabulary.h"
#include "core/util.h"
#include "data/master/master_table.h"

namespace {

// Built on the first call from the four effect families and shared from then on. Its keys are also
// what ActiveSkillTypes reports, so an effect added to a family shows up there without further
// work.
const Map<SkillType, void (*)(RowCast&)>& Effects() {
  static const auto effects = [] {
    Map<SkillType, void (*)(RowCast&)> byType;
    for (const auto family : {EffectsOnSelf(), EffectsOnStage(), EffectsOnPlayer(), EffectsOnCards()}) {
      for (const RowEffect& effect : family) byType.Add(effect.type, effect.apply);
    }
    return byType;
  }();
  return effects;
}

// ---- Extra conditions ----

using ExtraCondition = bool (*)(const RowCast& cast, double param);

constexpr std::string_view kStageWord = "CurStage";

bool WasHitBy(const RowCast& cast, CardAttribute element) {
  if (!cast.damageMsg) return false;
  const GameMessage& hit = *cast.damageMsg;
  // The damage type goes before the element: a hit with damage type Water and element Fire meets
  // "Water" and not "Fire". A hit that has neither meets no element.
  const RuleValue dealt = hit.Has(RuleValue::DamageType) ? RuleValue::DamageType : RuleValue::Atb;
  return hit.Has(dealt) && hit.Get(dealt) == static_cast<int>(element);
}

const Map<std::string, ExtraCondition>& ExtraConditions() {
  // TurnL and TurnG compare with the parameter as it is, TurnE with its integer form. The hit
  // point ratio is taken of the original health, so raised hit points can push it above 1. Its
  // quotient is a float held against a double: at exactly a tenth it comes out slightly above 0.1
  // and the condition fails, while at exactly half it holds.
  static const Map<std::string, ExtraCondition> conditions = {
      {"TurnL", [](const RowCast& cast, double turn) { return cast.Battle()->turn < turn; }},
      {"TurnE", [](const RowCast& cast, double turn) { return cast.Battle()->turn == ToInt32(turn); }},
      {"TurnG", [](const RowCast& cast, double turn) { return cast.Battle()->turn > turn; }},
      {"Fire", [](const RowCast& cast, double) { return WasHitBy(cast, CardAttribute::Fire); }},
      {"Water", [](const RowCast& cast, double) { return WasHitBy(cast, CardAttribute::Water); }},
      {"Earth", [](const RowCast& cast, double) { return WasHitBy(cast, CardAttribute::Earth); }},
      {"SameElement", [](const RowCast& cast, double) { return WasHitBy(cast, cast.mi->GetAtb()); }},
      {"HPRatioLessEq",
       [](const RowCast& cast, double ratio) {
         // Single precision: replays count on where the threshold falls.
         return static_cast<float>(cast.mi->CurrentHP) / static_cast<float>(cast.mi->originalHealth) <= ratio;
       }},
      {"DamageGaugeValueLE", [](const RowCast& cast, double gauge) { return cast.mi->damageGaugeValue <= gauge; }},
      {"TotalMonsterCountE",
       [](const RowCast& cast, double count) { return cast.master.UntreatedMonsters().Count() == count; }},
      {"TotalMonsterCountLE",
       [](const RowCast& cast, double count) { return cast.master.UntreatedMonsters().Count() <= count; }},
      {"FieldCardExist",
       [](const RowCast& cast, double) { return cast.Battle()->field.Any([](int id) { return id != EMPTY_ID; }); }},
  };
  return conditions;
}

// A word that is not known is no condition.
bool MeetsExtraCondition(const RowCast& cast) {
  const std::string& word = cast.row->ExtraCondition;
  const double param = cast.row->ExtraConditionParam;
  // Stage words carry their comparison in the word and are therefore not in the table.
  // "CurStageGE" with a parameter of 3 leaves "GE" and holds when currentStage is 3 or more.
  if (word.starts_with(kStageWord)) {
    const int stage = cast.Battle()->DungeonInfo->currentStage;
    return Util::CheckInequality(Text::Replace(word, kStageWord, ""), stage, ToInt32(param));
  }
  const ExtraCondition* holds = ExtraConditions().Find(word);
  return !holds || (*holds)(cast, param);
}

// ---- After the effect ----

using StatLimit = void (*)(MonsterInfo& mi, const std::string& limit);

// The limits only lower a stat. The ratio forms measure against the original value: with an
// original attack of 150, "LimitAttackRatio:2" cuts 400 to 300 and leaves 250 alone.
const Map<std::string, StatLimit>& StatLimits() {
  static const Map<std::string, StatLimit> limits = {
      {"LimitAttack",
       [](MonsterInfo& mi, const std::string& limit) { mi.attack = std::min(mi.attack, Text::ParseInt64(limit)); }},
      {"LimitAttackRatio",
       [](MonsterInfo& mi, const std::string& limit) {
         mi.attack = std::min(mi.attack, ToInt64(Text::ParseDouble(limit) * mi.originalAttack));
       }},
      {"LimitDefence",
       [](MonsterInfo& mi, const std::string& limit) { mi.defence = std::min(mi.defence, Text::ParseInt(limit)); }},
      {"LimitDefenceRatio",
       [](MonsterInfo& mi, const std::string& limit) {
         mi.defence = std::min(mi.defence, ToInt32(Text::ParseDouble(limit) * mi.originalDefence));
       }},
  };
  return limits;
}

// Runs after the effect, so the limit also catches what the effect has just added, and the
// player's values are those the effect left behind.
void Complete(const RowCast& cast) {
  const List<std::string> pieces = Text::Split(cast.row->StringParam, ':');
  // The second piece is read only after a limit word is found, so such a word needs a colon and a
  // value behind it, as in "LimitAttack:500". Any other StringParam passes untouched.
  if (const StatLimit* cap = StatLimits().Find(pieces[0])) (*cap)(*cast.mi, pieces[1]);

  const Ref<BattleUser> user = cast.master.User();
  cast.message->Set("UserMaxHP", user->maxHP)
      ->Set("UserShield", user->GetShieldValue())
      ->Set("UserHP", user->currentHP);
  if (cast.showsMonster) cast.message->Show("MonsterInfo", cast.mi);
}

void Fire(RowCast& cast) {
  // Held until Fire returns, so it also spans the events that the effect raises in turn.
  const GameMaster::DepthGuard guard(cast.master);
  const SkillType type = cast.row->getSkillType();
  const int rowID = cast.row->ID;
  // Hung on the parent before the effect runs, so the effect has a message to write to.
  cast.message = cast.parent->Add(cast.master, MessageType::MonsterSkill)->Target(cast.mi->ID)->Numbers(rowID);
  cast.message->Set("SkillType", static_cast<int>(type));
  // Noted before the effect runs: if the effect raises an event that comes back to this monster, a
  // row marked ActiveOnlyOnce already counts as used.
  if (!cast.mi->SkillActivateHistory.Contains(rowID)) cast.mi->SkillActivateHistory.Add(rowID);

  // A type without an effect does nothing here, but its message and its history entry remain.
  if (const auto* apply = Effects().Find(type)) (*apply)(cast);
  if (!cast.endsEvent) Complete(cast);
}

}  // namespace

void GameMaster::HandleMonsterSkill(const Ref<MonsterInfo>& mi, MonsterEvent cndt,
                                    const Ref<GameMessage>& parentMessage) {
  // Comes before every check below, so it also runs for a monster without rows or hit points. What
  // it does to the monster counts when those checks are made.
  mi->OnEvent(*this, mi, cndt, parentMessage);

  const bool needsLife = !IsRaisedOnTheDying(cndt);
  // Most events set off none of the rows, and then there is nothing to read for them.
  if (mi->skill.Empty() || (needsLife && mi->HpBelowZero()) || !mi->HasRowFor(cndt)) return;

  // Read once: what one row does to the monster does not disable or enable the rows after it.
  const Ref<GameMessage> damageMsg = GetDamageMsg(parentMessage, mi->ID);
  const bool stunned = mi->HasDebuff(DebuffType::Stun) > 0;
  const bool frozen = mi->HasDebuff(DebuffType::Freeze) > 0;
  const bool asleep = mi->HasDebuff(DebuffType::Sleep) > 0;

  for (const Ref<MasterMonsterSkill>& row : mi->GetSkills()) {
    // `treated` is asked again for each row, because an earlier row may have taken the monster out
    // of the battle.
    if (!row->IsRaisedBy(cndt) || (needsLife && mi->treated)) continue;
    // An ailment holds back just the rows that carry its own flag; the others still fire.
    if ((stunned && row->DisableAtStun) || (frozen && row->DisableWhenFreeze) || (asleep && row->DisableWhenSleep)) {
      continue;
    }
    // Comes before the draw, so a row that is used up consumes no random number.
    if (row->ActiveOnlyOnce && mi->SkillActivateHistory.Contains(row->ID)) continue;
    // Draws for a certain skill too, and before the extra condition: replays count on it.
    if (row->ActivateChance < RandomValue()) continue;

    // Made anew for each row, so the message and the flags set by one effect do not leak into the
    // next.
    RowCast cast{
        .master = *this, .mi = mi, .row = row, .parent = parentMessage, .damageMsg = damageMsg, .stunned = stunned};
    if (!MeetsExtraCondition(cast)) continue;
    // Reached only when a row is sure to fire, so an event that sets off nothing leaves the
    // player's input alone.
    if (!blocked) BlockUserInput(parentMessage);
    Fire(cast);
    // An effect that ends the event also cancels the rows after it, whether or not they would have
    // fired.
    if (cast.endsEvent) return;
  }
}

List<SkillType> MonsterVocabulary::ActiveSkillTypes() { return Effects().Keys(); }

List<std::string> MonsterVocabulary::ExtraConditionWords() {
  List<std::string> words = ExtraConditions().Keys();
  // MeetsExtraCondition takes these apart by prefix, so they are missing from the table's keys and
  // are added by hand. Another sign would have to be listed here as well.
  for (const char* sign : {"L", "LE", "E", "GE", "G"}) words.Add(std::string(kStageWord) + sign);
  return words;
}

List<std::string> MonsterVocabulary::StatLimitWords() { return StatLimits().Keys(); }
