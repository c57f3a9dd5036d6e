#pragma once

#include "platform/device/outside_services.h"

struct MasterTable;

class IAdService {
 public:
  virtual ~IAdService() = default;

  virtual void Init(const Dict& parameters, bool testMode) = 0;
  virtual bool IsReady(const std::string& adType) = 0;
  virtual bool IsShowing() const = 0;
  virtual void ShowAd(const std::string& adType, Callback onReward, Callback onClose) = 0;
};

// Keeps one video loaded for each ad unit, and shows them in turn.
class RewardedAdService : public Object, public IAdService {  // [no-reflect]
 public:
  static constexpr float kRetrySeconds = 30;

  explicit RewardedAdService(std::shared_ptr<AdNetwork> network) : network(std::move(network)) {}

  void Init(const Dict& parameters, bool testMode) override;
  bool IsReady(const std::string& adType) override;
  bool IsShowing() const override { return showing; }
  void ShowAd(const std::string& adType, Callback onReward, Callback onClose) override;

 private:
  Callback OnMainThread(void (RewardedAdService::*handler)());
  void CreateAndLoadRewardedAd(int index);
  void HandleAdFailedToLoad(int index, const std::string& error);
  void HandleUserEarnedReward();
  void HandleRewardedAdClosed();
  void HandleAdFailedToShow();
  void NextSlot() { curAdUnitIdx = (curAdUnitIdx + 1) % adUnitIds.Count(); }

  std::shared_ptr<AdNetwork> network;
  bool showing = false;
  List<std::string> adUnitIds;
  List<std::shared_ptr<RewardedAd>> rewardedAds;  // by unit; null until loaded
  std::string adType;                             // the offer of the ad on screen
  Callback rewardCallback;
  Callback adCloseCallback;
  bool testMode = false;
  int curAdUnitIdx = 0;
};

// Rewards for watching a video. Without a video the reward is simply given.
class AdManager final : public EngineSystem {  // [no-reflect]
 public:
  static constexpr const char* BuildType = "Android";  // the master data's name for the one list of ad units
  static constexpr bool TestMode = false;

  static AdManager& Instance() { return Engine::Current().Use<AdManager>(); }

  void Init(const MasterTable& table);
  // Ignored while a video is showing. `onNoMoreAd` takes the reward's place when a service has none ready.
  void ShowAd(const std::string& adType, Callback onReward, Callback onNoMoreAd = {});

 private:
  void AddRewardedVideo(const std::string& formError);

  Map<std::string, Ref<IAdService>> adServices;
  const MasterTable* table = nullptr;
};
