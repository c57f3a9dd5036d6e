// One dungeon, with the ID 0, for every mode.
#include "data/master/master_abyss_crack.h"
#include "data/master/master_arena.h"
#include "data/master/master_corridor.h"
#include "data/master/master_dungeon_event.h"
#include "data/master/master_guild_battle.h"
#include "data/master/master_invasion.h"
#include "data/master/master_masters_lab.h"
#include "data/master/master_mine.h"
#include "data/master/master_monster_dungeon.h"
#include "data/master/master_outpost.h"
#include "data/master/master_pvp.h"
#include "data/master/master_raid.h"
#include "data/master/master_rank.h"
#include "data/master/master_red_dragon.h"
#include "data/master/master_story_dungeon.h"
#include "data/master/master_table.h"
#include "data/master/master_training_dungeon.h"
#include "data/master/master_trial_tower.h"
#include "data/master/master_ui_skin.h"
#include "dev/soak/world.h"

namespace Soak {
namespace {

// Fills the master tables with the rows that the battle modes are played from, each written as a
// pattern of fields that Author draws values for. AddModes, at the end, defines the names that
// several modes share and then runs the adders in turn on the one MasterTable instance. The adders
// also use names such as $wave, $monster, $card and $component, so the Author must know those
// before AddModes is called. Rows refer to each other by ID, counted from 0 in the order of
// adding, so adding or moving a row can change what another row points at.
void AddCampaign(Author& author, MasterTable& tables) {
  // Dungeons names the one MasterOutpostDungeon row added below. $firstRule becomes [0], the ID of
  // the buff row added next, in a world with skills, and [] in a world without them.
  author.AddRow(tables.MasterOutpost,
                "'ChapterNumber': 1, 'Dungeons': [0], 'HardLevelBuffs': [{'HardLevel': 1, 'BuffList': $firstRule}]");
  author.AddRow(tables.MasterOutpostBuff, "'Buff': $component");
  author.AddRow(tables.MasterHardOutpost, "'HardLevel': 1, 'DecBuffLifetime': 0.3, 'MonsterBuffSkills': $traits");
  author.AddRow(tables.MasterOutpostDungeon, "'Stage': [$wave, $wave], 'Stamina': 6, 'Gold': 120, $deltas");
  author.AddRow(tables.MasterMonsterDungeon, "");
  author.AddRow(tables.MasterMonsterDungeonDungeon, "");
  author.AddRow(tables.MasterMine, "'AtkDelta': 0.5, 'HthDelta': 0.5, 'GasFilter': <3..8>");
  // RegenCount is set on the row after its fields are drawn, which gives one row each for 0, 1 and
  // 2, with no gap and no repeat.
  for (int regrowth = 0; regrowth < 3; ++regrowth) {
    author.AddRow(tables.MasterMineStage, "'MonsterList': $wave")->RegenCount = regrowth;
  }
}

void AddPresetDeckModes(Author& author, MasterTable& tables) {
  author.Define("deck", {"[$card, $card, $card, $card, $card, $card, $card, $card, $card, $card, $card, $card]"});
  // A run of fields without braces, to be spliced into a larger row; whatever follows $player
  // there must start with a comma.
  author.Define("player", {"'HandCount': <2..4>, 'MaxSwapChance': <1..4>, 'MasteryLevel': $mastery, 'CardLevel': 99, "
                           "'CardGrade': 5"});
  constexpr std::string_view kArena = R"($player, 'PresetDeck': $deck, 'CardSkillLevelMax': true, 'StageCount': 2,
      'StageHealthDelta': 0.2, 'StageAttackDelta': 0.2, 'CoinRewards': [{'RewardType': 'Gold', 'RewardValue': 5}])";
  author.AddRow(tables.MasterArena, kArena);
  author.AddRow(tables.MasterLegendArena, kArena);
  author.AddRow(tables.MasterArenaGrade, "'StageCount': <2..3>, 'StageBaseDelta': 1, 'StageHealthDelta': 0.2");
  // Three rows cover the largest StageCount drawn above: 2 in kArena, 2 or 3 in the grade.
  author.AddRows(tables.ArenaStage, 3, "'Monsters': $wave, $deltas");
  author.AddRows(tables.LegendArenaStage, 3, "'Monsters': $wave, $deltas");

  // The choice at the end gives the row either a StageCount of 2 or its own Monsters, one stage of
  // two monsters, but never both.
  author.AddRow(tables.MasterStoryDungeonDungeon, R"($player, 'PresetDeck': $deck, 'CardSkillLevelMax': true,
      'StartStory': 'Once', 'EndStory': '<|Ever after>', 'ExtraComponents': $rules, 'DeckOrderOverride': [<|2, 0, 1>],
      'CurHP': <-1|1000>, <'StageCount': 2|'Monsters': [[{'ID': $monster, 'TurnToAtk': 2}, {'ID': $monster}]]>)");
  author.AddRow(tables.MasterStoryDungeon, "");
  author.AddRows(tables.MasterStoryDungeonStage, 3, "'ForceStage': -1, 'Monsters': $wave, $deltas");
  author.AddRow(tables.MasterTrainingDungeon, R"($player, 'Cards': $deck, 'CardMaxSkill': true, 'ComfortRatio': 1,
      'RandomSeed': <1..9999>, 'MaxHP': <-1|1000>, 'CurHP': -1, 'CurSwapChance': 1, 'ExtraComponents': $rules,
      'Stages': [{'Monsters': [{'ID': $monster}, {'ID': $monster, 'CurTurnToAtk': 1}]}, {'Monsters': [{'ID': $monster}]}])");
}

// The skin and the card back that a preview battle wears.
void AddLooks(Author& author, MasterTable& tables) {
  author.AddRow(tables.UISkin, "");
  author.AddRow(tables.MasterCardBack, "");
}

void AddChallenges(Author& author, MasterTable& tables) {
  author.AddRow(tables.MasterRaid, "'BossBuffSkills': $traits");
  author.AddRow(tables.MasterRedDragon, "'TargetScore': 100, 'MonsterGroupType': 'Pack'");
  author.AddRow(tables.MasterRank, "'TurnLimit': <5..15>");

  author.AddRow(tables.MasterTrialTower,
                "'Element': '<Wild|$element>', 'StageIncDelta': 0.1, 'Buffs': $firstRule, $limits");
  author.AddRow(tables.MasterTrialTowerBuff, "'Buff': $component");
  author.AddRows(tables.MasterTrialTowerStage, 2, "'Monsters': $wave, $deltas");
  // Most ranges here start at 0, so that a debuff can also leave a hand, a swap chance or a stun
  // as it was.
  author.AddRow(tables.MasterTrialTowerDebuff, R"('DeltaRatio': 1, 'InsertNightmareCard': <0..2>, 'DecHandCnt': <0..3>,
      'DecMaxSwapChance': <0..1>, 'DecRcv': 0.2, 'DecBuffLifetime': 0.2, 'StunResist': <0|0.5>)");

  author.AddRow(tables.MasterMastersLab,
                "'StageCnt': <3..5>, 'HealthDelta': 0.4, 'AttackDelta': 0.4, 'IncAtkDeltaBase': 0.1");
  author.AddRows(tables.MasterMastersLabStage, 3, "'Monsters': $wave");
  author.AddRow(tables.MasterMastersLabStage, "'Monsters': $wave, 'IsLastStage': true");

  // The nested choice takes one of two ranges and then a number from it, so the target card is
  // between 0 and 32 but never 27.
  author.AddRow(tables.MasterCorridor,
                R"('TargetCards': [<<0..26>|<28..32>>], 'TargetCardCopyCnt': 2, 'TargetCardStartLevel': 50,
      'TargetCardStartGrade': 3, 'StartSwapChance': 2, 'InitManaMax': 3, 'StagePattern': [2, 2], 'SkillAddRatio': 0.4,
      $limits)");
  author.AddRows(tables.MasterCorridorMonster, 4, "'MasterID': $monster");
  author.AddRow(tables.MasterCorridorMonster, "'MasterID': $monster, 'IsBoss': true");
  author.AddRows(tables.MasterCorridorMonsterSkill, 2, "'ScoreRatio': 1.2, <'MasterSkillID': 0|'Skills': $traits>");
}

void AddEvents(Author& author, MasterTable& tables) {
  author.AddRow(
      tables.MasterAbyssCrackDungeon,
      "'Stage': [$wave, $wave], 'Element': '<Original|Random|$element>', 'AtkDelta': $delta, 'HthDelta': $delta");
  author.AddRow(tables.MasterInvasion, R"('BossID': $monster, 'BossAtkDelta': 2, 'BossHthDelta': 6,
      'NormalDungeonDeltaRatioList': [1], 'BossAdditionalSkills': $traits)");
  author.AddRow(tables.MasterDungeonEventDungeon, R"('Stages': [0, 1], 'BossID': $monster, 'RewardCardPiece': [$card],
      'RewardPieceMin': 1, 'RewardPieceMax': 5, 'DropInfos': [
      {'MonsterIDs': $wave, 'EventType': '<Die|Damaged>', 'RewardType': 'Gold', 'Chance': 0.7, 'Extra': -1}])");
  // Two rows, because Stages in the dungeon above names the IDs 0 and 1.
  author.AddRows(tables.MasterDungeonEventStage, 2, R"('Monsters': $wave, 'AttackDeltaRatio': 1, 'HealthDeltaRatio': 1,
      'MonsterLookDirection': [false, true, false, true, false])");
}

void AddOnlineModes(Author& author, MasterTable& tables) {
  author.AddRow(tables.MasterGuildBattleTile, "'StageTypeIDs': [0]");
  author.AddRows(tables.MasterGuildBattleStages, 2, "'Monsters': $wave");
  author.AddRow(tables.MasterGuildBattleStages, "'Monsters': $wave, 'IsHardStage': true");
  // The list holds addresses, since a list of the tables themselves would hold copies and the rows
  // would be added to those. The three tables must have the same type for the loop to compile.
  for (auto* waves : {&tables.MasterInhibitor, &tables.MasterArenaInhibitor, &tables.MasterGBInhibitor}) {
    // The quotes stand inside the choice, so the empty alternative gives an empty list and not a
    // list with an empty name in it.
    author.AddRows(*waves, 4, "'Monsters': $wave, 'OverrideElements': [<|'$element'>]");
  }
}

}  // namespace

void AddModes(Author& author, const World& world) {
  MasterTable& tables = MasterTable::Instance();
  author.Define("deltas", {"'HealthDelta': $delta, 'AttackDelta': $delta"});
  author.Define("limits", {"'LimitSkillGroupList': [[$skill, $skill]], 'LimitSkillCnts': [1]"});
  // Without skills the list must be empty, as it is what ties the outpost's hard level and the
  // trial tower to their buff rows.
  author.Define("firstRule", {world.skills ? "[0]" : "[]"});
  // One skill in object form, which adds to the attack by a ratio of 0.05 whenever all turns have
  // passed. It does not depend on world.skills.
  author.Define("traits", {R"([{'Cndt': {'Type': 'MSC_MonsterEvent', 'Event': 'AllTurnPassed'},
                               'Do': {'Type': 'MSIncreaseAtk', 'Ratio': 0.05}}])"});
  for (auto add : {AddCampaign, AddPresetDeckModes, AddLooks, AddChallenges, AddEvents, AddOnlineModes})
    add(author, tables);
}

}  // namespace Soak
