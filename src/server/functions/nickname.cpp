#include "core/forbidden_words.h"
#include "data/master/const_value.h"
#include "server/accounts/secrets.h"
#include "server/calls/cloud_call.h"
#include "server/calls/name_rules.h"
#include "server/calls/wallet.h"

namespace {

constexpr int kLongestNickname = 14;

}  // namespace

// The tag tells players of the same name apart in lists; nothing is looked up by it.
CLOUD_FUNCTION(SetNickname) {
  const std::string name = Text::Trim(call.params.Text("Nickname"));
  call.Require(IsFitForName(name, kLongestNickname), "TOAST_INVALID_NICKNAME");
  call.Require(!ClientUtil::ContainsForbiddenWord(name, ClientUtil::ForbiddenWordType::Name),
               "TOAST_CONTAINS_FORBIDDEN_WORD");

  const Ref<UserInfo> user = call.user();
  const bool named = !Text::Trim(user->GetNickname()).empty() && Text::Contains(user->Nickname, "#");
  // The name the player has already: nothing to change, and nothing to pay for.
  if (named && user->GetNickname() == name) return call.reply.Set("GameUser", Dict{{"Nickname", user->Nickname}});
  if (named) Charge(call, "Cash", MasterTable::Const()->NicknameChangePrice);
  user->Nickname = Format("{0}#{1:0000}", name, Secrets::RandomBelow(10000));
}
