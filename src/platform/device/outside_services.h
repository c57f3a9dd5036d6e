#pragma once

#include "platform/scene/engine.h"

// The services of other companies that a port may plug in. A desktop has none of them, and nothing leaves the machine.
// Unless it says otherwise, a service may answer on any thread.

// One way of signing in with somebody else's account.
class SignInProvider {
 public:
  struct Result {
    bool success = false;
    std::string error;
    int errorCode = 0;          // the provider's own number for the error, where it gives one
    Dict authData;              // what the backend is shown, with the provider's user id under "id"
    std::string tokenCheckUrl;  // when set, that id is the "sub" of this address's answer
    std::string authCode;       // for a provider whose grant can be revoked with one
  };

  virtual ~SignInProvider() = default;

  virtual void Initialize(std::function<void(bool ready)> onDone) = 0;
  virtual void SignIn(std::function<void(Result)> onDone) = 0;  // resumes a session that it still has
  virtual void SignOut() = 0;
  virtual bool IsSignedIn() const = 0;  // may stay true for a while after SignOut
};

// A video that has been loaded and can be shown once.
class RewardedAd {
 public:
  struct Events {
    Callback onReward;
    Callback onClosed;
    Callback onFailedToShow;
  };

  virtual ~RewardedAd() = default;

  virtual bool CanShow() const = 0;
  virtual void Show(Events events) = 0;
};

class AdNetwork {
 public:
  using Outcome = std::function<void(std::string error)>;  // empty for success
  // One of the networks that the kit mediates between.
  struct AdapterState {
    std::string name;
    bool ready = false;
    std::string description;
    int latencyMillis = 0;
  };

  virtual ~AdNetwork() = default;

  // Starts the kit, once, before anything else is asked of it.
  virtual void InitializeKit(std::function<void(std::vector<AdapterState> adapters)> onDone) = 0;

  virtual void UpdateConsent(Outcome onDone) = 0;
  virtual void ShowConsentFormIfRequired(Outcome onDismissed) = 0;
  virtual bool CanRequestAds() const = 0;
  virtual std::string TestUnitID() const = 0;
  virtual void LoadRewardedAd(const std::string& unitID,
                              std::function<void(std::shared_ptr<RewardedAd> ad, std::string error)> onDone) = 0;
};

// Messages that the operator sends to the device. It answers on the main thread.
class PushService {
 public:
  virtual ~PushService() = default;

  // From here on a message that arrives while the game is in front is shown unchanged, and opening one does nothing
  // more. `appId` is the game's id at the service.
  virtual void Initialize(const std::string& appId) = 0;
  virtual std::optional<std::string> SubscriptionID() const = 0;
  virtual void SetEnabled(bool enabled) = 0;
  virtual void SetExternalUserID(const std::string& id) = 0;  // empty removes it
  virtual void SendTag(const std::string& key, const std::string& value, Callback onSent) = 0;
  virtual void FetchTags(std::function<void(const List<std::string>& keys)> onFetched) = 0;  // silent on failure
  virtual void DeleteTags(const List<std::string>& keys) = 0;
};

// Reminders that the device shows by itself while the game is away.
class LocalNotifier {
 public:
  struct Channel {
    std::string id, name, description;
    bool highImportance = false;
  };
  struct Notification {
    int id = 0;  // a later one with the same id replaces it
    std::string channel, title, text;
    DateTime fireTime;  // local
    std::string smallIcon, largeIcon, group;
  };

  virtual ~LocalNotifier() = default;

  virtual void RequestPermission() = 0;
  virtual bool IsPermissionPending() const = 0;
  virtual void RegisterChannel(const Channel& channel) = 0;
  virtual void Schedule(const Notification& notification) = 0;
  virtual void CancelAll() = 0;
};

using EventParameters = Map<std::string, std::string>;

class AnalyticsService {
 public:
  virtual ~AnalyticsService() = default;

  virtual void Start(std::function<void(std::string problem)> onDone) = 0;  // empty once it takes events
  virtual void LogEvent(const std::string& name, const EventParameters& parameters) = 0;
};

class AttributionService {
 public:
  virtual ~AttributionService() = default;

  virtual void Track(const std::string& name, const std::optional<EventParameters>& values) = 0;
};

// The system's "send this to..." chooser. It takes the focus while it is up.
class ShareSheet {
 public:
  virtual ~ShareSheet() = default;

  virtual void ShareText(const std::string& sheetTitle, const std::string& text) = 0;
  // A file that the game has written, such as a picture; the name is the one the receiver sees.
  virtual void ShareFile(const std::string& sheetTitle, const std::string& path) = 0;
};

// Those that this device has; the others are null. A port fills it before the first frame.
class OutsideServices final : public EngineSystem {  // [no-reflect]
 public:
  static OutsideServices& Get() { return Engine::Current().Use<OutsideServices>(); }

  Map<std::string, std::shared_ptr<SignInProvider>> signIn;  // by the provider's key in the backend's logins
  std::shared_ptr<AdNetwork> ads;
  std::shared_ptr<PushService> push;
  std::shared_ptr<LocalNotifier> notifier;
  std::shared_ptr<AnalyticsService> analytics;
  std::shared_ptr<AttributionService> attribution;
  std::shared_ptr<ShareSheet> shareSheet;
};
