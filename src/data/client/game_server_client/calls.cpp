/*
 * Sends cloud calls and routes their answers. The public calls end in BlockingCall, a routine that
 * waits for its turn on `sending_`, tries the call, logs in again or offers a retry where that is
 * allowed, and then hands the reply to DispatchReply. That applies the player state before it runs
 * the caller's callback. CallDirect is the other road: it takes no turn, shows no box and applies
 * nothing.
 */
#include "battle/engine/game_master.h"
#include "battle/model/user_action.h"
#include "core/client_util.h"
#include "core/radio_station.h"
#include "data/client/game_server_client.h"
#include "data/client/pending_answer.h"
#include "data/client/server_client_host.h"
#include "platform/scene/engine.h"

namespace {

// Shared by the two cases in which the session cannot go on: an expired login that was not
// recovered, and a login made elsewhere.
constexpr std::string_view kRestartText = "SessionExpiredRestartApp";

// The end time is turned into the device's local time first, so both the date and the hour put
// into the text are the player's own.
void ShowMaintenance(const Dict& reply) {
  const DateTime end = reply["FinTime"].To<DateTime>().ToLocalTime();
  ServerClientHost::Get().ShowMessage(
      ClientUtil::GetLocalStr("UNDER_MAINTENANCE", false, end.ToString("MM/dd/yyyy"), end.ToString("HH:mm")), {}, {});
}

}  // namespace

void GameServerClient::CallCloudFunc(const std::string& funcName, ReplyCallback customCallback, const Dict& param,
                                     const std::string& callId) {
  CallCloudFunction(funcName, param, std::move(customCallback), /*sync=*/true, /*retryable=*/false, callId);
}

// Leaves out only the wait box. The call still queues behind `sending_` like any other blocking
// call, so it can be held up by one in flight and hold up the next.
void GameServerClient::CallCloudFuncNonBlock(const std::string& funcName, ReplyCallback customCallback,
                                             const Dict& param) {
  CallCloudFunction(funcName, param, std::move(customCallback), /*sync=*/false);
}

RoutineHandle GameServerClient::CallCloudFunction(const std::string& funcName, const Dict& param,
                                                  ReplyCallback customRecvFunc, bool sync, bool retryable,
                                                  const std::string& callId) {
  return Engine::Current().Host().StartRoutine(BlockingCall(funcName, param, std::move(customRecvFunc), sync, retryable,
                                                            callId.empty() ? BackendProtocol::NewCallId() : callId));
}

void GameServerClient::SetRepresentCard(int cardID, ReplyCallback callback) {
  CallCloudFunc("SetRepresentCard", std::move(callback), {{"CardID", cardID}});
}

void GameServerClient::FetchRecommendedFriendsInfo(ReplyCallback callback) {
  CallCloudFuncNonBlock("FetchRecommendedFriendsInfo", std::move(callback));
}

void GameServerClient::BattleContinue(const std::string& mod, int modID, bool isCash, bool isAd, bool isFree,
                                      const List<Ref<UserAction>>& log, ReplyCallback callback) {
  // Counts the resurrects already in the log and skips empty entries. A log with two of them sends
  // "Continued" as 2, and a repeat with the same log sends 2 again, which lets the server tell it
  // from a third continue.
  const int continued = log.Count(
      [](const Ref<UserAction>& action) { return action && action->Action == GameMaster::actionCodeResurrect; });
  CallCloudFunc("BattleContinue", std::move(callback),
                {{"IsCash", isCash},
                 {"IsAd", isAd},
                 {"IsFree", isFree},
                 {"Mod", mod},
                 {"ModID", modID},
                 {"Continued", continued}});
}

void GameServerClient::ReuseFriend(bool ad, const std::string& friendId, ReplyCallback callback) {
  CallCloudFunc("ReuseFriend", std::move(callback), {{"IsAd", ad}, {"FriendInfoID", friendId}});
}

// Takes its arguments by value because the routine is suspended across frames. References would
// point at strings and maps of a caller that has long returned.
Routine GameServerClient::BlockingCall(std::string funcName, Dict param, ReplyCallback callback, bool sync,
                                       bool retryable, std::string callId) {
  // The box goes up before the wait for a turn, so it also covers the time spent behind another
  // call. The call is logged here once, not once for each try.
  if (sync) ServerClientHost::Get().ShowWaitBox(true);
  LogCall(funcName, param);
  while (sending_) co_await NextFrame();

  BackendAnswer answer;
  {
    // Nothing suspends between the end of the wait loop and this line. On the main thread two
    // waiting calls therefore cannot both see the flag down and take the turn.
    sending_ = true;
    // Gives the turn back however the block is left, by a break, the end of the loop or an
    // exception. It happens before the callback below, so a call started there does not wait for
    // this one.
    const ScopeExit land([this] { sending_ = false; });
    bool loggedInAgain = false;
    // Every try is the same press: the server answers a try after a lost answer with that answer.
    for (int attempt = 0; attempt < kTryCount;) {
      const PendingAnswer pending;
      backendClient->CallFunction(funcName, param, pending.Receiver(), CallRoad::Blocking, callId);
      co_await pending.Arrival();
      answer = pending.Get();
      if (!answer.failed) break;

      RadioStation::ServerCommFail();
      if (answer.IsLoginExpired()) {
        // One new login per call, and only with both link credentials; without the flag a login
        // that keeps expiring would loop for ever. This path leaves `attempt` alone, so a call
        // that is not retryable still gets its second try, and a retryable one loses none of its
        // five.
        if (loggedInAgain || linkUsername.empty() || linkPassword.empty()) break;
        loggedInAgain = true;
        co_await LogInAgain();
      } else if (retryable) {
        // With `kTryCount` at 5, failures show "(1/5)" to "(5/5)". Confirming the fifth box makes
        // `attempt` 5, which ends the loop with the answer still failed and leads to the quit box
        // below.
        co_await OfferRetry("UNABLE_TO_CONNECT_CHECK_RETRY", attempt++, nullptr);
      } else {
        break;
      }
    }
  }

  // Before the callback, which may open the wait box for a call of its own.
  if (sync) ServerClientHost::Get().ShowWaitBox(false);
  // A result that is not a map is dispatched as an empty reply: no state is applied, but the
  // callback still runs.
  if (!answer.failed) {
    DispatchReply(funcName, answer.result.IsMap() ? ConvertServerComToGame(answer.result.AsMap()) : Dict(), callback);
  } else if (answer.IsLoginExpired()) {
    // Without the wait box the call ends silently here: neither a box nor the callback tells of
    // the expired login.
    if (sync) OfferQuit(kRestartText);
  } else if (retryable) {
    // The box's only button quits: no blocking call goes out while it is up.
    sending_ = true;
    OfferQuit("UNABLE_TO_CONNECT_QUIT");
  } else if (callback) {
    // A named local, because the callback takes the reply by a reference it may change.
    Dict failure{{"ErrNo", answer.error}};
    callback(false, failure);
  }
}

// The outcome does not matter: the repeated call shows it.
Routine GameServerClient::LogInAgain() {
  // The old session is closed and its answer awaited before the new login goes out, so the two
  // requests cannot overtake each other.
  const PendingAnswer loggedOut;
  backendClient->LogOut(loggedOut.Receiver());
  co_await loggedOut.Arrival();
  const PendingAnswer loggedIn;
  backendClient->LogIn(linkUsername, linkPassword, loggedIn.Receiver());
  co_await loggedIn.Arrival();
}

// The order matters. The three answers that end the session return first, so they apply nothing
// and never reach the callback. For the rest the state is applied before the callback, which thus
// sees the updated player, even when "ErrNo" is not "0". The check for rewards comes last, because
// the callback is what removes that key.
void GameServerClient::DispatchReply(const std::string& funcName, Dict reply, const ReplyCallback& callback) {
  const std::string errNo = reply.GetOr("ErrNo").ToString();
  if (errNo == BackendProtocol::kBanned) return ServerClientHost::Get().ShowCriminalPopup();
  if (errNo == BackendProtocol::kUnderMaintenance) return ShowMaintenance(reply);
  if (errNo == BackendProtocol::kLoggedInElsewhere) return OfferQuit(kRestartText);

  DefaultRecvFunc(reply);
  if (callback) callback(errNo == SUCCESS, reply);
  ShowRewardsPopup(reply, funcName);
}

// Rewards are shown by the screen that asked for them, never here: the error tells whoever adds a call that its screen
// must show them.
void GameServerClient::ShowRewardsPopup(const Dict& reply, const std::string& funcName) {
  if (reply.Contains("Rewards")) Log::Error(funcName + std::string(kRewardsReminder));
}

void GameServerClient::OfferQuit(std::string_view textKey, const Ref<Object>& listener) {
  ServerClientHost::Get().ShowMessage(
      ClientUtil::GetLocalStr(textKey), [] { ServerClientHost::Get().QuitApp(); }, listener);
}

// The box and the routine share `confirmed` through a Ref, so the flag stays valid for whichever
// of them lives longer. `attempt` counts from 0 and is shown from 1. The pause of a second keeps a
// quick press from sending the next try at once.
Routine GameServerClient::OfferRetry(std::string textKey, int attempt, Ref<Object> listener) {
  const auto confirmed = New<bool>(false);
  ServerClientHost::Get().ShowMessage(
      Format("{0} ({1}/{2})", ClientUtil::GetLocalStr(textKey), attempt + 1, kTryCount),
      [confirmed] { *confirmed = true; }, listener);
  co_await Until([&] { return *confirmed; });
  co_await Seconds(1);
}

// Exactly one of the two callbacks runs for an answer, and neither is checked, so both must be
// set. Each call gets an id of its own and is not tried again here.
void GameServerClient::CallDirect(const std::string& funcName, const Dict& param,
                                  std::function<void(const Value&)> onResult, FailCallback onFailure) {
  LogCall(funcName, param);
  backendClient->CallFunction(
      funcName, param,
      [onResult, onFailure](const BackendAnswer& answer) {
        answer.failed ? onFailure(answer.error) : onResult(answer.result);
      },
      CallRoad::Direct, BackendProtocol::NewCallId());
}

// {"ErrNo": "0"} is true and a map with another code is false. A result that is no map must itself
// equal true.
bool GameServerClient::IsAffirmative(const Value& result) {
  return result.IsMap() ? result.Get("ErrNo").ToString() == SUCCESS : result == true;
}

// Texts are left out: they may name the player or hold a secret.
void GameServerClient::LogCall(const std::string& funcName, const Dict& param) {
  Dict plain;
  // Keeps only numbers, flags, dates and enums, so nested maps and lists stay out too.
  // ReuseFriend, for example, logs "IsAd" but not "FriendInfoID".
  for (const auto& [key, value] : param) {
    if (value.IsNumber() || value.IsBool() || value.IsDate() || value.IsEnum()) plain.Set(key, value);
  }
  ServerClientHost::Get().LogAnalyticsEvent(funcName, plain);
}
