#include "core/record_copy.h"
#include "data/master/general_reward.h"
#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"
#include "server/calls/wallet.h"
#include "server/game_service.h"

// Notes that the player has seen something once: a mode's guide, a tutorial, the store's review page. A mark pays what
// content/server/easter_egg_rewards.json gives it, the first time only; a mark seen again pays nothing.
CLOUD_FUNCTION(ClaimEasterEggReward) {
  const std::string mark = call.params.Text("EasterEggRewardType");
  List<std::string>& history = call.user()->EasterEggRewardHistory;
  if (history.Contains(mark)) return;
  call.Require(!mark.empty(), "ErrUnknownMark");
  history.Add(mark);
  const Value table = call.service.ReadSettings("easter_egg_rewards.json").GetOr("Rewards");
  const Value rewards = table.IsMap() ? table.AsMap().GetOr(mark) : Value();
  if (!rewards.IsList() || rewards.AsList().Empty()) return;
  List<Ref<GeneralReward>> granted;
  Util::CopySameNameValues(rewards.AsList(), granted);
  call.reply.Set("Rewards", Grant(call, granted, "EasterEgg"));
}
