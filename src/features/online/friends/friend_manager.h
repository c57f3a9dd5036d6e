#pragma once

#include "platform/scene/engine.h"

struct CardInfo;
struct UserBase;
struct UserInfo;

// The player as others see them.
struct FriendInfo : Object {
  FriendInfo();

  std::string objectId;
  Ref<CardInfo> RepresentCardObject;  // empty of content until the server sends one
};

// What a row of the friend list shows.
struct UserFriendRelation : Object {
  Ref<UserInfo> me;
  Ref<UserBase> Friend;
};

// The other players whom the server proposes, each list in the server's order.
class FriendManager final : public EngineSystem {  // [no-reflect]
 public:
  static constexpr double kRefreshSeconds = 1800;

  static FriendManager& Instance() { return Engine::Current().Use<FriendManager>(); }

  Ref<FriendInfo> friendInfo = New<FriendInfo>();
  List<Ref<UserBase>> recommendInfos;  // offered as helpers in battles
  List<Ref<UserBase>> goodFriends;     // proposed for friendship
  // The cards that an event lends, posing as players. A reply refills this same list, which the helper picker's filter
  // shares.
  Ref<List<Ref<UserBase>>> EventFriend = New<List<Ref<UserBase>>>();

  void FetchRecommendedFriendsInfo();  // does nothing while the last request is fresh
  void ApplyReply(const Dict& reply);
  bool IsEvent(const std::string& objId) const;

  // Another player from a reply, with their card ready to be shown.
  static Ref<UserBase> ReadPlayer(const Value& record);

 private:
  void Rebuild(List<Ref<UserBase>>& players, const List<Value>& records);
  void ReplaceWildRepresentCard();
  static void TakeTopRank(UserBase& player);

  std::optional<double> lastFriendInfoReqTime;
};
