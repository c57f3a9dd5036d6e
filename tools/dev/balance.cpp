/*
 * Lets bots play the game's modes and prints tables of how far they get. `Balance` fills the
 * shared master tables, applies the chosen gifts to them and to the campaign trials, and then runs
 * the sections one after another. The first campaign trial has to precede the abyss crack and the
 * corridor, because it supplies the finishers who climb there. Outside the campaign, a section
 * numbers its battle seeds, has the engine generate a battle, opens it with "GameStart" and lets a
 * bot choose the moves. Results are added up per row and turned into averages when the row is
 * printed.
 */
#include <iostream>

#include "battle/engine/game_master.h"
#include "battle/engine/in_game_popup_box.h"
#include "battle/engine/mode_engines.h"
#include "battle/model/battle_model.h"
#include "battle/model/battle_seed.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/card_info.h"
#include "battle/model/user_action.h"
#include "core/record_copy.h"
#include "core/text_util.h"
#include "data/master/master_abyss_crack.h"
#include "data/master/master_arena.h"
#include "data/master/master_card.h"
#include "data/master/master_corridor.h"
#include "data/master/master_outpost.h"
#include "data/master/master_rune.h"
#include "data/master/master_rune_combination.h"
#include "data/master/master_source.h"
#include "data/master/master_story_dungeon.h"
#include "data/master/master_table.h"
#include "data/master/master_training_dungeon.h"
#include "data/master/master_trial_tower.h"
#include "data/master/record_helpers.h"
#include "data/player/battle_setting.h"
#include "data/player/mode_records.h"
#include "data/player/owned_items.h"
#include "data/player/user_info.h"
#include "dev/campaign_trial.h"
#include "dev/commands.h"
#include "server/calls/corridor_season.h"

namespace {

// The last distance played is (21 - 1) * 10 = 200.
constexpr int kCorridorDistances = 21;  // every tenth one from 0
constexpr int kCorridorStep = 10;
// The heading and the rows of the campaign table share this layout, so a width changed here moves
// both.
constexpr std::string_view kColumns = "{0,-24}{1,8}{2,11}{3,8}{4,7}{5,8}{6,11}\n";

// `passed` comes ready made, because a chapter shows wins out of all players and a single dungeon
// shows its wins alone.
void PrintLine(const std::string& title, const DungeonResults& sums, const std::string& passed) {
  // Without a win there is nothing to average, so a dash is printed instead of dividing by zero.
  const auto perWin = [&](double total, std::string_view format) {
    return sums.wins == 0 ? "-" : FormatValue(total / sums.wins, format);
  };
  // The caller drops dungeons without players, which keeps this divisor above zero. For a chapter
  // it is a sum over dungeons: 10, 10 and 8 players make 28.
  const std::string firstTry = FormatValue(static_cast<double>(sums.firstTryWins) / sums.players, "0%");
  std::cout << Format(kColumns, title, passed, firstTry, sums.losses, perWin(sums.turns, "0.0"),
                      perWin(sums.healthLeft, "0%"), perWin(sums.winsInStarTime, "0%"));
}

// Adds up the counters but leaves `dungeon` unset, so the result serves for averages and not for
// looking up a name.
DungeonResults Total(const List<DungeonResults>& dungeons) {
  return {.players = dungeons.Sum(&DungeonResults::players),
          .firstTryWins = dungeons.Sum(&DungeonResults::firstTryWins),
          .wins = dungeons.Sum(&DungeonResults::wins),
          .losses = dungeons.Sum(&DungeonResults::losses),
          .turns = dungeons.Sum(&DungeonResults::turns),
          .winsInStarTime = dungeons.Sum(&DungeonResults::winsInStarTime),
          .healthLeft = dungeons.Sum(&DungeonResults::healthLeft)};
}

// Plays the whole campaign first and groups the results by chapter afterwards. `finishers` is
// merely passed on to `TryCampaign`, and may be null when the caller has no use for them.
void PrintTrial(std::string_view botName, Bot bot, int playerCount, bool eachDungeon, const TrialGifts& gifts,
                List<Ref<UserInfo>>* finishers = nullptr) {
  const List<DungeonResults> road = TryCampaign(bot, playerCount, gifts, finishers);
  std::cout << Format(kColumns, botName, "passed", "first try", "losses", "turns", "health", "turn star");
  for (const auto& chapter : MasterTable::Instance().MasterOutpost) {
    const auto dungeons = road.Where([&](const DungeonResults& results) {
      return results.dungeon->OutpostID == chapter->ID && results.players > 0;
    });
    if (dungeons.Empty()) continue;
    // Takes the wins at the last dungeon of the chapter that had players. If 12 of 20 players win
    // there, the line reads 12/20, even when fewer than 20 reached it.
    const int passed = dungeons.Last().wins;
    PrintLine(Format("{0} {1}", chapter->ChapterNumber, chapter->GetName()), Total(dungeons),
              Format("{0}/{1}", passed, playerCount));
    if (!eachDungeon) continue;
    for (const auto& results : dungeons) PrintLine("    " + results.dungeon->GetName(), results, ToText(results.wins));
  }
  std::cout << "\n";
}

// Lessons and story stages bring their own decks, so each bot plays them as they stand: a seed for each player,
// unless the row fixes one.
void PrintPresetBattles(int playerCount, const std::string& mod, const std::string& title,
                        const List<Ref<MasterData>>& rows, Ref<BattleSnapShot> (*generate)(const Ref<BattleSeed>&)) {
  std::cout << Format("{0,-24}{1,8}{2,8}{3,8}\n", title, "best", "blind", "turns");
  for (const auto& lesson : rows) {
    if (!lesson->Enabled) continue;
    // Index 0 is the best-combination bot and index 1 the blind one. Turns are summed for index 0
    // alone, which is why the average below divides by wins[0].
    int wins[2] = {0, 0};
    int turns = 0;
    for (int player = 0; player < playerCount; ++player) {
      for (int which = 0; which < 2; ++which) {
        const auto seed = New<BattleSeed>();
        seed->Mod = mod;
        seed->ModID = ToText(lesson->ID);
        // Both bots get the same number for the same player, so their columns compare like with
        // like: player 0 has seed 1 in both.
        seed->seed = 1 + player;
        GameMaster engine(generate(seed));
        engine.Action(New<UserAction>("GameStart"));
        // A battle that `PlayOut` does not report as won adds neither a win nor turns.
        if (!PlayOut(engine, which == 0 ? BestCombinationBot : BlindBot)) continue;
        ++wins[which];
        if (which == 0) turns += engine.battleStatus->turn;
      }
    }
    std::cout << Format("{0,-24}{1,8}{2,8}{3,8}\n", lesson->GetName(), Format("{0}/{1}", wins[0], playerCount),
                        Format("{0}/{1}", wins[1], playerCount),
                        wins[0] == 0 ? "-" : FormatValue(static_cast<double>(turns) / wins[0], "0.0"));
  }
  std::cout << "\n";
}

// The running season's tower, climbed by new players with the starting deck at some of its grades: how far they get,
// in how many turns, and what the server would score. The server's rule: each floor is worth its number of hundreds,
// each turn costs ten, and the grade multiplies what is left.
void PrintTrialTower(int playerCount) {
  const MasterTable& tables = MasterTable::Instance();
  if (tables.MasterTrialTower.Empty()) return;
  const Ref<MasterTrialTower> season = tables.MasterTrialTower.First();
  std::cout << Format("{0,-24}{1,8}{2,8}{3,8}{4,8}{5,10}\n", "Trial tower grade", "top", "floors", "turns", "best",
                      "score");
  for (const auto& grade : tables.MasterTrialTowerDebuff) {
    // Keeps the season's own debuff type and, of its grades, 1, 3, 6, 9 and so on.
    if (grade->Type != season->DebuffType || (grade->Grade != 1 && grade->Grade % 3 != 0)) continue;
    int tops = 0;
    int floors = 0;
    int turns = 0;
    int best = 0;
    double scores = 0;
    for (int player = 0; player < playerCount; ++player) {
      // A new player for each battle, so that nothing carries over from one grade or seed to the
      // next.
      const Ref<UserInfo> user = MakeNewPlayer();
      user->TrialTowerInfo = New<TrialTowerInfo>();
      user->TrialTowerInfo->CurID = season->ID;
      user->TrialTowerInfo->DebuffLevel = grade->Grade;
      const auto seed = New<BattleSeed>();
      seed->seed = 1 + player;
      seed->Mod = "TrialTower";
      seed->ModID = ToText(season->ID);
      seed->userInfo = user;
      seed->battleSetting = user->BattleSetting.First();
      seed->battleInfo = New<BattleSnapShot>();
      GameMaster engine(GameMaster::GenerateBattleStatus(seed));
      engine.Action(New<UserAction>("GameStart"));
      const bool top = PlayOut(engine, BestCombinationBot, 400);
      const DungeonInfo& tower = *engine.battleStatus->DungeonInfo;
      // A run that stopped short takes `currentStage` as the number of floors behind it, and a
      // negative value counts as none. A run to the top takes the full number of stages.
      const int reached = top ? tower.Stages.Count() : std::max(0, tower.currentStage);
      int stageScore = 0;
      for (int floor = 1; floor <= reached; ++floor) stageScore += 100 * floor;
      // The cost of turns is capped at the stage score, so the score cannot fall below zero. Three
      // floors give 100 + 200 + 300 = 600; 25 turns leave 350, while 70 turns would cost 700 and
      // leave 0. The ratio is applied to what remains.
      const int turnScore = std::min(stageScore, 10 * engine.battleStatus->turn);
      tops += top ? 1 : 0;
      floors += reached;
      best = std::max(best, reached);
      // Turns of runs that failed are included, since the average below is over all players and
      // not over the tops.
      turns += engine.battleStatus->turn;
      scores += (stageScore - turnScore) * static_cast<double>(grade->ScoreRatio);
    }
    std::cout << Format(
        "{0,-24}{1,8}{2,8}{3,8}{4,8}{5,10}\n", Format("  {0}", grade->Grade), Format("{0}/{1}", tops, playerCount),
        FormatValue(static_cast<double>(floors) / playerCount, "0.0"),
        FormatValue(static_cast<double>(turns) / playerCount, "0.0"), best, FormatValue(scores / playerCount, "0"));
  }
  std::cout << "\n";
}

// Arena runs: the first three cards of each offer drafted, every stage fought. How many stages the runs clear.
void PrintArenas(int playerCount) {
  const MasterTable& tables = MasterTable::Instance();
  if (tables.MasterArena.Empty()) return;
  std::cout << Format("{0,-24}{1,8}{2,8}{3,8}\n", "Arena grade", "cleared", "stages", "turns");
  for (const auto& grade : tables.MasterArenaGrade) {
    int clears = 0;
    int stages = 0;
    int turns = 0;
    for (int player = 0; player < playerCount; ++player) {
      const auto seed = New<BattleSeedArena>();
      seed->seed = 1 + player;
      seed->Mod = grade->LegendArena ? "LegendArena" : "Arena";
      // Players are spread over the arenas by remainder: with 3 rows, players 0 to 4 get 0, 1, 2,
      // 0 and 1. The remainder itself is the ModID.
      seed->ModID =
          ToText(player % (grade->LegendArena ? tables.MasterLegendArena.Count() : tables.MasterArena.Count()));
      seed->GradeID = grade->ID;
      // The generator has to match the seed's Mod, so both are chosen by the same flag.
      GMArena engine(grade->LegendArena ? GameMaster::GenerateLegendArenaStatus(seed)
                                        : GameMaster::GenerateArenaStatus(seed));
      engine.Action(New<UserAction>("GameStart"));
      // A step answers the box on display if it is a draft or the question whether to go on, and
      // otherwise plays the bot's move. The run ends when the battle is over, the user is dead, a
      // step fails or 3,000 steps are spent.
      for (int step = 0; step < 3000 && !engine.battleStatus->IsOver && engine.IsUserAlive(); ++step) {
        // Read anew at each step, because the action before may have changed which box is open.
        const Ref<InGamePopupBox> box = engine.battleStatus->currentPopupBox;
        bool moved = false;
        if (const auto offer = box.As<IGPB_BigCardSelector>()) {
          // Slot and Param3 carry the same number, so a PickCnt of 3 sends the pairs 0-0, 1-1 and
          // 2-2. The results of these actions are dropped; the confirmation after them decides
          // whether the step succeeded.
          for (int slot = 0; slot < offer->data->PickCnt; ++slot) {
            auto place = New<UserAction>("Selected", slot, box->ID);
            place->Param3 = slot;
            engine.Action(place);
          }
          moved = bool(engine.Action(New<UserAction>("Confirm", 0, box->ID)));
        } else if (box.As<IGPB_ArenaContinue>()) {
          moved = bool(engine.Action(New<UserAction>("Go", 1, box->ID)));
        } else if (const Ref<UserAction> move = BestCombinationBot(*engine.battleStatus)) {
          moved = bool(engine.Action(move));
        }
        // Going on after a failed step would risk asking the same thing again until the step
        // limit.
        if (!moved) break;
      }
      const DungeonInfo& run = *engine.battleStatus->DungeonInfo;
      clears += run.IsClear() ? 1 : 0;
      // Counted as in the trial tower: all stages for a cleared run, otherwise the stages behind
      // the current one.
      stages += run.IsClear() ? run.Stages.Count() : std::max(0, run.currentStage);
      turns += engine.battleStatus->turn;
    }
    std::cout << Format("{0,-24}{1,8}{2,8}{3,8}\n", Format("  {0} ({1})", grade->GetName(), grade->StageCount),
                        Format("{0}/{1}", clears, playerCount),
                        FormatValue(static_cast<double>(stages) / playerCount, "0.0"),
                        FormatValue(static_cast<double>(turns) / playerCount, "0.0"));
  }
  std::cout << "\n";
}

constexpr int kTriesAFloor = 6;  // as the campaign's players, who give up after six losses in one place

// What one player's tries at a floor of a mode came to, summed over the players who reached it.
struct FloorResults {
  std::string title;
  // A player counts once on reaching the floor, however many tries follow, so `wins` cannot exceed
  // it.
  int players = 0;
  int firstTryWins = 0;
  int wins = 0;
  // Counts tries and not players, so one player can add up to kTriesAFloor.
  int losses = 0;
  int turns = 0;  // over the wins
  // Sum of the share of health left at each win: 30 of 120 adds 0.25. Printing divides it by the
  // wins.
  double healthLeft = 0;
};

void PrintFloors(std::string_view heading, const List<FloorResults>& floors) {
  std::cout << Format("{0,-24}{1,8}{2,11}{3,8}{4,7}{5,8}\n", heading, "passed", "first try", "losses", "turns",
                      "health");
  for (const FloorResults& floor : floors) {
    // Floors that nobody reached get no line, which also keeps the share of first tries from
    // dividing by zero.
    if (floor.players == 0) continue;
    const auto perWin = [&](double total, std::string_view format) {
      return floor.wins == 0 ? "-" : FormatValue(total / floor.wins, format);
    };
    std::cout << Format("{0,-24}{1,8}{2,11}{3,8}{4,7}{5,8}\n", floor.title,
                        Format("{0}/{1}", floor.wins, floor.players),
                        FormatValue(static_cast<double>(floor.firstTryWins) / floor.players, "0%"), floor.losses,
                        perWin(floor.turns, "0.0"), perWin(floor.healthLeft, "0%"));
  }
  std::cout << "\n";
}

// Each player climbs from the first floor and stops after too many losses in one place. `start` makes the battle of
// one floor for one player and a seed.
void Climb(const List<Ref<UserInfo>>& players, List<FloorResults>& floors,
           const std::function<Ref<GameMaster>(const Ref<UserInfo>&, int floor, int seed)>& start) {
  // Runs on across players, floors and tries, so a retry gets a new seed. If the first player
  // needs two tries on the first floor, they use seeds 1 and 2, and the next floor begins with 3.
  // A changed result early on therefore shifts the seeds of the battles after it.
  int seed = 0;
  for (const Ref<UserInfo>& player : players) {
    for (int floor = 0; floor < floors.Count(); ++floor) {
      FloorResults& results = floors[floor];
      results.players += 1;
      bool won = false;
      for (int tries = 0; tries < kTriesAFloor && !won; ++tries) {
        const Ref<GameMaster> engine = start(player, floor, ++seed);
        // `PlayOut` has to succeed and the snapshot has to be marked as cleared; either one
        // missing makes the try a loss.
        won = PlayOut(*engine, BestCombinationBot) && engine->battleStatus->Clear;
        if (!won) {
          results.losses += 1;
          continue;
        }
        const Ref<BattleSnapShot> end = engine->battleStatus;
        results.wins += 1;
        results.firstTryWins += tries == 0;
        // A battle won while `turn` is still 0 counts as one turn.
        results.turns += end->turn + 1;
        results.healthLeft += static_cast<double>(end->User->currentHP) / end->User->maxHP;
      }
      // The player has used up the tries here, so the floors above do not count this player at
      // all.
      if (!won) break;
    }
  }
}

// The running season's floors of the abyss crack, climbed by the players who finished the campaign, with their first
// deck and no target card of the season.
void PrintAbyssCrack(const List<Ref<UserInfo>>& players) {
  const MasterTable& tables = MasterTable::Instance();
  const Ref<MasterAbyssCrack> season = tables.MasterAbyssCrack.Find(&MasterAbyssCrack::Enabled);
  // Without an enabled season or a finisher the section prints nothing, not even its heading.
  if (!season || players.Empty()) return;
  const List<Ref<MasterAbyssCrackDungeon>> rows = RowsWhere(tables.MasterAbyssCrackDungeon, [&](const auto& row) {
    return season->DungeonIDs.Contains(row.ID) && !row.IsBoss;
  });
  // Built from `rows` in the same order, so one index finds both the row to fight and the results
  // to add to.
  List<FloorResults> floors = rows.Select([](const Ref<MasterAbyssCrackDungeon>& row) {
    // Row IDs are shown from one: ID 0 is printed as floor 1.
    return FloorResults{.title = Format("  floor {0}", row->ID + 1)};
  });
  Climb(players, floors, [&](const Ref<UserInfo>& player, int floor, int seed) {
    const auto battle = New<BattleSeed>();
    battle->seed = seed;
    battle->Mod = "AbyssCrackDungeon";
    battle->ModID = ToText(rows[floor]->ID);
    battle->userInfo = player;
    battle->battleSetting = player->BattleSetting.First();
    battle->battleInfo = New<BattleSnapShot>();
    // The season's bonus is worked out from the player and goes into the seed, so it must be set
    // before the battle is generated.
    battle->IncreaseCardStatRatio = season->GetTotalBuffValue(player, 0);
    const auto engine = New<GameMaster>(GameMaster::GenerateBattleStatus(battle));
    engine->Action(New<UserAction>("GameStart"));
    return engine;
  });
  PrintFloors("Abyss crack (finishers)", floors);
}

// The first season's corridor walked by the players who finished the campaign, every tenth distance played: the
// season's heroes and, of their own, the first heroes of their first deck that its tiers take.
void PrintCorridor(const List<Ref<UserInfo>>& players, int distances) {
  const MasterTable& tables = MasterTable::Instance();
  const Ref<MasterCorridor> season = tables.MasterCorridor.Find(&MasterCorridor::Enabled);
  if (!season || players.Empty()) return;
  List<FloorResults> floors;
  for (int step = 0; step < distances; ++step) {
    // The index in this list is the step, which the callback below multiplies by kCorridorStep to
    // get the distance back.
    floors.Add({.title = Format("  distance {0}", step * kCorridorStep)});
  }
  Climb(players, floors, [&](const Ref<UserInfo>& player, int step, int seed) {
    const int distance = step * kCorridorStep;
    List<int> own;
    // One counter for each tier that the season has a limit for, all starting at zero.
    List<int> perTier = List<int>::Filled(season->AdditionalCardCnt.Count());
    for (const int id : player->BattleSetting.First()->CardList) {
      const Ref<CardInfo> card = player->GetCardInfo(id);
      const Ref<MasterCard> row = card ? card->GetMasterCard() : nullptr;
      // Skips ids without a card or a master row, heroes that the season names as its targets, and
      // banned ones.
      if (!row || season->TargetCards.Contains(row->ID) || season->BannedCards.Contains(row->ID)) continue;
      const int tier = card->tier();
      // Deck order decides who gets a place. With limits of 2 and 1, the first two heroes of tier
      // 0 and the first of tier 1 go along; a hero of tier 2 has no limit entry and stays behind.
      if (!perTier.HasIndex(tier) || perTier[tier] >= season->AdditionalCardCnt[tier]) continue;
      perTier[tier] += 1;
      own.Add(id);
    }
    const auto state = New<CorridorDungeonInfo>();
    state->MasterID = season->ID;
    state->Distance = distance;
    state->AdditionalCards = own;
    // Replaces the state of the previous try on the player, who is shared by all tries, before
    // this battle is generated.
    player->CurCorridorDungeonInfo = state;
    // A copy, because the list is cut down below and the next try chooses again from the player's
    // whole first deck.
    const Ref<BattleSetting> setting = Util::DeepCopy(player->BattleSetting.First());
    // The copied total belongs to the full deck, so it is not kept for the shortened one. The
    // skill choices below are emptied too.
    setting->totalUserStat = nullptr;
    setting->CardList = own;
    setting->CardTrSkillIdxList = Dict();
    const auto battle = New<BattleSeed>();
    battle->seed = seed;
    battle->Mod = "CorridorDungeon";
    battle->ModID = ToText(season->ID);
    battle->SubID = ToText(distance);
    battle->userInfo = player;
    battle->battleSetting = setting;
    battle->battleInfo = New<BattleSnapShot>();
    // The seed and its snapshot must name the same distance.
    battle->battleInfo->SubID = battle->SubID;
    battle->battleInfo->DungeonInfo->TotalStageScore = CorridorStageScore(*season, distance);
    // The bonus grows with the levels of the player's own chosen heroes: a ratio of 0.01 and a
    // total level of 50 give 0.5.
    battle->IncreaseCardStatRatio = season->BuffRatio * state->GetTotalLevel(player, own);
    const auto engine = New<GameMaster>(GameMaster::GenerateCorridorDungeonBattleStatus(battle));
    engine->Action(New<UserAction>("GameStart"));
    return engine;
  });
  PrintFloors("Corridor (finishers)", floors);
}

}  // namespace

int Balance(int playerCount, bool eachDungeon, const TrialGifts& gifts) {
  LoadBuiltInTexts();
  // The table is shared by the whole process and has to be filled before the gifts below look up
  // their runes.
  MasterSource::Load().InstallInto(MasterTable::Instance());
  if (gifts.trSkillID >= 0) {
    std::cout << Format("The first hero of every deck holds transcendence skill {0}.\n\n", gifts.trSkillID);
  }
  if (!gifts.runes.Empty()) {
    // The qualified call takes the base class's name, even if the rune's class overrides it.
    const List<std::string> names = gifts.runes.Select(
        [](int id) { return FindByID(MasterTable::Instance().MasterRune, id)->MasterData::GetName(); });
    const auto runes = List<Ref<RuneInfo>>(gifts.runes.Select([](int id) {
      const auto rune = New<RuneInfo>();
      rune->MasterID = id;
      // Gives as many copies as the rune's own row asks for in UseCount.
      rune->Count = FindByID(MasterTable::Instance().MasterRune, id)->UseCount;
      return rune;
    }));
    // A set is looked up for exactly three runes; with another number the line names the runes
    // alone.
    const Ref<MasterRuneCombination> set = runes.Count() == 3 ? UserInfo::GetRuneCombination(runes) : nullptr;
    std::cout << Format("The first deck wears {0}", Text::Join(names, ", "));
    if (set) std::cout << Format(", the set {0}{1}", set->GetName(), gifts.runeSets ? "" : ", which gives nothing");
    std::cout << ".\n\n";
  }
  // Empties the sets' abilities in the shared table, so it must come before the first battle and
  // holds for all sections below. The sets stay in the table and keep their names.
  if (!gifts.runeSets) {
    for (const Ref<MasterRuneCombination>& set : MasterTable::Instance().MasterRuneCombination) {
      if (set) set->Ability.Clear();
    }
  }
  List<Ref<UserInfo>> finishers;
  // The one call that asks for finishers, so those who go on to the abyss crack and the corridor
  // were played by this bot.
  PrintTrial("Best combination", BestCombinationBot, playerCount, eachDungeon, gifts, &finishers);
  PrintTrial("Blind", BlindBot, playerCount, eachDungeon, gifts);
  const MasterTable& tables = MasterTable::Instance();
  // The rows are converted to their base type so that lessons and story stages can share one
  // function; the generator passed along tells them apart.
  PrintPresetBattles(playerCount, "TrainingDungeon", "Lesson",
                     tables.MasterTrainingDungeon.Select([](const auto& row) { return Ref<MasterData>(row); }),
                     &GameMaster::GenerateTrainingDungeonBattleStatus);
  PrintPresetBattles(playerCount, "StoryDungeon", "Story stage",
                     tables.MasterStoryDungeonDungeon.Select([](const auto& row) { return Ref<MasterData>(row); }),
                     &GameMaster::GenerateStoryDungeonBattleStatus);
  PrintTrialTower(playerCount);
  PrintArenas(playerCount);
  // Both sections climb with the same player objects, and print nothing when nobody finished the
  // campaign.
  PrintAbyssCrack(finishers);
  PrintCorridor(finishers, kCorridorDistances);
  return 0;
}
