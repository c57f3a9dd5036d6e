#include "server/accounts/accounts.h"

#include "core/backend_protocol.h"
#include "server/accounts/attempts.h"
#include "server/accounts/secrets.h"
#include "server/http/web_messages.h"
#include "server/store/database.h"

namespace {

// A token that goes unused this long is void. One in use is exchanged for a new one once it is a week old; the old one
// still works for the calls that were on their way with it.
constexpr int kSessionDays = 30;
constexpr int kRenewalDays = 7;
constexpr int kReplacedTokenSeconds = 300;
constexpr int kOneTimeSecretSeconds = 180;
constexpr int kLoginCodeLength = 8;
constexpr const char* kCodePurpose = "code";
constexpr const char* kPasswordPurpose = "password";
constexpr const char* kMigrationPurpose = "migration";
// A source's failed logins to one account are remembered for a quarter of an hour. The first few are free, as typing
// errors; after them each one doubles the wait before that source may try the account again, up to the whole window.
constexpr int kFailureMinutes = 15;
constexpr int kFreeFailures = 3;
constexpr const char* kTooManyFailures = "TOO_MANY_LOGINS";  // a text key, as the game shows it
constexpr int kWrongCodesFromACaller = 10;
constexpr const char* kTooManyWrongCodes = "TOO_MANY_WRONG_CODES";

// What a name that no account has is checked against, so that its answer takes as long. It is made on a worker too.
const std::string& StandInHash() {
  static const std::string hash = Secrets::HashPassword(Secrets::NewToken());
  return hash;
}

AttemptLimit WrongCodes(Database& database) {
  return {database, "code from", kWrongCodesFromACaller, TimeSpan::FromMinutes(kFailureMinutes)};
}

}  // namespace

bool Accounts::Exists(const std::string& accountId) {
  return database_.QueryOne("SELECT 1 FROM accounts WHERE id = ?", accountId).has_value();
}

Account Accounts::Find(const std::string& accountId) {
  const Dict row = database_.Query(R"(
      SELECT username, password_hash, banned, players.id AS player_id
      FROM accounts LEFT JOIN players ON players.account_id = accounts.id WHERE accounts.id = ?)",
                                   accountId)[0];
  const std::string username = row["username"].AsText();
  return {.id = accountId,
          .username = username,
          .playerId = row["player_id"].ToString(),
          .banned = row["banned"].As<int>() != 0,
          .isGuest = !row["password_hash"].IsNone() && !Text::Contains(username, "@")};
}

Dict Accounts::Describe(const std::string& accountId) {
  Dict authData;
  for (const Dict& link : database_.Query(
           "SELECT provider, provider_user_id FROM provider_links WHERE account_id = ? ORDER BY rowid", accountId)) {
    authData.Set(link["provider"].AsText(), Dict{{"id", link["provider_user_id"]}});
  }
  const Account account = Find(accountId);
  return {
      {"objectId", account.id}, {"username", account.username}, {"GameUser", account.playerId}, {"authData", authData}};
}

void Accounts::Delete(const std::string& accountId) {
  CloseSessionsOf(accountId);
  database_.Run("DELETE FROM accounts WHERE id = ?", accountId);
}

void Accounts::BeginSignUp(const Credentials& credentials) {
  if (credentials.username.empty() || credentials.password.empty()) {
    throw Refusal("a user name and a password are required");
  }
  // Otherwise anyone could lie in wait under somebody else's address.
  if (Text::Contains(credentials.username, "@")) throw Refusal("an e-mail address must be confirmed by mail");
  if (IdOfUsername(credentials.username)) throw Refusal("that user name is taken");
}

std::string Accounts::FinishSignUp(const Credentials& credentials, const std::string& passwordHash) {
  BeginSignUp(credentials);  // another may have taken the name meanwhile
  return Create(credentials.username, passwordHash);
}

// Where a login comes from: the caller's address, with the device that the game names, or for a guest that does not
// name one the device's id, which is its user name. Callers of one address, as all of a local server's are, are told
// apart by their devices.
std::string Accounts::SourceOf(const Credentials& credentials, const std::string& callerAddress,
                               const std::string& device) {
  if (!device.empty()) return callerAddress + "\n" + device;
  if (Text::Contains(credentials.username, "@")) return callerAddress;
  return callerAddress + "\n" + credentials.username;
}

Accounts::LoginAttempt Accounts::BeginLogIn(const Credentials& credentials, const std::string& callerAddress,
                                            const std::string& device) {
  LoginAttempt attempt{.credentials = credentials};
  const auto row =
      database_.QueryOne("SELECT id, password_hash FROM accounts WHERE username = ?", credentials.username);
  if (row) {
    attempt.accountId = (*row)["id"].AsText();
    if ((*row)["password_hash"].IsText()) attempt.passwordHash = (*row)["password_hash"].AsText();
    // A device's own key, or a password that works once: a secret of the server's, looked up, not hashed, and no
    // guess; it lets its device in whatever others have tried on the account.
    if (TakeSecret(credentials.password, kPasswordPurpose) == attempt.accountId ||
        IsDeviceKey(attempt.accountId, credentials.password)) {
      attempt.acceptedId = attempt.accountId;
      return attempt;
    }
  }

  // A source that has been guessing at this account waits longer after each wrong password; one that has not is
  // never held back by what others tried, on other devices or from other addresses.
  const std::string source = SourceOf(credentials, callerAddress, device);
  AttemptLimit failures(database_, "login as", 0, TimeSpan::FromMinutes(kFailureMinutes));
  const std::string failureKey = credentials.username + "\n" + source;
  if (row) {
    const AttemptLimit::Recent recent = failures.Of(failureKey);
    if (recent.count >= kFreeFailures) {
      const double waitSeconds =
          std::min(std::ldexp(1.0, static_cast<int>(std::min<int64_t>(recent.count - kFreeFailures, 20))),
                   kFailureMinutes * 60.0);
      if (DateTime::UtcNow() < recent.latest + TimeSpan::FromSeconds(waitSeconds)) {
        throw Refusal(kTooManyFailures, HttpStatus::kTooManyRequests);
      }
    }
  }
  // Every hash is paid from the source's budget, for a name of an account or not, and from the server's: a flood of
  // guesses costs the server a bounded share of its time. A name and device that logged in with the right password
  // before draw on a reserve when the server's budget is spent, so that a flood does not shut the owner out: a
  // guesser who names a new device at every try has no such device, and no way to make one without the password.
  attempt.knownAs = Secrets::HashToken("known login:" + credentials.username + "\n" + source);
  if (!hashesBySource_.Take(source)) throw Refusal(kTooManyFailures, HttpStatus::kTooManyRequests);
  if (!hashesOfAll_.Take("")) {
    const bool known = row && database_.QueryOne("SELECT 1 FROM known_logins WHERE key_hash = ? AND account_id = ?",
                                                 attempt.knownAs, attempt.accountId);
    if (!known || !hashesInReserve_.Take("")) throw Refusal(kTooManyFailures, HttpStatus::kTooManyRequests);
  }
  // Counted as a failure until the password is found right, so that many at once cannot slip past the wait.
  if (row) attempt.counted = {failures.Count(failureKey)};
  return attempt;
}

bool Accounts::PasswordMatches(const LoginAttempt& attempt) {
  const std::string& hash = attempt.passwordHash.empty() ? StandInHash() : attempt.passwordHash;
  return Secrets::PasswordMatches(hash, attempt.credentials.password);
}

std::string Accounts::FinishLogIn(const LoginAttempt& attempt, bool matches) {
  std::optional<std::string> accepted = attempt.acceptedId;
  // The password might have changed while it was being checked.
  if (!accepted && matches && !attempt.accountId.empty() &&
      database_.QueryOne("SELECT 1 FROM accounts WHERE id = ? AND password_hash = ?", attempt.accountId,
                         attempt.passwordHash)) {
    accepted = attempt.accountId;
  }
  if (!accepted) throw Refusal(BackendProtocol::kInvalidLogin, HttpStatus::kUnauthorized);
  for (const int64_t counted : attempt.counted) AttemptLimit::Forget(database_, counted);
  if (!attempt.knownAs.empty()) {
    database_.Run(
        "INSERT INTO known_logins (key_hash, account_id, last_at) VALUES (?, ?, ?) ON CONFLICT (key_hash) DO UPDATE "
        "SET account_id = excluded.account_id, last_at = excluded.last_at",
        attempt.knownAs, *accepted, DateTime::UtcNow());
  }
  return *accepted;
}

std::string Accounts::LogInWithProvider(const std::string& provider, const std::string& providerUserId) {
  if (const auto link =
          database_.QueryOne("SELECT account_id FROM provider_links WHERE provider = ? AND provider_user_id = ?",
                             provider, providerUserId)) {
    return (*link)["account_id"].AsText();
  }
  const std::string id = Create(Secrets::NewToken(), std::nullopt);
  LinkProvider(id, provider, providerUserId);
  return id;
}

void Accounts::LinkProvider(const std::string& accountId, const std::string& provider,
                            const std::string& providerUserId) {
  UnlinkProvider(accountId, provider);
  if (database_.QueryOne("SELECT 1 FROM provider_links WHERE provider = ? AND provider_user_id = ?", provider,
                         providerUserId)) {
    throw Refusal("that identity is linked to another account");
  }
  database_.Run("INSERT INTO provider_links VALUES (?, ?, ?)", provider, providerUserId, accountId);
}

void Accounts::UnlinkProvider(const std::string& accountId, const std::string& provider) {
  database_.Run("DELETE FROM provider_links WHERE account_id = ? AND provider = ?", accountId, provider);
}

// A login on one device ends the play on every other.
std::string Accounts::OpenSession(const std::string& accountId) {
  const DateTime now = DateTime::UtcNow();
  database_.Run("DELETE FROM sessions WHERE account_id = ? AND expires_at <= ?", accountId, now);
  database_.Run("UPDATE sessions SET superseded = 1 WHERE account_id = ?", accountId);
  return AddSession(accountId, now);
}

std::string Accounts::AddSession(const std::string& accountId, DateTime now) {
  const std::string token = Secrets::NewToken();
  const std::string hash = Secrets::HashToken(token);
  const DateTime expiresAt = now.AddDays(kSessionDays);
  database_.Run("INSERT INTO sessions (token_hash, account_id, expires_at, created_at) VALUES (?, ?, ?, ?)", hash,
                accountId, expiresAt, now);
  liveTokens_.Add(hash, expiresAt);
  return token;
}

Session Accounts::Authenticate(const std::string& token) {
  if (token.empty()) throw Refusal(BackendProtocol::kSessionRequired, HttpStatus::kUnauthorized);
  const std::string hash = Secrets::HashToken(token);
  const auto row = database_.QueryOne(
      "SELECT account_id, superseded, created_at, expires_at FROM sessions WHERE token_hash = ? AND expires_at > ?",
      hash, DateTime::UtcNow());
  if (!row) throw Refusal(BackendProtocol::kInvalidSession, HttpStatus::kUnauthorized);
  Session session{.account = Find((*row)["account_id"].AsText()),
                  .tokenHash = hash,
                  .superseded = (*row)["superseded"].As<int>() != 0,
                  .createdAt = DateTime::FromTicks((*row)["created_at"].As<int64_t>()),
                  .expiresAt = DateTime::FromTicks((*row)["expires_at"].As<int64_t>())};
  // Its closing may have been undone since, or another program added it.
  liveTokens_.Add(hash, session.expiresAt);
  return session;
}

std::optional<std::string> Accounts::RenewIfDue(const Session& session) {
  const DateTime now = DateTime::UtcNow();
  const DateTime replacedEnd = now.AddSeconds(kReplacedTokenSeconds);
  // A token that has been replaced already has only its last moments left, and is not replaced again.
  if (session.superseded || session.createdAt.AddDays(kRenewalDays) > now || session.expiresAt <= replacedEnd) {
    return std::nullopt;
  }
  database_.Run("UPDATE sessions SET expires_at = ? WHERE token_hash = ?", replacedEnd, session.tokenHash);
  return AddSession(session.account.id, now);
}

std::optional<std::string> Accounts::RenewReplaced(const Session& session) {
  const DateTime now = DateTime::UtcNow();
  if (session.superseded || session.expiresAt > now.AddSeconds(kReplacedTokenSeconds)) return std::nullopt;
  return AddSession(session.account.id, now);
}

void Accounts::CloseSession(const Session& session) {
  database_.Run("DELETE FROM sessions WHERE token_hash = ?", session.tokenHash);
  liveTokens_.Remove(session.tokenHash);
}

void Accounts::CloseSessionsOf(const std::string& accountId) {
  for (const Dict& row : database_.Query("DELETE FROM sessions WHERE account_id = ? RETURNING token_hash", accountId)) {
    liveTokens_.Remove(row["token_hash"].AsText());
  }
}

void Accounts::SupersedeOtherSessions(const Session& session) {
  database_.Run("UPDATE sessions SET superseded = token_hash != ? WHERE account_id = ?", session.tokenHash,
                session.account.id);
}

std::string Accounts::IssueLoginCode(const std::string& accountId) {
  const std::string code = Secrets::NewCode(kLoginCodeLength);
  KeepSecret(code, kCodePurpose, accountId, kOneTimeSecretSeconds);
  return code;
}

std::optional<Account> Accounts::RedeemLoginCode(const std::string& code, const std::string& callerAddress) {
  if (WrongCodes(database_).IsReached(callerAddress)) {
    throw Refusal(kTooManyWrongCodes, HttpStatus::kTooManyRequests);
  }
  const auto accountId = TakeSecret(Text::ToUpper(Text::Trim(code)), kCodePurpose);
  return accountId ? std::optional(Find(*accountId)) : std::nullopt;
}

void Accounts::CountWrongCode(Database& database, const std::string& callerAddress) {
  WrongCodes(database).Count(callerAddress);
}

std::string Accounts::IssueOneTimePassword(const std::string& accountId) {
  const std::string password = Secrets::NewToken();
  KeepSecret(password, kPasswordPurpose, accountId, kOneTimeSecretSeconds);
  return password;
}

std::string Accounts::IssueMigrationCode(const std::string& accountId) {
  const std::string code = Secrets::NewToken();
  KeepSecret(code, kMigrationPurpose, accountId, kMigrationSeconds);
  return code;
}

std::optional<Account> Accounts::RedeemMigrationCode(const std::string& code) {
  const auto accountId = TakeSecret(code, kMigrationPurpose);
  return accountId ? std::optional(Find(*accountId)) : std::nullopt;
}

std::optional<std::string> Accounts::IdOfUsername(const std::string& username) {
  const auto row = database_.QueryOne("SELECT id FROM accounts WHERE username = ?", username);
  return row ? std::optional((*row)["id"].AsText()) : std::nullopt;
}

std::string Accounts::Create(const std::string& username, const std::optional<std::string>& passwordHash) {
  const std::string id = Secrets::NewObjectId();
  database_.Run("INSERT INTO accounts (id, username, password_hash) VALUES (?, ?, ?)", id, username, passwordHash);
  return id;
}

// A new secret voids the account's older one of that purpose.
void Accounts::KeepSecret(const std::string& secret, const char* purpose, const std::string& accountId, int seconds) {
  database_.Run("DELETE FROM one_time_secrets WHERE account_id = ? AND purpose = ?", accountId, purpose);
  database_.Run("INSERT INTO one_time_secrets VALUES (?, ?, ?, ?)", Secrets::HashToken(secret), purpose, accountId,
                DateTime::UtcNow().AddSeconds(seconds));
}

std::optional<std::string> Accounts::TakeSecret(const std::string& secret, const char* purpose) {
  const auto row = database_.QueryOne(
      "DELETE FROM one_time_secrets WHERE secret_hash = ? AND purpose = ? AND expires_at > ? RETURNING account_id",
      Secrets::HashToken(secret), purpose, DateTime::UtcNow());
  return row ? std::optional((*row)["account_id"].AsText()) : std::nullopt;
}
