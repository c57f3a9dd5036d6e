#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/list.h"

// A Perl-style regular expression over UTF-8, with Unicode categories such as \p{Sc}.
// A malformed pattern, invalid UTF-8 and a search that runs away all throw FormatError.
class Pattern {
 public:
  struct Match {
    size_t start = 0;  // byte offsets
    size_t end = 0;
    List<std::string> groups;  // groups[0] is the whole match
  };

  explicit Pattern(std::string_view pattern, bool ignoreCase = false);

  bool IsMatch(std::string_view text) const { return Find(text).has_value(); }
  std::optional<Match> Find(std::string_view text, size_t from = 0) const;
  List<Match> FindAll(std::string_view text) const;
  std::string Replace(std::string_view text, std::string_view replacement) const;  // literally, every match

  static std::string Escape(std::string_view literal);

 private:
  std::shared_ptr<void> code_;
};
