#pragma once

#include <optional>

#include "base/base.h"

struct UserInfo;

// When a helper whose card the player borrowed may lend to them again: their last borrowing and the cool-down of the
// helper's kind, a player's ConstValue.FriendUseCooltime hours and an event friend's FriendCardEventUseCoolTime.
// None when the player has no borrowing of theirs on record.
std::optional<DateTime> HelperRestsUntil(const UserInfo& user, const std::string& friendId);
