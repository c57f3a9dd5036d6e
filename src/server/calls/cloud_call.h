#pragma once

#include "core/backend_protocol.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "server/accounts/accounts.h"
#include "server/http/parameters.h"
#include "server/store/database.h"

class GameService;
class PlayerStore;
class StoredPlayer;

// Something that a call did and that quests may count: what kind of deed, what it was about, and how often.
struct CountedDeed {
  std::string checkType;
  std::string condition;
  int64_t amount = 1;
};

// One call of a cloud function, inside its transaction. The function reads `params`, changes `user()` as it likes and
// adds keys of its own to `reply`. Whatever changed is then saved and put in the reply, under the keys that the
// caller's road reads. Anything thrown undoes all of it.
class CloudCall {
 public:
  CloudCall(GameService& service, Parameters params, std::optional<Session> session, CallRoad road);
  ~CloudCall();
  CloudCall(const CloudCall&) = delete;
  CloudCall& operator=(const CloudCall&) = delete;

  GameService& service;
  std::string function;  // the cloud function's name, when a game called one
  const Parameters params;
  const DateTime now;  // on the server's clock, which is universal time
  CallRoad road;       // set it when a screen applies the reply by itself, as another road would
  Dict reply;
  std::string callerAddress;  // for the limits on how often one may ask
  List<CountedDeed> deeds;    // for the player's quests, counted once the function has run
  // What the guilds' rooms are told once the call has committed: guild id, message type and body.
  List<std::tuple<std::string, std::string, Value>> guildNews;
  // What a call that is turned down still writes, in a transaction of its own once its changes have been undone: the
  // record of a battle end that the replay refused.
  List<std::function<void(Database&)>> keptWhenRefused;
  // The answer holds a secret that the store keeps only as a hash, so it is not kept for a repeat, which is a new ask.
  bool answersWithSecret = false;

  const Session& session() const;
  Database& database() const;
  Accounts& accounts() const;
  PlayerStore& players() const;

  Ref<UserInfo> user();  // the caller's player
  Dict& notes();         // what the server remembers of them and never sends
  // For a call that changes somebody else too. An unknown id is refused.
  Ref<UserInfo> OtherUser(const std::string& playerId);
  Dict& OtherNotes(const std::string& playerId);
  Ref<UserInfo> CreateUser();
  // The caller's player as the store keeps it, where `user` is that player; otherwise empty.
  Ref<StoredPlayer> StoredIfOwn(const Ref<UserInfo>& user);
  // Names a belonging of the caller that the call changed in place, for a save that looks at the named ones alone
  // (StoredPlayer::NamesChangesOf). Harmless in any other call.
  void ChangedInPlace(const Object& record);

  // Sets a key of `reply` to a map that BackendProtocol::Read gave for `text`, and sends the text as it stands in place
  // of writing the map again.
  void ReplyAsWritten(const std::string& key, Dict map, std::string text);
  // For the service, to write the result with.
  std::vector<WrittenMap> WrittenMaps() const;

  // The whole result of a typed call, in place of `reply`.
  void Return(Value result) { result_ = std::move(result); }

  // Turns the call down with a text key: as the "ErrNo" of a blocking call, and as a failed call on the other roads,
  // whose callers seldom read that.
  [[noreturn]] void Refuse(const std::string& errorKey) const;
  void Require(bool condition, const std::string& errorKey) const;
  // The same, but always as an "ErrNo", for a queued call whose screen shows it.
  [[noreturn]] void Decline(const std::string& errorKey) const;

  // The enabled row that a parameter names, or the call is refused.
  template <class Row>
  Ref<Row> RowOf(const List<Ref<Row>>& table, std::string_view parameter) const {
    const Ref<Row> row = FindByID(table, params.Int(parameter));
    if (!row || !row->Enabled) Parameters::Refuse(parameter, "the ID of an open entry");
    return row;
  }
  Ref<CardInfo> OwnedCard(std::string_view parameter);

  // For the service: saves every player that was touched and gives the result to send.
  Value Finish();
  // The result of a declined call, once its changes have been undone.
  Value DeclinedResult(const std::string& errorKey);
  void ForgetPlayers();
  // For the service, once the call's transaction has committed, with the number that the commit gave.
  void Committed(int64_t commit);

 private:
  List<std::pair<Value, std::string>> written_;  // each map, kept whole, with its text

  Ref<StoredPlayer> Touch(const std::string& playerId);
  Ref<StoredPlayer> OwnPlayer();

  std::optional<Session> session_;
  std::optional<Value> result_;
  Map<std::string, Ref<StoredPlayer>> touched_;
  List<std::string> saving_;  // the touched players whose save wrote to the store
};

// Thrown by CloudCall::Decline.
struct DeclinedCall : Error {
  using Error::Error;
};

// Who may call a function.
enum class Caller {
  Anyone,
  Login,   // any session that has not been superseded, also one without a player
  Player,  // the session that plays now
};

// A function that the game calls by name. Making one registers it; CLOUD_FUNCTION does that.
struct CloudFunction {  // [no-reflect]
  CloudFunction(const char* name, Caller caller, void (*run)(CloudCall&));
  static const CloudFunction* Find(std::string_view name);  // null for an unknown name
  static List<std::string> Names();                         // of every function, in no particular order

  Caller caller;
  void (*run)(CloudCall&);
};

// Defines the function that the game calls as "Name". Its body follows, and sees the CloudCall as `call`.
#define CLOUD_FUNCTION(Name) CLOUD_FUNCTION_FOR(Caller::Player, Name)
#define CLOUD_FUNCTION_FOR(caller, Name)                              \
  static void Run##Name(CloudCall& call);                             \
  static const CloudFunction kCloud##Name(#Name, caller, &Run##Name); \
  static void Run##Name(CloudCall& call)
