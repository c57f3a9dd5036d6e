#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

// Base of everything the game throws. It remembers where it was thrown.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message);

  std::string StackTrace() const;  // one function a line, innermost first

 private:
  std::array<void*, 32> frames_{};
  int depth_ = 0;
};

struct NullError : Error {  // an empty reference was used
  using Error::Error;
};
struct IndexError : Error {  // an index lies outside its list
  using Error::Error;
};
struct KeyError : Error {  // a key or name is missing, or added twice
  using Error::Error;
};
struct CastError : Error {  // a value is of another kind than expected
  using Error::Error;
};
struct FormatError : Error {  // a text or byte stream cannot be read
  using Error::Error;
};
struct ArithmeticError : Error {  // division by zero, or a result out of range
  using Error::Error;
};
struct ArgumentError : Error {
  using Error::Error;
};
struct IoError : Error {
  using Error::Error;
};

// Out of line, so that the checks in the containers stay small.
[[noreturn]] void ThrowNull();
[[noreturn]] void ThrowIndex(int64_t index, int64_t count);
