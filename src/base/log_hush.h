#pragma once

#include <functional>
#include <memory>

#include "base/log.h"

namespace Log {

// Keeps the entries that it matches from being printed for as long as it lives; listeners still hear them. For tools
// that print what the game logs and know a line by heart.
class Hush {
 public:
  explicit Hush(std::function<bool(const LogEntry&)> matches);
  Hush(const Hush&) = delete;
  Hush& operator=(const Hush&) = delete;
  ~Hush();

 private:
  std::shared_ptr<std::function<bool(const LogEntry&)>> matches_;
};

}  // namespace Log
