#pragma once

#include <string>

class FrontEnd;

// The screen on top of the hub, as it is drawn: each of its texts whole, inside the window and inside its box where it
// has one, its texts and icons off the hub's bars, and nothing of the hub's frame in front of it that lies on its texts
// and icons.
void ExpectTheTopScreenWholeOver(FrontEnd& frontEnd, const std::string& where);
