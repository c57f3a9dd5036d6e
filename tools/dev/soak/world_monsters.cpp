// The world's monsters, with skills of both forms.
#include "battle/rules/monsters/monster_vocabulary.h"
#include "data/master/master_monster.h"
#include "data/master/master_monster_skill.h"
#include "data/master/master_red_dragon.h"
#include "data/master/master_table.h"
#include "data/master/monster_drop_info.h"
#include "dev/soak/vocabulary.h"
#include "dev/soak/world.h"

namespace Soak {
namespace {

// Builds the monsters of a soak world together with their skills, which come either as numbered
// rows of MasterMonsterSkill or as objects written in place. AddMonsters defines the names, fills
// the row table, draws the monsters that pick from it, and then adds the special monsters, the
// groups and the item. That order matters: patterns need their names defined, monsters refer to
// rows by ID, and the practice dummy is found by its place in MasterMonster. Both tables are taken
// to be empty at the start, or the IDs used here would be off.
constexpr int kRowCount = 24;
constexpr int kPracticeDummy = 678;  // the skin preview names it

// What a row of some types needs besides a share in Param1 and an amount in Param2.
struct RowForm {
  // Type names parted by single spaces and compared as whole words, so "Summon" does not also
  // match "SummonCall".
  std::string_view types;
  // Written over the fields that AddDrawnRow drew for every row; a field not named here keeps its
  // first draw.
  std::string_view fields;
};
constexpr RowForm kRowForms[] = {
    {"Haste HasteCur SlowlyCur DeckToTrash DiscardDeck AddScore", "'Param1': <1..2>, 'Param2': 1"},
    {"DisturbRecover UserSilence UserHandSilence Weaken RatioPoison FixedPoison DisturbStun",
     "'Param1': <0..2>, 'Param2': 0.2"},
    {"Binding", "'Param1': <1..2>, 'Param2': <-1..6>"},
    {"UserBuff", "'Param1': 2, 'Param2': 0.2, 'StringParam': '$buff'"},
    {"Discard", "'Param1': <-6..7>"},
    {"Polymorph", "'Param1': $card, 'Param2': <-3..3>"},
    {"SealCard", "'Param1': <1..2>, 'Target': '$zone'"},
    {"GiveSkill", "'Target': '$zone', 'ArrayParam': [$helper, $helper], 'Param1Max': 3, 'Param2Max': 30"},
    {"CreateCardSetSkills CreateCardToDeckSetSkills CreateCardOrigin CreateCardOriginToDeck",
     "'Param1': <1..2>, 'Param2': $card, 'ArrayParam': [$helper], 'StringParam': '<|NameOverride:Curse>'"},
    {"Summon SummonCall SummonCopy", R"('Param1': <-1|$monster>, 'Param2': <1..2>, 'ArrayParam': [$monster, $monster],
        'StringParam': '<||Pack|CurRedDragonMonsterGroup>')"},
    {"AddExtraComponent AddExtraComponentToStage", "'Param1': <2..5>, 'Param2': 0.2, 'StringParam': '$plainRule'"},
    {"ClearDebuffType", "'StringParam': '$debuff'"},
    {"Fury IncreaseDef", "'StringParam': '<|$statLimit:2>'"},
    {"IncreaseSnowmanWeight Revenge Bide DamageToScore", "'Condition': '<Damaged|Die>', 'Param2': 0.1"},
    {"AbsorbDeadBodyMHP AbsorbDeadBodyATK", "'Condition': 'DieOthers'"},
    {"ExplosionBlock", "'Condition': 'OnUserMassAttack'"},
    {"Leech", "'Condition': '<OnAttack|AfterAttack>'"},
    {"DamageRatio_JobCategory", "'StringParam': '$class'"},
    {"DamageRatio_Job", "'StringParam': '$job'"},
};

// The fields of conditions, extensions and effects. An empty pattern keeps the default.
const Map<std::string, std::string>& ObjectFields() {
  // Built on the first call and shared by later ones; the patterns are only drawn when an object
  // is written. A class name before the dot limits an entry to that class: Event takes different
  // words for users and monsters, and the Target of MSDestroyCard is a place or the killer, where
  // other classes name monsters.
  static const Map<std::string, std::string> fields = {
      {"MSC_UserEvent.Event", "'$userEvent'"},
      {"MSC_MonsterEvent.Event", "'$monsterEvent'"},
      {"CheckType", "'<RegenCount|CurrentSwapChance>'"},
      {"CheckSign", "'$sign'"},
      {"Sign", "'$sign'"},
      {"RemainHP", "<|500>"},
      {"ItemGUID", "'Charm'"},
      {"Mod", "'<Outpost|Raid|Rank|Mine>'"},
      {"ModID", "0"},
      {"LT", "<|3>"},
      {"LTE", "<|2>"},
      {"GT", "<|1>"},
      {"Target", "'<Me|All|AllOthers>'"},
      {"target", "'<Me|All|AllOthers>'"},
      {"TargetMon", "'<Me|All|AllOthers>'"},
      {"TargetMID", "<-1|$monster>"},
      {"TargetMonMID", "<-1|$monster>"},
      {"TargetMonsterMID", "<-1|$monster>"},
      {"TargetMonID", "$monster"},
      {"MonsterMID", "$monster"},
      {"MasterMonsterID", "$monster"},
      {"MasterMonsterIDs", "<|[$monster, $monster]>"},
      {"SummonerMID", "<-1|-1|$monster>"},
      {"Position", "'<None|Left|Right|First|Last>'"},
      {"TargetParticle", "<|{'Particle': 'glow'}>"},
      {"Img", "'slime'"},
      {"Talks", "['Grr', 'Hiss']"},
      {"PartsList", "['horn', 'tail']"},
      {"LimitIndexType", "'<RegenCount|PartsCount|ActivatedSkill>'"},
      {"GaugeType", "'<RegenCount|AddValue>'"},
      {"Item", "{'GUID': 'Charm'}"},
      {"CardMID", "$card"},
      {"SkillIDs", "[$helper]"},
      {"MSDestroyCard.Target", "'<Killer|Field|Hand>'"},
      {"TargetField", "'<Deck|Field|Hand|FieldHand>'"},
      {"Immunes", "['$debuff', 'Poison']"},
      {"TargetDebuffs", "['<All|$debuff>']"},
      {"DebuffParamData", R"('{\'AttackAtb\': 1}')"},
      {"RegenType", "'<LostHP|MaxHP|Mine>'"},
      {"ValueType", "'MaxHP'"},
      {"AbsorbType", "'<All|Poison|Poison>'"},
      {"RemoveType", "'<All|Random>'"},
      {"AddValue", "<-2..2>"},
      {"AddTo", "'<Dungeon|Stage>'"},
      {"EcType", "'$plainRule'"},
      {"ScoreType", "'$score'"},
      {"DamageType", "<|-1>"},
      {"IncreaseMax", "<|50>"},
      {"DamageOverride", "<0|100>"},
  };
  return fields;
}

void DefineMonsterNames(Author& author) {
  // Read from the vocabulary and not listed here, so a word added there is drawn without a change
  // to this code.
  author.Define("monsterEvent", WordsOf(Family::MonsterEvent));
  author.Define("extraCondition", WordsOf(Family::MonsterExtraCondition));
  author.Define("score", MonsterVocabulary::ScoreWords());
  author.Define("statLimit", MonsterVocabulary::StatLimitWords());
  author.Define("zone", {"AllHand", "AllField", "InHand", "InUsed", "InField", "InDeck"});
  // A monster has no way to give a rule its parameters, and these need none.
  author.Define("plainRule", {"RetreatAll", "Gas", "GasFilter", "Scorer", "TurnLimitCounter", "PoisonLand", "FullMoon",
                              "IncreaseAttackRatio", "IncreaseUseageSwapChance", "TurnLimitCounterNoDeadLose"});
  // Starts at 1 because row 0 is the empty 'None' row. AddMonsters must add exactly kRowCount
  // drawn rows right after that one, or $row would name a row that is something else.
  author.DefineRange("row", 1, kRowCount);
}

// Picks one class of the family and fills in the fields that ObjectFields has patterns for.
std::string DrawObject(Author& author, Family family) {
  return author.WriteObject(author.Pick(WordsOf(family)), ObjectFields());
}

// A skill that fires every time mostly waits for an event that no skill raises, so that few set themselves off.
std::string DrawSkill(Author& author) {
  // The text opens a brace that only the return below closes, so that the parts in between can be
  // appended as further fields. Of the three alternatives, the last sets no ActivateOnlyOnce, and
  // its four events are the ones that may fire again and again.
  std::string skill = author.Write(R"({'Name': 'Trait {0}', 'Desc': 'Does {0}.', 'ShowToast': $flag, <
      'ActivateOnlyOnce': $mostly, 'Cndt': {'Type': 'MSC_MonsterEvent', 'Event': '$monsterEvent', 'IgnoreStun': $flag}|
      'ActivateOnlyOnce': true, 'Cndt': {'Type': 'MSC_UserEvent', 'Event': '$userEvent'}|
      'Cndt': {'Type': 'MSC_MonsterEvent', 'Event': '<TurnPassed|AllTurnPassed|AfterAttack|UserCardSwap>'}>)");
  skill += ", 'Do': " + DrawObject(author, Family::MonsterExtension);
  // The three optional parts are drawn independently, so a skill has none of them in about 48 of
  // 100 cases (0.85 x 0.7 x 0.8).
  if (author.Percent(15)) skill += ", 'Dos': [" + DrawObject(author, Family::MonsterExtension) + "]";
  if (author.Percent(30)) skill += ", 'Cndts': [" + DrawObject(author, Family::MonsterCondition) + "]";
  if (author.Percent(20)) skill += ", 'PreEff': " + DrawObject(author, Family::MonsterEffect);
  return skill + "}";
}

// Does nothing but show that its event has come.
constexpr std::string_view kWitness = R"({'Do': {'Type': 'MSSetActiveActionIcon'}, 'ActivateOnlyOnce': true,
    'Cndt': <{'Type': 'MSC_MonsterEvent', 'Event': '$monsterEvent', 'IgnoreDie': true}|
             {'Type': 'MSC_UserEvent', 'Event': '$userEvent'}>})";

// Two groups that lead to each other or back to themselves, starting from group 0: the next one is
// group 0 with a chance of 0.4 and group 1 with 0.6. Each skill loses its opening brace through
// substr(1), so that its Type can be put in front of its other fields. RepeatCnt is still a
// pattern in the result and is drawn when AddMonsters fills the monster.
std::string DrawPattern(Author& author) {
  List<std::string> groups;
  for (int id = 0; id < 2; ++id) {
    // In a list every object names its class.
    groups.Add(
        Format("{{'Type': 'MonsterSkillGroup', 'ID': {0}, 'RepeatCnt': <1..2>, 'ChangeTiming': 'AllTurnPassed', "
               "'NextSkillGroupIDs': [0, 1], 'NextSkillGroupChances': [0.4, 0.6], "
               "'Skills': [{{'Type': 'MonsterSkill', {1}]}}",
               id, DrawSkill(author).substr(1)));
  }
  return "{'curSkillGroupID': 0, 'SkillGroups': [" + Text::Join(groups, ", ") + "]}";
}

// Draws the fields common to all types, then the type, then the fields special to it. "0.<1..4>"
// puts a drawn digit after the point, which gives 0.1 to 0.4.
void AddDrawnRow(Author& author, List<Ref<MasterMonsterSkill>>& table) {
  MasterMonsterSkill& row = *author.AddRow(table, R"(
      'Name': 'Trait', 'Param1': 0.<1..4>, 'Param2': <0..30>, 'ActivateChance': <1|1|0.5>, 'DisableAtStun': $flag,
      'ExtraCondition': '<||$extraCondition>', 'ExtraConditionParam': <0.5|1|2>, <
      'ActiveOnlyOnce': $mostly, 'Condition': '$monsterEvent'|
      'Condition': '<TurnPassed|AllTurnPassed|UserCardSwap|Appear>', 'ActiveOnlyOnce': $rarely>)");
  // The type is picked here and not inside the pattern because the forms below are chosen by it,
  // so it must be set before the loop.
  row.Type = author.Pick(WordsOf(Family::MonsterSkillType));
  for (const RowForm& form : kRowForms) {
    if (Text::Tokens(form.types, " ").Contains(row.Type)) author.Fill(row, form.fields);
  }
  // Acting again at one's own turn would never end.
  if (row.Type == "Move" || row.Type == "Attack") row.ActiveOnlyOnce = true;
}

}  // namespace

void AddMonsters(Author& author, const World& world) {
  MasterTable& tables = MasterTable::Instance();
  DefineMonsterNames(author);
  // Returns the new row's ID, which is what a monster's Skill list holds.
  const auto addRow = [&](std::string_view fields) { return author.AddRow(tables.MasterMonsterSkill, fields)->ID; };
  // Takes ID 0, so that the drawn rows get the IDs 1 to 24.
  addRow("'Type': 'None', 'Condition': 'None'");
  for (int i = 0; i < kRowCount; ++i) AddDrawnRow(author, tables.MasterMonsterSkill);

  const auto addMonster = [&] {
    const auto monster = author.AddRow(tables.MasterMonster, R"(
        'Name': 'Monster', 'Element': '<$element|$element|Random>', 'HPPerLevel': <600..3000>, 'APPerLevel': <60..500>,
        'DFPerLevel': <0..10>, 'Armor': <0|0|0.2>, 'MaxDmgRatio': <0|0|0|0.4>, 'ExtraDamageGaugeRatio': <0|0.3>,
        'Turn': <1..3>, 'RandomInitialTTA': $flag, 'Tier': <0..2>, 'Score': <50..200>, 'DropCardPieceID': <-1|$card>,
        'PieceDropChance': 0.5, 'PieceDropMin': 1, 'PieceDropMax': 3)");
    // Scaled after the draw, so health and attack change by the same factor: a strength of 2 turns
    // a drawn 600 into 1200.
    monster->HPPerLevel *= world.monsterStrength;
    monster->APPerLevel *= world.monsterStrength;
    return monster;
  };
  for (int id = 0; id < World::kMonsterCount; ++id) {
    const auto monster = addMonster();
    // Without skills a monster keeps its drawn numbers and gets no Skill, Skills or Pattern,
    // though the rows above are still in the table.
    if (!world.skills) continue;
    // No row, one or two; both draws are independent, so the same row can come twice.
    author.Fill(*monster, "'Skill': [<|$row|$row, $row>]");
    if (author.Percent(50)) author.Fill(*monster, "'Skills': [" + DrawSkill(author) + "]");
    // Added after the drawn list is filled in, so each monster of this loop ends with a witness
    // whether or not it drew a skill of its own.
    monster->Skills.Add(ParseJson(author.Write(kWitness)));
    if (author.Percent(10)) author.Fill(*monster, "'Pattern': " + DrawPattern(author));
  }
  // The same stone also fills the table up to the practice dummy, so its skills must be set before
  // that loop.
  const auto stone = addMonster();
  stone->Img = "Mine_Stone";
  // Replaces the rows that monster 0 drew above but leaves its Skills and Pattern. The rows added
  // here come after the 24 drawn ones, from ID 25 on, so $row never gives them to another monster.
  if (world.skills) {
    // Monster 0 is the usual seal: it lets go of what it holds when it dies.
    tables.MasterMonster[0]->Skill = {
        addRow("'Type': 'UnsealMonster', 'Condition': 'Die', 'ActivateChance': 1"),
        addRow("'Type': 'SealCard', 'Condition': 'Appear', 'ActivateChance': 0.3, 'Param1': 1, 'Target': 'InDeck'"),
        addRow("'Type': 'UnsealCard<|ToDeck>', 'Condition': 'Die', 'ActivateChance': 1")};
    stone->Skill = {addRow("'Type': 'Regen', 'Condition': 'BeforeDie', 'ActivateChance': 1"),
                    addRow("'Type': 'SummonForMine', 'Condition': 'AllTurnPassed', 'ActivateChance': 1, 'Param1': 2"),
                    addRow("'Type': 'StatUpForMine', 'Condition': 'AllTurnPassed', 'ActivateChance': 1")};
  }
  while (tables.MasterMonster.Count() < kPracticeDummy) tables.MasterMonster.Add(stone);
  // The loop stops at a count of 678, so this monster lands at index 678, which is kPracticeDummy.
  // That holds only while World::kMonsterCount and the stone together make no more than 678 rows.
  addMonster()->HPPerLevel *= 1e-7;  // against the preview's huge factor

  // 'Pack' is the name that Summon rows may carry in StringParam and that the red dragon's row has
  // as its MonsterGroupType, so the two must stay the same.
  author.AddRows(tables.MasterMonsterGroup, 2, "'Type': 'Pack', 'GroupScore': <100..300>, 'Monsters': $wave");
  // The GUID must match the 'Charm' that ObjectFields writes for ItemGUID and Item. The second
  // skill takes the item away once its monster is damaged, which gives the 'Removed' event of the
  // first a way to come about.
  author.AddRow(tables.MasterMonsterItem, R"('GUID': 'Charm', 'Skills': [
      {'Type': 'MonsterItemSkill', 'Cndt': {'Type': 'MSC_MonsterItemEvent', 'Event': '<Added|Removed>'},
       'Do': {'Type': 'MSIncreaseAtk', 'Ratio': 0.1}, 'PreEff': {'Type': 'MonsterItemEffParticle'}},
      {'Type': 'MonsterItemSkill', 'Cndt': {'Type': 'MSC_MonsterEvent', 'Event': 'Damaged'},
       'Do': {'Type': 'MSIRemoveSelf'}}])");
}

}  // namespace Soak
