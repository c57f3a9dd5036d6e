#include "data/client/client_player_host.h"

#include "data/client/game_server_client.h"
#include "data/client/server_client_host.h"
#include "data/player/user_info.h"
#include "platform/device/preferences.h"
#include "platform/scene/main_queue.h"

ClientPlayerHost::ClientPlayerHost(GameServerClient& client) : client_(client) { Install(this); }
ClientPlayerHost::~ClientPlayerHost() { Install(nullptr); }

std::string ClientPlayerHost::GetPreferenceText(const std::string& key, const std::string& fallback) {
  return Preferences::GetString(key, fallback);
}

void ClientPlayerHost::SetPreferenceText(const std::string& key, const std::string& text) {
  Preferences::SetString(key, text);
}

int ClientPlayerHost::GetPreferenceInt(const std::string& key, int fallback) {
  return Preferences::GetInt(key, fallback);
}

std::string ClientPlayerHost::CurrentLoginId() {
  const Ref<BackendUser> login = client_.GetCurrentUser();
  return login ? login->objectId : "";
}

void ClientPlayerHost::QueueCall(const Ref<UserInfo>& user, const std::string& function, const Dict& parameters,
                                 CloudCallback callback, const std::string& callId) {
  queueFunctionCall.Add({user, function, parameters, std::move(callback), callId});
  send();
}

void ClientPlayerHost::send() {
  while (!inFlight_ && !queueFunctionCall.Empty()) {
    const CloudFunctionArgument call = queueFunctionCall.RemoveAt(0);
    if (!call.user->IsLocalUser()) {
      // It must not run as whoever has logged in since it was queued.
      Log::Error("No authorized user");
      continue;
    }
    // Answers are only delivered while the engine runs, and this host lives as long as that; what the main queue
    // still holds when the engine ends is dropped. The completions run in call order, the next call already sent.
    const auto onAnswer = [this, call](const BackendAnswer& answer) {
      inFlight_ = false;
      send();
      MainQueue::Post([call, answer] { Complete(call, answer); });
    };
    try {
      client_.backendClient->CallFunction(call.function, call.parameters, onAnswer, CallRoad::Queue, call.callId);
      inFlight_ = true;
    } catch (const Error& error) {
      Log::Exception(error);
      return;  // The rest go with the next call.
    }
  }
}

void ClientPlayerHost::Complete(const CloudFunctionArgument& call, const BackendAnswer& answer) {
  CloudResult result{.failed = answer.failed, .error = answer.error};
  if (!answer.failed) {
    if (answer.result.IsMap()) result.reply = answer.result.AsMap();
    try {
      call.user->ApplyUserDiff(result.reply);
    } catch (const Error& error) {
      Log::Exception(error);  // The caller still hears of the reply: it may be holding a wait box open.
    }
    GameServerClient::LogCall(call.function, call.parameters);
  }
  if (call.callback) call.callback(result);
}

void ClientPlayerHost::DirectCall(const std::string& function, const Dict& parameters,
                                  std::function<void(const Value&)> onResult,
                                  std::function<void(const std::string&)> onFailure) {
  client_.CallDirect(function, parameters, std::move(onResult), std::move(onFailure));
}

void ClientPlayerHost::QuerySocialGraph(const std::string& query, std::function<void(const std::string&)> onAnswer) {
  client_.backendClient->QuerySocialGraph(query, [onAnswer = std::move(onAnswer)](const BackendAnswer& answer) {
    if (answer.failed) Log::Error("The social graph gave no answer: {0}", answer.error);
    onAnswer(answer.failed ? std::string() : answer.result.AsText());
  });
}

void ClientPlayerHost::ShowShortage(const std::string& message, const ShortagePrompt& prompt) {
  ServerClientHost::Get().ShowShortage(message, prompt);
}

void ClientPlayerHost::OfferCharging(const Ref<UserInfo>& user, const std::string& currency,
                                     const std::string& question, const ShortagePrompt& prompt) {
  ServerClientHost::Get().OfferCharging(user, currency, question, prompt);
}
