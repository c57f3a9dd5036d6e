#pragma once

#include "platform/device/outside_services.h"

// The one place that talks to the sign-in providers. Every action handed to it runs on the main thread, in a later
// frame.
class PlatformManager : public Component {
 public:
  static Handle<PlatformManager> Instance();

  void Initialize();
  bool IsAvailable(const std::string& provider) const { return _initializedPlatforms.Contains(provider); }

  // Exactly one of the two runs. A provider that this device lacks fails.
  void Login(const std::string& provider, Callback onSuccess, Callback onFailure);
  std::optional<Dict> GetAuthData(const std::string& provider) const;  // none unless signed in
  void Logout(const std::string& provider, Callback onEnd, bool force = false);
  void LogoutAll(Callback onEnd);

  // Asks for a fresh grant without counting as a sign-in.
  void GetAppleAuthCode(std::function<void(std::string userID, std::string code)> onSuccess,
                        std::function<void(std::string reason)> onFailure);

 private:
  void SignIn(const std::string& provider, std::function<void(const SignInProvider::Result&)> onResult);
  void CheckToken(const std::string& provider, const std::string& url, Callback onSuccess, Callback onFailure);
  Routine LogoutRoutine(std::string provider, Callback onEnd, bool force);

  List<std::string> _initializedPlatforms;
  List<std::string> _authenticatedPlatforms;
  Map<std::string, Dict> credentials;  // of each provider's last sign-in
};

// A button that logs the backend in straight from a "twitter" session.
class TwitterManager : public Component {
 public:
  void StartLogin();

 protected:
  void OnCreate() override;

 private:
  void LoginComplete(Dict session);
  static std::shared_ptr<SignInProvider> TwitterKit();
};
