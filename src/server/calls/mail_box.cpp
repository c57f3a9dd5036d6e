#include "server/calls/mail_box.h"

#include "core/record_copy.h"
#include "data/player/user_base.h"
#include "data/player/user_mail.h"
#include "server/accounts/secrets.h"
#include "server/game_service.h"

void MailBox::Deliver(UserMail& mail) {
  mail.objectId = Secrets::NewObjectId();
  mail.createdAt = DateTime::UtcNow();
  Dict record = Util::ObjectToDic(&mail);
  record.Remove("From");  // shown as the sender is now, not as they were
  service_.database.Run("INSERT INTO mails VALUES (?, ?, ?, ?, ?)", mail.objectId, playerId_,
                        mail.From ? Value(mail.From->objectId) : Value(), ToJson(record),
                        mail.ExpireAt == DateTime() ? Value() : Value(mail.ExpireAt));
}

List<Dict> MailBox::FromGame() const { return Select(false); }
List<Dict> MailBox::FromPlayers() const { return Select(true); }

List<Dict> MailBox::Select(bool withSender) const {
  const List<Dict> rows = service_.database.Query(R"(
      SELECT record, sender_id FROM mails
      WHERE player_id = ? AND (sender_id IS NOT NULL) = ? AND (expires_at IS NULL OR expires_at > ?) ORDER BY rowid)",
                                                  playerId_, withSender, DateTime::UtcNow());
  return rows.Select([&](const Dict& row) {
    Dict mail = ParseJson(row["record"].AsText()).AsMap();
    if (withSender) mail.Set("From", service_.players.PublicProfile(row["sender_id"].AsText()));
    return mail;
  });
}
