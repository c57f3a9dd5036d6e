#pragma once

#include "base/base.h"

struct HttpRequest {
  std::string url;                  // http or https only
  std::optional<std::string> body;  // with one it is a POST, without a GET
  Map<std::string, std::string> headers;
  float timeoutSeconds = 30;  // without any progress; a slow download that keeps moving never times out
};

enum class HttpOutcome {
  Success,          // status 200 to 299
  StatusError,      // the server answered with another status; the body is kept
  ConnectionError,  // no complete answer
};

struct HttpResponse {
  HttpOutcome outcome = HttpOutcome::ConnectionError;
  int status = 0;
  std::string body;
  std::string error;  // empty on success

  bool Ok() const { return outcome == HttpOutcome::Success; }
};

class HttpTransfer;

// A request under way. Its state changes only at the start of a frame, on the main thread.
class HttpCall : public Object {
 public:
  using Handler = std::function<void(const HttpResponse&)>;

  ~HttpCall() override { Cancel(); }

  bool IsDone() const { return response_.has_value(); }
  const HttpResponse& Response() const;  // throws until it is done
  float Progress() const;                // 0 to 1, as far as the length of the answer is known
  // It never becomes done and its handler is not called. The server may have acted on it all the same.
  void Cancel();

 private:
  friend class HttpSystem;

  std::shared_ptr<HttpTransfer> transfer_;
  std::optional<HttpResponse> response_;
  Handler handler_;
};

// Needs an engine, and ends with it. Certificates are verified. Only a GET without headers follows redirects.
//
//   Ref<HttpCall> call = Http::Get(url);
//   co_await Until([&] { return call->IsDone(); });
namespace Http {

// A call with a handler runs to its end; one without is cancelled when its last Ref goes.
Ref<HttpCall> Send(HttpRequest request, HttpCall::Handler onDone = {});
Ref<HttpCall> Get(std::string url, HttpCall::Handler onDone = {});
Ref<HttpCall> PostJson(std::string url, std::string json, HttpCall::Handler onDone = {});

int PendingCount();
// For runs on a stepped clock, whose frames outrun any server: each frame first waits for the calls under way.
void SetLockstep(bool lockstep);
// For tools that try the game on a bad network: the answer to each call that `lose` picks is lost on its way back,
// after the server has acted on the call, which ends as a ConnectionError. For every engine; empty loses none.
void SetAnswerLoss(std::function<bool(const HttpRequest&)> lose);

}  // namespace Http
