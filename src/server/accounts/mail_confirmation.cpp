#include "server/accounts/accounts.h"
#include "server/accounts/attempts.h"
#include "server/accounts/secrets.h"
#include "server/http/web_messages.h"
#include "server/store/database.h"

namespace {

constexpr int kConfirmationMinutes = 30;
constexpr const char* kAddressTaken = "EMAIL_ALREADY_LINKED";
constexpr const char* kTooManyMails = "TOO_MANY_MAILS";
constexpr const char* kLinkGone = "this link has expired or has been used";
// Anyone may ask for a mail to any address: these keep that from flooding an inbox or the outbox.
constexpr int kMailsForAnAddress = 3;
constexpr int kMailsFromACaller = 10;
// Each device that logs in by mail gets a password of its own; the oldest give way.
constexpr int kDeviceKeysKept = 8;

// The device's name is the caller's word, and must pass neither for a line of ours nor, by closing our quotes, for a
// sentence of ours.
std::string OneLine(std::string_view text) {
  static const Pattern kBreaks(R"([\p{C}\p{Zl}\p{Zp}])");
  return Text::Replace(kBreaks.Replace(Text::Utf16Substring(text, 0, 60), " "), "\"", "'");
}

std::string ConfirmationMail(const std::string& email, const std::string& deviceName, bool linking, DateTime askedAt,
                             const std::string& link) {
  return Format(
      "To: {0}\nSubject: {1}\n\n"
      "On {2:yyyy-MM-dd} at {2:HH:mm} UTC, a device asked {3}.\n"
      "It calls itself \"{4}\". That name is the asking device's own words, and nothing has checked it.\n\n"
      "If that was you, open this link within {5} minutes and go back to the game:\n\n{6}\n\n"
      "Opening it lets that device {7}. If you did not ask, ignore this mail: until the link is opened nothing "
      "changes, and your password and your other devices keep working either way.\n",
      email,
      linking ? "A device asks to link its Vorendal game to your address" : "A device asks to log in to Vorendal",
      askedAt,
      linking ? "to link the Vorendal game played on it to this address" : "to log in to Vorendal with this address",
      OneLine(deviceName), kConfirmationMinutes, link,
      linking ? "log in with this address from then on" : "play the game of this address");
}

}  // namespace

std::string Accounts::NormalisedEmail(const std::string& email) {
  static const Pattern kAddress(R"(\A[a-z0-9._%+'-]{1,64}@[a-z0-9-]{1,63}(\.[a-z0-9-]{1,63})+\z)");
  const std::string address = Text::ToLower(Text::Trim(email));
  if (!kAddress.IsMatch(address)) throw Refusal("INVALID_EMAIL_ADDRESS");
  return address;
}

Credentials Accounts::RequestMailConfirmation(const MailRequest& request) {
  const Credentials credentials{NormalisedEmail(request.email), Secrets::NewToken()};
  if (request.linkingAccountId && IdOfUsername(credentials.username)) throw Refusal(kAddressTaken);
  AttemptLimit forAddress(database_, "mail to", kMailsForAnAddress, TimeSpan::FromHours(1));
  AttemptLimit fromCaller(database_, "mail from", kMailsFromACaller, TimeSpan::FromHours(1));
  if (forAddress.IsReached(credentials.username) || fromCaller.IsReached(request.callerAddress)) {
    throw Refusal(kTooManyMails);
  }
  forAddress.Count(credentials.username);
  fromCaller.Count(request.callerAddress);

  const DateTime now = DateTime::UtcNow();
  const std::string token = Secrets::NewToken();
  database_.Run("DELETE FROM mail_confirmations WHERE expires_at <= ?", now);
  // The password is random, so a token hash keeps it as safely as a slow one would.
  database_.Run("INSERT INTO mail_confirmations VALUES (?, ?, ?, ?, ?)", Secrets::HashToken(token),
                credentials.username, Secrets::HashToken(credentials.password), request.linkingAccountId,
                now.AddMinutes(kConfirmationMinutes));
  File::WriteAtomic(Format("{0}/{1:yyyyMMdd-HHmmss-fff}-{2}.eml", mail_.outboxFolder, now, Secrets::NewObjectId()),
                    ConfirmationMail(credentials.username, request.deviceName, request.linkingAccountId.has_value(),
                                     now, mail_.confirmUrl + "?token=" + token),
                    File::Access::OwnerOnly);
  return credentials;
}

void Accounts::ConfirmMail(const std::string& token) {
  const auto request =
      database_.QueryOne("DELETE FROM mail_confirmations WHERE token_hash = ? AND expires_at > ? RETURNING *",
                         Secrets::HashToken(token), DateTime::UtcNow());
  if (!request) throw Refusal(kLinkGone, HttpStatus::kNotFound);
  const std::string keyHash = (*request)["password_hash"].AsText();
  // One asked for before devices had passwords of their own holds a slow hash, and is asked for again.
  if (keyHash.starts_with('$')) throw Refusal(kLinkGone, HttpStatus::kNotFound);

  const std::string email = (*request)["email"].AsText();
  const Value linking = (*request)["linking_account_id"];
  const auto owner = IdOfUsername(email);
  std::string accountId;
  if (linking.IsText()) {
    if (owner) throw Refusal(kAddressTaken);
    accountId = linking.AsText();
    // The guest's password followed from its old user name.
    database_.Run("UPDATE accounts SET username = ?, password_hash = NULL WHERE id = ?", email, accountId);
  } else {
    accountId = owner ? *owner : Create(email, std::nullopt);
  }
  const DateTime now = DateTime::UtcNow();
  database_.Run("INSERT INTO device_keys VALUES (?, ?, ?)", keyHash, accountId, now);
  database_.Run(R"(DELETE FROM device_keys WHERE account_id = ? AND key_hash NOT IN
                   (SELECT key_hash FROM device_keys WHERE account_id = ? ORDER BY created_at DESC LIMIT ?))",
                accountId, accountId, kDeviceKeysKept);
}

bool Accounts::IsDeviceKey(const std::string& accountId, const std::string& password) {
  return database_
      .QueryOne("SELECT 1 FROM device_keys WHERE key_hash = ? AND account_id = ?", Secrets::HashToken(password),
                accountId)
      .has_value();
}
