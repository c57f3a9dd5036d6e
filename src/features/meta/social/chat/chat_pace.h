#pragma once

#include "base/base.h"
#include "platform/scene/routine.h"

// How fast a player may write in a chat. Each line adds points that drain by one a real second; a burst that lifts
// them over the limit silences the writer for a while, and the line that tips it still goes. A silence runs out by
// time alone, while the points keep draining.
struct ChatPace : Object {
  float fastChatPoint = 0;
  double silenceEndTime = 0;  // real seconds since start-up

  // The seconds of silence left at `now`, or nothing when the writer may send.
  std::optional<double> SilenceLeft(double now) const;
  // A line went out at `now`; the drain is restarted by the chat that owns the pace.
  void Sent(double now);
  Routine Drain();
};
