/*
 * Gets the player's consent to ads, loads a rewarded video for each ad unit and plays one on
 * request. AdManager::Init starts a chain of answers that ends in AddRewardedVideo; until then
 * there is no service, and ShowAd gives the reward at once. The service keeps one slot per unit,
 * and curAdUnitIdx names the slot to be shown next. The ad network's answers pass through
 * MainQueue before they touch this state.
 */
#include "data/client/outside/ad_manager.h"

#include "core/services/sound_manager.h"
#include "data/client/outside/user_action_analyzer.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "platform/scene/main_queue.h"

namespace {

constexpr const char* kRewardedVideo = "RewardedVideo";
constexpr int kMusicFadeFrames = 33;

AdNetwork::Outcome Posted(AdNetwork::Outcome handler) {
  return [handler](std::string error) { MainQueue::Post([handler, error] { handler(error); }); };
}

}  // namespace

void RewardedAdService::Init(const Dict& parameters, bool useTestUnit) {
  adUnitIds = parameters["AdUnitIDs"].As<List<std::string>>();
  testMode = useTestUnit;
  for (int index = 0; index < adUnitIds.Count(); ++index) CreateAndLoadRewardedAd(index);
  curAdUnitIdx = 0;
}

// The slot is emptied before the request, so a filled one holds an ad that has arrived. The answer
// holds the service weakly: AdManager::Init may have dropped it by then, and the answer is then
// ignored.
void RewardedAdService::CreateAndLoadRewardedAd(int index) {
  while (!rewardedAds.HasIndex(index)) rewardedAds.Add(nullptr);
  rewardedAds[index] = nullptr;
  const auto onAnswer = [weak = Weak<RewardedAdService>(Ref<RewardedAdService>(this)), index](
                            std::shared_ptr<RewardedAd> ad, std::string error) {
    MainQueue::Post([=] {
      const Ref<RewardedAdService> self = weak.Lock();
      if (!self) return;
      if (!error.empty()) return self->HandleAdFailedToLoad(index, error);
      if (!ad) return;
      self->rewardedAds[index] = ad;
      if (self->testMode) Log::Info("A test ad was loaded");
    });
  };
  network->LoadRewardedAd(testMode ? network->TestUnitID() : adUnitIds[index], onAnswer);
}

void RewardedAdService::HandleAdFailedToLoad(int index, const std::string& error) {
  if (testMode) Log::Error("ErrorMsg: {0}", error);
  Engine::Current().Host().AfterRealSeconds(kRetrySeconds,
                                            [weak = Weak<RewardedAdService>(Ref<RewardedAdService>(this)), index] {
                                              const Ref<RewardedAdService> self = weak.Lock();
                                              // The slot may have been filled during the wait, by
                                              // a load that IsReady or a closed video started; a
                                              // retry would throw that ad away.
                                              if (self && !self->rewardedAds[index])
                                                self->CreateAndLoadRewardedAd(index);
                                            });
  // The next offer should not meet the empty slot, but a video that is on screen keeps its own.
  if (index == curAdUnitIdx && !showing) NextSlot();
}

bool RewardedAdService::IsReady(const std::string&) {
  // Without ad units there is no slot to look into, and NextSlot would divide by zero.
  if (adUnitIds.Empty()) return false;
  if (const auto& ad = rewardedAds[curAdUnitIdx]) return ad->CanShow();
  Log::Warning("AD Not Loaded(IDX:{0})", curAdUnitIdx);
  NextSlot();
  CreateAndLoadRewardedAd(curAdUnitIdx);
  return false;
}

// Wraps a handler for the ad to call: it runs from the main queue, and does nothing if the service
// is gone by then.
Callback RewardedAdService::OnMainThread(void (RewardedAdService::*handler)()) {
  return [weak = Weak<RewardedAdService>(Ref<RewardedAdService>(this)), handler] {
    MainQueue::Post([=] {
      if (const Ref<RewardedAdService> self = weak.Lock()) ((*self).*handler)();
    });
  };
}

// Needs a true answer from IsReady just before, as the current slot is used unchecked. While
// `showing` is set, a failed load does not move curAdUnitIdx, so the close handler still finds the
// slot of this video.
void RewardedAdService::ShowAd(const std::string& type, Callback onReward, Callback onClose) {
  adType = type;
  rewardCallback = std::move(onReward);
  adCloseCallback = std::move(onClose);
  showing = true;
  rewardedAds[curAdUnitIdx]->Show({.onReward = OnMainThread(&RewardedAdService::HandleUserEarnedReward),
                                   .onClosed = OnMainThread(&RewardedAdService::HandleRewardedAdClosed),
                                   .onFailedToShow = OnMainThread(&RewardedAdService::HandleAdFailedToShow)});
}

// Earning and closing arrive separately: a video closed before the reward was earned runs the
// close callback alone.
void RewardedAdService::HandleUserEarnedReward() {
  if (rewardCallback) rewardCallback();
}

void RewardedAdService::HandleRewardedAdClosed() {
  showing = false;
  // The reload must come before NextSlot, while the index still names the video just seen. With
  // three units and index 2, slot 2 is loaded again and the index becomes (2 + 1) % 3 = 0.
  CreateAndLoadRewardedAd(curAdUnitIdx);
  NextSlot();
  if (adCloseCallback) adCloseCallback();
}

// The close callback runs here too, so the music that AdManager::ShowAd faded out comes back; no
// reward is given.
void RewardedAdService::HandleAdFailedToShow() {
  showing = false;
  if (adCloseCallback) adCloseCallback();
}

void AdManager::Init(const MasterTable& masterTable) {
  // Only the address is kept, so the table must outlive its use here.
  table = &masterTable;
  adServices.Clear();
  const std::shared_ptr<AdNetwork> network = OutsideServices::Get().ads;
  if (!network || !table->ConstValue[0]->AdServices.Contains(kRewardedVideo)) return;
  // The form is asked for after the consent update has succeeded. A failed update ends the chain
  // with no service added.
  network->UpdateConsent(Posted([network](std::string error) {
    if (!error.empty()) return Log::Error("The consent to ads could not be updated: {0}", error);
    network->ShowConsentFormIfRequired(Posted([](std::string formError) { Instance().AddRewardedVideo(formError); }));
  }));
}

void AdManager::AddRewardedVideo(const std::string& formError) {
  const std::shared_ptr<AdNetwork> network = OutsideServices::Get().ads;
  if (!formError.empty()) {
    Log::Error("The consent form for ads failed: {0}", formError);
  } else if (!network->CanRequestAds()) {
    // No service is added, so later offers give their reward without a video.
    return;
  }
  const auto service = New<RewardedAdService>(network);
  service->Init({{"AdUnitIDs", table->ConstValue[0]->GetAdUnitIDs(BuildType)}}, TestMode);
  adServices.Set(kRewardedVideo, service);
}

void AdManager::ShowAd(const std::string& adType, Callback onReward, Callback onNoMoreAd) {
  if (adServices.Empty()) {
    onReward();
    return Log::Warning("AdService Empty");
  }
  for (const auto& [type, service] : adServices) {
    if (service->IsShowing()) return;
  }
  // The order in the master data decides: the first service that is ready shows its video, and a
  // type without a service is passed over.
  for (const std::string& type : table->ConstValue[0]->AdServices) {
    const Ref<IAdService> service = adServices.GetOr(type);
    if (!service || !service->IsReady(adType)) continue;
    const List<Value> details{"AdType", adType, "AdServiceType", type};
    UserActionAnalyzer::Instance().OnCustomEvent("Ads_Start", details);
    SoundManager::Instance()->BGMFadeOut(kMusicFadeFrames);
    // Captured by value, because the reward is earned long after this call has returned.
    const auto reward = [onReward, details] {
      onReward();
      UserActionAnalyzer::Instance().OnCustomEvent("Ads_Fin", details);
    };
    return service->ShowAd(adType, reward, [] { SoundManager::Instance()->BGMFadeIn(kMusicFadeFrames); });
  }
  (onNoMoreAd ? onNoMoreAd : onReward)();
}
