#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/model/battle_seed.h"
#include "battle/model/card_info.h"
#include "core/record_copy.h"
#include "data/master/general_reward.h"
#include "data/master/master_corridor.h"
#include "data/master/master_trial_tower.h"
#include "data/player/battle_setting.h"
#include "data/player/mode_records.h"
#include "data/player/rank_records.h"
#include "server/calls/cloud_call.h"
#include "server/calls/corridor_season.h"
#include "server/calls/mode_battle.h"
#include "server/calls/ranked_profile.h"
#include "server/calls/rankings.h"
#include "server/calls/wallet.h"

// The corridor: a season's walk, one distance a battle, fought with the season's target cards and a few of the
// player's own, whose levels together strengthen the deck. A battle won goes a distance further and pays the
// distance's reward; after every battle the corridor rests a while. Each win adds its score to the season's, which
// ranks the player. The server checks the deck's rules whenever it is saved and again when a battle starts.

namespace {

constexpr const char* kMode = "CorridorDungeon";
constexpr int kTurnPenalty = 10;     // what each turn takes off a win's score, down to half of it
constexpr int kDistancesShown = 11;  // the records of the player's distance and the ten ahead

Ref<GameMaster> MakeCorridorEngine(const Dict& seed) {
  return New<GameMaster>(GameMaster::GenerateCorridorDungeonBattleStatus(Util::RecordFrom<BattleSeed>(seed)));
}

// The state of the running season, while its battles and decks may change.
std::pair<Ref<MasterCorridor>, Ref<CorridorDungeonInfo>> OpenSeason(CloudCall& call) {
  JoinCorridor(call);
  const Ref<CorridorDungeonInfo> state = call.user()->CurCorridorDungeonInfo;
  const Ref<MasterCorridor> season = state ? state->GetMasterData() : nullptr;
  call.Require(season && season->Enabled && call.now < season->EndDate.ToServerTime(), "Already_End_Event");
  call.Require(call.now < season->DungeonEndDate.ToServerTime(), "Toast_DungeonClosed");
  return {season, state};
}

// The transcendence skill each card uses, of slots that the card has open. The deck pop-up sends every choice the
// player made while it was open, also those of cards taken out of the deck since; only the deck's own are kept.
Dict CheckedTrSkills(CloudCall& call, const MasterCorridor& season, const List<int>& deckCardIDs, const Dict& chosen) {
  Dict checked;
  for (const auto& [key, value] : chosen) {
    const std::optional<int> id = Text::TryParseInt(key);
    const std::optional<int> slot =
        value.IsNumber() ? std::optional<int>(value.To<int>()) : Text::TryParseInt(value.ToString());
    call.Require(id && slot && *slot >= 0, "CORRIDOR_TRSKILL_INVALID");
    if (!deckCardIDs.Contains(*id)) continue;
    const Ref<CardInfo> card = call.user()->GetCardInfo(*id);
    call.Require(card != nullptr && (*slot == 0 || (card->IsTr && !card->TrSlotIsLocked(*slot))),
                 "CORRIDOR_TRSKILL_INVALID");
    checked.Set(ToText(*id), *slot);
  }
  return checked;
}

// The ids of the player's own target cards and then the chosen ones: the deck that the corridor fights with.
List<int> DeckCardIDs(const UserInfo& user, const MasterCorridor& season, const List<int>& additional) {
  List<int> ids;
  for (const int masterCardID : season.TargetCards) {
    if (const auto owned = user.allCards.Find([&](const auto& card) { return card->MasterCardID == masterCardID; })) {
      ids.Add(owned->ID);
    }
  }
  ids.AddRange(additional);
  return ids;
}

List<int> ReadCardList(CloudCall& call, const char* key) {
  return call.params.Has(key) ? call.params.Ints(key) : List<int>();
}

// A season's ranking: the scores of the walk so far, as the event rankings show them.
class CorridorBoard {
 public:
  CorridorBoard(CloudCall& call, int season) : season(season), ranking(call, CorridorBoardName(season)), call_(call) {}

  static Dict Shown(const RankEntry& entry) {
    Dict shown = entry.record;
    shown.Set("Rank", entry.rank);
    return shown;
  }

  Ref<UserEventRankRecord> RecordOf(const UserInfo& user) const {
    if (const std::optional<RankEntry> entry = ranking.Find(user.objectId)) {
      return Util::RecordFrom<UserEventRankRecord>(Shown(*entry));
    }
    const auto record = New<UserEventRankRecord>();
    record->MasterID = season;
    record->RankType = kMode;
    record->objectId = Format("{0}:{1}", season, user.objectId);
    StampRankedProfile(call_, user, *record);
    return record;
  }

  void Keep(const UserInfo& user, const Ref<UserEventRankRecord>& record) {
    StampRankedProfile(call_, user, *record);
    Dict kept = Util::ObjectToDic(record);
    kept.Remove("Rank");
    RankKeys keys;
    keys.keys[0] = static_cast<double>(record->Score);
    keys.recorded = record->LastRecordedDate;
    ranking.Put(user.objectId, keys, kept);
    record->Rank = ranking.RankOf(user.objectId);
  }

  const int season;
  Ranking ranking;

 private:
  CloudCall& call_;
};

// How often each distance of a season has been cleared, by everyone, and with how many levels.
void CountDistance(CloudCall& call, int season, int distance, int64_t levels) {
  call.database().Run(
      "INSERT INTO corridor_distances (season, distance, clears, levels) VALUES (?, ?, 1, ?) "
      "ON CONFLICT (season, distance) DO UPDATE SET clears = clears + 1, levels = levels + excluded.levels",
      season, distance, levels);
}

Dict DistanceRecord(CloudCall& call, int season, int distance) {
  const std::optional<Dict> row = call.database().QueryOne(
      "SELECT clears, levels FROM corridor_distances WHERE season = ? AND distance = ?", season, distance);
  return {{"MasterID", season},
          {"Distance", distance},
          {"ClearCnt", row ? (*row)["clears"].To<int64_t>() : 0},
          {"TotalLevel", row ? (*row)["levels"].To<int64_t>() : 0}};
}

}  // namespace

CLOUD_FUNCTION(SaveCorridorDungeonDeck) {
  const auto [season, state] = OpenSeason(call);
  const Ref<UserInfo> user = call.user();
  const int deck = call.params.Index("BSIdx", user->BattleSetting.Count());
  const List<int> additional = ReadCardList(call, "AdditionalCards");
  CheckCorridorCards(call, *season, additional);
  const Dict chosen = call.params.Has("CardTrSkillIdxList") ? call.params.Entries("CardTrSkillIdxList") : Dict();
  state->CardTrSkillIdxList = CheckedTrSkills(call, *season, DeckCardIDs(*user, *season, additional), chosen);
  state->bsIdx = deck;
  state->AdditionalCards = additional;
}

CLOUD_FUNCTION(CorridorDungeonStart) {
  const auto [season, state] = OpenSeason(call);
  const Ref<UserInfo> user = call.user();
  call.Require(state->DungeonEnterableDate <= call.now, "DungeonNotOpended_ByCoolTime");
  const int deck = call.params.Index("BattleSettingIndex", user->BattleSetting.Count());
  const List<int> additional = ReadCardList(call, "AdditionalCardIDs");
  CheckCorridorCards(call, *season, additional);
  // The saved choice of skills holds for the cards that are still in the deck.
  const List<int> deckIDs = DeckCardIDs(*user, *season, additional);
  Dict skills;
  for (const auto& [key, value] : state->CardTrSkillIdxList) {
    const std::optional<int> id = Text::TryParseInt(key);
    if (id && deckIDs.Contains(*id)) skills.Set(key, value);
  }
  const Ref<BattleSetting> setting = Util::DeepCopy(user->BattleSetting[deck]);
  setting->totalUserStat = nullptr;
  setting->CardList = deckIDs;
  setting->CardTrSkillIdxList = skills;
  const int totalLevel = state->GetTotalLevel(user, additional);

  BattlePlan plan{.mod = kMode, .modID = season->ID, .deckIndex = deck, .makeEngine = MakeCorridorEngine};
  plan.battleInfo.Set("SubID", ToText(state->Distance));
  plan.battleInfo.Set("DungeonInfo", Dict{{"TotalStageScore", CorridorStageScore(*season, state->Distance)}});
  plan.seedFields.Set("SubID", ToText(state->Distance));
  plan.seedFields.Set("battleSetting", Util::ObjectToDic(setting));
  plan.seedFields.Set("IncreaseCardStatRatio", season->BuffRatio * totalLevel);
  plan.notes.Set("TotalLevel", totalLevel);
  StartModeBattle(call, plan, AfterWin::NoPick);
}

CLOUD_FUNCTION(CorridorDungeonEnd) {
  const FinishedBattle battle = FinishBattle(call, kMode, MakeCorridorEngine);
  JoinCorridor(call);
  const Ref<UserInfo> user = call.user();
  const Ref<CorridorDungeonInfo> state = user->CurCorridorDungeonInfo;
  const Ref<MasterCorridor> season = MasterTable::Instance().MasterCorridor.GetOr(battle.started.ModID());
  call.Require(season && state && state->MasterID == season->ID && call.now < season->EndDate.ToServerTime(),
               "Already_End_Event");
  const int distance = Text::TryParseInt(battle.started.seed["SubID"].ToString()).value_or(-1);
  call.Require(distance == state->Distance, "INVALID_BATTLE_INFO");

  CorridorBoard board(call, season->ID);
  const Ref<UserEventRankRecord> record = board.RecordOf(*user);
  const int64_t oldScore = record->Score;
  const int base = static_cast<int>(CorridorStageScore(*season, distance));
  const int turns = std::min(base / 2, kTurnPenalty * std::max(battle.end->turn, 0));
  List<Value> rewards;
  if (battle.won) {
    state->Distance += 1;
    const int patterns = season->RewardPattern.Count();
    if (patterns > 0 && season->LastRewardFloor >= 0 && distance <= season->LastRewardFloor) {
      for (const Ref<GeneralReward>& reward : season->RewardPattern[distance % patterns]) {
        if (!reward) continue;
        GrantEach(call, *reward);
        rewards.Add(Dict{{"Distance", distance}, {"Reward", Util::ObjectToDic(reward)}});
      }
    }
    CountDistance(call, season->ID, distance, battle.started.notes.GetOr("TotalLevel", 0).To<int64_t>());
    record->Score = oldScore + base - turns;
    record->Difficulty = state->Distance;
    record->LastRecordedDate = call.now;
    board.Keep(*user, record);
  }
  state->DungeonEnterableDate = call.now.AddMinutes(std::max(season->RetryCoolTimeM, 0));
  call.reply.Set("Win", battle.won);
  call.reply.Set("BaseScore", battle.won ? base : 0);
  call.reply.Set("TurnScore", battle.won ? turns : 0);
  call.reply.Set("ScoreRatio", 1.0);
  call.reply.Set("Score", ToText(record->Score));
  call.reply.Set("OldScore", ToText(oldScore));
  call.reply.Set("AddDistance", battle.won ? 1 : 0);
  if (!rewards.Empty()) call.reply.Set("Rewards", rewards);
  call.reply.Set("NewRecord", Util::ObjectToDic(record));
  call.reply.Set("NewRank", record->Rank);
}

CLOUD_FUNCTION(GetCorridorDungeonRankInfo) {
  JoinCorridor(call);
  const Ref<MasterCorridor> season = RunningCorridor(call.now);
  call.Require(season != nullptr, "Already_End_Event");
  const CorridorBoard board(call, season->ID);
  call.reply.Set("TopRankUserInfos", board.ranking.Top(TrialTowerTopCount()).Select([](const RankEntry& entry) {
    return Value(CorridorBoard::Shown(entry));
  }));
  const std::optional<RankEntry> mine = board.ranking.Find(call.user()->objectId);
  call.reply.Set("MyRank", ToText(mine ? mine->rank : kUnranked));
  call.reply.Set("TotalRecordCnt", std::max(board.ranking.Count(), 1));
  if (mine) call.reply.Set("MyRankInfo", CorridorBoard::Shown(*mine));
}

// How the distance the player stands at and the ten after it have gone for everyone.
CLOUD_FUNCTION(GetCorridorDungeonRecord) {
  JoinCorridor(call);
  const Ref<MasterCorridor> season = RunningCorridor(call.now);
  call.Require(season != nullptr, "Already_End_Event");
  const int from = call.params.Amount("Distance");
  List<Value> shown;
  for (int distance = from; distance < from + kDistancesShown && distance >= from; ++distance) {
    shown.Add(DistanceRecord(call, season->ID, distance));
  }
  call.reply.Set("Records", shown);
}
