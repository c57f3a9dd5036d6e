/*
 * Reads and writes one player's mails, each a JSON record with its sender and expiry in columns of
 * their own. The queries can then filter on those columns, and the record never holds a sender
 * profile that could go stale. Single mails come back as objects whose sender has only an id,
 * while the lists come back as dictionaries with the full public profile.
 */
#include "server/calls/mail_box.h"

#include "core/record_copy.h"
#include "data/player/user_base.h"
#include "data/player/user_mail.h"
#include "server/accounts/secrets.h"
#include "server/game_service.h"

namespace {

// Shown as the sender is now, not as they were.
std::string StoredRecord(const UserMail& mail) {
  Dict record = Util::ObjectToDic(Ref<Object>(const_cast<UserMail*>(&mail)));
  record.Remove("From");
  return ToJson(record);
}

Ref<UserMail> MailOf(const Dict& row) {
  const Ref<UserMail> mail = Util::RecordFrom<UserMail>(ParseJson(row["record"].AsText()));
  mail->From = nullptr;
  if (!row["sender_id"].IsNone()) {
    // Only the id is filled in; a caller that needs more of the sender must look it up.
    mail->From = New<UserBase>();
    mail->From->objectId = row["sender_id"].AsText();
  }
  return mail;
}

}  // namespace

void MailBox::Deliver(UserMail& mail) {
  // The id and time are set on the caller's mail before it is serialized, so the stored record
  // carries them too.
  mail.objectId = Secrets::NewObjectId();
  mail.createdAt = DateTime::UtcNow();
  service_.database.Run("INSERT INTO mails VALUES (?, ?, ?, ?, ?)", mail.objectId, playerId_,
                        mail.From ? Value(mail.From->objectId) : Value(), StoredRecord(mail),
                        mail.ExpireAt == DateTime() ? Value() : Value(mail.ExpireAt));
}

Ref<UserMail> MailBox::Find(const std::string& mailId) const {
  // Matching the player as well makes another player's mail id come back as null. Expiry is not
  // tested here, unlike in the lists.
  const auto row = service_.database.QueryOne("SELECT record, sender_id FROM mails WHERE id = ? AND player_id = ?",
                                              mailId, playerId_);
  return row ? MailOf(*row) : nullptr;
}

void MailBox::Save(const UserMail& mail) {
  // Only the record is rewritten; the sender and expiry columns stay as Deliver set them.
  service_.database.Run("UPDATE mails SET record = ? WHERE id = ? AND player_id = ?", StoredRecord(mail), mail.objectId,
                        playerId_);
}

void MailBox::Remove(const std::string& mailId) {
  service_.database.Run("DELETE FROM mails WHERE id = ? AND player_id = ?", mailId, playerId_);
}

Ref<UserMail> MailBox::RequestFrom(const std::string& senderId) const {
  // An expired request does not count, so the sender is then treated as having none open.
  const auto row = service_.database.QueryOne(R"(
      SELECT record, sender_id FROM mails WHERE player_id = ? AND sender_id = ? AND record ->> 'Type' = ?
      AND (expires_at IS NULL OR expires_at > ?) LIMIT 1)",
                                              playerId_, senderId, std::string(kFriendRequestMail), DateTime::UtcNow());
  return row ? MailOf(*row) : nullptr;
}

List<Dict> MailBox::FromGame() const { return Select(false); }
List<Dict> MailBox::FromPlayers() const { return Select(true); }

List<Dict> MailBox::Select(bool withSender) const {
  // The null test yields 0 or 1 and is compared with the flag, so one query serves both lists.
  // Ordering by rowid gives the mails in the order they were delivered.
  const List<Dict> rows = service_.database.Query(R"(
      SELECT record, sender_id FROM mails
      WHERE player_id = ? AND (sender_id IS NOT NULL) = ? AND (expires_at IS NULL OR expires_at > ?) ORDER BY rowid)",
                                                  playerId_, withSender, DateTime::UtcNow());
  return rows.Select([&](const Dict& row) {
    Dict mail = ParseJson(row["record"].AsText()).AsMap();
    // The profile is fetched at each reading, so a sender's new name shows on old mails.
    if (withSender) mail.Set("From", service_.players.PublicProfile(row["sender_id"].AsText()));
    return mail;
  });
}
