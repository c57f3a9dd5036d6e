/*
 * Turns requests into calls the main thread can follow, and settles them once per frame.
 * Http::Send goes to the current engine's HttpSystem, which puts the request in a transfer shared
 * with the network thread and starts it on a transport made at first use. BeginFrame looks for
 * finished transfers; Deliver moves the answer into the call and runs its handler. A call whose
 * transfer_ is null has been answered or cancelled, and leaves the pending list.
 */
#include "platform/net/http_client.h"

#include "platform/net/http_transport.h"
#include "platform/scene/engine.h"

namespace {

std::function<bool(const HttpRequest&)> answerLoss;

}  // namespace

// Hands the network thread's results to their calls at the start of each frame.
class HttpSystem final : public EngineSystem {
 public:
  static HttpSystem& Get() { return Engine::Current().Use<HttpSystem>(); }

  ~HttpSystem() override {
    for (const Pending& pending : pending_) {
      if (const Ref<HttpCall> call = pending.call.Lock()) call->Cancel();
    }
  }

  Ref<HttpCall> Send(HttpRequest request, HttpCall::Handler handler) {
    const Ref<HttpCall> call = New<HttpCall>();
    call->transfer_ = std::make_shared<HttpTransfer>(std::move(request));
    if (!transport_) transport_.emplace();
    transport_->Start(call->transfer_);
    // Tests `handler` before the next line moves it away. Start may throw on a bad header, so the
    // call is listed only after it.
    pending_.Add({call, handler ? call : nullptr});
    call->handler_ = std::move(handler);
    return call;
  }

  int PendingCount() const { return pending_.Count(IsWanted); }
  bool IsAwaitingOutside() const override { return PendingCount() > 0; }

  void BeginFrame() override {
    // Walks a copy, since a handler may send new calls meanwhile. IsWanted is asked at each turn
    // because an earlier handler may have cancelled this call.
    for (const Pending& pending : List<Pending>(pending_)) {
      if (!IsWanted(pending)) continue;
      const Ref<HttpCall> call = pending.call.Lock();
      if (lockstep) call->transfer_->finished.wait(false);
      if (call->transfer_->finished) Deliver(*call);
    }
    pending_.RemoveAll(std::not_fn(IsWanted));
  }

  bool lockstep = false;

 private:
  struct Pending {
    Weak<HttpCall> call;
    Ref<HttpCall> keepAlive;
  };

  static bool IsWanted(const Pending& pending) { return pending.call && pending.call->transfer_; }

  static void Deliver(HttpCall& call) {
    // With the transfer taken out first, the call is no longer wanted and cannot be delivered
    // again, even if its handler throws.
    const std::shared_ptr<HttpTransfer> transfer = std::exchange(call.transfer_, nullptr);
    call.response_ = std::move(transfer->response);
    if (answerLoss && answerLoss(transfer->request)) {
      call.response_ = HttpResponse{.outcome = HttpOutcome::ConnectionError, .error = "the answer was lost"};
    }
    try {
      // Moved out of the call, so that whatever the handler captured, even a Ref to this call, is
      // let go once it has run.
      if (const HttpCall::Handler handler = std::exchange(call.handler_, nullptr)) handler(*call.response_);
    } catch (const std::exception& error) {
      Log::Exception(error);
    }
  }

  std::optional<HttpTransport> transport_;
  List<Pending> pending_;
};

const HttpResponse& HttpCall::Response() const {
  if (!response_) throw Error("The request has not been answered");
  return *response_;
}

float HttpCall::Progress() const {
  if (IsDone()) return 1;
  return transfer_ ? transfer_->progress.load() : 0;
}

void HttpCall::Cancel() {
  // The network thread may hold its own share of the transfer, so dropping this one does not pull
  // it from under a running request.
  if (transfer_) std::exchange(transfer_, nullptr)->cancelled = true;
  handler_ = nullptr;
}

Ref<HttpCall> Http::Send(HttpRequest request, HttpCall::Handler onDone) {
  return HttpSystem::Get().Send(std::move(request), std::move(onDone));
}

Ref<HttpCall> Http::Get(std::string url, HttpCall::Handler onDone) {
  return Send({.url = std::move(url)}, std::move(onDone));
}

Ref<HttpCall> Http::PostJson(std::string url, std::string json, HttpCall::Handler onDone) {
  return Send({.url = std::move(url), .body = std::move(json), .headers = {{"Content-Type", "application/json"}}},
              std::move(onDone));
}

int Http::PendingCount() { return HttpSystem::Get().PendingCount(); }

void Http::SetLockstep(bool lockstep) { HttpSystem::Get().lockstep = lockstep; }

void Http::SetAnswerLoss(std::function<bool(const HttpRequest&)> lose) { answerLoss = std::move(lose); }
