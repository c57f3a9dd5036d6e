#pragma once

#include "platform/scene/handle.h"
#include "platform/scene/routine.h"

class Label;
struct UserInfo;

// A player who left a guild waits a while before joining or founding another.
namespace GuildRejoin {

DateTime Time(const UserInfo& user);  // the first moment at which the player may join again

// Shows the wait left on `timer`, once a second, until it is over; then hides the timer and calls `over`.
Routine Countdown(Handle<Label> timer, DateTime target, std::function<void()> over);

}  // namespace GuildRejoin
