#pragma once

#include "base/base.h"
#include "server/accounts/attempts.h"
#include "server/accounts/live_tokens.h"

class Database;

// A login.
struct Account {
  std::string id;
  std::string username;  // a guest's is its device's id, which is a secret
  std::string playerId;  // empty until "CreateUser"
  bool banned = false;
  bool isGuest = false;  // its password follows from its user name
};

// A caller who has shown a valid token.
struct Session {
  Account account;
  std::string tokenHash;
  bool superseded = false;  // the account has logged in elsewhere, or booted the game from another session, since
  DateTime createdAt;
  DateTime expiresAt;
};

// What logs in to an account.
struct Credentials {
  std::string username;
  std::string password;
};

// Who asks for a mail that would let them in.
struct MailRequest {
  std::string email;
  std::string deviceName;  // the asker's word
  std::string callerAddress;
  std::optional<std::string> linkingAccountId;
};

// Logins, sessions and the ways to carry an account to another device. What is turned down throws Refusal.
class Accounts {
 public:
  // Where a confirmation mail goes, and the address that its link points to.
  struct MailSettings {
    std::string outboxFolder;
    std::string confirmUrl;
  };

  Accounts(Database& database, MailSettings mail) : database_(database), mail_(std::move(mail)) {}

  bool Exists(const std::string& accountId);
  Account Find(const std::string& accountId);
  Dict Describe(const std::string& accountId);  // as the game's BackendUser
  void Delete(const std::string& accountId);    // with its player and all that they own

  // A login in three steps, so that the slow check of the password can run on another thread. The first lets a
  // device's own key in at once, and holds back a source that has been guessing the account's password: each wrong
  // one of that source doubles its wait, while a source that has not been guessing is never held back. Every hash,
  // for a name of an account or not, is paid from the source's budget and the server's, so that a flood of guesses
  // takes a bounded share of the server's time. A name that no account has is answered as slowly, from a stand-in,
  // and its failures are not counted: a guest's game logs in with its name before it signs up, and again each time an
  // answer is lost. That a name is free is told anyway: the sign-up says whether a name is taken, and for an e-mail
  // address, which the sign-up turns down unread, the request to link it does.
  struct LoginAttempt {
    Credentials credentials;
    std::string accountId;                  // empty for a name that no account has
    std::string passwordHash;               // what the password is checked against; empty for a stand-in
    std::optional<std::string> acceptedId;  // a password that works once, or a device's own, let it in already
    List<int64_t> counted;
    std::string knownAs;  // the name and device, hashed, that a right password makes known
  };
  // `device` is the install that the game names, empty when it names none.
  LoginAttempt BeginLogIn(const Credentials& credentials, const std::string& callerAddress,
                          const std::string& device = {});
  // The caller's address, with the device that it names, else with a guest's device id: what a login's budget and its
  // failures are kept by.
  static std::string SourceOf(const Credentials& credentials, const std::string& callerAddress,
                              const std::string& device = {});
  static bool PasswordMatches(const LoginAttempt& attempt);            // on any thread, without the store
  std::string FinishLogIn(const LoginAttempt& attempt, bool matches);  // gives the account's id, or refuses

  // A sign-up likewise: the password is hashed between the two.
  void BeginSignUp(const Credentials& credentials);
  std::string FinishSignUp(const Credentials& credentials, const std::string& passwordHash);  // gives the account's id

  // For an identity that its provider has vouched for. A new one gets a new account.
  std::string LogInWithProvider(const std::string& provider, const std::string& providerUserId);
  void LinkProvider(const std::string& accountId, const std::string& provider, const std::string& providerUserId);
  void UnlinkProvider(const std::string& accountId, const std::string& provider);

  // Gives the token, which is kept only as a hash. The account's other sessions are superseded.
  std::string OpenSession(const std::string& accountId);
  Session Authenticate(const std::string& token);
  // A new token for a session that is old enough to be renewed; the one shown works a few minutes more.
  std::optional<std::string> RenewIfDue(const Session& session);
  // A new token again for a session that a renewal replaced, while it still works: the answer that gave the renewal
  // was lost, and its repeat gives one in its place.
  std::optional<std::string> RenewReplaced(const Session& session);
  void CloseSession(const Session& session);
  void CloseSessionsOf(const std::string& accountId);
  void SupersedeOtherSessions(const Session& session);
  // Whether a token's hash (Secrets::HashToken) is of a session that the server gave and has not closed, without the
  // store: from any thread. `LoadLiveTokens` reads them from the store, before the first call is taken.
  bool IsLiveToken(const std::string& tokenHash) { return liveTokens_.Holds(tokenHash); }
  void LoadLiveTokens() { liveTokens_.Load(database_); }

  // Mails a link to the address, a few times an hour at most. The credentials work only once it has been opened: for
  // the account of that address (a new one if there is none), or for `linkingAccountId`, which then takes the address
  // as its user name. Until then nothing changes, and the account's other passwords keep working afterwards.
  Credentials RequestMailConfirmation(const MailRequest& request);
  void ConfirmMail(const std::string& token);
  static std::string NormalisedEmail(const std::string& email);

  // A short code that, for three minutes, can once be exchanged for a password that works once. Being short, it could
  // be guessed: a caller may get ten codes wrong in a quarter of an hour, and is refused past that. A wrong code gives
  // nothing here; its call, which is then turned down, counts it with CountWrongCode once its changes are undone.
  std::string IssueLoginCode(const std::string& accountId);
  std::optional<Account> RedeemLoginCode(const std::string& code, const std::string& callerAddress);
  static void CountWrongCode(Database& database, const std::string& callerAddress);
  std::string IssueOneTimePassword(const std::string& accountId);

  // A long code that carries the login to another edition, once and within a day.
  static constexpr int kMigrationSeconds = 24 * 60 * 60;
  std::string IssueMigrationCode(const std::string& accountId);
  std::optional<Account> RedeemMigrationCode(const std::string& code);

 private:
  std::optional<std::string> IdOfUsername(const std::string& username);
  std::string AddSession(const std::string& accountId, DateTime now);
  bool IsDeviceKey(const std::string& accountId, const std::string& password);
  std::string Create(const std::string& username, const std::optional<std::string>& passwordHash);
  void KeepSecret(const std::string& secret, const char* purpose, const std::string& accountId, int seconds);
  std::optional<std::string> TakeSecret(const std::string& secret, const char* purpose);

  Database& database_;
  MailSettings mail_;
  // Hashes of passwords: a source may ask for 20 at once and one more every 3 s, and the server does 20 a second,
  // with 10 more for a name and device that logged in with the right password before.
  WorkBudget hashesBySource_{20, 1.0 / 3};
  WorkBudget hashesOfAll_{40, 20};
  WorkBudget hashesInReserve_{10, 10};
  LiveTokens liveTokens_;
};
