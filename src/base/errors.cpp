#include "base/errors.h"

#include <dlfcn.h>
#include <execinfo.h>

#include "base/base.h"

Error::Error(const std::string& message) : std::runtime_error(message) {
  depth_ = backtrace(frames_.data(), static_cast<int>(frames_.size()));
}

std::string Error::StackTrace() const {
  std::string trace;
  for (int frame = 1; frame < depth_; ++frame) {
    Dl_info found{};
    if (!dladdr(frames_[frame], &found)) continue;
    // A file-local function has no exported name; llvm-symbolizer can place the offset.
    const auto offset = static_cast<char*>(frames_[frame]) - static_cast<char*>(found.dli_fbase);
    trace += Format("  at {0} (+0x{1:x})\n", found.dli_sname ? Demangle(found.dli_sname) : "?", offset);
  }
  return trace;
}

void ThrowNull() { throw NullError("an empty reference was used"); }

void ThrowIndex(int64_t index, int64_t count) {
  throw IndexError(Format("index {0} is outside a list of {1}", index, count));
}
