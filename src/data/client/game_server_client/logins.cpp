/*
 * Handles the player's login: guest sign-up, login by name or provider, linking, logout and the
 * fetching of credentials. The methods pass requests to `backendClient` and turn its BackendAnswer
 * into the simpler callbacks of the screens. `userID` ties guest sign-up and login together: it
 * starts as the device's id, LogIn replaces it, and Register signs up whatever it holds.
 * LoginWithEmail and LoginWithAuthCode log nobody in; their caller passes the result on to LogIn.
 */
#include "core/services/app_util.h"
#include "data/client/game_server_client.h"
#include "data/client/server_client_host.h"
#include "platform/device/device_info.h"
#include "platform/scene/main_queue.h"

namespace {

// Reports failure with the backend's error and success with the fixed text "Success". The callback
// is called unchecked, so LogIn and Register need one that is set.
BackendClient::OnAnswer TellLogin(GameServerClient::LoginCallback callback) {
  return [callback = std::move(callback)](const BackendAnswer& answer) {
    callback(!answer.failed, answer.failed ? answer.error : "Success");
  };
}

void RunIfSet(const Callback& action) {
  if (action) action();
}

}  // namespace

// Also empty before InitServerClient has made the backend client, so it can be asked at any time.
// GetUsername reads through the result and needs somebody logged in.
Ref<BackendUser> GameServerClient::GetCurrentUser() const {
  return backendClient ? backendClient->CurrentUser() : nullptr;
}

bool GameServerClient::IsAuthenticated() const { return backendClient && backendClient->IsAuthenticated(); }

// Every guest account has been made with this, so it can never change. The secret is the user name.
std::string GameServerClient::GetGuestPassword(const std::string& username) {
  // Reverses code points, not bytes, so letters of several bytes stay whole, and adds their
  // number: "abc1" gives "1cba4".
  std::u32string letters = Text::ToCodePoints(username);
  std::ranges::reverse(letters);
  return Text::FromCodePoints(letters) + ToText(letters.size());
}

List<std::string> GameServerClient::GetLinkedAuthList() const {
  const Ref<BackendUser> login = GetCurrentUser();
  // With no usable session the list is empty, so IsGuestAccount is true then as well.
  if (!login || !IsAuthenticated()) return {};
  List<std::string> providers = login->authData.Keys();
  if (ClientUtil::IsValidEmail(login->username)) providers.Add("email");
  // A "steam" link hides all other entries, "email" included, and is reported under the name
  // "steam_code".
  return providers.Contains("steam") ? List<std::string>{"steam_code"} : providers;
}

std::string GameServerClient::GetAuthID(const std::string& provider) const {
  const Ref<BackendUser> login = GetCurrentUser();
  // Gives "" when nobody is logged in, the provider is not linked or its data is no map. Data of
  // {"id": "42"} gives "42".
  const Value data = login ? login->authData.GetOr(provider) : Value();
  return data.IsMap() ? data.Get("id").ToString() : "";
}

void GameServerClient::LogIn(const std::string& username, const std::string& password, LoginCallback callback) {
  // Set before the answer comes, so it also names a login that then fails.
  userID = username;
  backendClient->LogIn(username, password, TellLogin(std::move(callback)));
}

void GameServerClient::Register(LoginCallback callback) {
  backendClient->SignUp(userID, GetGuestPassword(userID), TellLogin(std::move(callback)));
}

// `onEnd` runs after a success, after a failed answer and when the request itself throws, so a
// caller waiting for it can go on in each case.
void GameServerClient::Logout(Callback onEnd) {
  try {
    backendClient->LogOut([onEnd](const BackendAnswer& answer) {
      if (answer.failed) Log::Info(answer.error);
      RunIfSet(onEnd);
    });
  } catch (const Error& error) {
    Log::Error(error.what());
    RunIfSet(onEnd);
  }
}

void GameServerClient::LoginWithAuth(const std::string& provider, const Dict& authData, Callback onSuccess,
                                     Callback onFailure) {
  backendClient->LogInWith(provider, authData, [onSuccess, onFailure](const BackendAnswer& answer) {
    if (answer.failed) Log::Warning(answer.error);
    // The chosen action waits for the main thread's queue.
    if (const Callback& action = answer.failed ? onFailure : onSuccess) MainQueue::Post(action);
  });
}

void GameServerClient::LinkWithAuth(const std::string& provider, const Dict& authData, Callback onSuccess,
                                    Callback onFailure) {
  // Without a logged-in session nothing is sent and neither callback runs.
  if (!GetCurrentUser() || !IsAuthenticated()) return;
  // Read before the request goes out, since afterwards the login data could no longer tell an old
  // link from the one just asked for.
  const bool wasLinked = GetCurrentUser()->authData.Contains(provider);
  // The lambda holds its own reference to the backend client, which it needs for the Unlink.
  backendClient->Link(provider, authData, [=, backend = backendClient](const BackendAnswer& answer) {
    // The link may have been made although its answer was lost. One that was there before is not ours to undo.
    if (answer.failed && !wasLinked) {
      // The failure is reported only once the Unlink has been answered, whatever that answer is,
      // so a new attempt by the caller does not cross it.
      backend->Unlink(provider, [onFailure](const BackendAnswer&) { RunIfSet(onFailure); });
    } else {
      RunIfSet(answer.failed ? onFailure : onSuccess);
    }
  });
}

void GameServerClient::LoginWithEmail(const std::string& email, ReplyCallback callback) {
  RequestCredentials("LoginWithEmail", {{"email", email}}, std::move(callback));
}

void GameServerClient::LoginWithAuthCode(const std::string& code, ReplyCallback callback) {
  RequestCredentials("LoginByAuthCode", {{"Code", code}, {"Platform", "Mobile"}}, std::move(callback));
}

// `body` is a copy of its own, to which the language and device fields common to both requests are
// added. A field of the same name in it would be replaced.
void GameServerClient::RequestCredentials(const std::string& function, Dict body, ReplyCallback callback) {
  ServerClientHost::Get().ShowWaitBox(true);
  body.Set("language", Localization::Language());
  body.Set("DeviceUID", Device::UniqueId());
  body.Set("DeviceName", Device::Name());
  body.Set("DeviceType", Device::kType);
  body.Set("DeviceModelName", Device::Model());
  body.Set("OS", Device::OperatingSystem());
  backendClient->CallPublicFunction(function, body, [callback = std::move(callback)](const BackendAnswer& answer) {
    // Taken down before the callback, which may open the box again for the login that follows.
    ServerClientHost::Get().ShowWaitBox(false);
    // Any map counts as success here; its "ErrNo" is not looked at. If the server refused the
    // request, its own error is passed on, and any other failure becomes the text key about the
    // network.
    if (answer.result.IsMap()) return callback(true, answer.result.AsMap());
    Dict failure{{"ErrNo", answer.refused ? answer.error : "UNABLE_TO_CONNECT_CHECK_NETWORK"}};
    callback(false, failure);
  });
}
