/*
 * Fills the global master tables with random but repeatable rows for the soak. Install empties the
 * tables, then passes one Author, seeded with the world's seed, through a chain of helpers that
 * turn templates into rows. In a template, <a|b> and <1..5> are choices, and $name stands for text
 * that MakeAuthor has defined. Such names give row numbers, not rows, so a row may refer to a
 * table that is filled later, as long as that table ends up with the rows its names promise. The
 * helpers share the Author, so one more draw changes what the later ones produce.
 */
#include "dev/soak/world.h"

#include "battle/model/battle_model.h"
#include "battle/rules/components/extra_component.h"
#include "battle/rules/monsters/monster_debuff.h"
#include "data/master/const_value.h"
#include "data/master/extra_ability.h"
#include "data/master/master_artifact.h"
#include "data/master/master_card.h"
#include "data/master/master_card_combination.h"
#include "data/master/master_rune.h"
#include "data/master/master_table.h"
#include "data/master/master_user_level.h"
#include "dev/soak/vocabulary.h"

namespace Soak {
namespace {

constexpr int kCardsNamedByRules[] = {181, 457, 556};  // two legends of an artifact, and the trial tower's nightmare
// Includes the plain row that AddArtifacts puts first, so rows 1 to 11 are the drawn ones.
// MakeAuthor uses the same number as the range of $artifact; the two must agree, or rows would
// name an artifact that does not exist.
constexpr int kArtifactCount = 12;

constexpr std::string_view kTunables = R"(
    'StartTrickCnt': 5, 'MaxTrickPoint': 5, 'DefaultTrickPoint': 1, 'ShuffleTrickCnt': 1, 'TurnManaCnt': <0..1>,
    'RedMoonDay': 13, 'RedDragonBuff': [0.1, 0.2], 'TeamBonusRatio': 0.1, 'FriendCardLevelCount': 1,
    'TRSkillSlotPrice': [10, 20], 'TrCostByGrade': [1, 2], 'TrGradePvPScores': [0.1, 0.2],
    'DefaultLimitSkillGroupList': [[$skill, $skill]], 'DefaultLimitSkillCnts': [2],
    'DefaultLimitSkillGroupInTurnInfos': [{'SkillMIDs': [$skill, $skill, $skill], 'LimitCount': 1}],
    'PvPStatScoreRatioAtk': 0.0002, 'PvPStatScoreRatioRcv': 0.0002, 'PvPStatScoreRatioHth': 0.0001,
    'PvPAttackDelta': 1, 'PvPHealthDelta': 0.5, 'PvPLevelUpIncAtk': 1.2, 'PvPLevelUpIncDef': 1.1, 'PvPOverKill': $flag,
    'PvPMinMonsterLife': <0..2>, 'PvPMonsterLifeMul': 1, 'PvPStartSwapChanceRatio': 0.5,
    'PvPAddLastPlayerStartSwapChance': 1, 'PvPInhiCnt': <1..3>, 'PvPNexusHP': 4, 'PvPNextMonsterCandidateCnt': 2,
    'PvPNextMonsterMulliganCnt': 2, 'PvPNextMonsterMulliganEach': $flag, 'PvPArenaInhiCnt': 1, 'PvPArenaNexusHP': 3,
    'GBPvPAttackDelta': 1, 'GBPvPHealthDelta': 0.4, 'GBPvPLevelUpIncAtk': 1.1, 'GBPvPLevelUpIncDef': 1.1,
    'GBPvPInhiCnt': <0..2>, 'GuildBattlePvPNexusHP': 3, 'GBPvPNextMonsterCandidateCnt': 3,
    'GBPvPNextMonsterMulliganCnt': 1, 'GBPvPNextMonsterMulliganEach': $flag, 'GBStartSwapChanceRatio': 0.5)";

// Leaves out tier, element and job, which AddCards sets afterwards. Repeated choices act as
// weights: <1|1|1|2> gives 1 three times in four.
constexpr std::string_view kCard = R"(
    'Name': 'Hero', 'Type': '$type', 'Cost': <1..5>, 'MaxLv': 99, 'LvLimit': [20, 40, 60, 70, 80, 99], 'MinSTR': 100,
    'STR': [120, 140, 160, 180, 200, <200..300>], 'TrMinSTR': 200, 'TrSTR': [300], 'AtkRatio': 1, 'RcvRatio': 0.1,
    'HthRatioMin': 0.5, 'HthRatioMax': 0.6, 'AtkCnt': <1|1|1|2>, 'RcvCnt': 1, 'HeroPieceShareCardID': -1,
    'isEnabled': true, 'ShowArena': true, 'ShowLegendArena': true, 'KappasFriend': $rarely, 'OkayToBeInHand': $mostly,
    'Skill1': $cardSkill, 'Skill2': <$cardSkill|-1>, 'Skill3': <$witness|-1>)";

void AddPlayerRows(Author& author, MasterTable& tables) {
  author.AddRow(tables.ConstValue, kTunables);
  author.AddRow(tables.MasterUserLevel, "'Level': 1, 'TotalCost': <70..120>");
  for (const MasteryType type : EnumValues<MasteryType>()) {
    // Leans on the order of MasteryType. Types up to Earth, except Trick, get 1.1 to 1.5, written
    // as "1." and a drawn digit; later types get 0.1. A type inserted before Earth would join the
    // first group.
    const char* value = type == MasteryType::Trick ? "<2..5>" : type <= MasteryType::Earth ? "1.<1..5>" : "0.1";
    author.AddRow(tables.MasterMastery, Format("'Type': '{0}', 'Value': {1}", type, value));
  }
}

void AddCards(Author& author, MasterTable& tables) {
  for (int id = 0; id < World::kCardCount; ++id) {
    const auto card = author.AddRow(tables.MasterCard, kCard);
    const bool fitsSlot = id < DECK_SLOT_COUNT;
    // The remainder stays below MYTH_TIER, so the myth card is the one card of this loop that has
    // that tier.
    card->Tier = id == World::kMythCard ? MYTH_TIER : id % MYTH_TIER;
    // Cards that fit a slot take element and job from their ID, so that no slot goes without a
    // card: ID JOB_COUNT + 2 gives element 1 and job 2. Later cards draw both and may be wild.
    card->Element = fitsSlot ? EnumName(CardAttribute{id / JOB_COUNT}) : author.Write("<$element|Wild>");
    card->Job = fitsSlot ? EnumName(Job{id % JOB_COUNT}) : author.Write("<$job|$class|Wild|Wolf>");
  }
  const auto unused = author.Make<MasterCard>("'ID': -1, 'Tier': -1");
  // Skill1 tells whether this world has skills: without them $cardSkill is -1, and the myth must
  // not get a skill either.
  if (tables.MasterCard[World::kMythCard]->Skill1 >= 0)
    author.Fill(*tables.MasterCard[World::kMythCard], "'Skill2': $mythSkill");
  // A card's row number has to equal its ID, so the gaps are padded: rows 33 to 180, 182 to 456
  // and 458 to 555. Keep the IDs ascending and not below kCardCount. Once the table is longer than
  // an ID, the padding loop does nothing and the card lands on a later row.
  for (const int id : kCardsNamedByRules) {
    while (tables.MasterCard.Count() < id) tables.MasterCard.Add(unused);
    author.Fill(*author.AddRow(tables.MasterCard, kCard), "'Element': 'Fire', 'Job': 'Knight'");
  }
}

// The outer choice picks one of four whole objects, so a rune has exactly one ability. The
// artifact form also works in a world without skills, where $artifact can only be 0, the plain
// row.
void AddRunes(Author& author, MasterTable& tables) {
  author.AddRows(tables.MasterRune, World::kRuneCount, R"('Name': 'Rune', 'Ability': [<
      {'Target': '<All|$element|$class|Tier1,Fire>', 'Param1': 0.<1..4>,
       'Magic': '<IncreaseStatAll|IncreaseAtkRatio|CriticalChance|CriticalDamage|Leech|HthCompetive>'}|
      {'Target': 'User', 'Magic': '$buff', 'Param1': <-1|3>, 'Param2': 0.<1..4>}|
      {'Target': 'User', 'Magic': '<Shield|Regeneration|Trick>', 'Param1': 2, 'Param2': <1..3>,
       'ActivateTiming': '<OnGameStart|OnEnterStage|OnUserResurrect|OnUserDie>'}|
      {'Target': 'User', 'Magic': 'AddArtifact', 'Param1': $artifact, 'ActivateTiming': 'OnGameStart'}>])");
}

void AddArtifacts(Author& author, MasterTable& tables, bool withEffects) {
  static const Map<std::string, std::string> kFields = {
      {"Timing", "'$userEvent'"},
      {"Target", "'<All|Random>'"},
      {"DamageBase", "'<MaxHP|None>'"},
      {"Damage", "<10..200>"},
      {"DamageType", "<-1..2>"},
      {"MonsterDamage.Timing", "'<TurnPassed|OnCardAttack|OnShuffle|OnEnterStage|UseSwapChance>'"},
      {"ChangeUserHP.Timing", "'<TurnPassed|OnCardAttack|OnShuffle|OnMonsterDie|OnStageClear>'"},
      {"ChangeUserHP.Ratio", "<0.1|-0.6>"},
      {"ImmuneDebuff.DebuffType", "'<Silence|Binding|Weaken|RecoverDisturbed>'"},
      {"ChangeCardStat.Ratio", "1.<0..3>"},
      {"ChangeCardStat.Element", "'<None|$element>'"},
      {"JobCategory", "'<None|None|$class>'"},
      {"Job", "'None'"},
      {"Tier", "<-1|-1|1>"},
      {"CurrentSwapChance", "<-1|-1|0|999>"},
      {"IncStack", ""},
      {"UserHPRatioLT", "<|0.9>"},
      {"UserHPRatioLTE", ""},
      {"UserHPRatioGT", "<|0.2>"},
      {"UserHPRatioGTE", ""},
      {"UserHPRatioE", ""},
  };
  author.AddRow(tables.MasterLabArtifact, "'Type': 'Artifact'");  // what the lab offers when it has run out
  // Without effects the body never runs and the table keeps its single plain row, which matches
  // the $artifact range of one in MakeAuthor.
  while (withEffects && tables.MasterLabArtifact.Count() < kArtifactCount) {
    const auto row = author.AddRow(tables.MasterLabArtifact, R"('Value': <0.2|0.5|1|2>, 'Tier': <0..2>,
        'ActivateCondition': '<TurnPassed|OnShuffle|UseSwapChance|OnEnterStage|BeforeAttackReady|DamagedOnHealth>')");
    row->Type = author.Pick(WordsOf(Family::Artifact));
    // The row is already in the table, so this leaves an artifact without extension, about 60 in
    // 100, and the loop still advances.
    if (!author.Percent(40)) continue;
    const std::string extension = author.WriteObject(author.Pick(WordsOf(Family::ArtifactExtension)), kFields);
    author.Fill(*row, "'Extension': [" + extension + "]");
  }
  author.AddRows(tables.MasterGuildBattleArtifact, World::kGuildArtifactCount, R"(
      'Type': '<GuildBattleArtifact|GBA_IncOtherNexusHP>', 'Value': 1, 'ActiveOrder': <0..2>, 'Extension': [<
      {'Type': 'GBAE_IncCardStat', 'Timing': 'BeforeBattleStart', 'StatType': '$stat', 'Ratio': 1.2, 'Fixed': 1}|
      {'Type': 'GBAE_IncUserStat', 'Timing': 'BeforeBattleStart', 'StatType': '<MaxHP|StartSwapChance>', 'Fixed': 1}>])");
}

}  // namespace

// Touches no table, so an author with another seed can be made at any time. Its names fit the
// installed rows as long as the world has the same value of skills.
Author World::MakeAuthor(uint64_t authorSeed) const {
  Author author(authorSeed);
  author.Define("flag", {"<true|false>"});
  author.Define("rarely", {"<true|false|false|false|false|false|false|false>"});
  author.Define("mostly", {"<false|true|true|true|true|true|true|true>"});
  author.Define("sign", {"L", "LE", "E", "GE", "G"});
  author.Define("element", {"Fire", "Water", "Earth"});
  author.Define("class", {"Sword", "Magic", "Faith"});
  author.Define("job", NamesOf<Job>().Take(JOB_COUNT));
  author.Define("stat", NamesOf<StatType>());
  author.Define("type", {"Devil", "Snowman", "Hero"});
  author.Define("buff", NamesOf<BuffType>());
  author.Define("debuff", NamesOf<DebuffType>());
  author.Define("userEvent", WordsOf(Family::UserEvent));
  author.DefineRange("card", 0, kCardCount);
  author.DefineRange("monster", 0, kMonsterCount);
  author.DefineRange("artifact", 0, skills ? kArtifactCount : 1);
  // The choices add nothing or one, two or four more monsters, so a wave has 1, 2, 3 or 5.
  author.Define("wave", {"[$monster<|, $monster|, $monster, $monster|, $monster, $monster, $monster, $monster>]"});
  author.Define("delta", {"<0.3|0.5|1|1|2>"});
  author.Define("mastery", {"[0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]"});
  DefineCardNames(author);
  // Has to follow DefineCardNames, which defines these three names itself. $skill keeps its range;
  // cards merely stop referring to it.
  if (!skills) {
    author.Define("cardSkill", {"-1"});
    author.Define("witness", {"-1"});
    author.Define("rules", {"[]"});
  }
  return author;
}

void World::Install() const {
  MasterTable& tables = MasterTable::Instance();
  tables.Reset();
  tables.ConstValue.Clear();
  Author author = MakeAuthor(seed);
  AddPlayerRows(author, tables);
  // Runs even without skills, because the tunables name rows of the skill table through $skill.
  AddCardSkills(author);
  AddCards(author, tables);
  AddRunes(author, tables);
  AddArtifacts(author, tables, skills);
  AddMonsters(author, *this);
  AddModes(author, *this);
}

}  // namespace Soak
