/*
 * Carries one cloud function from its lookup by name to its saved result. A player is loaded at
 * the first touch and kept in `touched_`, so the function, the save and the reply work on the same
 * object. Finish saves those players and lists in `saving_` the ones whose rows were written. They
 * stay there until Committed or ForgetPlayers settles them, or the destructor reports them undone.
 */
#include "server/calls/cloud_call.h"

#include "server/calls/state_reply.h"
#include "server/game_service.h"
#include "server/players/player_store.h"

namespace {

// A static inside the function is built at its first use. The registering constants of other
// source files run before main in no fixed order among files, so a plain global might not exist
// yet.
Map<std::string, const CloudFunction*>& Registry() {
  static Map<std::string, const CloudFunction*> functions;
  return functions;
}

}  // namespace

// The registry keeps the bare pointer, so a CloudFunction must live as long as names are looked
// up; the macro makes it static.
CloudFunction::CloudFunction(const char* name, Caller caller, void (*run)(CloudCall&)) : caller(caller), run(run) {
  Registry().Add(name, this);
}

const CloudFunction* CloudFunction::Find(std::string_view name) { return Registry().GetOr(name); }

List<std::string> CloudFunction::Names() { return Registry().Keys(); }

// `now` is read once, so every deadline checked in the call is measured against the same instant.
CloudCall::CloudCall(GameService& service, Parameters params, std::optional<Session> session, CallRoad road)
    : service(service), params(std::move(params)), now(DateTime::UtcNow()), road(road), session_(std::move(session)) {}

// Players still listed here were neither committed nor forgotten, as when an exception ends the
// call; after either, the list is empty.
CloudCall::~CloudCall() {
  for (const std::string& playerId : saving_) players().Undone(playerId);
}

const Session& CloudCall::session() const {
  if (!session_) throw NullError("a public function has no session");
  return *session_;
}

Database& CloudCall::database() const { return service.database; }
Accounts& CloudCall::accounts() const { return service.accounts; }
PlayerStore& CloudCall::players() const { return service.players; }

Ref<UserInfo> CloudCall::user() { return OwnPlayer()->user; }
Dict& CloudCall::notes() { return OwnPlayer()->notes; }

Ref<UserInfo> CloudCall::OtherUser(const std::string& playerId) {
  Require(players().Exists(playerId), "USER_NOT_FOUND");
  return Touch(playerId)->user;
}

Dict& CloudCall::OtherNotes(const std::string& playerId) {
  Require(players().Exists(playerId), "USER_NOT_FOUND");
  return Touch(playerId)->notes;
}

// The right side of the assignment runs first, so a missing session throws in session() before
// `session_` is dereferenced. The new id must be in the session before user() can find the player.
Ref<UserInfo> CloudCall::CreateUser() {
  session_->account.playerId = players().Create(session().account.id)->user->objectId;
  return user();
}

void CloudCall::Refuse(const std::string& errorKey) const {
  if (road == CallRoad::Blocking) Decline(errorKey);
  throw Refusal(errorKey);
}

void CloudCall::Require(bool condition, const std::string& errorKey) const {
  if (!condition) Refuse(errorKey);
}

void CloudCall::Decline(const std::string& errorKey) const { throw DeclinedCall(errorKey); }

// Gives null where OwnPlayer would throw, for a call without a session or an account without a
// player.
Ref<StoredPlayer> CloudCall::StoredIfOwn(const Ref<UserInfo>& user) {
  if (!session_ || session_->account.playerId.empty()) return nullptr;
  const Ref<StoredPlayer> own = OwnPlayer();
  return own->user == user ? own : nullptr;
}

void CloudCall::ChangedInPlace(const Object& record) {
  if (const Ref<StoredPlayer> own = StoredIfOwn(user())) own->Changed(record);
}

Ref<CardInfo> CloudCall::OwnedCard(std::string_view parameter) {
  const Ref<CardInfo> card = user()->GetCardInfo(params.Int(parameter));
  if (!card) Parameters::Refuse(parameter, "the ID of an owned card");
  return card;
}

Value CloudCall::Finish() {
  Dict result{{"ErrNo", "0"}};
  for (const auto& [playerId, player] : touched_) {
    // The row counter shows whether this save wrote anything; a player whose save wrote nothing
    // needs no commit or undo.
    const int64_t rowsBefore = database().RowsWritten();
    const PlayerChanges changes = player->Save(database());
    if (database().RowsWritten() != rowsBefore && !saving_.Contains(playerId)) {
      players().Saving(playerId);
      saving_.Add(playerId);
    }
    // Other players are saved too, but only the caller's changes enter the result.
    if (session_ && playerId == session_->account.playerId) AddChangedState(result, *player->user, changes, road);
  }
  // A typed result replaces the whole reply, yet only after the saves above.
  if (result_) return *result_;
  for (const auto& [key, value] : reply) result.Set(key, value);
  // Every answer on the road whose replies the game reads for it tells what is switched off, so that a change reaches
  // the game with its next such call (its operators' data is fetched that way every five minutes).
  if (session_ && road == CallRoad::Blocking) {
    if (auto blocked = service.BlockedContents()) result.Set("BlockContents", std::move(*blocked));
  }
  result.Set("ServerTime", now);
  return result;
}

void CloudCall::ReplyAsWritten(const std::string& key, Dict map, std::string text) {
  reply.Set(key, std::move(map));
  written_.Add({reply[key], std::move(text)});
}

// The pointers lead into the maps that `written_` holds, so they must not outlive the call.
std::vector<WrittenMap> CloudCall::WrittenMaps() const {
  std::vector<WrittenMap> maps;
  for (const auto& [map, text] : written_.Items()) maps.push_back({&map.AsMap(), text});
  return maps;
}

// ForgetPlayers has to come first: user() then loads the player again, while a player still in
// `touched_` would show the undone changes.
Value CloudCall::DeclinedResult(const std::string& errorKey) {
  Dict result{{"ErrNo", errorKey}, {"ServerTime", now}};
  // A game that asks for what it cannot have has often missed a reply, so it gets the truth.
  if (session_ && players().Exists(session_->account.playerId)) result.Set("GameUser", PlayerRecords::Profile(*user()));
  return result;
}

void CloudCall::ForgetPlayers() {
  for (const std::string& playerId : saving_) players().Undone(playerId);
  saving_.Clear();
  for (const std::string& playerId : touched_.Keys()) players().Forget(playerId);
  touched_.Clear();
}

void CloudCall::Committed(int64_t commit) {
  for (const std::string& playerId : saving_) players().Committed(playerId, commit);
  saving_.Clear();
}

// Loading once matters because Finish saves only the object kept here.
Ref<StoredPlayer> CloudCall::Touch(const std::string& playerId) {
  if (!touched_.Contains(playerId)) touched_.Add(playerId, players().Load(playerId));
  return touched_[playerId];
}

Ref<StoredPlayer> CloudCall::OwnPlayer() {
  const std::string& playerId = session().account.playerId;
  if (playerId.empty()) throw Refusal("the account has no player yet", HttpStatus::kForbidden);
  return Touch(playerId);
}
