#pragma once

#include "base/base.h"

struct UserInfo;

// A finished cloud call: a reply, or the reason why none came.
struct CloudResult {
  bool failed = false;
  std::string error;  // The first error's message, when the call failed.
  Dict reply;

  // "0" for success, otherwise a text key or, for a failed call, its message.
  std::string ErrNo() const;
  bool Succeeded() const { return !failed && ErrNo() == "0"; }
};

using CloudCallback = std::function<void(const CloudResult&)>;

// Where and how a player is told that they cannot pay.
struct ShortagePrompt {
  Ref<Object> listener;  // The screen that the box opens over.
  bool offerCharging = true;
  // The box's and the charging station's sorting layer, order, depth and layer; empty or kUnset leaves their own.
  static constexpr int kUnset = std::numeric_limits<int>::min();
  std::string sortingLayer;
  int sortingOrder = kUnset;
  int depth = kUnset;
  int layer = kUnset;
  bool fromGacha = false;
};

// Everything the player's state needs of the device, the network and the screen. The game installs one at start-up.
// The server has none: it uses only the rules, and reaching for the host there is an error.
// Callbacks run on the main thread.
class PlayerHost {
 public:
  virtual ~PlayerHost() = default;

  static void Install(PlayerHost* host);  // Not owned; null removes it.
  static PlayerHost& Get();

  virtual std::string GetPreferenceText(const std::string& key, const std::string& fallback) = 0;
  virtual void SetPreferenceText(const std::string& key, const std::string& text) = 0;
  virtual int GetPreferenceInt(const std::string& key, int fallback) = 0;

  // The object id of the account that is logged in; empty when none is.
  virtual std::string CurrentLoginId() = 0;
  // Sends the call in its turn, applies the reply with user->ApplyUserDiff and then calls back, also on failure.
  // `callId` names the press that it is a try of.
  virtual void QueueCall(const Ref<UserInfo>& user, const std::string& function, const Dict& parameters,
                         CloudCallback callback, const std::string& callId) = 0;
  // Sends the call at once and applies nothing.
  virtual void DirectCall(const std::string& function, const Dict& parameters,
                          std::function<void(const Value& result)> onResult,
                          std::function<void(const std::string& message)> onFailure) = 0;
  // Posts a query to the social graph and hands over the body of the answer, which is empty when the request failed.
  virtual void QuerySocialGraph(const std::string& query, std::function<void(const std::string& body)> onAnswer) = 0;

  virtual void ShowShortage(const std::string& message, const ShortagePrompt& prompt) = 0;
  // Asks the question and opens the currency's charging station on yes.
  virtual void OfferCharging(const Ref<UserInfo>& user, const std::string& currency, const std::string& question,
                             const ShortagePrompt& prompt) = 0;
};
