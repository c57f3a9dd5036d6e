#include "server/accounts/accounts.h"
#include "server/accounts/secrets.h"
#include "server/http/web_messages.h"
#include "server/store/database.h"

namespace {

constexpr int kConfirmationMinutes = 30;
constexpr const char* kAddressTaken = "EMAIL_ALREADY_LINKED";

// The device's name is the caller's word, and must not pass for a line of ours.
std::string OneLine(std::string_view text) {
  static const Pattern kBreaks(R"([\p{C}\p{Zl}\p{Zp}])");
  return kBreaks.Replace(Text::Utf16Substring(text, 0, 60), " ");
}

std::string ConfirmationMail(const std::string& email, const std::string& deviceName, const std::string& link) {
  return Format(
      "To: {0}\nSubject: Confirm your Vorendal login\n\n"
      "The device \"{1}\" wants to play Vorendal with this address.\n"
      "If that is you, open this link within {2} minutes and return to the game:\n\n{3}\n\n"
      "If it is not, ignore this mail.\n",
      email, OneLine(deviceName), kConfirmationMinutes, link);
}

}  // namespace

std::string Accounts::NormalisedEmail(const std::string& email) {
  static const Pattern kAddress(R"(\A[a-z0-9._%+'-]{1,64}@[a-z0-9-]{1,63}(\.[a-z0-9-]{1,63})+\z)");
  const std::string address = Text::ToLower(Text::Trim(email));
  if (!kAddress.IsMatch(address)) throw Refusal("INVALID_EMAIL_ADDRESS");
  return address;
}

Credentials Accounts::RequestMailConfirmation(const std::string& email, const std::string& deviceName,
                                              const std::optional<std::string>& linkingAccountId) {
  const Credentials credentials{NormalisedEmail(email), Secrets::NewToken()};
  if (linkingAccountId && IdOfUsername(credentials.username)) throw Refusal(kAddressTaken);

  const DateTime now = DateTime::UtcNow();
  const std::string token = Secrets::NewToken();
  database_.Run("DELETE FROM mail_confirmations WHERE expires_at <= ?", now);
  database_.Run("INSERT INTO mail_confirmations VALUES (?, ?, ?, ?, ?)", Secrets::HashToken(token),
                credentials.username, Secrets::HashPassword(credentials.password), linkingAccountId,
                now.AddMinutes(kConfirmationMinutes));
  File::WriteAtomic(Format("{0}/{1:yyyyMMdd-HHmmss-fff}-{2}.eml", mail_.outboxFolder, now, Secrets::NewObjectId()),
                    ConfirmationMail(credentials.username, deviceName, mail_.confirmUrl + "?token=" + token),
                    File::Access::OwnerOnly);
  return credentials;
}

void Accounts::ConfirmMail(const std::string& token) {
  const auto request =
      database_.QueryOne("DELETE FROM mail_confirmations WHERE token_hash = ? AND expires_at > ? RETURNING *",
                         Secrets::HashToken(token), DateTime::UtcNow());
  if (!request) throw Refusal("this link has expired or has been used", HttpStatus::kNotFound);

  const std::string email = (*request)["email"].AsText();
  const std::string passwordHash = (*request)["password_hash"].AsText();
  const Value linking = (*request)["linking_account_id"];
  const auto owner = IdOfUsername(email);
  if (linking.IsText() && owner) throw Refusal(kAddressTaken);
  if (linking.IsNone() && !owner) {
    Create(email, passwordHash);
    return;
  }
  database_.Run("UPDATE accounts SET username = ?, password_hash = ? WHERE id = ?", email, passwordHash,
                owner ? *owner : linking.AsText());
}
