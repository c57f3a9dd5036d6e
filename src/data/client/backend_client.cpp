/*
 * Sends the backend's requests and keeps the session they share. Calls go through Post, which
 * notes the token it sends, and SendWhenTaken, which repeats a busy request; ReadAnswer then
 * unpacks the envelope and may renew the session. QuerySocialGraph shares the sending but hands
 * over the raw body and leaves the session alone. SetSession changes the token and the user
 * together and writes them to the protected store, from which LoadSession restores them at
 * construction.
 */
#include "data/client/backend_client.h"

#include "core/record_copy.h"
#include "platform/device/device_info.h"
#include "platform/device/protected_store.h"
#include "platform/net/http_client.h"
#include "platform/scene/scheduler.h"

using namespace BackendProtocol;

namespace {

constexpr std::string_view kSessionKey = "BackendSession";

// A text key, since callers show a failure's message translated.
constexpr const char* kNoConnection = "UNABLE_TO_CONNECT_CHECK_NETWORK";

// An error text in the body means that the server refused, and it is passed on as it is. A body
// that is not JSON, or has no such text, counts as a lost connection.
BackendAnswer FailureOf(const HttpResponse& response) {
  try {
    const std::string error = ParseJson(response.body)["error"].AsText();
    if (!error.empty()) return {.failed = true, .refused = true, .error = error};
  } catch (const Error&) {
    // No answer, or not our server's.
  }
  Log::Warning("The server cannot be reached: {0}", response.error);
  return {.failed = true, .error = kNoConnection};
}

// The server turns a request away unread while the session has as many on their way as it may, or sends them too
// fast. It is sent again after a pause that grows with each turn, so no screen ever sees that; after a couple of
// minutes of it the request fails as though the server could not be reached.
constexpr int kMostBusyTurns = 150;

// Both the status and the error text must match, so another refusal with the same status goes
// straight to the caller.
bool IsBusy(const HttpResponse& response) {
  if (response.status != kBusyStatus) return false;
  try {
    return ParseJson(response.body)["error"].AsText() == kServerBusy;
  } catch (const Error&) {
    return false;
  }
}

// Passes on the first answer that is not a busy one, or the busy one that uses up the last turn,
// so onDone runs once per request.
void SendWhenTaken(HttpRequest request, HttpCall::Handler onDone, int turn = 0) {
  Http::Send(request, [request, onDone = std::move(onDone), turn](const HttpResponse& response) mutable {
    if (!IsBusy(response) || turn >= kMostBusyTurns) return onDone(response);
    // The pauses are 0.05, 0.1, 0.2 and 0.4 seconds, then 0.8 for each further turn, about 118
    // seconds over 150 turns. The cap on the exponent also keeps the shift from overflowing at
    // high turns.
    const float pause = std::min(0.05f * static_cast<float>(1 << std::min(turn, 4)), 0.8f);
    Scheduler::Get().Add(New<DelayedCall>(RealSeconds(pause), -1.0f,
                                          [request = std::move(request), onDone = std::move(onDone), turn]() mutable {
                                            SendWhenTaken(std::move(request), std::move(onDone), turn + 1);
                                          }));
  });
}

}  // namespace

bool BackendAnswer::ShowsExpiredLogin(std::string_view errorMessage) {
  const std::string message = Text::ToLower(errorMessage);
  // The first text may stand anywhere in the message, while the second must be all of it. Both are
  // compared with a lowered message, so the constants have to be in lower case.
  return Text::Contains(message, kInvalidSession) || message == kSessionRequired;
}

BackendClient::BackendClient(std::string appID, std::string serverURL, std::string serverName)
    : appID_(std::move(appID)), serverURL_(std::move(serverURL)), serverName_(std::move(serverName)) {
  // Needs serverName_ to be set, since a kept session is checked against it.
  LoadSession();
}

void BackendClient::SignUp(const std::string& username, const std::string& password, OnAnswer onAnswer) {
  Post("signup", {{"username", username}, {"password", password}}, Headers(false), std::move(onAnswer));
}

// Wrong passwords count against the install that sent them, so that another's do not shut this one out.
void BackendClient::LogIn(const std::string& username, const std::string& password, OnAnswer onAnswer) {
  auto headers = Headers(false);
  headers.Set(kDeviceHeader, Device::UniqueId());
  Post("login", {{"username", username}, {"password", password}}, std::move(headers), std::move(onAnswer));
}

void BackendClient::LogInWith(const std::string& provider, const Dict& authData, OnAnswer onAnswer) {
  Post("login-with", {{"provider", provider}, {"authData", authData}}, Headers(false), std::move(onAnswer));
}

void BackendClient::Link(const std::string& provider, const Dict& authData, OnAnswer onAnswer) {
  Post("link", {{"provider", provider}, {"authData", authData}}, Headers(true), std::move(onAnswer));
}

void BackendClient::Unlink(const std::string& provider, OnAnswer onAnswer) {
  Post("unlink", {{"provider", provider}}, Headers(true), std::move(onAnswer));
}

void BackendClient::LogOut(OnAnswer onAnswer) {
  // Sent before the session is cleared, because Headers reads the token at this moment; the other
  // way round the server would not learn which session to end.
  Post("logout", {}, Headers(true), std::move(onAnswer));
  SetSession("", nullptr);
}

void BackendClient::RefreshUser(OnAnswer onAnswer) { Post("account", {}, Headers(true), std::move(onAnswer)); }

void BackendClient::FetchConfig(OnAnswer onAnswer) { Post("config", {}, Headers(false), std::move(onAnswer)); }

void BackendClient::CallFunction(const std::string& name, const Dict& parameters, OnAnswer onAnswer, CallRoad road,
                                 const std::string& callId) {
  auto headers = Headers(true);
  headers.Set(kRoadHeader, std::string(EnumName(road)));
  if (!callId.empty()) headers.Set(kCallIdHeader, callId);
  // Escaped, so that a slash or a question mark in a name cannot change the path.
  Post("functions/" + Url::Escape(name), parameters, std::move(headers), std::move(onAnswer));
}

void BackendClient::CallPublicFunction(const std::string& name, const Dict& parameters, OnAnswer onAnswer) {
  Post("functions/" + Url::Escape(name), parameters, Headers(false), std::move(onAnswer));
}

void BackendClient::QuerySocialGraph(const std::string& query, OnAnswer onAnswer) {
  // Every occurrence of the cloud end point's word; an address without it is asked as it stands, and answers with
  // an error rather than throwing here.
  const std::string url = Text::Replace(serverURL_, kBackendMount, kGraphMount);
  // Does not go through Post, whose ReadAnswer would look for an envelope with a result in it.
  SendWhenTaken({.url = url, .body = ToJson(Dict{{"query", query}}), .headers = Headers(true)},
                [onAnswer = std::move(onAnswer)](const HttpResponse& response) {
                  onAnswer(response.Ok() ? BackendAnswer{.result = response.body} : FailureOf(response));
                });
}

Map<std::string, std::string> BackendClient::Headers(bool withSession) const {
  Map<std::string, std::string> headers{{"Content-Type", "application/json"}, {kApplicationIdHeader, appID_}};
  // Without a token the header is left out rather than sent empty.
  if (withSession && !sessionToken_.empty()) headers.Set(kSessionHeader, sessionToken_);
  return headers;
}

void BackendClient::Post(const std::string& path, const Dict& body, Map<std::string, std::string> headers,
                         OnAnswer onAnswer) {
  // Taken out before the headers are moved into the request; ReadAnswer later compares it with the
  // token of that time.
  const std::string token = headers.GetOr(kSessionHeader);
  SendWhenTaken({.url = serverURL_ + path, .body = Write(body), .headers = std::move(headers)},
                [self = Ref<BackendClient>(this), token, onAnswer = std::move(onAnswer)](const HttpResponse& response) {
                  const BackendAnswer answer = self->ReadAnswer(response, token);
                  if (onAnswer) onAnswer(answer);
                });
}

BackendAnswer BackendClient::ReadAnswer(const HttpResponse& response, const std::string& sentWithToken) {
  // A failure leaves the session as it is, even one that says the login has expired; that is for
  // the caller to act on.
  if (!response.Ok()) return FailureOf(response);
  try {
    const Value envelope = Read(response.body);
    const Value newToken = envelope.Get("sessionToken");
    // An answer that outlived its session must not bring that login back.
    if (envelope.Contains("account") && (newToken.IsText() || sentWithToken == sessionToken_)) {
      // An answer without a new token renews only the user. If the player logged out while a
      // refresh was on its way, the sent token no longer equals the empty current one, and the
      // account is ignored.
      SetSession(newToken.IsText() ? newToken.AsText() : sessionToken_,
                 Util::RecordFrom<BackendUser>(envelope["account"]));
    }
    return {.result = envelope["result"]};
  } catch (const Error& error) {
    // Reported like a lost connection, although the server may have carried out the request.
    Log::Warning("The server's answer cannot be read: {0}", error.what());
    return {.failed = true, .error = kNoConnection};
  }
}

void BackendClient::SetSession(const std::string& token, const Ref<BackendUser>& user) {
  // Each answer builds a new user object, so the contents are compared as JSON; an unchanged login
  // costs no write to the store, and user_ stays the same object.
  if (token == sessionToken_ && ToJson(user) == ToJson(user_)) return;
  sessionToken_ = token;
  user_ = user;
  try {
    if (user_) {
      ProtectedStore::Set(kSessionKey, ToJson(Dict{{"server", serverName_}, {"token", token}, {"user", user_}}));
    } else {
      ProtectedStore::Delete(kSessionKey);
    }
  } catch (const IoError& error) {
    // The members are already set, so the login holds for this run even if the store fails.
    Log::Error("The login cannot be kept for the next start: {0}", error.what());
  }
}

void BackendClient::LoadSession() {
  const auto kept = ProtectedStore::Get(kSessionKey);
  if (!kept) return;
  try {
    const Value session = ParseJson(*kept);
    // A session of another server is not used, but it is left in the store.
    if (session["server"].AsText() != serverName_) return;
    sessionToken_ = session["token"].AsText();
    user_ = Util::RecordFrom<BackendUser>(session["user"]);
  } catch (const Error&) {
    // The token is read before the user, so a user that cannot be read would otherwise leave a
    // token without its login. user_ needs no reset, being assigned last.
    sessionToken_.clear();  // The player logs in afresh.
  }
}
