#include "server/game_service.h"

#include "server/players/house_players.h"

#include "data/master/master_package.h"

#include "server/accounts/secrets.h"
#include "server/calls/battle_road.h"
#include "server/calls/cloud_call.h"
#include "server/calls/deed_witness.h"
#include "server/calls/graph_queries.h"
#include "server/calls/kept_answers.h"
#include "server/calls/mail_box.h"
#include "server/calls/quest_book.h"
#include "server/players/bot_players.h"
#include "server/server_rules_host.h"

using namespace BackendProtocol;

namespace {

// The turn that the house players get once this thread's call is answered: they answer the player who asked.
thread_local std::string housePlayersTurnFor;

constexpr std::string_view kMasterDataFunction = "FetchUpdatedMasterData3";
constexpr size_t kLongestDeviceId = 128;

// Runs `work` with a transaction whose lock comes at its first write, and again with the lock from the start when that
// met a conflict.
template <class Work>
auto WithRetry(const Work& work) {
  try {
    return work(Database::Transaction::Lock::AtFirstWrite);
  } catch (const Database::Conflict&) {
    return work(Database::Transaction::Lock::Now);  // which meets no conflict
  }
}

WebReply Guarded(const std::function<WebReply()>& answer) {
  try {
    return answer();
  } catch (const Refusal& refusal) {
    return WebReply::Failure(refusal.Status(), refusal.what());
  } catch (const std::exception& error) {
    Log::Exception(error);
    return WebReply::Failure(HttpStatus::kServerError, "SERVER_ERROR");
  }
}

constexpr std::string_view kConfirmPath = "/confirm";
constexpr std::string_view kFunctionsRoute = "functions/";

// What follows "/word/" in the path.
std::optional<std::string_view> Below(std::string_view path, std::string_view word) {
  const std::string prefix = Format("/{0}/", word);
  return path.starts_with(prefix) ? std::optional(path.substr(prefix.size())) : std::nullopt;
}

void RequireMethod(const WebRequest& request, std::string_view method) {
  if (request.method != method) throw Refusal(Format("this route takes {0}", method), HttpStatus::kWrongMethod);
}

// A web page cannot send this header to another origin, so it also keeps pages in the player's browser out.
void RequireGameRequest(const WebRequest& request) {
  RequireMethod(request, "POST");
  if (std::ranges::find(kApplicationIds, request.Header(kApplicationIdHeader)) == kApplicationIds.end()) {
    throw Refusal("unknown application id", HttpStatus::kForbidden);
  }
}

CallRoad RoadOf(const WebRequest& request) {
  const std::string name = request.Header(kRoadHeader);
  for (const CallRoad road : EnumValues<CallRoad>()) {
    if (name == EnumName(road)) return road;
  }
  return CallRoad::Direct;
}

MasterSource LoadMasterData(const std::string& contentFolder) {
  Clock::SetZone(TimeSpan{});  // before any date is read
  MasterSource source = MasterSource::Load(contentFolder + "/master");
  source.InstallInto(MasterTable::Instance());
  return source;
}

}  // namespace

GameService::GameService(ServiceOptions serviceOptions)
    : options(std::move(serviceOptions)),
      master(LoadMasterData(options.contentFolder)),
      goods(ShopGoods::Load(options.contentFolder + "/server")),
      config(ReadSettings("remote_config.json")),
      database(options.dataFolder + "/vorendal.sqlite", Database::Kind::Service),
      accounts(database, {options.dataFolder + "/outbox", options.address + std::string(kConfirmPath)}),
      players(database),
      rulesHost_(std::make_unique<ServerRulesHost>()),
      housePlayers_(std::make_unique<HousePlayers>(*this)),
      startedBattles_(std::make_unique<StartedBattles>()) {
  database.Migrate(ServerSchema());
  accounts.LoadLiveTokens();  // before the listener takes a call (LaneOf)
  SeatBots();
}

void GameService::SeatBots() {
  if (options.bots <= 0) return;
  const auto bots = std::make_shared<BotPlayers>(*this, options.bots);
  const auto step = [this, bots] {
    bool more = false;
    try {
      more = bots->Step();
    } catch (const std::exception& error) {
      Log::Exception(error);  // the rest of the day is not played; the players' calls are answered all the same
    }
    if (!more && options.botsPlayed) options.botsPlayed();
    return more;
  };
  if (!options.whenIdle) {
    while (step()) continue;
    return;
  }
  options.whenIdle(step);
}

GameService::~GameService() { Clock::SetZone(std::nullopt); }

Dict GameService::ReadSettings(const std::string& fileName) const {
  Dict settings;
  for (const std::string& path : {options.contentFolder + "/server/" + fileName, options.dataFolder + "/" + fileName}) {
    if (!File::Exists(path)) continue;
    try {
      const Value file = ParseJson(File::Read(path));
      for (const auto& [key, value] : file.AsMap()) settings.Set(key, value);
    } catch (const Error& error) {
      throw FormatError(Format("{0}: {1}", path, error.what()));
    }
  }
  return settings;
}

std::optional<List<Value>> GameService::BlockedContents() const {
  const Value tags = ReadSettings("admin_data.json").GetOr("BlockContents", List<Value>());
  if (tags.IsList() && tags.AsList().All([](const Value& tag) { return tag.IsText(); })) return tags.AsList();
  Log::Error("admin_data.json: \"BlockContents\" is not a list of content tags, so the games keep what they block");
  return std::nullopt;
}

WebReply GameService::Handle(const WebRequest& request) {
  WebReply reply;
  Answer(request, [&](WebReply answer) { reply = std::move(answer); }, true);
  return reply;
}

void GameService::Handle(const WebRequest& request, std::function<void(WebReply)> respond) {
  Answer(request, std::move(respond), false);
}

void GameService::Answer(const WebRequest& request, std::function<void(WebReply)> respond, bool inPlace) {
  std::optional<SlowStep> slow;
  WebReply reply = Guarded([&] {
    try {
      return Route(request, slow);
    } catch (...) {
      slow.reset();  // what it began was not kept
      throw;
    }
  });
  if (!slow) {
    respond(std::move(reply));
    return GiveHousePlayersTheirTurn();
  }

  const auto step = std::make_shared<SlowStep>(std::move(*slow));
  const auto failure = std::make_shared<std::exception_ptr>();
  auto work = [step, failure] {
    try {
      step->work();
    } catch (...) {
      *failure = std::current_exception();
    }
  };
  auto then = [step, failure, respond = std::move(respond)] {
    respond(Guarded([&] {
      if (*failure) std::rethrow_exception(*failure);
      return WebReply{.body = Write(step->finish())};
    }));
  };
  if (inPlace || !options.offload) {
    work();
    then();
  } else {
    options.offload(std::move(work), std::move(then));
  }
}

WebReply GameService::Route(const WebRequest& request, std::optional<SlowStep>& slow) {
  if (const auto name = Below(request.path, kContentMount)) {
    RequireMethod(request, "GET");
    return ServeContent(*name);
  }
  if (request.path == kConfirmPath) return ConfirmMail(request);
  if (Below(request.path, kGraphMount)) return QuerySocialGraph(request);

  const auto route = Below(request.path, kBackendMount);
  if (!route) throw Refusal("there is no such route", HttpStatus::kNotFound);
  RequireGameRequest(request);
  if (*route == "config") return {.body = Write(Dict{{"result", config}})};
  if (route->starts_with(kFunctionsRoute)) {
    return {.body = CallFunction(route->substr(kFunctionsRoute.size()), request)};
  }
  return {.body = Write(HandleAccountRequest(*route, request, slow))};
}

WebReply GameService::ServeContent(std::string_view escapedName) const {
  std::string name;
  try {
    name = Url::Unescape(escapedName);
  } catch (const FormatError&) {
    throw Refusal("the file name is malformed");
  }
  if (!File::StaysInside(name)) throw Refusal("the file name leaves the content folder");
  const std::string path = File::JoinInside(options.contentFolder + "/cdn", name);
  auto bytes = File::IsFolder(path) ? std::nullopt : File::TryRead(path);
  if (!bytes) throw Refusal("there is no such file", HttpStatus::kNotFound);
  return {.contentType = "application/octet-stream", .body = std::move(*bytes)};
}

WebReply GameService::ConfirmMail(const WebRequest& request) {
  RequireMethod(request, "GET");
  Database::Transaction transaction(database);
  accounts.ConfirmMail(Text::Split(request.query, "token=").Last());
  transaction.Commit();
  return {.contentType = "text/plain", .body = "Your address is confirmed. Go back to Vorendal and press OK.\n"};
}

// Not a query engine: it knows the game's queries, and answers them for the session's player alone.
WebReply GameService::QuerySocialGraph(const WebRequest& request) {
  RequireGameRequest(request);
  const Session session = Authenticate(request);
  if (session.superseded) throw Refusal(kLoggedInElsewhere, HttpStatus::kForbidden);
  const Account& account = session.account;
  const std::string query = Parameters::FromBody(request.body).Text("query", 16 * 1024);
  if (account.banned || account.playerId.empty())
    throw Refusal("there is no player to ask for", HttpStatus::kForbidden);
  if (!Text::Contains(query, "userMails")) {
    return WithRetry([&](Database::Transaction::Lock lock) {
      Database::Transaction transaction(database, lock);
      players.CatchUpWithOutsideEdits();
      WebReply reply{.body = ToJson(AnswerGraphQuery(*this, account.playerId, query))};
      transaction.Commit();
      return reply;
    });
  }
  if (!Text::Contains(query, account.playerId)) {
    throw Refusal("only the player's own mails can be read", HttpStatus::kForbidden);
  }
  const auto edges =
      MailBox(*this, account.playerId).FromPlayers().Select([](const Dict& mail) { return Dict{{"node", mail}}; });
  return {.body = ToJson(Dict{{"data", Dict{{"userMails", Dict{{"edges", edges}}}}}})};
}

Dict GameService::HandleAccountRequest(std::string_view route, const WebRequest& request,
                                       std::optional<SlowStep>& slow) {
  const Parameters params = Parameters::FromBody(request.body);
  const auto credentials = [&] { return Credentials{params.Text("username"), params.Text("password")}; };
  const auto describe = [&](const std::string& id) {
    return Dict{{"result", true}, {"account", accounts.Describe(id)}};
  };

  Database::Transaction transaction(database);
  Dict answer;
  if (route == "signup") {
    slow = SignUp(credentials());
  } else if (route == "login") {
    const std::string device = request.Header(kDeviceHeader);
    if (device.size() > kLongestDeviceId) throw Refusal("the device id is too long");
    slow = LogIn(credentials(), request.peer, device);
  } else if (route == "login-with") {
    answer = OpenSession(accounts.LogInWithProvider(params.Text("provider"), VerifiedProviderUser(params)));
  } else if (route == "logout") {
    accounts.CloseSession(Authenticate(request));
    answer = {{"result", true}};
  } else if (route == "account" || route == "link" || route == "unlink") {
    const Session session = Authenticate(request);
    if (session.superseded) throw Refusal(kInvalidSession, HttpStatus::kUnauthorized);
    const std::string id = session.account.id;
    if (route == "link") accounts.LinkProvider(id, params.Text("provider"), VerifiedProviderUser(params));
    if (route == "unlink") accounts.UnlinkProvider(id, params.Text("provider"));
    answer = describe(id);
    if (const auto renewed = accounts.RenewIfDue(session)) answer.Set("sessionToken", *renewed);
  } else {
    throw Refusal("there is no such route", HttpStatus::kNotFound);
  }
  transaction.Commit();
  return answer;
}

Dict GameService::OpenSession(const std::string& accountId) {
  Dict answer{{"result", true}, {"account", accounts.Describe(accountId)}};
  answer.Set("sessionToken", accounts.OpenSession(accountId));
  return answer;
}

// The attempt is counted before the password is checked, and its outcome afterwards, each in a transaction of its own.
SlowStep GameService::LogIn(const Credentials& credentials, const std::string& callerAddress,
                            const std::string& device) {
  const auto attempt =
      std::make_shared<Accounts::LoginAttempt>(accounts.BeginLogIn(credentials, callerAddress, device));
  const auto matches = std::make_shared<bool>(false);
  return {.work = [attempt, matches] { *matches = !attempt->acceptedId && Accounts::PasswordMatches(*attempt); },
          .finish =
              [this, attempt, matches] {
                Database::Transaction transaction(database);
                Dict answer;
                try {
                  answer = OpenSession(accounts.FinishLogIn(*attempt, *matches));
                } catch (const Refusal&) {
                  transaction.Commit();  // the failure stays counted
                  throw;
                }
                transaction.Commit();
                return answer;
              }};
}

SlowStep GameService::SignUp(const Credentials& credentials) {
  accounts.BeginSignUp(credentials);
  const auto hash = std::make_shared<std::string>();
  return {.work = [credentials, hash] { *hash = Secrets::HashPassword(credentials.password); },
          .finish =
              [this, credentials, hash] {
                Database::Transaction transaction(database);
                Dict answer = OpenSession(accounts.FinishSignUp(credentials, *hash));
                transaction.Commit();
                return answer;
              }};
}

void GameService::TellGuilds(const CloudCall& call) const {
  if (!options.guildNews) return;
  for (const auto& [guildId, type, body] : call.guildNews) options.guildNews(guildId, type, body);
}

Value GameService::RunForPlayer(const std::string& playerId, const std::function<Value(CloudCall&)>& work) {
  std::optional<Database::Transaction> transaction(std::in_place, database);
  players.CatchUpWithOutsideEdits();
  players.Trim();
  Session session{.account = {.playerId = playerId}};
  CloudCall call(*this, Parameters(Dict()), session, CallRoad::Queue);
  const ScopeExit endCall(
      [previous = std::exchange(ServerRulesHost::call, &call)] { ServerRulesHost::call = previous; });
  Dict answer;
  try {
    Value result = work(call);
    call.Finish();
    call.Committed(transaction->Commit());
    TellGuilds(call);
    return result;
  } catch (...) {
    transaction.reset();
    call.ForgetPlayers();
    throw;
  }
}

// A call that the session may not make is refused; on the blocking road the game is answered with the stop's reason
// instead, which it shows.
std::optional<std::string> GameService::StopAnswer(const CloudFunction& function, const Session& session,
                                                   bool blocking) const {
  // The play has moved to another device. Only a login of its own brings it back here.
  if (session.superseded && function.caller == Caller::Login) {
    throw Refusal(kInvalidSession, HttpStatus::kUnauthorized);
  }
  if (const auto reason = FindStopReason(session, function.caller == Caller::Player)) {
    if (blocking) return Write(Dict{{"result", *reason}});
    throw Refusal((*reason)["ErrNo"].AsText(), HttpStatus::kForbidden);
  }
  return std::nullopt;
}

// Runs the function, with a player's quests and deeds counting it, and gives the answer before it is written.
Dict GameService::RunFunction(const CloudFunction& function, std::string_view name, CloudCall& call,
                              const std::optional<Session>& session) {
  Dict answer;
  std::optional<QuestWitness> quests;
  std::optional<DeedWitness> deeds;
  if (function.caller == Caller::Player) quests.emplace(call), deeds.emplace(call);
  function.run(call);
  if (quests) quests->Count(name);
  if (deeds) deeds->Record(name);
  answer.Set("result", call.Finish());
  if (deeds) deeds->Log();
  // A function may have changed the login too, and the game keeps a copy of it.
  if (session && accounts.Exists(session->account.id)) answer.Set("account", accounts.Describe(session->account.id));
  return answer;
}

// The token goes last into the written answer, which is kept without it.
std::string GameService::WithSessionToken(std::string written, const std::optional<std::string>& token) {
  if (!token) return written;
  written.insert(written.size() - 1, Format(",\"sessionToken\":{0}", ToJson(Value(*token))));
  return written;
}

std::string GameService::AnswerAgain(const KeptAnswers::Answer& kept, const Session& session) {
  if (kept.status != HttpStatus::kOk) throw Refusal(kept.text, kept.status);
  return WithSessionToken(kept.text, kept.renewedSession ? accounts.RenewReplaced(session) : std::nullopt);
}

std::string GameService::CallFunction(std::string_view name, const WebRequest& request) {
  const CloudFunction* function = CloudFunction::Find(name);
  if (!function) throw Refusal(Format("there is no function {0}", name.substr(0, 64)), HttpStatus::kNotFound);
  if (name == kMasterDataFunction) return MasterDataAnswer(*function, request);
  return WithRetry([&](Database::Transaction::Lock lock) { return CallFunction(*function, name, request, lock); });
}

// A repeated call's record and the call's writes are one transaction: a try that meets a conflict is undone whole,
// its kept answer with it, and the next try finds the store as though the first had never been.
std::string GameService::CallFunction(const CloudFunction& cloudFunction, std::string_view name,
                                      const WebRequest& request, Database::Transaction::Lock lock) {
  const CloudFunction* function = &cloudFunction;
  const CallRoad road = RoadOf(request);
  Parameters params = Parameters::FromBody(request.body);

  std::optional<Database::Transaction> transaction(std::in_place, database, lock);
  players.CatchUpWithOutsideEdits();
  players.Trim();

  std::optional<Session> session;
  if (function->caller != Caller::Anyone) {
    session = Authenticate(request);
    if (auto stopped = StopAnswer(*function, *session, road == CallRoad::Blocking)) return std::move(*stopped);
  }

  // A press sent again after its answer was lost is answered as it was the first time, before anything runs.
  std::optional<KeptAnswers::Press> press;
  if (session) {
    press = KeptAnswers::Of(session->account.id, name, request.Header(kCallIdHeader), request.Header(kRoadHeader),
                            request.body);
  }
  KeptAnswers kept(database);
  if (press) {
    if (const auto first = kept.Find(*press, DateTime::UtcNow())) {
      std::string again = AnswerAgain(*first, *session);
      transaction->Commit();  // a token given anew
      return again;
    }
  }

  CloudCall call(*this, std::move(params), session, road);
  call.function = std::string(name);
  call.callerAddress = request.peer;
  if (function->caller == Caller::Player) call.user();  // refuses a login that has none
  const ScopeExit endCall([previous = std::exchange(ServerRulesHost::call, session ? &call : nullptr)] {
    ServerRulesHost::call = previous;
  });
  std::string written;
  try {
    const int64_t rowsBefore = database.RowsWritten();
    const Dict answer = RunFunction(*function, name, call, session);
    written = Write(answer, call.WrittenMaps());
    const bool changed = database.RowsWritten() != rowsBefore;
    const std::optional<std::string> token =
        answer.Contains("account") ? accounts.RenewIfDue(*session) : std::optional<std::string>();
    // A call that changed nothing does the same when it comes again, so only what changed the store is kept.
    if (press && changed && !call.answersWithSecret) {
      kept.Keep(*press, {.text = written, .renewedSession = token.has_value()}, call.now);
    }
    written = WithSessionToken(std::move(written), token);
    call.Committed(transaction->Commit());
    TellGuilds(call);
    // The game fetches its mail every little while: the house players answer that player then.
    // They fight the raids that the player opens to friends too, as soon as those are open and after each battle; a
    // raid that was open already gives them no battle more.
    const bool raidTurn = (name == "OpenRaidToFriends" && changed) || name == "RaidEnd";
    if ((name == "FetchUserMail" || raidTurn) && session) housePlayersTurnFor = session->account.playerId;
  } catch (const DeclinedCall& declined) {
    transaction.reset();
    call.ForgetPlayers();
    std::string refused = Write(Dict{{"result", call.DeclinedResult(declined.what())}});
    KeepThroughRefusal(call, press, {.text = refused});
    return refused;
  } catch (const Refusal& refusal) {
    transaction.reset();
    call.ForgetPlayers();
    KeepThroughRefusal(call, press, {.text = refusal.what(), .status = refusal.Status()});
    throw;
  } catch (const Database::Conflict&) {
    transaction.reset();
    call.ForgetPlayers();  // and what it would have kept through a refusal: the next try finds that again
    throw;
  } catch (...) {
    transaction.reset();
    call.ForgetPlayers();
    KeepThroughRefusal(call, std::nullopt, {});  // a fault of the server's, which a repeat may not meet
    throw;
  }
  return written;
}

// The master data does not change while the server runs: each package is made once and then handed out as it was
// written, without the store. A caller names the versions that it holds, and the tables that differ choose the package.
std::string GameService::MasterDataAnswer(const CloudFunction& function, const WebRequest& request) {
  Parameters params = Parameters::FromBody(request.body);
  const std::string key = MasterPackageKey(params);
  {
    const std::lock_guard lock(masterAnswersMutex_);
    if (const auto* kept = masterAnswers_.Find(key)) return **kept;
  }
  CloudCall call(*this, std::move(params), std::nullopt, RoadOf(request));
  call.function = std::string(kMasterDataFunction);
  function.run(call);
  auto written = std::make_shared<const std::string>(Write(Dict{{"result", call.Finish()}}));
  const std::lock_guard lock(masterAnswersMutex_);
  if (masterAnswers_.Count() >= kMostMasterPackages) masterAnswers_.Remove(masterAnswers_.ItemAt(0).first);
  masterAnswers_.Set(key, written);
  return *written;
}

std::string GameService::MasterPackageKey(const Parameters& params) const {
  Map<std::string, std::string> heldVersions;
  for (const auto& entry : params.Json<List<Ref<DataTime>>>("TimeTableJson")) {
    if (entry && entry->updatedAt != "NotExistYet") heldVersions.Set(entry->ClassName, entry->updatedAt);
  }
  return Text::Join(master.Offered(heldVersions), ",");
}

std::shared_ptr<const std::string> GameService::KeptMasterDataAnswer(const WebRequest& request) {
  if (request.path != Format("/{0}/{1}{2}", kBackendMount, kFunctionsRoute, kMasterDataFunction)) return nullptr;
  try {
    RequireGameRequest(request);
    const std::string key = MasterPackageKey(Parameters::FromBody(request.body));
    const std::lock_guard lock(masterAnswersMutex_);
    return masterAnswers_.GetOr(key);
  } catch (const std::exception&) {
    return nullptr;  // the whole way answers it, and tells what is wrong
  }
}

void GameService::KeepThroughRefusal(const CloudCall& call, const std::optional<KeptAnswers::Press>& press,
                                     const KeptAnswers::Answer& refusal) {
  if (call.keptWhenRefused.Empty()) return;
  try {
    Database::Transaction kept(database);
    for (const auto& write : call.keptWhenRefused) write(database);
    // It wrote something, so its repeat is refused alike without writing it again.
    if (press) KeptAnswers(database).Keep(*press, refusal, call.now);
    kept.Commit();
  } catch (const std::exception& error) {
    Log::Error("What a refused call keeps was not written: {0}", error.what());
  }
}

std::optional<Dict> GameService::FindStopReason(const Session& session, bool mustBePlaying) const {
  if (session.account.banned) return Dict{{"ErrNo", kBanned}};
  if (const Value* until = config.Find("MaintenanceUntil")) {
    const DateTime end = DateTime::ParseUtc(until->AsText());
    if (DateTime::UtcNow() < end) return Dict{{"ErrNo", kUnderMaintenance}, {"FinTime", end}};
  }
  if (mustBePlaying && session.superseded) return Dict{{"ErrNo", kLoggedInElsewhere}};
  return std::nullopt;
}

std::string GameService::VerifiedProviderUser(const Parameters& params) const {
  if (!options.verifyProvider) throw Refusal("this server has no sign-in providers", HttpStatus::kForbidden);
  const auto id = options.verifyProvider(params.Text("provider"), params.Entries("authData"));
  if (!id) throw Refusal("the sign-in provider does not know that login", HttpStatus::kUnauthorized);
  return *id;
}

void GameService::GiveHousePlayersTheirTurn() {
  const std::string playerId = std::exchange(housePlayersTurnFor, {});
  if (playerId.empty()) return;
  const std::lock_guard lock(housePlayersTurns_);
  try {
    housePlayers_->TakeTurn(playerId);
  } catch (const std::exception& error) {
    Log::Exception(error);
  }
}

// A token that the server did not give, or that is spent, has no lane of its own: else a caller who makes up a new
// one for each call would have a fresh lane, and a full bucket, each time.
std::string GameService::LaneOf(const WebRequest& request) {
  const std::string token = request.Header(kSessionHeader);
  if (token.empty()) return Format("connection {0}", request.connection);
  const std::string hash = Secrets::HashToken(token);
  return accounts.IsLiveToken(hash) ? "session " + hash : std::string(kUnknownSessionsLane);
}

Session GameService::Authenticate(const WebRequest& request) {
  return accounts.Authenticate(request.Header(kSessionHeader));
}
