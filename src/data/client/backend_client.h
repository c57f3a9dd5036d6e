#pragma once

#include "core/backend_protocol.h"

struct HttpResponse;

// A login, as the server last described it.
struct BackendUser : Object {
  std::string objectId;
  std::string username;
  std::string GameUser;  // The id of its player; empty until "CreateUser".
  Dict authData;         // Provider name to that provider's values, with the provider's user id under "id".
};

// How a request to the backend ended.
struct BackendAnswer {
  bool failed = false;
  bool refused = false;  // Failed because the server said so, not because of the network.
  std::string error;
  Value result;  // With its dates and StoredObjects.

  bool IsLoginExpired() const { return failed && ShowsExpiredLogin(error); }
  static bool ShowsExpiredLogin(std::string_view errorMessage);
};

// The bare requests of the backend, and the session, which it keeps from one start to the next. It shows nothing and
// retries nothing but what the server turned away unread as too many at once, which it sends again after a pause. Every
// callback runs once, on the main thread, in a later frame.
class BackendClient : public Object {  // [no-reflect]
 public:
  using OnAnswer = std::function<void(const BackendAnswer&)>;

  // A kept session is only ever sent to the server that `serverName` names.
  BackendClient(std::string appID, std::string serverURL, std::string serverName);

  Ref<BackendUser> CurrentUser() const { return user_; }  // Empty when nobody is logged in.
  // A user, and the server's token of that user's session to send. A kept user without one must log in again.
  bool IsAuthenticated() const { return user_ && !sessionToken_.empty(); }

  void SignUp(const std::string& username, const std::string& password, OnAnswer onAnswer);
  void LogIn(const std::string& username, const std::string& password, OnAnswer onAnswer);
  void LogInWith(const std::string& provider, const Dict& authData, OnAnswer onAnswer);
  void Link(const std::string& provider, const Dict& authData, OnAnswer onAnswer);
  void Unlink(const std::string& provider, OnAnswer onAnswer);
  void LogOut(OnAnswer onAnswer);  // The session is forgotten at once, whatever the server says.
  void RefreshUser(OnAnswer onAnswer);

  void FetchConfig(OnAnswer onAnswer);  // The result is a map.
  // `callId` names the press that the call is a try of (BackendProtocol::NewCallId); a call without one is never
  // taken for a repeat.
  void CallFunction(const std::string& name, const Dict& parameters, OnAnswer onAnswer,
                    CallRoad road = CallRoad::Direct, const std::string& callId = {});
  // For the few functions that need no login; the session is not sent.
  void CallPublicFunction(const std::string& name, const Dict& parameters, OnAnswer onAnswer);
  // Hands over the body of the social graph's answer as the result, a text.
  void QuerySocialGraph(const std::string& query, OnAnswer onAnswer);

 private:
  Map<std::string, std::string> Headers(bool withSession) const;
  void Post(const std::string& path, const Dict& body, Map<std::string, std::string> headers, OnAnswer onAnswer);
  BackendAnswer ReadAnswer(const HttpResponse& response, const std::string& sentWithToken);
  void SetSession(const std::string& token, const Ref<BackendUser>& user);
  void LoadSession();

  std::string appID_;
  std::string serverURL_;
  std::string serverName_;
  std::string sessionToken_;
  Ref<BackendUser> user_;
};
