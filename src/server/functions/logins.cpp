#include "server/calls/cloud_call.h"
#include "server/calls/guild_store.h"

namespace {

std::string DeviceNameOf(const CloudCall& call) {
  return call.params.Has("DeviceName") ? call.params.Text("DeviceName") : "unknown";
}

// The account's refusals are text keys, which a blocking caller wants as its "ErrNo".
Credentials RequestMail(CloudCall& call, const std::optional<std::string>& linkingAccountId) {
  const MailRequest request{.email = call.params.Text("email"),
                            .deviceName = DeviceNameOf(call),
                            .callerAddress = call.callerAddress,
                            .linkingAccountId = linkingAccountId};
  try {
    return call.accounts().RequestMailConfirmation(request);
  } catch (const Refusal& refusal) {
    call.Refuse(refusal.what());
  }
}

Dict ToDict(const Credentials& credentials) {
  return {{"username", credentials.username}, {"password", credentials.password}};
}

}  // namespace

CLOUD_FUNCTION_FOR(Caller::Anyone, LoginWithEmail) { call.Return(ToDict(RequestMail(call, std::nullopt))); }

CLOUD_FUNCTION(LinkWithEmail) { call.reply = ToDict(RequestMail(call, call.session().account.id)); }

CLOUD_FUNCTION(CheckMailLinked) {
  call.Require(call.session().account.username == call.params.Text("username"), "POPUP_EMAIL_AUTH_ERROR");
}

CLOUD_FUNCTION(RequestLoginAuthCode) {
  call.answersWithSecret = true;
  call.reply = {{"Code", call.accounts().IssueLoginCode(call.session().account.id)}, {"CreatedAt", call.now}};
}

// The real password is not known here. A guest's game works it out from the user name; any other gets one for once.
// A wrong code stays counted against the caller, although the call is turned down.
CLOUD_FUNCTION_FOR(Caller::Anyone, LoginByAuthCode) {
  const std::optional<Account> redeemed = call.accounts().RedeemLoginCode(call.params.Text("Code"), call.callerAddress);
  if (!redeemed) {
    call.keptWhenRefused.Add(
        [caller = call.callerAddress](Database& database) { Accounts::CountWrongCode(database, caller); });
    throw Refusal("INVALID_AUTH_CODE", HttpStatus::kUnauthorized);
  }
  const Account& account = *redeemed;
  Dict result = ToDict({account.username, account.isGuest ? "" : call.accounts().IssueOneTimePassword(account.id)});
  result.Set("IsGuest", account.isGuest);
  call.Return(result);
}

CLOUD_FUNCTION(DeleteAccount) {
  if (call.session().account.playerId.size()) LeaveGuildForGood(call);
  call.accounts().Delete(call.session().account.id);
  call.ForgetPlayers();
}
