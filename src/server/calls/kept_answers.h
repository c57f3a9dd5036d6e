#pragma once

#include "base/base.h"

class Database;

// The first answer of every press that changed the store, so that the press sent again after a lost answer is answered
// as it was, and runs nothing. A press is the game's call id, made once for a press and kept across its tries; it is
// the account's own and the function's, and it must come with the parameters that it came with first. Answers are
// kept for a day. A refusal that still wrote something is kept too, so that its repeat is refused alike and writes it
// no more. No secret is kept: a session token that the press gave is given anew to its repeat.
class KeptAnswers {
 public:
  static constexpr size_t kLongestCallId = 64;
  static constexpr int kKeptHours = 24;

  struct Press {
    std::string accountId;
    std::string function;
    std::string callId;
    std::string request;  // a digest of the road and the body
  };

  // As the press was answered: the text sent, or the error of a refusal with its status.
  struct Answer {
    std::string text;
    int status = 200;             // HttpStatus::kOk
    bool renewedSession = false;  // the answer gave a new session token, which is left out of `text`
  };

  explicit KeptAnswers(Database& database) : database_(database) {}

  // The press of a request that names one; none for a request without a call id. A malformed id is refused.
  static std::optional<Press> Of(const std::string& accountId, std::string_view function, std::string callId,
                                 std::string_view road, std::string_view body);

  // The answer kept for the press. A call id that came with other parameters is refused: it is no repeat.
  std::optional<Answer> Find(const Press& press, DateTime now);
  // In the press's own transaction, beside what it changed. Drops the answers older than a day. A press that
  // deleted its own account has no one left to answer again, so nothing is kept for it.
  void Keep(const Press& press, const Answer& answer, DateTime now);

 private:
  Database& database_;
};
