/*
 * Declares the PlayerHost through which the player's state reaches the game's server client.
 * GameServerClient makes it in InitServerClient, owns it and destroys it in ShutDown. Queued calls
 * wait here with all they need, apart from those that go out directly.
 */
#pragma once

#include "data/player/player_host.h"

class GameServerClient;
struct BackendAnswer;

// What the player's state gets of the game: the preferences, the call queue and the boxes about money.
// It is installed for as long as it lives.
class ClientPlayerHost final : public PlayerHost {  // [no-reflect]
 public:
  explicit ClientPlayerHost(GameServerClient& client);
  ~ClientPlayerHost() override;

  std::string GetPreferenceText(const std::string& key, const std::string& fallback) override;
  void SetPreferenceText(const std::string& key, const std::string& text) override;
  int GetPreferenceInt(const std::string& key, int fallback) override;

  std::string CurrentLoginId() override;
  void QueueCall(const Ref<UserInfo>& user, const std::string& function, const Dict& parameters, CloudCallback callback,
                 const std::string& callId) override;
  void DirectCall(const std::string& function, const Dict& parameters, std::function<void(const Value&)> onResult,
                  std::function<void(const std::string&)> onFailure) override;
  void QuerySocialGraph(const std::string& query, std::function<void(const std::string&)> onAnswer) override;

  void ShowShortage(const std::string& message, const ShortagePrompt& prompt) override;
  void OfferCharging(const Ref<UserInfo>& user, const std::string& currency, const std::string& question,
                     const ShortagePrompt& prompt) override;

 private:
  // Owns its strings and parameters and holds a reference to the player, so a waiting call does
  // not depend on the arguments of QueueCall still being alive.
  struct CloudFunctionArgument {
    Ref<UserInfo> user;
    std::string function;
    Dict parameters;
    CloudCallback callback;
    std::string callId;
  };

  void send();
  // Static: it works from the call and its answer alone and has no access to this host's queue or
  // flag.
  static void Complete(const CloudFunctionArgument& call, const BackendAnswer& answer);

  // Not owned. The client holds this host in `playerHost_`, so the reference stays valid for the
  // host's whole life.
  GameServerClient& client_;
  List<CloudFunctionArgument> queueFunctionCall;
  bool inFlight_ = false;
};
