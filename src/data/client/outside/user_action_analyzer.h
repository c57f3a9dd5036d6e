#pragma once

#include "platform/device/outside_services.h"

struct BattleSnapShot;
struct UserInfo;

// The one gateway to the analytics and attribution services. It lives as long as the engine. Main thread only: the
// analytics service's answer is posted there, so no event can be lost or sent twice while it arrives.
class UserActionAnalyzer final : public EngineSystem {  // [no-reflect]
 public:
  static UserActionAnalyzer& Instance() { return Engine::Current().Use<UserActionAnalyzer>(); }

  // Analytics events are held until the service has answered; then they are sent, or dropped for good.
  void Initialize();

  // To both services. `parameters` are names and values in turn: {"Type", "Guest"}.
  void OnCustomEvent(const std::string& name, const List<Value>& parameters = {});
  void AnalyticsLogEvent(const std::string& name, const Dict& parameters = {});
  // Not sent when a name or value is missing.
  void AttributionTrackRichEvent(const std::string& name, const std::optional<List<Value>>& parameters);
  void AttributionEvent(const std::string& name, const List<Value>& parameters) {
    AttributionTrackRichEvent(name, parameters);
  }

  // `state` is "Start", "Clear" or "Fail".
  void OnDungeonEvent(const Ref<BattleSnapShot>& battle, const std::string& state, const Ref<UserInfo>& user);
  void AttributionDungeonEvent(const std::string& mod, int modID, const std::string& state);

 private:
  void OnServiceAnswer(const std::string& problem);

  bool analyticsInitialized = false;
  bool noAnalytics = false;
  std::vector<std::pair<std::string, EventParameters>> analyticsLogsToSend;
};
