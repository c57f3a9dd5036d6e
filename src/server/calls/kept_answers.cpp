/*
 * Stores the answer given to a press and finds it again for a repeat. Of turns a request into its
 * key and digest, Find looks for an answer before the work is run, and Keep records one
 * afterwards.
 */
#include "server/calls/kept_answers.h"

#include "server/accounts/secrets.h"
#include "server/http/web_messages.h"
#include "server/store/database.h"

namespace {

// The cast is needed because std::isalnum is undefined for a negative char.
bool IsIdCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; }

DateTime OldestKept(DateTime now) { return now - TimeSpan::FromHours(KeptAnswers::kKeptHours); }

}  // namespace

std::optional<KeptAnswers::Press> KeptAnswers::Of(const std::string& accountId, std::string_view function,
                                                  std::string callId, std::string_view road, std::string_view body) {
  if (callId.empty()) return std::nullopt;
  if (callId.size() > kLongestCallId || !std::ranges::all_of(callId, IsIdCharacter)) {
    throw Refusal("the call id is malformed");
  }
  return Press{.accountId = accountId,
               .function = std::string(function),
               .callId = std::move(callId),
               .request = Secrets::HashToken(Format("{0}\n{1}", road, body))};
}

std::optional<KeptAnswers::Answer> KeptAnswers::Find(const Press& press, DateTime now) {
  // The age is tested here as well, since expired rows stay in the table until the next Keep.
  const auto kept = database_.QueryOne(
      "SELECT request, answer, status, renewed FROM kept_answers "
      "WHERE account_id = ? AND function = ? AND call_id = ? AND kept_at >= ?",
      press.accountId, press.function, press.callId, OldestKept(now));
  if (!kept) return std::nullopt;
  if ((*kept)["request"].AsText() != press.request) throw Refusal("CALL_ID_REUSED");
  return Answer{.text = (*kept)["answer"].AsText(),
                .status = (*kept)["status"].As<int>(),
                .renewedSession = (*kept)["renewed"].As<int>() != 0};
}

void KeptAnswers::Keep(const Press& press, const Answer& answer, DateTime now) {
  database_.Run("DELETE FROM kept_answers WHERE kept_at < ?", OldestKept(now));
  // Selecting the values instead of listing them lets the same statement insert no row when the
  // account is gone.
  database_.Run(
      "INSERT OR REPLACE INTO kept_answers (account_id, function, call_id, request, answer, status, renewed, kept_at) "
      "SELECT ?, ?, ?, ?, ?, ?, ?, ? WHERE EXISTS (SELECT 1 FROM accounts WHERE id = ?)",
      press.accountId, press.function, press.callId, press.request, answer.text, answer.status,
      answer.renewedSession ? 1 : 0, now, press.accountId);
}
