#pragma once

#include "core/json_binding.h"

struct BattleSnapShot;
struct UserAction;

// A player's deed as the news feed's data model holds it: who, what kind with its parameter, the battle it was won in
// (the start, the seed and the inputs, to play it again) and the cards in it, who liked it, and the deed it answers
// with those that answer it. The feed itself shows the social graph's posts (SocialPost); no screen makes or reads
// this record.
struct SocialActionInfo : Object {
  std::string objectId;
  int Level = 0;
  std::string Nickname;
  std::string Type;
  std::string Param;
  List<Ref<UserAction>> UserActions;
  int Seed = 0;
  Ref<BattleSnapShot> BattleOrigin;
  List<int> CardIDs;
  List<std::string> Liked;
  std::string MomObjID;
  Weak<SocialActionInfo> mom;  // the deed this one answers
  List<Ref<SocialActionInfo>> Child;
};
