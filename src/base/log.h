#pragma once

#include <exception>
#include <functional>
#include <string>

#include "base/format.h"

enum class LogLevel { Info, Warning, Error, Exception };

struct LogEntry {
  LogLevel level = LogLevel::Info;
  std::string message;
  std::string stackTrace;  // exceptions only
};

// Writes to standard error. Release builds print errors and exceptions only. Safe on any thread.
// With arguments the message is a composite format; without, it is taken as it stands.
namespace Log {

void Write(const LogEntry& entry);

template <class... Args>
void Write(LogLevel level, std::string_view message, const Args&... args) {
  Write({level, sizeof...(Args) ? Format(message, args...) : std::string(message), {}});
}
template <class... Args>
void Info(std::string_view message, const Args&... args) {
  Write(LogLevel::Info, message, args...);
}
template <class... Args>
void Warning(std::string_view message, const Args&... args) {
  Write(LogLevel::Warning, message, args...);
}
template <class... Args>
void Error(std::string_view message, const Args&... args) {
  Write(LogLevel::Error, message, args...);
}
void Exception(const std::exception& error);

// Hears every entry, printed or not, for as long as it lives, on the thread that wrote the entry.
class Listener {
 public:
  explicit Listener(std::function<void(const LogEntry&)> hear);
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  ~Listener();

 private:
  std::shared_ptr<std::function<void(const LogEntry&)>> hear_;
};

// Collects errors and exceptions instead of printing them, for tests and tools.
class Capture {
 public:
  Capture();
  ~Capture();

  List<LogEntry> entries;

 private:
  Listener listener_;
};

}  // namespace Log
