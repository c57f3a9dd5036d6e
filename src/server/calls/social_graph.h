#pragma once

#include "base/base.h"

class CloudCall;

// Who is whose friend. Both players of a friendship list each other, and each one's `FriendCnt` follows the list.
class SocialGraph {  // [no-reflect]
 public:
  explicit SocialGraph(CloudCall& call) : call_(call) {}

  List<std::string> FriendIds(const std::string& playerId);
  bool AreFriends(const std::string& playerId, const std::string& otherId);
  void Befriend(const std::string& playerId, const std::string& otherId);
  void Unfriend(const std::string& playerId, const std::string& otherId);  // also when the other is gone
  // A mail to `receiverId` that they accept or delete. Nothing checks here whether one is due.
  void SendFriendRequest(const std::string& senderId, const std::string& receiverId, int daysValid);

 private:
  Dict& NotesOf(const std::string& playerId);
  void SetFriendIds(const std::string& playerId, const List<std::string>& ids);

  CloudCall& call_;
};
