/*
 * Sends each entry to the printer and then to the listeners, under one lock held in a shared
 * State. Listener, Hush and Capture register themselves there when built and withdraw when
 * destroyed.
 */
#include "base/log.h"

#include "base/log_hush.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include "base/base.h"

namespace Log {
namespace {

using Hear = std::function<void(const LogEntry&)>;

struct State {
  // Recursive, because a listener may log, or create and destroy listeners, on the thread that
  // already holds it.
  std::recursive_mutex lock;  // held while listeners run, so that none is destroyed under another thread
  std::vector<std::weak_ptr<Hear>> listeners;
  std::vector<std::shared_ptr<std::function<bool(const LogEntry&)>>> hushes;
  spdlog::logger printer{"", std::make_shared<spdlog::sinks::stderr_color_sink_st>()};
#ifdef NDEBUG
  static constexpr LogLevel printLevel = LogLevel::Error;
#else
  static constexpr LogLevel printLevel = LogLevel::Info;
#endif
  int captures = 0;
  bool notifying = false;

  State() { printer.set_pattern("%H:%M:%S %^%l%$: %v"); }
};

State& TheState() {
  static State& state = *new State;  // never destroyed: destructors of statics may still log
  return state;
}

}  // namespace

void Write(const LogEntry& entry) {
  // Indexed by LogLevel, so the order must match that enumeration.
  constexpr spdlog::level::level_enum kLevels[] = {spdlog::level::info, spdlog::level::warn, spdlog::level::err,
                                                   spdlog::level::critical};
  State& state = TheState();
  const std::lock_guard lock(state.lock);
  const bool hushed = std::ranges::any_of(state.hushes, [&](const auto& matches) { return (*matches)(entry); });
  if (entry.level >= state.printLevel && state.captures == 0 && !hushed) {
    const std::string text = entry.stackTrace.empty() ? entry.message : entry.message + "\n" + entry.stackTrace;
    // Passed as a plain text, not as a format, so braces in a message stay as they are.
    state.printer.log(kLevels[static_cast<int>(entry.level)], spdlog::string_view_t(text));
  }
  if (state.notifying) return;  // a listener that logs does not hear itself
  state.notifying = true;
  const ScopeExit done([&] { state.notifying = false; });
  // Walks a copy, since a listener may add others meanwhile. The locked pointer keeps a function
  // alive until its call returns, even if its Listener dies in it.
  for (const auto& listener : std::vector(state.listeners)) {
    if (const auto hear = listener.lock()) (*hear)(entry);
  }
}

void Exception(const std::exception& error) {
  // The leading :: is needed: inside this namespace Error names the logging function.
  const auto* traced = dynamic_cast<const ::Error*>(&error);
  Write(
      {LogLevel::Exception, Demangle(typeid(error).name()) + ": " + error.what(), traced ? traced->StackTrace() : ""});
}

Listener::Listener(Hear hear) : hear_(std::make_shared<Hear>(std::move(hear))) {
  const std::lock_guard lock(TheState().lock);
  // A destroyed Listener leaves an expired pointer behind, which is cleared out when the next one
  // registers.
  std::erase_if(TheState().listeners, [](const auto& listener) { return listener.expired(); });
  TheState().listeners.push_back(hear_);
}

Listener::~Listener() {
  // Waits for a Write on another thread to finish, so that thread is no longer inside the function
  // once the destructor returns.
  const std::lock_guard lock(TheState().lock);
  hear_.reset();
}

Hush::Hush(std::function<bool(const LogEntry&)> matches)
    : matches_(std::make_shared<std::function<bool(const LogEntry&)>>(std::move(matches))) {
  const std::lock_guard lock(TheState().lock);
  TheState().hushes.push_back(matches_);
}

Hush::~Hush() {
  const std::lock_guard lock(TheState().lock);
  std::erase(TheState().hushes, matches_);
}

Capture::Capture()
    : listener_([this](const LogEntry& entry) {
        // Lower levels are dropped: while a capture lives they are neither printed nor collected,
        // though other listeners hear them.
        if (entry.level >= LogLevel::Error) entries.Add(entry);
      }) {
  const std::lock_guard lock(TheState().lock);
  ++TheState().captures;
}

Capture::~Capture() {
  const std::lock_guard lock(TheState().lock);
  --TheState().captures;
}

}  // namespace Log
