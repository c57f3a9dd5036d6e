#include "server/players/bot_players.h"

#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/model/battle_seed.h"
#include "battle/model/user_action.h"
#include "core/backend_protocol.h"
#include "core/record_copy.h"
#include "core/server_date_time.h"
#include "data/master/const_value.h"
#include "data/master/gacha_shop_price.h"
#include "data/master/master_abyss_crack.h"
#include "data/master/master_corridor.h"
#include "data/master/master_rank.h"
#include "data/master/master_table.h"
#include "data/master/master_trial_tower.h"
#include "data/master/record_helpers.h"
#include "server/calls/battle_road.h"
#include "server/calls/invasion_state.h"
#include "server/game_service.h"

namespace {

constexpr const char* kProvider = "local-bot";  // no game can name it: the service vouches for no provider
constexpr int kLongestBattle = 400;             // actions; the rank battles end by their turn limit long before

// "Bot 7" when content/server/bots.json has no "Names", or fewer than the bots.
std::string NameOf(const Dict& settings, int number) {
  const Value names = settings.GetOr("Names");
  if (names.IsList() && number < names.AsList().Count()) return names[number].ToString();
  return Format("Bot {0}", number + 1);
}

// Attacks until the battle is won or the bot falls. Bots of different numbers lead with different slots, so that their
// scores differ as players' do.
void PlayOut(GameMaster& engine, int number) {
  const int lead = number % 3;
  for (int step = 0; step < kLongestBattle && !engine.battleStatus->Clear && engine.IsUserAlive(); ++step) {
    if (!engine.Action(New<UserAction>("Attack", lead)) && !engine.Action(New<UserAction>("Attack", 0))) break;
  }
}

// What a result screen sends at a battle's end.
Dict EndOf(const BattleSnapShot& end, bool claimWin) {
  const int cleared = end.Clear ? end.DungeonInfo->Stages.Count() : end.DungeonInfo->currentStage;
  return {{"Win", claimWin || end.Clear},
          {"Quit", false},
          {"ClearedStage", cleared},
          {"CurrentStage", end.DungeonInfo->currentStage},
          {"Turn", end.turn},
          {"UserActions", ToJson(end.userActions)},
          {"MasterTableStamp", MasterTable::Instance().TimeStamp.value_or("")},
          {"GMVersion", GameMaster::GMVersion},
          {"PlayTime", 60.0},
          {"FreeMulligan", false},
          {"ByAd", false},
          {"ClientLastStatus", "{}"}};
}

}  // namespace

void BotPlayers::PlayTheDay(int count) {
  const Ref<MasterRank> event = MasterRank::FindOpen(DateTime::UtcNow());
  const bool rankRuns = event && event->GetRankViewState(DateTime::UtcNow()) == ERankViewState::Start;
  for (int number = 0; number < count; ++number) {
    try {
      const std::string token = SeatBot(number);
      if (rankRuns) PlayRankEvent(token, number, event->ID);
      ClimbTrialTower(token, number);
      ClimbAbyssCrack(token, number);
      WalkCorridor(token, number);
      if (RunningInvasion(DateTime::UtcNow())) FightInvasion(token, number);
      TakeTheFreeSummon(token);
    } catch (const Error& error) {
      Log::Warning("Bot {0} sat out: {1}", number + 1, error.what());
    }
  }
}

// Once a server day, as a player's free draw is: a second call the same day is refused and changes nothing.
void BotPlayers::TakeTheFreeSummon(const std::string& token) {
  Call(token, "BuyGacha", {{"GachaShopID", CardGachaShop::FREE_GACHA_ID}, {"GachaType", "Single"}});
}

Value BotPlayers::Call(const std::string& token, const std::string& function, const Dict& params) {
  WebRequest request{.path = Format("/{0}/functions/{1}", BackendProtocol::kBackendMount, function),
                     .body = BackendProtocol::Write(params)};
  request.headers.Set(Text::ToLower(BackendProtocol::kApplicationIdHeader),
                      std::string(BackendProtocol::kApplicationIds.back()));
  request.headers.Set(Text::ToLower(BackendProtocol::kSessionHeader), token);
  request.headers.Set(Text::ToLower(BackendProtocol::kRoadHeader), std::string(EnumName(CallRoad::Blocking)));
  const WebReply reply = service_.Handle(request);
  const Value envelope = BackendProtocol::Read(reply.body);
  if (reply.status != 200) throw IoError(Format("{0} answered {1}", function, envelope.Get("error").ToString()));
  return envelope.Get("result");
}

std::string BotPlayers::SeatBot(int number) {
  const std::string accountId = service_.accounts.LogInWithProvider(kProvider, Format("bot-{0}", number));
  // One session a bot: the last start's is of no more use.
  service_.database.Run("DELETE FROM sessions WHERE account_id = ?", accountId);
  const std::string token = service_.accounts.OpenSession(accountId);
  Call(token, "CreateUser");
  const Value user = Call(token, "GameBoot")["GameUser"];
  if (!Text::Contains(user.Get("Nickname").ToString(), "#")) {
    Call(token, "SetNickname", {{"Nickname", NameOf(service_.ReadSettings("bots.json"), number)}});
  }
  return token;
}

// The day's free battle, played as the battle screen would let a player play it. Bots of different numbers lead with
// different slots, so that their scores differ as players' do.
void BotPlayers::PlayRankEvent(const std::string& token, int number, int rankID) {
  const Value mine = Call(token, "GetSimpleMyRankInfo", {{"RankID", rankID}})["RankInfo"];
  const Value played = mine.Get("FreePlayedDate");
  if (!played.IsNone() && ServerDateTime::FromValue(played).ToServerTime().Date() == DateTime::UtcNow().Date()) return;

  const Value start = Call(token, "RankStart",
                           {{"RankID", rankID},
                            {"MasterTableStamp", MasterTable::Instance().TimeStamp.value_or("")},
                            {"BattleSettingIndex", 0}});
  if (start["ErrNo"] != "0") return;
  const Ref<GameMaster> engine = MakeStandardEngine(start["BattleSeed"].AsMap());
  engine->Action(New<UserAction>("GameStart", 0));
  PlayOut(*engine, number);
  const Ref<BattleSnapShot> end = engine->battleStatus;
  Call(token, "RankEnd",
       {{"Win", end->Clear},
        {"Quit", !end->Clear},
        {"UserActions", ToJson(end->userActions)},
        {"MasterTableStamp", MasterTable::Instance().TimeStamp.value_or("")},
        {"GMVersion", GameMaster::GMVersion},
        {"PlayTime", 60.0},
        {"ClientLastStatus", "{}"}});
}

// One climb a season at the first grade, so that the tower's ranking has a field.
void BotPlayers::ClimbTrialTower(const std::string& token, int number) {
  const DateTime now = DateTime::UtcNow();
  const Ref<MasterTrialTower> season =
      FindRow(MasterTable::Instance().MasterTrialTower, [&](const MasterTrialTower& row) {
        return row.BeginDate.ToServerTime() <= now &&
               now.AddMinutes(MasterTable::Const()->TrialTowerCalcSeasonResultTime) < row.EndDate.ToServerTime();
      });
  if (!season) return;
  const Value record = Call(token, "GameBoot")["GameUser"].Get("LastTrialTowerSeasonRecord");
  if (record.IsMap() && record.Get("Season").To<int>() == season->ID) return;
  const Value start = Call(token, "TrialTowerStart",
                           {{"DungeonID", season->ID},
                            {"MasterTableStamp", MasterTable::Instance().TimeStamp.value_or("")},
                            {"BattleSettingIndex", 0},
                            {"DebuffLevel", 1}});
  if (start["ErrNo"] != "0") return;
  const Ref<GameMaster> engine = MakeStandardEngine(start["BattleSeed"].AsMap());
  engine->Action(New<UserAction>("GameStart", 0));
  PlayOut(*engine, number);
  if (!engine->IsUserAlive()) engine->Action(New<UserAction>("ActBattleEnd"));
  const Ref<BattleSnapShot> end = engine->battleStatus;
  Call(token, "TrialTowerEnd",
       {{"Win", true},
        {"Quit", false},
        {"ClearedStage", 0},
        {"CurrentStage", end->DungeonInfo->currentStage},
        {"Turn", end->turn},
        {"UserActions", ToJson(end->userActions)},
        {"MasterTableStamp", MasterTable::Instance().TimeStamp.value_or("")},
        {"GMVersion", GameMaster::GMVersion},
        {"PlayTime", 60.0},
        {"ClientLastStatus", "{}"}});
}

// The next floor of the abyss crack while an entry is left, one a day, so that its ranking has a field.
void BotPlayers::ClimbAbyssCrack(const std::string& token, int number) {
  const Value record = Call(token, "GameBoot")["GameUser"].Get("CurAbyssCrack");
  const Ref<MasterAbyssCrack> season = MasterTable::Instance().MasterAbyssCrack.GetOr(record.Get("MasterID").To<int>());
  if (!season || !record.IsMap()) return;
  const DateTime now = DateTime::UtcNow();
  if (!IsWithinWindow(season->BeginDate, season->DungeonEndDate, now)) return;
  const int cleared = record.Get("ClearHistory").IsList() ? record["ClearHistory"].AsList().Count() : 0;
  const auto floors =
      RowsWhere(MasterTable::Instance().MasterAbyssCrackDungeon,
                [&](const MasterAbyssCrackDungeon& row) { return season->DungeonIDs.Contains(row.ID); });
  if (cleared >= floors.Count() || floors[cleared]->IsBoss) return;
  const Value start = Call(token, "AbyssCrackDungeonStart",
                           {{"DungeonID", floors[cleared]->ID},
                            {"MasterTableStamp", MasterTable::Instance().TimeStamp.value_or("")},
                            {"BattleSettingIndex", 0}});
  if (start["ErrNo"] != "0") return;
  const Ref<GameMaster> engine = MakeStandardEngine(start["BattleSeed"].AsMap());
  engine->Action(New<UserAction>("GameStart", 0));
  PlayOut(*engine, number);
  if (!engine->battleStatus->IsOver) engine->Action(New<UserAction>("ActBattleEnd"));
  Call(token, "AbyssCrackDungeonEnd", EndOf(*engine->battleStatus, false));
}

// One distance of the corridor whenever it has rested, with the season's cards alone.
void BotPlayers::WalkCorridor(const std::string& token, int number) {
  const Value state = Call(token, "GameBoot")["GameUser"].Get("CurCorridorDungeonInfo");
  const Ref<MasterCorridor> season = MasterTable::Instance().MasterCorridor.GetOr(state.Get("MasterID").To<int>());
  const DateTime now = DateTime::UtcNow();
  if (!season || !IsWithinWindow(season->BeginDate, season->DungeonEndDate, now)) return;
  if (ServerDateTime::FromValue(state.Get("DungeonEnterableDate")).ToServerTime() > now) return;
  const Value start = Call(token, "CorridorDungeonStart",
                           {{"AdditionalCardIDs", List<Value>()},
                            {"MasterTableStamp", MasterTable::Instance().TimeStamp.value_or("")},
                            {"BattleSettingIndex", 0}});
  if (start["ErrNo"] != "0") return;
  const auto engine = New<GameMaster>(
      GameMaster::GenerateCorridorDungeonBattleStatus(Util::RecordFrom<BattleSeed>(start["BattleSeed"].AsMap())));
  engine->Action(New<UserAction>("GameStart", 0));
  PlayOut(*engine, number);
  if (!engine->battleStatus->IsOver) engine->Action(New<UserAction>("ActBattleEnd"));
  Call(token, "CorridorDungeonEnd", EndOf(*engine->battleStatus, false));
}

// Clears the invasion's first three camps once, and fights its boss once a day, so that its ranking has a field.
void BotPlayers::FightInvasion(const std::string& token, int number) {
  constexpr int kCampsBeforeBoss = 3;
  const Value invasion = Call(token, "GameBoot")["GameUser"].Get("CurInvasionInfo");
  if (!invasion.IsMap() || invasion.Get("DailyBossRewardScore").To<int>() > 0) return;
  const auto play = [&](const std::string& mod, Dict params) {
    params.Set("MasterTableStamp", MasterTable::Instance().TimeStamp.value_or(""));
    params.Set("BattleSettingIndex", 0);
    const Value started = Call(token, mod + "Start", params);
    if (started["ErrNo"] != "0") return false;
    const Ref<GameMaster> engine = MakeStandardEngine(started["BattleSeed"].AsMap());
    engine->Action(New<UserAction>("GameStart", 0));
    PlayOut(*engine, number);
    if (!engine->battleStatus->IsOver) engine->Action(New<UserAction>("ActBattleEnd"));
    return Call(token, mod + "End", EndOf(*engine->battleStatus, false))["ErrNo"] == "0" && engine->battleStatus->Clear;
  };
  int cleared = invasion.Get("NormalBattleClearHistory").AsList().Count();
  while (cleared < kCampsBeforeBoss && play("InvasionNormalBattle", {{"DungeonID", cleared}})) ++cleared;
  if (cleared >= kCampsBeforeBoss) play("InvasionBossBattle", {{"SelectedCards", List<Value>()}});
}
