/*
 * Counts each call, logs a feature the first time, and queues player requests without duplicates
 * before passing them to the notice, if one is set.
 */
#include "base/not_yet.h"

#include "base/base.h"

namespace {

List<std::string> logged;
List<std::string> requests;
std::function<void(std::string_view)> notice;
int reached = 0;

bool AddOnce(List<std::string>& features, const std::string& feature) {
  if (features.Contains(feature)) return false;
  features.Add(feature);
  return true;
}

}  // namespace

void NotYet(std::string_view feature, Asked asked) {
  ++reached;
  if (AddOnce(logged, std::string(feature))) Log::Warning("not built yet: {0}", feature);
  if (asked != Asked::ByPlayer) return;
  AddOnce(requests, std::string(feature));
  if (notice) notice(feature);
}

void SetNotYetNotice(std::function<void(std::string_view)> tellPlayer) { notice = std::move(tellPlayer); }
// Leaves the queue empty, so a feature asked for again is queued again.
List<std::string> TakeNotYetRequests() { return std::exchange(requests, {}); }
int NotYetReached() { return reached; }
