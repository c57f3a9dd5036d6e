#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"

// Notes that the player has seen something once: a mode's guide, a tutorial, the store's review page. The client names
// the mark, so a mark pays nothing, and both its length and their number are bounded.
CLOUD_FUNCTION(ClaimEasterEggReward) {
  constexpr size_t kLongestMark = 64;
  constexpr int kMostMarks = 256;
  const std::string mark = call.params.Text("EasterEggRewardType");
  List<std::string>& history = call.user()->EasterEggRewardHistory;
  if (history.Contains(mark)) return;
  call.Require(!mark.empty() && mark.size() <= kLongestMark && history.Count() < kMostMarks, "ErrUnknownMark");
  history.Add(mark);
}
