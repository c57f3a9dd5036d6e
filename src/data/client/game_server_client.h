#pragma once

#include "core/record_copy.h"
#include "data/client/backend_client.h"
#include "data/client/server_settings.h"
#include "data/player/player_host.h"
#include "platform/scene/routine.h"

class ClientPlayerHost;
class LocalServer;
struct UserInfo;
struct UserAction;

// The game's one way to its server. It lives as long as the engine, and every callback runs on the main thread.
//
// There are three ways to call a cloud function:
//   user->CallCloudFunction(...)  the player's queue: in order, no boxes; the reply is applied, also with an "ErrNo"
//   CallCloudFunc(...)            blocking: one at a time, wait box, standard errors; the reply is applied
//   CallCloudFunc<T>(...)         typed: at once, and nothing is applied
class GameServerClient : public Object {  // [no-reflect]
 public:
  // A caller that shows the reply's "Rewards" removes that key; one that is left counts as forgotten and is logged.
  using ReplyCallback = std::function<void(bool success, Dict& reply)>;
  using LoginCallback = std::function<void(bool success, const std::string& message)>;
  using FailCallback = std::function<void(const std::string& message)>;

  static constexpr const char* SUCCESS = "0";
  // Follows the call's name in the error logged for a "Rewards" key that was left in its reply, in the game's own
  // words: the calling screen is to handle the rewards. The monkey knows the line by it.
  static constexpr std::string_view kRewardsReminder = " - CloudFunction 호출한 곳에서 Rewards 를 처리해 주시오";

  static GameServerClient& Instance();

  GameServerClient();
  ~GameServerClient() override;
  void ShutDown();  // With the engine: stops the child server and removes the PlayerHost.

  // ---- Set-up ----

  // Starts the child server if that is the one wanted, and installs the PlayerHost. Later calls do nothing.
  void InitServerClient(const ServerSettings& settings = {});
  bool initialized() const { return static_cast<bool>(backendClient); }

  ServerType GetServerType() const { return settings_.type; }
  static std::string GetAppID(ServerType type);
  std::string GetServerURL(ServerType type) const;  // Ends with "/".
  std::string ServerUrlLive1() const;
  std::string ServerUrlLive2() const;
  static std::string CDN_URL();  // Ends with "/".

  std::string appID;
  std::string serverURL;
  Ref<BackendClient> backendClient;

  // ---- Blocking calls ----

  // `success` means that "ErrNo" is "0". A call that got no reply gives false and its error message as "ErrNo". The
  // callback does not run when the player is banned, the server is in maintenance or the login is gone.
  // `callId` names the press that the call tries again (BackendProtocol::NewCallId); without one the call is a press of
  // its own, whose tries all carry one id.
  void CallCloudFunc(const std::string& funcName, ReplyCallback customCallback, const Dict& param = {},
                     const std::string& callId = {});
  void CallCloudFuncNonBlock(const std::string& funcName, ReplyCallback customCallback, const Dict& param = {});
  // Starts the call. `sync` shows the wait box; `retryable` offers five tries and then the quit box.
  RoutineHandle CallCloudFunction(const std::string& funcName, const Dict& param, ReplyCallback customRecvFunc,
                                  bool sync, bool retryable = false, const std::string& callId = {});

  void SetRepresentCard(int cardID, ReplyCallback callback = {});
  void FetchRecommendedFriendsInfo(ReplyCallback callback);
  // Sends the continues that the battle's `log` holds, so that a repeat whose answer was lost is not paid again.
  void BattleContinue(const std::string& mod, int modID, bool isCash, bool isAd, bool isFree,
                      const List<Ref<UserAction>>& log, ReplyCallback callback);
  void ReuseFriend(bool ad, const std::string& friendId, ReplyCallback callback);

  // Applies the player-state keys of a blocking call's reply to the current player.
  static void DefaultRecvFunc(const Dict& reply);
  static void ApplyNewCard(const Value& card);
  static void ApplyUpdatedCard(const Value& card);
  static void ApplyRune(const Value& rune);
  static void ApplyEquipment(const Value& equipment);

  // ---- Typed calls ----

  // T is bool or Value. As a bool, a reply that is a map counts as true when its "ErrNo" is "0". The call goes by the
  // player's host, which sends it at once (ClientPlayerHost::DirectCall).
  template <class T>
  void CallCloudFunc(const std::string& funcName, std::type_identity_t<std::function<void(const T&)>> callback,
                     FailCallback failCallback, const Dict& param = {}) {
    if constexpr (std::is_same_v<T, bool>) {
      const auto onResult = [callback](const Value& result) { callback(IsAffirmative(result)); };
      PlayerHost::Get().DirectCall(funcName, param, onResult, std::move(failCallback));
    } else {
      PlayerHost::Get().DirectCall(funcName, param, std::move(callback), std::move(failCallback));
    }
  }

  // Plain maps and lists: nulls are dropped and StoredObjects become maps.
  static Dict ConvertServerComToGame(const Dict& reply);
  static List<Value> ConvertServerComToGame(const List<Value>& list);
  static Dict ConvertServerObjToDic(const Ref<StoredObject>& object) { return object->ToDic(); }

  template <class T>
  static Ref<T> ConvertDicToClass(const Dict& values) {
    return Util::RecordFrom<T>(values);
  }
  template <class T>
  static Ref<T> ConvertServerObjectToClass(const Ref<StoredObject>& object) {
    return ConvertDicToClass<T>(ConvertServerObjToDic(object));
  }
  template <class T>
  static List<Ref<T>> ConvertObjListToClassList(const List<Value>& list) {
    return list.Select([](const Value& element) { return Util::RecordFrom<T>(element); });
  }

  // ---- Start-up ----

  // Downloads the tables that changed. After five failures only the quit box is left, and `onSuccess` never runs.
  void FetchUpdatedMasterData(Callback onSuccess, const Ref<Object>& listener = {});
  // Sets the server clock from a reply of "GameBoot" and fills a new player from it, on a worker. The player comes
  // with their local progress and pruned badges, and belongs to the current login. Local progress is dropped first
  // unless the preference "GameUserObjID" names this player, so the caller stores their id there afterwards.
  void LoadPlayer(const Dict& bootReply, std::function<void(const Ref<UserInfo>&)> onLoaded, FailCallback onFailure);

  // ---- Logins ----

  std::string userID;  // The user name of the last login; at first the device's id. A guest's secret: never log it.
  // Of an e-mail account that is being linked. With them a blocking call recovers an expired login.
  std::string linkUsername;
  std::string linkPassword;

  Ref<BackendUser> GetCurrentUser() const;  // Empty when nobody is logged in.
  bool IsAuthenticated() const;             // A current user with a session to send.
  std::string GetUsername() const { return GetCurrentUser()->username; }
  static std::string GetGuestPassword(const std::string& username);
  List<std::string> GetLinkedAuthList() const;
  bool IsGuestAccount() const { return GetLinkedAuthList().Empty(); }
  std::string GetAuthID(const std::string& provider) const;

  void LogIn(const std::string& username, const std::string& password, LoginCallback callback);
  void Register(LoginCallback callback);  // Signs up the guest `userID`.
  void Logout(Callback onEnd = {});
  void LoginWithAuth(const std::string& provider, const Dict& authData, Callback onSuccess, Callback onFailure);
  void LinkWithAuth(const std::string& provider, const Dict& authData, Callback onSuccess, Callback onFailure);
  // These two only fetch "username" and "password" (and "IsGuest" for a code) to hand to LogIn.
  void LoginWithEmail(const std::string& email, ReplyCallback callback);
  void LoginWithAuthCode(const std::string& code, ReplyCallback callback);

 private:
  friend class ClientPlayerHost;

  static constexpr int kTryCount = 5;

  static bool IsAffirmative(const Value& result);
  static void LogCall(const std::string& funcName, const Dict& param);
  static void DispatchReply(const std::string& funcName, Dict reply, const ReplyCallback& callback);
  static void ShowRewardsPopup(const Dict& reply, const std::string& funcName);
  static void ApplyServerTime(const Value& time);
  std::string Address(ServerType type) const;
  static void OfferQuit(std::string_view textKey, const Ref<Object>& listener = {});
  static Routine OfferRetry(std::string textKey, int attempt, Ref<Object> listener);

  void CallDirect(const std::string& funcName, const Dict& param, std::function<void(const Value&)> onResult,
                  FailCallback onFailure);
  void RequestCredentials(const std::string& function, Dict body, ReplyCallback callback);
  Routine BlockingCall(std::string funcName, Dict param, ReplyCallback callback, bool sync, bool retryable,
                       std::string callId);
  Routine LogInAgain();
  Routine FillPlayer(Dict bootReply, std::function<void(const Ref<UserInfo>&)> onLoaded, FailCallback onFailure);
  Routine LoadCachedMasterData(Callback onFinish);
  Routine DownloadMasterData(Callback onSuccess, Ref<Object> listener);

  ServerSettings settings_;
  std::unique_ptr<LocalServer> localServer_;
  std::unique_ptr<ClientPlayerHost> playerHost_;
  bool sending_ = false;  // A blocking call is in flight.
};
