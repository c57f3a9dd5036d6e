#pragma once

#include "base/base.h"

// One HTTP request, as the service sees it.
struct WebRequest {
  std::string method = "POST";
  std::string path;                       // without the query, and still escaped
  std::string query;                      // what follows the "?"
  Map<std::string, std::string> headers;  // by name in lower case
  std::string body;
  std::string peer;         // the caller's address, without the port; empty when it came through no socket
  uint64_t connection = 0;  // tells the listener's connections apart; 0 when it came through none

  std::string Header(std::string_view name) const { return headers.GetOr(Text::ToLower(name)); }
};

struct WebReply {
  int status = 200;
  std::string contentType = "application/json";
  std::string body;
  // In place of `body`: one text sent to many callers as it stands, held only for as long as it is being sent.
  std::shared_ptr<const std::string> sharedBody;

  static WebReply Failure(int status, std::string_view message) {
    return {.status = status, .body = ToJson(Dict{{"error", Text::Repair(message)}})};
  }
};

namespace HttpStatus {
inline constexpr int kOk = 200;
inline constexpr int kBadRequest = 400;
inline constexpr int kUnauthorized = 401;
inline constexpr int kForbidden = 403;
inline constexpr int kNotFound = 404;
inline constexpr int kWrongMethod = 405;
inline constexpr int kTooLarge = 413;
inline constexpr int kTooManyRequests = 429;
inline constexpr int kServerError = 500;
inline constexpr int kUnavailable = 503;
}  // namespace HttpStatus

// A request that is turned down. Its transaction is rolled back and the message goes to the caller, not to the log.
class Refusal : public Error {
 public:
  explicit Refusal(const std::string& message, int status = HttpStatus::kBadRequest)
      : Error(message), status_(status) {}

  int Status() const { return status_; }

 private:
  int status_;
};
