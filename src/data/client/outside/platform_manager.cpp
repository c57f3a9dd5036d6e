#include "data/client/outside/platform_manager.h"

#include "core/services/singleton.h"
#include "data/client/game_server_client.h"
#include "platform/net/http_client.h"
#include "platform/scene/main_queue.h"

namespace {

// The answer for a provider that this device cannot sign in with.
constexpr std::string_view kUnavailable = "unavailable";

void RunLater(Callback action) {
  if (action) MainQueue::Post(std::move(action));
}

// The user's id in the answer of a token check; empty when the check failed.
std::string SubjectOf(const HttpResponse& response) {
  if (!response.Ok()) return {};
  try {
    const Value subject = ParseJson(response.body).Get("sub");
    return subject.IsText() ? subject.AsText() : std::string();
  } catch (const Error&) {
    return {};
  }
}

// What a failed sign-in leaves in the log, in each provider's own words; the others fail without a word.
void LogFailure(const std::string& provider, const SignInProvider::Result& result) {
  if (provider == "facebook") Log::Error("Fail to Facebook Login : " + result.error);
  if (provider == "gcenter") Log::Error("{0} ({1})", result.error, result.errorCode);
  if (provider == "apple") Log::Error("Fail to LoginWithAppleId : {0}", result.errorCode);
}

}  // namespace

Handle<PlatformManager> PlatformManager::Instance() { return Singleton<PlatformManager>(); }

void PlatformManager::Initialize() {
  for (const auto& [key, provider] : OutsideServices::Get().signIn) {
    provider->Initialize([name = key](bool ready) {
      MainQueue::Post([name, ready] {
        if (!ready) {
          if (name == "facebook") Log::Error("Failed to Initialize the Facebook SDK");
          return;
        }
        if (!Instance()->IsAvailable(name)) Instance()->_initializedPlatforms.Add(name);
      });
    });
  }
}

void PlatformManager::SignIn(const std::string& provider, std::function<void(const SignInProvider::Result&)> onResult) {
  if (!IsAvailable(provider)) return MainQueue::Post([onResult] { onResult({.error = std::string(kUnavailable)}); });
  OutsideServices::Get().signIn[provider]->SignIn([onResult](SignInProvider::Result result) {
    MainQueue::Post([onResult, result = std::move(result)] { onResult(result); });
  });
}

void PlatformManager::Login(const std::string& provider, Callback onSuccess, Callback onFailure) {
  SignIn(provider, BindWeak([=, this](const SignInProvider::Result& result) {
           if (!result.success) {
             if (result.error != kUnavailable) LogFailure(provider, result);
             return onFailure();
           }
           if (!_authenticatedPlatforms.Contains(provider)) _authenticatedPlatforms.Add(provider);
           credentials.Set(provider, result.authData);
           if (result.tokenCheckUrl.empty()) return onSuccess();
           CheckToken(provider, result.tokenCheckUrl, onSuccess, onFailure);
         }));
}

void PlatformManager::CheckToken(const std::string& provider, const std::string& url, Callback onSuccess,
                                 Callback onFailure) {
  Http::Get(url, BindWeak([=, this](const HttpResponse& response) {
              const std::string subject = SubjectOf(response);
              if (subject.empty()) return Logout(provider, onFailure);
              credentials[provider].Set("id", subject);
              onSuccess();
            }));
}

std::optional<Dict> PlatformManager::GetAuthData(const std::string& provider) const {
  if (!_authenticatedPlatforms.Contains(provider)) return std::nullopt;
  return credentials[provider];
}

void PlatformManager::Logout(const std::string& provider, Callback onEnd, bool force) {
  StartRoutine(LogoutRoutine(provider, std::move(onEnd), force));
}

void PlatformManager::LogoutAll(Callback onEnd) {
  const List<std::string> providers = _authenticatedPlatforms;
  if (providers.Empty()) return RunLater(std::move(onEnd));
  const Ref<int> remaining = New<int>(providers.Count());
  for (const std::string& provider : providers) {
    Logout(provider, [remaining, onEnd] {
      if (--*remaining == 0) RunLater(onEnd);
    });
  }
}

// Facebook and Google take a while to let go, and are waited for; Twitter is told once; the others keep no session
// that could be ended from here.
Routine PlatformManager::LogoutRoutine(std::string provider, Callback onEnd, bool force) {
  if (force || _authenticatedPlatforms.Contains(provider)) {
    const std::shared_ptr<SignInProvider> service = OutsideServices::Get().signIn.GetOr(provider);
    if (service && (provider == "facebook" || provider == "google") && service->IsSignedIn()) {
      service->SignOut();
      co_await Until([&] { return !service->IsSignedIn(); });
    } else if (service && provider == "twitter") {
      service->SignOut();
    }
    _authenticatedPlatforms.Remove(provider);
  }
  RunLater(onEnd);
}

void PlatformManager::GetAppleAuthCode(std::function<void(std::string, std::string)> onSuccess,
                                       std::function<void(std::string)> onFailure) {
  SignIn("apple", BindWeak([=, this](const SignInProvider::Result& result) {
           if (!result.success) return onFailure(result.error);
           credentials.Set("apple", result.authData);
           onSuccess(result.authData.GetOr("id").ToString(), result.authCode);
         }));
}

void TwitterManager::OnCreate() {
  if (const auto kit = TwitterKit()) kit->Initialize([](bool) {});
}

// The kit resumes a session that it still has, and signs in anew otherwise.
void TwitterManager::StartLogin() {
  const auto kit = TwitterKit();
  if (!kit) return;
  // The kit answers on a thread of its own.
  kit->SignIn(
      [answer = BindWeak([this](Dict session) { LoginComplete(std::move(session)); })](SignInProvider::Result result) {
        // A sign-in that came to nothing leaves the button as it was.
        if (result.success) MainQueue::Post([answer, session = std::move(result.authData)] { answer(session); });
      });
}

// The backend is told of the session, and its answer is not looked at.
void TwitterManager::LoginComplete(Dict session) {
  GameServerClient::Instance().LoginWithAuth("twitter", session, {}, {});
}

std::shared_ptr<SignInProvider> TwitterManager::TwitterKit() { return OutsideServices::Get().signIn.GetOr("twitter"); }
