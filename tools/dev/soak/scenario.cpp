/*
 * Makes up the input of a battle from a seed, starts engines on it and passes actions to them. The
 * Scenario constructor draws one BattleSeed for each player, and Start turns these into states and
 * engines by way of the mode's row in ModeTable. A Match with two players also gets a referee, and
 * its methods take a null referee as the sign of a battle with one engine. The draws come from a
 * single author in a fixed order, so moving or adding one changes what later draws give for the
 * same seed.
 */
#include "dev/soak/scenario.h"

#include "battle/engine/gm_pvp.h"
#include "battle/engine/mode_engines.h"
#include "battle/model/battle_model.h"
#include "battle/model/battle_seed.h"
#include "battle/rules/components/extra_component.h"
#include "core/json_binding.h"
#include "data/player/battle_setting.h"
#include "data/player/user_info.h"

namespace Soak {
namespace {

using State = Ref<BattleSnapShot>;

State FromSeed(const Scenario& scenario, int player) {
  return GameMaster::GenerateBattleStatus(scenario.seeds[player]);
}

// A template with one signature for all engine classes, so that each instance fits the plain
// function pointer in Mode.
template <class Engine>
Ref<GameMaster> NewEngine(const State& origin) {
  return New<Engine>(origin);
}

// How one mode is set up. The modes that build their own stages name none.
struct Mode {
  // Goes between the square brackets of 'Stages' as it is; when empty, the list is written as
  // `[]`.
  std::string stages;
  // `player` counts from 0 and is an index into the scenario's seeds, while the players' names
  // count from 1.
  State (*generate)(const Scenario& scenario, int player) = FromSeed;
  Ref<GameMaster> (*newEngine)(const State& origin) = NewEngine<GameMaster>;
  int players = 1;
};

const Map<std::string, Mode>& ModeTable() {
  // A row that stops early keeps the defaults of Mode: FromSeed, a plain GameMaster and one
  // player. In the stage patterns, `$stage, $stage<|, $stage>` gives two or three stages, and
  // `$stage, {}` ends with a stage that sets no fields.
  static const Map<std::string, Mode> modes = {
      {"Outpost", {"$stage, $stage<|, $stage>"}},
      {"MonsterDungeon", {"$stage, $stage"}},
      {"Raid", {"$keptBoss"}},
      {"RedDragon", {"$keptBoss", [](auto& s, int) { return GameMaster::GenerateRedDragonBattleStatus(s.seeds[0]); }}},
      {"Mine", {"$mine"}},
      {"Rank", {"$stage, $boss"}},
      {"RankPractice", {"$stage"}},
      {"AbyssCrackDungeon", {}},
      {"AbyssCrackBossDungeon", {"$boss"}},
      {"SkinPreview", {}},
      {"SkinSetPreview", {}},
      {"CardBackPreview", {}},
      {"StoryDungeon",
       {"", [](auto& s, int) { return GameMaster::GenerateStoryDungeonBattleStatus(0, s.seeds[0]->seed); }}},
      {"TrainingDungeon", {"", [](auto&, int) { return GameMaster::GenerateTrainingDungeonBattleStatus(0); }}},
      {"TrialTower", {}},
      {"MastersLab", {"", FromSeed, NewEngine<GMLab>}},
      {"CorridorDungeon",
       {"", [](auto& s, int) { return GameMaster::GenerateCorridorDungeonBattleStatus(s.seeds[0]); }}},
      {"InvasionNormalBattle", {}},
      {"InvasionBossBattle", {}},
      {"DungeonEventDungeon", {}},
      {"GuildBattleNormalBattle", {}},
      {"GuildBattleMiddleBossBattle", {}},
      {"GuildBattleBossBattle", {}},
      {"Arena", {"", [](auto& s, int) { return GameMaster::GenerateArenaStatus(s.arenaSeed); }, NewEngine<GMArena>}},
      {"LegendArena",
       {"", [](auto& s, int) { return GameMaster::GenerateLegendArenaStatus(s.arenaSeed); }, NewEngine<GMArena>}},
      {"PvP", {"$stage, {}", FromSeed, NewEngine<GMPvP>, 2}},
      {"PvPArena", {"$stage, {}", FromSeed, NewEngine<GMPvPArena>, 2}},
      {"GuildBattlePvP", {"", FromSeed, NewEngine<GMGuildPvP>, 2}},
      {"GuildBattleBossPvP", {"", FromSeed, NewEngine<GMGuildPvP>, 2}},
  };
  return modes;
}

// Defining expands nothing: `$monster` and `$delta` are looked up when a stage is written, so the
// author must know them by then.
void DefineStages(Author& author) {
  // Two of the three options for the drops are empty, so a foe has a drop in one case of three.
  author.Define("foe", {R"({'MasterMonsterID': $monster, 'HealthDelta': $delta, 'AttackDelta': $delta, 'DropInfos': [
      <||{'DropCondition': '<Die|Damaged>', 'RewardType': 'Gold', 'RewardValue': 5, 'Chance': 0.7}>]})"});
  // Gives 1, 2, 3 or 5 foes with equal odds, since the choice after the first adds none, one, two
  // or four.
  author.Define("stage", {"{'Monsters': [$foe<|, $foe|, $foe, $foe|, $foe, $foe, $foe, $foe>]}"});
  author.Define(
      "boss", {"{'Monsters': [{'MasterMonsterID': $monster, 'RaidBoss': true, 'HealthDelta': 8, 'AttackDelta': 1}]}"});
  // The raid's boss and the dragon keep their wounds from battle to battle: now and then one comes near its end.
  author.Define("keptBoss", {R"({'Monsters': [{'MasterMonsterID': $monster, 'RaidBoss': true, 'HealthDelta': 8,
      'AttackDelta': 1, 'CurrentHP': <0|0|<1..3000>>}]})"});
  // Format turns the doubled braces into single ones and fills only {0}, so the mine's monster is
  // fixed rather than drawn.
  author.Define("mine",
                {Format("{{'Monsters': [{{'MasterMonsterID': {0}, 'HealthDelta': 1, 'AttackDelta': 1, 'DropInfos': "
                        "[{{'DropCondition': 'BeforeDie', 'RewardType': 'Gold', 'MineHardCode': 2}}]}}]}}",
                        World::kMineStone)});
}

// The JSON is first read as a plain ExtraComponent, whose type then tells ConvertEC what to make
// of it. The stage gets the converted rule, not the one that was read.
void AddStageRule(Author& author, StageInfo& stage, std::string_view pattern) {
  const auto rule = Util::DeserializeJson<ExtraComponent>(author.Write(pattern));
  stage.ExtraComponents.Add(ExtraComponent::ConvertEC(rule, rule->GetCompoType()));
}

void AddStageRules(Author& author, StageInfo& stage) {
  // The two rolls are independent, so a stage can get the drawn rule, the fixed pair below, both
  // or neither. The second roll is made whatever the first one gave.
  if (author.Percent(15)) AddStageRule(author, stage, "$component");
  if (!author.Percent(2)) return;
  // A goal that outlasts the monsters, and a rule that tells when the stage has run empty.
  AddStageRule(author, stage, "{'Type': 'ClearStageCondition', 'Params': {'Condition': 'KillMonsterCnt', 'Value': 4}}");
  AddStageRule(author, stage, R"({'Type': 'OnEventIncreaseStat',
      'Params': {'EventTiming': 'OnStageEmpty', 'ToastKey': 'OnStageEmpty'}})");
}

// Gives the user one card for each master ID from 0 to kMythCard and puts the first
// DECK_SLOT_COUNT of them in the deck. The deck names cards and runes by their IDs, so an ID set
// here must be the same in both places.
void AddPlayer(Author& author, BattleSeed& seed, const std::string& name, bool withRunes) {
  const auto user = seed.userInfo = author.Make<UserInfo>("'Level': 1, 'TrialTowerInfo': {}");
  const auto deck = seed.battleSetting = author.Make<BattleSetting>("'Mastery': $mastery");
  user->objectId = name;
  for (int masterID = 0; masterID <= World::kMythCard; ++masterID) {
    const auto card = New<CardInfo>();
    // One more than the master ID, so card IDs start at 1: master card 0 becomes card 1.
    card->ID = masterID + 1;
    card->MasterCardID = masterID;
    card->Level = author.Between(30, 99);
    card->Grade = 5;
    card->Extra1 = author.Between(0, 3);
    card->SkillLevel1 = card->SkillLevel2 = card->SkillLevel3 = 1;
    user->allCards.Add(card);
    if (masterID < DECK_SLOT_COUNT) deck->CardList.Add(card->ID);
  }
  // The loop ends with kMythCard, so the last card is the myth card. Adding another card after it
  // would break this.
  if (author.Percent(40)) deck->MythCard = user->allCards.Last()->ID;
  // Counts down from the number drawn, so two runes are called Rune2 and Rune1. They may share a
  // MasterID, but their objectIds differ. Without runes no roll is made.
  for (int slots = withRunes ? author.Between(0, 2) : 0; slots > 0; --slots) {
    const auto rune = New<RuneInfo>();
    rune->objectId = Format("Rune{0}", slots);
    rune->MasterID = author.Between(0, World::kRuneCount - 1);
    user->allRunes.Add(rune);
    deck->RuneSetting.Add(rune->objectId);
  }
}

// Draws the seed's own fields, then the player, then the dungeon, and last what only some modes or
// worlds have. The later Fill calls need the records made before them.
Ref<BattleSeed> DrawSeed(Author& author, const World& world, const std::string& mode, const std::string& player) {
  // Repeated or empty options set the odds: a card is banned in one case of four and an additional
  // card is given in one of three. DungeonSeed is -1 half the time.
  const auto seed = author.Make<BattleSeed>(R"('seed': <1..999999999>, 'DungeonSeed': <-1|<1..9999>>, 'ModID': '0',
      'SubID': '0', 'createdAt': '2024-05-1<2..5>T10:00:00Z', 'UseStandardStat': $rarely, 'UseTeamBonus': $flag,
      'BannedCardList': [<|||$card>], 'AdditionalCards': [<||{'MasterCardID': $card, 'Level': 60, 'SkillLevel1': 1}>])");
  seed->Mod = mode;
  AddPlayer(author, *seed, player, world.skills);
  const auto state = seed->battleInfo = author.Make<BattleSnapShot>(
      "'ComfortRatio': <1|1|2>, 'HardLevel': <0..1>, 'DungeonAtkDelta': $delta, 'DungeonHthDelta': $delta, "
      "'DungeonInfo': {'TotalStageScore': 900, 'Stages': [" +
      ModeTable()[mode].stages + "]}");
  // Replaces the '0' that was set above. The quotes stand outside the range, so the number is
  // written as text.
  if (mode == "CorridorDungeon") author.Fill(*seed, "'SubID': '<0..1>'");
  // The modes are matched by the start of their names, so a new mode called Rank, Invasion or
  // Guild something falls under these lines too. Here both Rank and RankPractice are meant.
  if (mode.starts_with("Rank")) state->DungeonInfo->oldSchool = author.Percent(30);
  if (mode.starts_with("Invasion")) author.Fill(*state->DungeonInfo, "'ExtraComponents': $rules");
  if (mode.starts_with("Guild")) author.Fill(*seed, "'GuildBattleArtifacts': [<0..2>, <0..2>]");
  if (world.skills) {
    author.Fill(*seed, "'AdditionalSkillInfos': [<||{'MasterSkillID': $skill, 'ToAll': true}>]");
    // A mode whose row names no stages has an empty list here and gets no stage rules.
    for (const auto& stage : state->DungeonInfo->Stages) AddStageRules(author, *stage);
  }
  return seed;
}

// Flattens the referee's tree, with a node's own message before those of its children. A node
// without a message still has its children visited.
void CollectMessages(const Ref<PvPMaster::PvPMessage>& node, List<Ref<GameMessage>>& messages) {
  if (node->innerMsg) messages.Add(node->innerMsg);
  for (const auto& child : node->children) CollectMessages(child, messages);
}

}  // namespace

const List<std::string>& Scenario::Modes() {
  // Run::ModeOf picks from this list by the remainder of the seed, so adding or removing a mode
  // changes which mode a seed plays.
  static const List<std::string> modes = ModeTable().Keys();
  return modes;
}

Scenario::Scenario(const World& world, const std::string& mode, uint64_t seed) : mode(mode) {
  Author author = world.MakeAuthor(seed);
  // Must come before DrawSeed, which expands the stage patterns.
  DefineStages(author);
  for (int player = 1; player <= ModeTable()[mode].players; ++player) {
    seeds.Add(DrawSeed(author, world, mode, Format("Player{0}", player)));
  }
  // Drawn for every mode, though only the two arena rows of the table use it. As the last draw it
  // shifts nothing before it.
  arenaSeed = author.Make<BattleSeedArena>(R"('ModID': '0', 'GradeID': 0, 'seed': <1..999999999>,
      'rewards': [{'RewardType': 'Gold', 'RewardValue': 10}, {'RewardType': 'Gold', 'RewardValue': 20}])");
  arenaSeed->Mod = mode;
}

// Generates new states and engines at each call, so matches from one scenario can be played side
// by side and compared.
Match Scenario::Start() const {
  const Mode& setup = ModeTable()[mode];
  Match match;
  for (int player = 0; player < setup.players; ++player)
    match.engines.Add(setup.newEngine(setup.generate(*this, player)));
  if (setup.players > 1) {
    // A mode with two players must name an engine that can be cast to GMPvP. The order of the
    // engines is the order of the seeds, Player1 first.
    match.referee = New<PvPMaster>();
    match.referee->Init(match.engines[0].Cast<GMPvP>(), match.engines[1].Cast<GMPvP>());
  }
  return match;
}

List<Ref<GameMessage>> Match::Act(const Ref<UserAction>& action) const {
  List<Ref<GameMessage>> messages;
  if (!referee) {
    // No message means that the action was refused, and the caller sees that as an empty list.
    if (const auto message = engines[0]->Action(action)) messages.Add(message);
  } else if (const auto answer = referee->Action(action)) {
    CollectMessages(answer, messages);
  }
  return messages;
}

int Match::Replay(std::string_view actionsJson) const {
  const auto actions = Util::DeserializeJson<List<Ref<UserAction>>>(actionsJson);
  if (!referee) return engines[0]->HandleActions(actions);
  // Goes on after a refused action and leaves it out of the count, so a log was taken whole only
  // if the result equals its length.
  return actions.Count([this](const Ref<UserAction>& action) { return referee->Action(action) != nullptr; });
}

Ref<GameMaster> Match::EngineToMove() const {
  if (!referee) return engines[0];
  return engines.Find([&](const Ref<GameMaster>& engine) {
    // Until the referee names a turn, the engine to move is the first whose battle is not yet
    // initialized, so the players start one after the other.
    if (referee->currentTurn.empty()) return !engine->battleStatus->Initialized;
    return engine->User()->objectId == referee->currentTurn;
  });
}

bool Match::IsOver() const { return referee ? referee->gameover : engines[0]->battleStatus->IsOver; }

bool Match::IsWon() const {
  return referee ? referee->winner == engines[0]->User()->objectId : engines[0]->battleStatus->Clear;
}

uint64_t Match::Digest() const {
  uint64_t digest = 0;
  // Multiplying makes the order of the engines matter: digests 2 and 5 give 2 * 31 + 5 = 67, and
  // the other way round 157.
  for (const auto& engine : engines) digest = digest * 31 + engine->battleStatus->Digest();
  return digest;
}

// Both matches must come from the same scenario, since the other's engines and referee are read by
// what this one has. The battle states are compared first, then the referees.
std::string Match::FirstDifference(const Match& other) const {
  for (int i = 0; i < engines.Count(); ++i) {
    const std::string difference = engines[i]->battleStatus->FirstDifference(other.engines[i]->battleStatus);
    if (!difference.empty()) return referee ? Format("player {0}: {1}", i + 1, difference) : difference;
  }
  if (referee && (referee->currentTurn != other.referee->currentTurn || referee->winner != other.referee->winner)) {
    return "the referees differ on the turn or the winner";
  }
  return "";
}

}  // namespace Soak
