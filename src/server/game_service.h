#pragma once

#include <mutex>

#include "data/master/master_source.h"
#include "server/accounts/accounts.h"
#include "server/calls/kept_answers.h"
#include "server/calls/shop_goods.h"
#include "server/http/web_messages.h"
#include "server/players/player_store.h"
#include "server/store/database.h"

class CloudCall;
struct CloudFunction;
class HousePlayers;
class Parameters;
class ServerRulesHost;
class StartedBattles;

struct ServiceOptions {  // [no-reflect]
  std::string dataFolder;
  std::string contentFolder;  // holds master/, server/ and cdn/
  std::string address;        // where callers reach the server; links in mails point there
  int bots = 0;               // the other players that the server seats, who play their day once it has started

  // Asks a sign-in provider whose auth data this is, and gives their id with that provider; nothing when the provider
  // does not vouch for it. Without a verifier every provider is refused: the caller's word alone logs nobody in.
  std::function<std::optional<std::string>(const std::string& provider, const Dict& authData)> verifyProvider;

  // Gives `work` the turns of the answering thread while no call waits, again and again until it gives false: the
  // seated players play their day in them, between the players' calls. Without it they play it all as the service
  // starts, before its first answer.
  std::function<void(std::function<bool()> work)> whenIdle;
  std::function<void()> botsPlayed;  // told once the seated players have played their day

  // Runs slow work, such as a password's hash, away from the thread that answers, and then `then` back on that thread.
  // Without it both run at once, in place.
  std::function<void(std::function<void()> work, std::function<void()> then)> offload;

  // The live rooms beside the backend, when it runs them: their address, and the passes that let a player in.
  std::string roomAddress;
  class RoomTickets* roomTickets = nullptr;
  class HeardLines* heardChat = nullptr;  // what the world chat's rooms said lately, which a report names
  std::function<void(const std::string& playerId)> forfeitLiveMatch;  // the live match the player is in is lost
  // The seat that the player holds in a live match ("roomId", "sessionId", "mod"), or an empty dictionary.
  std::function<Dict(const std::string& playerId)> liveSeatOf;
  // A house player says a line in a channel of the world chat, seated there as a game would be.
  std::function<void(const std::string& playerId, const std::string& channel, const std::string& line)> houseChat;
  // The same in the player's guild's room, with the pass that "GetPvPLobbyAddress" gave the player; an empty line
  // only seats the player there.
  std::function<void(const std::string& playerId, const std::string& guildId, const std::string& ticket,
                     const std::string& line)>
      houseGuildChat;
  // Opens a guild battle's rooms, unless they are open.
  std::function<void(const struct GuildBattleSetup& setup)> openGuildBattle;
  // Tells a guild's room what a committed call did there (a "GuildLog", a "QuestInfo").
  std::function<void(const std::string& guildId, const std::string& type, const Value& body)> guildNews;
};

// What a request needs done away from the answering thread before it can be answered. `work` must not touch the
// store; `finish` opens a transaction of its own.
struct SlowStep {  // [no-reflect]
  std::function<void()> work;
  std::function<Dict()> finish;
};

// The whole backend behind one function from request to reply. Each request is one transaction. Requests may be
// answered on several threads at once, each with its own connection to the store.
//
// It installs the master data and the RulesHost and puts the clock on universal time, so a process has one at most
// and cannot also be a game.
class GameService {  // [no-reflect]
 public:
  explicit GameService(ServiceOptions options);
  ~GameService();

  // Never throws. The first runs a request's slow step in place; the second hands it to `offload` and answers when it
  // is done, so that other requests are answered meanwhile.
  WebReply Handle(const WebRequest& request);
  void Handle(const WebRequest& request, std::function<void(WebReply)> respond);

  // Runs `work` as a call of that player, in a transaction of its own that holds the write lock, for the live rooms.
  // On any thread but one that runs a transaction already. Throws what the work throws, having undone it.
  Value RunForPlayer(const std::string& playerId, const std::function<Value(CloudCall&)>& work);

  // A file of content/server, with the keys of the data folder's file of that name laid over it.
  Dict ReadSettings(const std::string& fileName) const;
  // The content tags of the features that the operators have switched off in the games ("BlockContents" of
  // admin_data.json), read at every call; none when the switch is not a list of texts, which is logged.
  std::optional<List<Value>> BlockedContents() const;

  StartedBattles& startedBattles() { return *startedBattles_; }

  // The written answer to a request for master data that was answered before alike; null otherwise. From any thread,
  // without the store, so that the master data costs the thread that reads the sockets next to nothing.
  std::shared_ptr<const std::string> KeptMasterDataAnswer(const WebRequest& request);
  // The lane of the service's threads that a request's work goes to (CallLanes): its session's, or without one its
  // connection's. The calls with a token that is not of a live session share one lane. From any thread.
  static constexpr const char* kUnknownSessionsLane = "unknown sessions";
  std::string LaneOf(const WebRequest& request);

  const ServiceOptions options;
  const MasterSource master;
  ShopGoods goods;    // content/server's goods tables, which the master data leaves out; a test may change them
  const Dict config;  // the remote configuration, which anyone may read
  Database database;
  Accounts accounts;
  PlayerStore players;

 private:
  void TellGuilds(const CloudCall& call) const;  // once its transaction has committed
  // Once its transaction has been undone.
  void KeepThroughRefusal(const CloudCall& call, const std::optional<KeptAnswers::Press>& press,
                          const KeptAnswers::Answer& refusal);
  std::string AnswerAgain(const KeptAnswers::Answer& kept, const Session& session);
  static std::string WithSessionToken(std::string written, const std::optional<std::string>& token);
  WebReply Route(const WebRequest& request, std::optional<SlowStep>& slow);
  void Answer(const WebRequest& request, std::function<void(WebReply)> respond, bool inPlace);
  WebReply ServeContent(std::string_view escapedName) const;
  WebReply ConfirmMail(const WebRequest& request);
  WebReply QuerySocialGraph(const WebRequest& request);
  Dict HandleAccountRequest(std::string_view route, const WebRequest& request, std::optional<SlowStep>& slow);
  SlowStep LogIn(const Credentials& credentials, const std::string& callerAddress, const std::string& device);
  SlowStep SignUp(const Credentials& credentials);
  Dict OpenSession(const std::string& accountId);
  std::string CallFunction(std::string_view name, const WebRequest& request);  // the answer, written
  std::string CallFunction(const CloudFunction& function, std::string_view name, const WebRequest& request,
                           Database::Transaction::Lock lock);
  std::string MasterDataAnswer(const CloudFunction& function, const WebRequest& request);
  std::string MasterPackageKey(const Parameters& params) const;
  std::optional<std::string> StopAnswer(const CloudFunction& function, const Session& session, bool blocking) const;
  Dict RunFunction(const CloudFunction& function, std::string_view name, CloudCall& call,
                   const std::optional<Session>& session);
  std::optional<Dict> FindStopReason(const Session& session, bool mustBePlaying) const;
  std::string VerifiedProviderUser(const Parameters& params) const;
  Session Authenticate(const WebRequest& request);
  void GiveHousePlayersTheirTurn();
  void SeatBots();

  std::unique_ptr<ServerRulesHost> rulesHost_;
  std::unique_ptr<HousePlayers> housePlayers_;
  std::unique_ptr<StartedBattles> startedBattles_;
  std::recursive_mutex housePlayersTurns_;  // they take one at a time, and their own calls may give them one
  static constexpr int kMostMasterPackages = 16;
  std::mutex masterAnswersMutex_;
  Map<std::string, std::shared_ptr<const std::string>> masterAnswers_;  // by the tables that they hold, oldest first
};
