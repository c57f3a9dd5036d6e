/*
 * Plays a day of the game for one bot after another, through requests to the service such as a
 * game sends. Step runs one stage and returns, so a day is spread over many runs. Stages that may
 * give up early name the stage that follows before they do their work, so a plain return moves on;
 * Fight replaces that choice once a battle has been played. The engine kept in battle_ links a
 * start stage to the end stage that reports its result. Seat comes first, as it opens the session
 * that the later calls use.
 */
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
#include "server/calls/server_day.h"
#include "server/game_service.h"
#include "server/players/player_store.h"

namespace {

constexpr const char* kProvider = "local-bot";  // no game can name it: the service vouches for no provider
constexpr int kLongestBattle = 400;             // actions; the rank battles end by their turn limit long before

// "Bot 7" when content/server/bots.json has no "Names", or fewer than the bots.
std::string NameOf(const Dict& settings, int number) {
  // Numbers count from 0 and shown names from 1, so bot 6 without a name in the settings becomes
  // "Bot 7".
  const Value names = settings.GetOr("Names");
  if (names.IsList() && number < names.AsList().Count()) return names[number].ToString();
  return Format("Bot {0}", number + 1);
}

// Sent with the battles' start and end calls; empty when the tables carry no stamp.
std::string TableStamp() { return MasterTable::Instance().TimeStamp.value_or(""); }

Ref<MasterRank> RunningRankEvent() {
  const DateTime now = DateTime::UtcNow();
  const Ref<MasterRank> event = MasterRank::FindOpen(now);
  // An event can be open and yet not in its Start state; that counts as no event.
  return event && event->GetRankViewState(now) == ERankViewState::Start ? event : nullptr;
}

// Attacks until the battle is won or the bot falls. Bots of different numbers lead with different slots, so that their
// scores differ as players' do.
void PlayOut(GameMaster& engine, int number) {
  const int lead = number % 3;
  for (int step = 0; step < kLongestBattle && !engine.battleStatus->Clear && engine.IsUserAlive(); ++step) {
    // Bot 5 tries slot 2 first and falls back to slot 0 when the engine refuses that. When both
    // are refused nothing can change any more, so the loop ends instead of spinning up to the
    // limit.
    if (!engine.Action(New<UserAction>("Attack", lead)) && !engine.Action(New<UserAction>("Attack", 0))) break;
  }
}

// What a result screen sends at a battle's end.
Dict EndOf(const BattleSnapShot& end, bool claimWin) {
  // A cleared battle counts all its stages, any other those before the current one: 5 for a
  // cleared dungeon of 5 stages, 2 for a fall at currentStage 2.
  const int cleared = end.Clear ? end.DungeonInfo->Stages.Count() : end.DungeonInfo->currentStage;
  return {{"Win", claimWin || end.Clear},
          {"Quit", false},
          {"ClearedStage", cleared},
          {"CurrentStage", end.DungeonInfo->currentStage},
          {"Turn", end.turn},
          {"UserActions", ToJson(end.userActions)},
          {"MasterTableStamp", TableStamp()},
          {"GMVersion", GameMaster::GMVersion},
          {"PlayTime", 60.0},
          {"FreeMulligan", false},
          {"ByAd", false},
          {"ClientLastStatus", "{}"}};
}

}  // namespace

// Runs one stage of the current bot's day and tells whether a bot is left to play. A stage that
// ends the day makes the same call move on to the next bot, so Done is never seen by the switch on
// a later call.
bool BotPlayers::Step() {
  // Keeps a call after the last bot, or with no bots at all, from seating one.
  if (number_ >= count_) return false;
  try {
    switch (stage_) {
      case Stage::Seat: Seat(); break;
      case Stage::Chat: Chat(); break;
      case Stage::StartRank: StartRank(); break;
      case Stage::EndRank: EndRank(); break;
      case Stage::StartClimb: StartClimb(); break;
      case Stage::EndClimb: EndClimb(); break;
      case Stage::StartCrack: StartCrack(); break;
      case Stage::EndCrack:
        stage_ = Stage::StartWalk;
        Call("AbyssCrackDungeonEnd", EndOf(*battle_->battleStatus, false));
        break;
      case Stage::StartWalk: StartWalk(); break;
      case Stage::EndWalk:
        stage_ = Stage::StartInvasion;
        Call("CorridorDungeonEnd", EndOf(*battle_->battleStatus, false));
        break;
      case Stage::StartInvasion: StartInvasion(); break;
      case Stage::FightInvasion: FightInvasion(); break;
      case Stage::Summon:
        stage_ = Stage::GuildJoin;
        // The answer is not looked at: a bot whose free draw is refused with an ErrNo goes on to
        // its guild all the same.
        Call("BuyGacha", {{"GachaShopID", CardGachaShop::FREE_GACHA_ID}, {"GachaType", "Single"}});
        break;
      case Stage::GuildJoin: FindGuild(); break;
      case Stage::GuildAttend:
        stage_ = Stage::GuildDonate;
        Call("GuildAttendance", {{"Ad", false}});  // refused once it is done for the day
        break;
      case Stage::GuildDonate: Donate(); break;
      case Stage::GuildChat: SayInGuild(); break;
      case Stage::GuildAccept: TakeInAsks(); break;
      case Stage::Done: break;
    }
  } catch (const Error& error) {
    // An Error costs this bot the rest of its day and no more; the next one starts afresh below.
    Log::Warning("Bot {0} sat out: {1}", number_ + 1, error.what());
    stage_ = Stage::Done;
  }
  if (stage_ == Stage::Done) {
    // Everything that belongs to one bot is reset here. A token left over would let the next bot's
    // calls run in the session of the one before, and a battle or guild left over would be taken
    // for its own. A new field that holds a bot's state needs its reset here too.
    ++number_;
    stage_ = Stage::Seat;
    token_.clear();
    playerId_.clear();
    battle_ = nullptr;
    campsCleared_ = 0;
    guild_ = {};
  }
  return number_ < count_;
}

// Builds the request that a game would send, hands it to the service directly and unwraps the
// "result" of the answer. Failures come in two ways: a status other than 200 throws and ends the
// bot's day in Step, while a refusal by the game's rules arrives as a result whose "ErrNo" is not
// "0", which the caller has to check.
Value BotPlayers::Call(const std::string& function, const Dict& params) {
  WebRequest request{.path = Format("/{0}/functions/{1}", BackendProtocol::kBackendMount, function),
                     .body = BackendProtocol::Write(params)};
  // Header names are set in lower case because WebRequest::Header looks them up that way.
  request.headers.Set(Text::ToLower(BackendProtocol::kApplicationIdHeader),
                      std::string(BackendProtocol::kApplicationIds.back()));
  request.headers.Set(Text::ToLower(BackendProtocol::kSessionHeader), token_);
  request.headers.Set(Text::ToLower(BackendProtocol::kRoadHeader), std::string(EnumName(CallRoad::Blocking)));
  const WebReply reply = service_.Handle(request);
  const Value envelope = BackendProtocol::Read(reply.body);
  if (reply.status != 200) throw IoError(Format("{0} answered {1}", function, envelope.Get("error").ToString()));
  return envelope.Get("result");
}

// Plays the whole battle at once and keeps the engine, since an end stage reads its snapshot in a
// later Step. The stage is set last and overrides the one that the caller chose for giving up.
void BotPlayers::Fight(const Ref<GameMaster>& engine, Stage end) {
  engine->Action(New<UserAction>("GameStart", 0));
  PlayOut(*engine, number_);
  battle_ = engine;
  stage_ = end;
}

void BotPlayers::Seat() {
  // The name depends on the number alone, so bot 3 asks for "bot-3" at each start of the server.
  const std::string accountId = service_.accounts.LogInWithProvider(kProvider, Format("bot-{0}", number_));
  // One session a bot: the last start's is of no more use.
  service_.accounts.CloseSessionsOf(accountId);
  // Has to be set before the first Call, which sends it as the session header.
  token_ = service_.accounts.OpenSession(accountId);
  Call("CreateUser");
  const Value user = Call("GameBoot")["GameUser"];
  playerId_ = user.Get("objectId").ToString();
  // A nickname with a "#" is taken as one already given, so a bot that comes back is not named
  // again.
  if (!Text::Contains(user.Get("Nickname").ToString(), "#")) {
    Call("SetNickname", {{"Nickname", NameOf(service_.ReadSettings("bots.json"), number_)}});
  }
  stage_ = Stage::Chat;
}

// A line of content/server/bots.json's "ChatLines", said in the room as a game says it.
void BotPlayers::Chat() {
  stage_ = Stage::StartRank;
  const Value lines = service_.ReadSettings("bots.json").GetOr("ChatLines");
  const Value channels = service_.config.GetOr("ChatRoomChannels");
  if (!service_.options.houseChat || !lines.IsList() || lines.AsList().Empty() || !channels.IsList() ||
      channels.AsList().Empty() || playerId_.empty()) {
    return;
  }
  // Asked only after the checks above, because a yes uses up the day: asked earlier, a start
  // without chat lines or channels would spend the day's line in silence.
  if (!FirstToday("WorldChatDay")) return;
  const List<Value>& said = lines.AsList();
  // The line depends on the bot's number: of 5 lines, bot 7 says the one at index 2.
  service_.options.houseChat(playerId_, channels[0].ToString(), said[number_ % said.Count()].ToString());
}

// A bot's line is said once a server day: a server started again the same day says nothing anew, where the lines of
// before are still heard.
bool BotPlayers::FirstToday(const char* note) {
  const Ref<StoredPlayer> stored = service_.players.Load(playerId_);
  if (!TurnTheDay(stored->notes, note, DateTime::UtcNow())) return false;
  // Saved before the caller speaks, so a failure after this costs the day's line rather than
  // letting it be said twice. Each note has a day of its own, so the world chat does not use up
  // the guild's.
  stored->Save(service_.database);
  return true;
}

// The day's free battle, once a day.
void BotPlayers::StartRank() {
  stage_ = Stage::StartClimb;
  const Ref<MasterRank> event = RunningRankEvent();
  if (!event) return;
  const Value mine = Call("GetSimpleMyRankInfo", {{"RankID", event->ID}})["RankInfo"];
  const Value played = mine.Get("FreePlayedDate");
  // Calendar days are compared, not hours: a battle at 23:50 leaves the next one free at 00:10. A
  // record without a date counts as not played.
  if (!played.IsNone() && ServerDateTime::FromValue(played).ToServerTime().Date() == DateTime::UtcNow().Date()) return;
  const Value start =
      Call("RankStart", {{"RankID", event->ID}, {"MasterTableStamp", TableStamp()}, {"BattleSettingIndex", 0}});
  if (start["ErrNo"] != "0") return;
  Fight(MakeStandardEngine(start["BattleSeed"].AsMap()), Stage::EndRank);
}

// Reports the battle that StartRank left in battle_. One that was not cleared is sent as quit.
void BotPlayers::EndRank() {
  stage_ = Stage::StartClimb;
  const Ref<BattleSnapShot> end = battle_->battleStatus;
  Call("RankEnd", {{"Win", end->Clear},
                   {"Quit", !end->Clear},
                   {"UserActions", ToJson(end->userActions)},
                   {"MasterTableStamp", TableStamp()},
                   {"GMVersion", GameMaster::GMVersion},
                   {"PlayTime", 60.0},
                   {"ClientLastStatus", "{}"}});
}

// One climb a season at the first grade, so that the tower's ranking has a field.
void BotPlayers::StartClimb() {
  stage_ = Stage::StartCrack;
  const DateTime now = DateTime::UtcNow();
  const Ref<MasterTrialTower> season =
      FindRow(MasterTable::Instance().MasterTrialTower, [&](const MasterTrialTower& row) {
        // The season closes to bots ahead of its end, by the minutes set aside for working out its
        // results: were that 30, a season that ends at 12:00 would take no climb from 11:30 on.
        return row.BeginDate.ToServerTime() <= now &&
               now.AddMinutes(MasterTable::Const()->TrialTowerCalcSeasonResultTime) < row.EndDate.ToServerTime();
      });
  if (!season) return;
  const Value record = Call("GameBoot")["GameUser"].Get("LastTrialTowerSeasonRecord");
  // A record with this season's ID means the climb is done; a record of an earlier season, or
  // none, lets the bot start.
  if (record.IsMap() && record.Get("Season").To<int>() == season->ID) return;
  const Value start = Call(
      "TrialTowerStart",
      {{"DungeonID", season->ID}, {"MasterTableStamp", TableStamp()}, {"BattleSettingIndex", 0}, {"DebuffLevel", 1}});
  if (start["ErrNo"] != "0") return;
  Fight(MakeStandardEngine(start["BattleSeed"].AsMap()), Stage::EndClimb);
  // A bot that fell gets this closing action before EndClimb reads the snapshot.
  if (!battle_->IsUserAlive()) battle_->Action(New<UserAction>("ActBattleEnd"));
}

void BotPlayers::EndClimb() {
  stage_ = Stage::StartCrack;
  const Ref<BattleSnapShot> end = battle_->battleStatus;
  // Win is sent as true and ClearedStage as 0 however the climb went; the stage reached, the turn
  // and the actions carry the outcome.
  Call("TrialTowerEnd", {{"Win", true},
                         {"Quit", false},
                         {"ClearedStage", 0},
                         {"CurrentStage", end->DungeonInfo->currentStage},
                         {"Turn", end->turn},
                         {"UserActions", ToJson(end->userActions)},
                         {"MasterTableStamp", TableStamp()},
                         {"GMVersion", GameMaster::GMVersion},
                         {"PlayTime", 60.0},
                         {"ClientLastStatus", "{}"}});
}

// The next floor of the abyss crack while an entry is left, one a day, so that its ranking has a field.
void BotPlayers::StartCrack() {
  stage_ = Stage::StartWalk;
  const Value record = Call("GameBoot")["GameUser"].Get("CurAbyssCrack");
  const Ref<MasterAbyssCrack> season = MasterTable::Instance().MasterAbyssCrack.GetOr(record.Get("MasterID").To<int>());
  if (!season || !record.IsMap()) return;
  const DateTime now = DateTime::UtcNow();
  if (!IsWithinWindow(season->BeginDate, season->DungeonEndDate, now)) return;
  // The number of floors cleared is also the index of the next one: with 2 in the history,
  // floors[2] is fought. The bot stops when no floor is left or the next is a boss's.
  const int cleared = record.Get("ClearHistory").IsList() ? record["ClearHistory"].AsList().Count() : 0;
  const auto floors =
      RowsWhere(MasterTable::Instance().MasterAbyssCrackDungeon,
                [&](const MasterAbyssCrackDungeon& row) { return season->DungeonIDs.Contains(row.ID); });
  if (cleared >= floors.Count() || floors[cleared]->IsBoss) return;
  const Value start =
      Call("AbyssCrackDungeonStart",
           {{"DungeonID", floors[cleared]->ID}, {"MasterTableStamp", TableStamp()}, {"BattleSettingIndex", 0}});
  // The limit on entries is not checked here: a start that the service refuses leaves the stage at
  // StartWalk, and the bot goes on without a battle.
  if (start["ErrNo"] != "0") return;
  Fight(MakeStandardEngine(start["BattleSeed"].AsMap()), Stage::EndCrack);
  // PlayOut may stop with the battle still open, as when no attack is accepted, so it is closed
  // before its snapshot is reported.
  if (!battle_->battleStatus->IsOver) battle_->Action(New<UserAction>("ActBattleEnd"));
}

// One distance of the corridor whenever it has rested, with the season's cards alone.
void BotPlayers::StartWalk() {
  stage_ = Stage::StartInvasion;
  const Value state = Call("GameBoot")["GameUser"].Get("CurCorridorDungeonInfo");
  const Ref<MasterCorridor> season = MasterTable::Instance().MasterCorridor.GetOr(state.Get("MasterID").To<int>());
  const DateTime now = DateTime::UtcNow();
  if (!season || !IsWithinWindow(season->BeginDate, season->DungeonEndDate, now)) return;
  // While the enterable date lies ahead the corridor still rests, and the walk is left out.
  if (ServerDateTime::FromValue(state.Get("DungeonEnterableDate")).ToServerTime() > now) return;
  const Value start =
      Call("CorridorDungeonStart",
           {{"AdditionalCardIDs", List<Value>()}, {"MasterTableStamp", TableStamp()}, {"BattleSettingIndex", 0}});
  if (start["ErrNo"] != "0") return;
  // The opening status comes from the corridor's own generator, so the seed is read into its
  // record here instead of going through MakeStandardEngine.
  Fight(New<GameMaster>(
            GameMaster::GenerateCorridorDungeonBattleStatus(Util::RecordFrom<BattleSeed>(start["BattleSeed"].AsMap()))),
        Stage::EndWalk);
  if (!battle_->battleStatus->IsOver) battle_->Action(New<UserAction>("ActBattleEnd"));
}

// Clears the invasion's first three camps once, a camp a step, and fights its boss once a day, so that its ranking
// has a field.
void BotPlayers::StartInvasion() {
  stage_ = Stage::Summon;
  if (!RunningInvasion(DateTime::UtcNow())) return;
  const Value invasion = Call("GameBoot")["GameUser"].Get("CurInvasionInfo");
  // A boss score above 0 means that the day's boss fight is done, and the camps are then left
  // alone as well.
  if (!invasion.IsMap() || invasion.Get("DailyBossRewardScore").To<int>() > 0) return;
  // Taken from the history, so a bot goes on where it stopped: with 2 camps cleared, the camp with
  // DungeonID 2 is next and then the boss.
  campsCleared_ = invasion.Get("NormalBattleClearHistory").AsList().Count();
  stage_ = Stage::FightInvasion;
}

// The one stage that repeats itself: a camp that is won leaves stage_ as it is, so the next Step
// fights the next camp. From 0 cleared, that makes three steps for camps 0 to 2 and a fourth for
// the boss. A camp that is lost or refused ends the invasion, which keeps the stage from repeating
// forever.
void BotPlayers::FightInvasion() {
  constexpr int kCampsBeforeBoss = 3;
  if (campsCleared_ >= kCampsBeforeBoss) {
    stage_ = Stage::Summon;
    InvasionBattle("InvasionBossBattle", {{"SelectedCards", List<Value>()}});
  } else if (InvasionBattle("InvasionNormalBattle", {{"DungeonID", campsCleared_}})) {
    ++campsCleared_;
  } else {
    stage_ = Stage::Summon;
  }
}

// Starts, fights and reports one battle within a single step, unlike the other battles, whose end
// is a stage of its own. True only when the service accepted both calls and the battle was
// cleared.
bool BotPlayers::InvasionBattle(const std::string& mod, Dict params) {
  params.Set("MasterTableStamp", TableStamp());
  params.Set("BattleSettingIndex", 0);
  const Value started = Call(mod + "Start", params);
  if (started["ErrNo"] != "0") return false;
  // Passing the current stage_ keeps Fight from changing it, so the choice stays with
  // FightInvasion.
  Fight(MakeStandardEngine(started["BattleSeed"].AsMap()), stage_);
  if (!battle_->battleStatus->IsOver) battle_->Action(New<UserAction>("ActBattleEnd"));
  return Call(mod + "End", EndOf(*battle_->battleStatus, false))["ErrNo"] == "0" && battle_->battleStatus->Clear;
}
