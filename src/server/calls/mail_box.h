#pragma once

#include "base/base.h"

class GameService;
struct UserMail;

inline constexpr std::string_view kFriendRequestMail = "FriendRequest";

// One player's mails. Those that have expired are never listed; the others come oldest first, as maps of UserMail's
// fields.
class MailBox {  // [no-reflect]
 public:
  MailBox(GameService& service, std::string playerId) : service_(service), playerId_(std::move(playerId)) {}

  // Sets the mail's id and time. Its sender, if it has one, is `From->objectId`.
  void Deliver(UserMail& mail);

  List<Dict> FromGame() const;
  List<Dict> FromPlayers() const;

  // One of the player's mails, also one that has expired, or null. `From` holds only the sender's id.
  Ref<UserMail> Find(const std::string& mailId) const;
  void Save(const UserMail& mail);  // after a change of a found mail
  void Remove(const std::string& mailId);
  // A friend request from that player that has not expired.
  Ref<UserMail> RequestFrom(const std::string& senderId) const;

 private:
  List<Dict> Select(bool withSender) const;

  GameService& service_;
  std::string playerId_;
};
