/*
 * Runs a set of server-side accounts that befriend a player, join their raids and trade stamina
 * with them, through the same request handler that serves games. `TakeTurn` drives it: the first
 * turn runs `Start`, which logs the members in, and then each member in order handles friend
 * requests, fights and visits the feed. Each member's session token goes with its requests in
 * `Call` and `GraphEdges`. Who has been asked for friendship is kept in a file in the data folder,
 * so it outlasts a restart. A refused request comes back as a null value or an empty list, and the
 * turn goes on.
 */
#include "server/players/house_players.h"

#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/model/battle_seed.h"
#include "battle/model/user_action.h"
#include "core/backend_protocol.h"
#include "core/record_copy.h"
#include "core/social_queries.h"
#include "data/master/const_value.h"
#include "data/master/gacha_shop_price.h"
#include "data/master/master_table.h"
#include "data/player/raid_records.h"
#include "server/game_service.h"

namespace {

// No sign-in provider has this name, so nobody can log in as one of them.
constexpr const char* kProvider = "vorendal-house";
constexpr int kRaidBlows = 12;  // a house player's raid battle: this many attacks, or fewer when they fall

}  // namespace

HousePlayers::HousePlayers(GameService& service) : service_(service) {}

// Members are known only once `Start` has added them; before that the answer is false for
// everyone.
bool HousePlayers::IsHousePlayer(const std::string& playerId) const {
  return members_.Any([&](const Member& member) { return member.playerId == playerId; });
}

// Hands the request straight to the service and waits for its reply. Any status but 200 gives a
// null value, so callers that read the result test it with IsMap first.
Value HousePlayers::Call(const Member& member, const std::string& function, const Dict& params) {
  WebRequest request{.path = "/backend/functions/" + function, .body = BackendProtocol::Write(params)};
  request.headers.Set(Text::ToLower(BackendProtocol::kApplicationIdHeader),
                      std::string(BackendProtocol::kApplicationIds[0]));
  request.headers.Set(Text::ToLower(BackendProtocol::kSessionHeader), member.token);
  request.headers.Set(Text::ToLower(BackendProtocol::kRoadHeader), "Queue");
  const WebReply reply = service_.Handle(request);
  return reply.status == 200 ? BackendProtocol::Read(reply.body).Get("result") : Value();
}

// Gives mails of every type; the caller picks out the friend requests.
List<Value> HousePlayers::FriendRequests(const Member& member) {
  return GraphEdges(member, "{ userMails(to: \"" + member.playerId + "\") }", "userMails");
}

// `root` must be the field that the query asks for, since the edges are read from under that name
// in the reply. A refusal or a reply without edges gives an empty list, so callers can loop over
// it untested.
List<Value> HousePlayers::GraphEdges(const Member& member, const std::string& query, const std::string& root) {
  WebRequest request{.path = "/graphql/", .body = ToJson(Dict{{"query", query}})};
  request.headers.Set(Text::ToLower(BackendProtocol::kApplicationIdHeader),
                      std::string(BackendProtocol::kApplicationIds[0]));
  request.headers.Set(Text::ToLower(BackendProtocol::kSessionHeader), member.token);
  const WebReply reply = service_.Handle(request);
  if (reply.status != 200) return {};
  const Value edges = ParseJson(reply.body).Get("data").Get(root).Get("edges");
  return edges.IsList() ? edges.AsList() : List<Value>();
}

// Each one plays as a new player would: made, named, and then seen every time the server starts.
void HousePlayers::Start() {
  // Set before the work, so the members are made once: a second run would add them all again. One
  // that fails to boot stays out until the server's next start.
  started_ = true;
  const Dict settings = service_.ReadSettings("house_players.json");
  const Value players = settings.GetOr("Players", List<Value>());  // held: the walk reads into it
  for (const Value& entry : players.AsList()) {
    // Befriends has to be a real boolean; a missing or differently typed entry counts as false.
    Member member{.name = entry["Name"].AsText(),
                  .befriends = entry.Get("Befriends").IsBool() && entry["Befriends"].To<bool>()};
    {
      // The account and its session are stored together or not at all. The inner scope ends the
      // transaction before the first call goes through the service.
      Database::Transaction transaction(service_.database);
      const std::string accountId = service_.accounts.LogInWithProvider(kProvider, member.name);
      member.token = service_.accounts.OpenSession(accountId);
      transaction.Commit();
    }
    // The reply is not looked at, because on later starts the user is already there; the boot
    // below shows whether there is one to play.
    Call(member, "CreateUser");
    const Value booted = Call(member, "GameBoot");
    if (!booted.IsMap()) continue;
    member.playerId = booted["GameUser"]["objectId"].AsText();
    // A "#" in the nickname marks a member that has been named, so the name and status message are
    // not sent again at each start.
    if (!Text::Contains(booted["GameUser"].Get("Nickname").ToString(), "#")) {
      Call(member, "SetNickname", {{"Nickname", member.name}});
      Call(member, "SetStatusMsg", {{"msgText", entry.Get("StatusMsg").ToString()}});
    }
    Call(member, "FetchUserMail", {{"TimeZoneOffset", 0}});  // seen now, so that searches and lists put them first
    // Counted before the member is added, which gives 0, 1, 2, 0 and so on. A member that failed
    // to boot uses up no number.
    member.lead = members_.Count() % 3;
    members_.Add(std::move(member));
  }
}

// Reads the file afresh instead of using the copy that `TakeTurn` holds, which lacks what earlier
// members wrote in the same turn. Each member's id leads to a list of player ids, such as {"m1":
// ["p1", "p2"]}, and the whole file is replaced at once.
void HousePlayers::RememberAsked(const Member& member, const std::string& playerId) {
  const std::string path = service_.options.dataFolder + "/house_players_asked.json";
  Dict asked = File::Exists(path) ? ParseJson(File::Read(path)).AsMap() : Dict();
  List<Value> ids = asked.GetOr(member.playerId, List<Value>()).AsList();
  ids.Add(playerId);
  asked.Set(member.playerId, ids);
  File::WriteAtomic(path, ToJson(asked));
}

void HousePlayers::TakeTurn(const std::string& playerId) {
  // The members' own calls pass through the service, so a turn that is asked for while one is
  // running ends here instead of nesting.
  if (busy_ || playerId.empty() || IsHousePlayer(playerId)) return;
  busy_ = true;
  // Clears the flag on every way out, an exception included; otherwise no later turn would run.
  const ScopeExit done([this] { busy_ = false; });
  // Runs with the flag already set, as `Start` makes calls too, at a time when `IsHousePlayer`
  // does not know the members yet.
  if (!started_) Start();
  const std::string path = service_.options.dataFolder + "/house_players_asked.json";
  // One reading serves the whole turn, because each member looks only at its own entry, and does
  // so before adding to it.
  const Dict asked = File::Exists(path) ? ParseJson(File::Read(path)).AsMap() : Dict();
  for (const Member& member : members_) {
    for (const Value& edge : FriendRequests(member)) {
      if (edge["node"].Get("Type").ToString() != "FriendRequest") continue;
      Call(member, "AcceptFriend", {{"MailObjectId", edge["node"]["objectId"]}});
    }
    const bool askedBefore = asked.GetOr(member.playerId, List<Value>()).AsList().Contains(Value(playerId));
    if (member.befriends && !askedBefore) {
      Call(member, "FriendRequest", {{"ObjId", playerId}});
      // Noted whatever the server replied, so each member asks a player once and a refusal is not
      // followed by another request.
      RememberAsked(member, playerId);
    }
    FightRaids(member, playerId);
    ShareTheFeed(member, playerId);
  }
}

// Lives on the news feed as a friend does: takes the day's free summon, whose good draws the server tells of, answers
// the player's stamina request and asks for stamina in turn. The server refuses what is not due, and that is all.
void HousePlayers::ShareTheFeed(const Member& member, const std::string& playerId) {
  Call(member, "BuyGacha", {{"GachaShopID", CardGachaShop::FREE_GACHA_ID}, {"GachaType", "Single"}});
  const std::string query =
      SocialQueries::StaminaQuery(MasterTable::Const()->StaminaReqNewsFeedGQL, {playerId}, member.playerId);
  for (const Value& edge : GraphEdges(member, query, "socialPosts")) {
    const Value post = edge["node"];
    // Answers only this player's own posts that are still open. A post without a boolean Expired
    // counts as open.
    if (post["Author"]["objectId"] != playerId || (post.Get("Expired").IsBool() && post["Expired"].To<bool>()))
      continue;
    Call(member, "SendStamina", {{"postId", post["objectId"]}});
  }
  Call(member, "StaminaRequest");
}

// One battle against the first running raid of that player that is open to this member, played as a game would.
void HousePlayers::FightRaids(const Member& member, const std::string& playerId) {
  const Value list = Call(member, "GetRaidList");
  if (!list.IsMap()) return;
  // Taken once, so that all raids in the list are judged against the same moment.
  const DateTime now = DateTime::UtcNow();
  for (const Value& entry : list.Get("RaidList").AsList()) {
    const Ref<UserRaid> raid = Util::RecordFrom<UserRaid>(entry);
    if (raid->OwnerObjectID != playerId || !raid->OpenToFriends || !raid->IsRunning(now)) continue;
    const Value start = Call(member, "RaidStart",
                             {{"RaidObjectID", raid->objectId},
                              {"SelectedCards", List<Value>()},
                              {"MasterTableStamp", MasterTable::Instance().TimeStamp.value_or("")},
                              {"BattleSettingIndex", 0}});
    // A refused start ends the member's raiding for this turn; the later raids in the list are not
    // tried.
    if (!start.IsMap() || !start.Contains("BattleSeed")) return;
    // The battle is played out here, from the seed that the server gave, with the same engine
    // class that the server's headers offer.
    auto engine = New<GameMaster>(GameMaster::GenerateBattleStatus(Util::RecordFrom<BattleSeed>(start["BattleSeed"])));
    engine->Action(New<UserAction>("GameStart", 0));
    // Each leads with a slot of its own, as players' hands differ.
    const int lead = member.lead;
    for (int blow = 0; blow < kRaidBlows && engine->IsUserAlive() && !engine->battleStatus->IsOver; ++blow) {
      // When the member's own slot is refused, slot 0 is tried: a lead of 2 tries 2, then 0. If
      // both are refused no attack is left to make, and the battle stops early.
      if (!engine->Action(New<UserAction>("Attack", lead)) && !engine->Action(New<UserAction>("Attack", 0))) break;
    }
    // Read after the last blow, so the turn, the stage and the recorded actions sent below are
    // those of the battle as it ended.
    const Ref<BattleSnapShot> end = engine->battleStatus;
    Call(member, "RaidEnd",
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
    return;
  }
}
