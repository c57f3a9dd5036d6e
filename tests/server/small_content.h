#pragma once

#include "base/base.h"

// The least content that a server needs, in a temporary folder.
//
// Master cards 0 to 26 are the starting deck, in reverse slot order, with 100 attack and 50 health each; card 27 is a
// spare that pays 5 hero pieces. Monster 0 dies of one hit and monster 1 kills with one. Levels 1 to 3 hold 50, 60 and
// 70 stamina, take 100 experience each and give 10 stamina; a point recharges in 300 s. A new player has 1000 gold and
// 3 cash, and continuing in outpost dungeon 0 costs 400 gold. The content server holds "Music/theme.ogg".
class SmallContent {
 public:
  SmallContent();

  const std::string& Path() const { return folder_.Path(); }
  void Write(const std::string& name, std::string_view singleQuotedJson) const;

 private:
  File::TemporaryFolder folder_;
};
