/*
 * Carries a login over to another game by a code: a logged-in caller gets one for its own account,
 * and whoever redeems it gets the sign-in kind and user name.
 */
#include "server/calls/cloud_call.h"

// The code is always for the caller's own login, whatever the parameters claim.
CLOUD_FUNCTION(CreatePremiumMigrationInfo) {
  call.answersWithSecret = true;
  const std::string code = call.accounts().IssueMigrationCode(call.session().account.id);
  call.reply = {{"PremiumMigrationInfo", Dict{{"objectId", code}}},
                {"ExpiresAt", call.now.AddSeconds(Accounts::kMigrationSeconds)}};
}

CLOUD_FUNCTION_FOR(Caller::Anyone, GetPremiumMigrationInfo) {
  const std::optional<Account> account = call.accounts().RedeemMigrationCode(call.params.Text("CodeID"));
  if (!account) return call.Return(Dict{{"ErrNo", "That code is wrong or has expired."}});

  const List<std::string> providers = call.accounts().Describe(account->id)["authData"].AsMap().Keys();
  // The first linked provider wins; without one, a guest account answers "guest" and any other
  // "email".
  const std::string kind = !providers.Empty() ? providers[0] : account->isGuest ? "guest" : "email";
  Dict info{{"AuthType", kind}, {"UserName", account->username}};
  // Only the "email" kind needs a password to sign in, so only it gets one.
  if (kind == "email") info.Set("Pass", call.accounts().IssueOneTimePassword(account->id));
  call.Return(Dict{{"ErrNo", "0"}, {"PremiumMigrationInfo", info}});
}
