#pragma once

#include <string_view>

class Driver;

// A newcomer's first start as the game's own road test plays it (tests/app/newcomer.drive): the title, the first
// lesson's battle, the name, the first lessons of the hub and the day's gift, up to the script's first line that
// begins with `until` ("wait-for takeBtn" stops before the gift is taken; "expect gold" on the hub after it).
void PlayNewcomerUntil(Driver& driver, std::string_view until);
