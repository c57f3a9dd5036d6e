#pragma once

#include "base/base.h"

class GameService;
struct UserMail;

// One player's mails. Those that have expired are never listed; the others come oldest first, as maps of UserMail's
// fields.
class MailBox {  // [no-reflect]
 public:
  MailBox(GameService& service, std::string playerId) : service_(service), playerId_(std::move(playerId)) {}

  // Sets the mail's id and time. Its sender, if it has one, is `From->objectId`.
  void Deliver(UserMail& mail);

  List<Dict> FromGame() const;
  List<Dict> FromPlayers() const;

 private:
  List<Dict> Select(bool withSender) const;

  GameService& service_;
  std::string playerId_;
};
