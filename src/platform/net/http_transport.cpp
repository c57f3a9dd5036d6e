/*
 * Runs HTTP requests on one thread with a curl multi handle. Start queues a transfer under the
 * mutex and wakes the thread; Run takes the queue, wraps each transfer in an ActiveTransfer, lets
 * curl work, records results and drops what is over. Destroying an ActiveTransfer publishes its
 * transfer, whether it succeeded, failed, timed out or was cancelled. Until then the response
 * belongs to this thread; afterwards the main thread may take it.
 */
#include "platform/net/http_transport.h"

#include <curl/curl.h>

#include <list>
#include <mutex>
#include <thread>

namespace {

constexpr size_t kLargestBody = size_t{256} << 20;
// Bounds how long a cancel or a timeout can go unnoticed while the sockets are quiet.
constexpr int kPollMilliseconds = 250;

bool IsLoopback(std::string_view url) {
  return url.starts_with("http://127.0.0.1:") || url.starts_with("http://localhost:");
}

// The explicit length 3 keeps the null character in the set; without it the view would end after
// "\r\n". A line break in a value would start another header, and a null would cut the line short
// in curl's C strings.
bool BreaksHeader(std::string_view text) { return text.find_first_of(std::string_view("\r\n\0", 3)) != text.npos; }

// The response must be complete before this store, which hands it over. The notify releases a main
// thread that waits on `finished` in lockstep.
void Publish(HttpTransfer& transfer) {
  transfer.finished = true;
  transfer.finished.notify_all();
}

// A transfer while the library works on it.
class ActiveTransfer {
 public:
  ActiveTransfer(CURLM* multi, std::shared_ptr<HttpTransfer> transfer) : multi_(multi), transfer_(std::move(transfer)) {
    const HttpRequest& request = transfer_->request;
    for (const auto& [name, value] : request.headers) AddHeader(name + ": " + value);
    AddHeader("Expect:");  // Waiting for leave to send a large body costs a round trip.

    // Whole seconds, rounded up and at least 1, because curl reads 0 as its own default: 0.4 gives
    // 1, and 2.5 gives 3. This limits connecting only; IsOver watches for stalls with the exact
    // value.
    const long timeout = std::max(1, CeilToInt(request.timeoutSeconds));
    Set(CURLOPT_URL, request.url.c_str());
    Set(CURLOPT_PROTOCOLS_STR, "http,https");
    // A request that began on https cannot be redirected down to http.
    Set(CURLOPT_REDIR_PROTOCOLS_STR, request.url.starts_with("https") ? "https" : "http,https");
    // Headers and bodies carry sessions and passwords, which must not be handed on to another host.
    Set(CURLOPT_FOLLOWLOCATION, long{!request.body && request.headers.Empty()});
    Set(CURLOPT_MAXREDIRS, 5L);
    Set(CURLOPT_HTTPHEADER, headers_);
    Set(CURLOPT_ACCEPT_ENCODING, "");
    Set(CURLOPT_NOSIGNAL, 1L);
    Set(CURLOPT_CONNECTTIMEOUT, timeout);
    Set(CURLOPT_ERRORBUFFER, error_.data());
    Set(CURLOPT_WRITEFUNCTION, &ActiveTransfer::OnData);
    // Curl keeps this address, as well as those of the error buffer and the header list, so the
    // object must not move while the handle lives. Hence the deleted copies and the std::list in
    // Run.
    Set(CURLOPT_WRITEDATA, this);
    Set(CURLOPT_XFERINFOFUNCTION, &ActiveTransfer::OnProgress);
    Set(CURLOPT_XFERINFODATA, this);
    Set(CURLOPT_NOPROGRESS, 0L);
    if (IsLoopback(request.url)) Set(CURLOPT_PROXY, "");
    if (request.body) {
      // The explicit size lets a body contain null characters. Curl does not copy the data; it
      // stays valid because transfer_ holds the request.
      Set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
      Set(CURLOPT_POSTFIELDS, request.body->data());
    }
    curl_multi_add_handle(multi_, easy_);
  }
  ActiveTransfer(const ActiveTransfer&) = delete;
  ActiveTransfer& operator=(const ActiveTransfer&) = delete;
  ~ActiveTransfer() {
    // The handle leaves the multi handle before it is freed, and the header list goes after the
    // handle that refers to it. Publishing comes last, when nothing here writes to the response
    // any more.
    curl_multi_remove_handle(multi_, easy_);
    curl_easy_cleanup(easy_);
    curl_slist_free_all(headers_);
    Publish(*transfer_);
  }

  bool Is(const CURL* easy) const { return easy == easy_; }

  void Finish(CURLcode result) {
    HttpResponse& response = transfer_->response;
    if (result != CURLE_OK) return Fail(error_[0] ? error_.data() : curl_easy_strerror(result));
    long status = 0;
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
    response.status = static_cast<int>(status);
    // Integer division keeps the first digit: 204 gives 2 and is a success, 404 gives 4 and is a
    // StatusError that keeps the body gathered by OnData.
    response.outcome = status / 100 == 2 ? HttpOutcome::Success : HttpOutcome::StatusError;
    if (!response.Ok()) response.error = "HTTP " + std::to_string(status);
    over_ = true;
  }

  bool IsOver() {
    // A finished transfer skips the timeout check, so a late look cannot replace its answer with
    // an error.
    if (!over_ && Clock::MonotonicSeconds() - lastProgressAt_ > transfer_->request.timeoutSeconds) {
      Fail("Request timeout");
    }
    return over_ || transfer_->cancelled;
  }

 private:
  template <class T>
  void Set(CURLoption option, T value) {
    curl_easy_setopt(easy_, option, value);
  }

  void AddHeader(const std::string& line) { headers_ = curl_slist_append(headers_, line.c_str()); }

  void Fail(std::string error) {
    // Replaces the whole response, so a partly received body is dropped and the outcome falls back
    // to ConnectionError.
    transfer_->response = {.error = std::move(error)};
    over_ = true;
  }

  static size_t OnData(char* data, size_t, size_t size, void* self) {
    std::string& body = static_cast<ActiveTransfer*>(self)->transfer_->response.body;
    // Returning fewer bytes than were offered makes curl end the transfer with a write error.
    if (body.size() + size > kLargestBody) return 0;
    body.append(data, size);
    return size;
  }

  static int OnProgress(void* context, curl_off_t expected, curl_off_t received, curl_off_t, curl_off_t sent) {
    auto& self = *static_cast<ActiveTransfer*>(context);
    // Curl also calls this when nothing has moved, so only a changed total of bytes in both
    // directions counts as progress.
    if (std::exchange(self.moved_, received + sent) != received + sent)
      self.lastProgressAt_ = Clock::MonotonicSeconds();
    // The expected length is 0 while it is unknown; progress then stays where it was.
    if (expected > 0) self.transfer_->progress = static_cast<float>(received) / expected;
    return 0;
  }

  CURLM* multi_;
  CURL* easy_ = curl_easy_init();
  curl_slist* headers_ = nullptr;
  std::shared_ptr<HttpTransfer> transfer_;
  std::array<char, CURL_ERROR_SIZE> error_{};
  curl_off_t moved_ = 0;
  double lastProgressAt_ = Clock::MonotonicSeconds();
  bool over_ = false;
};

}  // namespace

struct HttpTransport::State {
  CURLM* multi = nullptr;
  std::mutex mutex;
  std::vector<std::shared_ptr<HttpTransfer>> waiting;
  std::atomic<bool> stopping{false};
  std::thread thread;

  void Run() {
    std::list<ActiveTransfer> active;
    while (!stopping) {
      for (auto& transfer : TakeWaiting()) active.emplace_back(multi, std::move(transfer));
      int count = 0;
      curl_multi_perform(multi, &count);
      while (const CURLMsg* message = curl_multi_info_read(multi, &count)) {
        for (ActiveTransfer& transfer : active) {
          if (transfer.Is(message->easy_handle)) transfer.Finish(message->data.result);
        }
      }
      // Comes after the message loop, since removing a handle invalidates curl's messages about
      // it.
      active.remove_if([](ActiveTransfer& transfer) { return transfer.IsOver(); });
      // Returns early on socket activity or a wakeup. A wakeup sent before the poll begins still
      // counts, so a transfer queued since TakeWaiting does not wait out the interval.
      curl_multi_poll(multi, nullptr, 0, kPollMilliseconds, nullptr);
    }
  }

  std::vector<std::shared_ptr<HttpTransfer>> TakeWaiting() {
    const std::lock_guard lock(mutex);
    return std::exchange(waiting, {});
  }
};

HttpTransport::HttpTransport() : state_(std::make_unique<State>()) {
  [[maybe_unused]] static const CURLcode started = curl_global_init(CURL_GLOBAL_DEFAULT);
  state_->multi = curl_multi_init();
  if (!state_->multi) throw IoError("The HTTP client cannot be started");
  state_->thread = std::thread(&State::Run, state_.get());
}

HttpTransport::~HttpTransport() {
  state_->stopping = true;
  curl_multi_wakeup(state_->multi);
  // The thread must be gone before the multi handle is, because leaving Run destroys the active
  // transfers, which still use it.
  state_->thread.join();
  curl_multi_cleanup(state_->multi);
}

void HttpTransport::Start(std::shared_ptr<HttpTransfer> transfer) {
  for (const auto& [name, value] : transfer->request.headers) {
    if (BreaksHeader(name) || BreaksHeader(value)) throw ArgumentError("An HTTP header holds a line break");
  }
  const std::lock_guard lock(state_->mutex);
  state_->waiting.push_back(std::move(transfer));
  curl_multi_wakeup(state_->multi);
}
