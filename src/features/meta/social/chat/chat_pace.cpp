/*
 * Counts a writer's points up by line and down by real time, and sets the end of a silence.
 */
#include "features/meta/social/chat/chat_pace.h"

#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "platform/scene/clock.h"

std::optional<double> ChatPace::SilenceLeft(double now) const {
  if (now < silenceEndTime) return silenceEndTime - now;
  return std::nullopt;
}

void ChatPace::Sent(double now) {
  const auto tuning = MasterTable::Const();
  fastChatPoint += tuning->FastChatInc;
  // Points exactly at the limit bring no silence; only going over does.
  if (fastChatPoint > tuning->FastChatLimit) silenceEndTime = now + tuning->FastChatSilenceSec;
}

Routine ChatPace::Drain() {
  double last = FrameClock::RealNow();
  while (true) {
    co_await NextFrame();
    const double now = FrameClock::RealNow();
    // Elapsed seconds are taken off, so the drain does not depend on the frame rate.
    fastChatPoint -= static_cast<float>(now - last);
    last = now;
    if (fastChatPoint <= 0) {
      fastChatPoint = 0;
      co_return;
    }
  }
}
