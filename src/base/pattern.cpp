/*
 * Compiles a pattern once with PCRE2 and runs it over UTF-8 text. The searches all rest on Find,
 * which reports the first match from a byte offset: FindAll moves that offset forward until
 * nothing is left, and Replace joins the text between those matches. Library error codes leave
 * here as FormatError.
 */
#include "base/pattern.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "base/base.h"

namespace {

// An empty view may hold a null pointer; the library gets a real address even then.
PCRE2_SPTR Bytes(std::string_view text) { return reinterpret_cast<PCRE2_SPTR>(text.empty() ? "" : text.data()); }

std::string Describe(int code) {
  PCRE2_UCHAR message[128];
  pcre2_get_error_message(code, message, sizeof message);
  return reinterpret_cast<const char*>(message);
}

}  // namespace

Pattern::Pattern(std::string_view pattern, bool ignoreCase) {
  int error = 0;
  PCRE2_SIZE place = 0;
  const uint32_t options = PCRE2_UTF | PCRE2_UCP | (ignoreCase ? PCRE2_CASELESS : 0);
  pcre2_code* code = pcre2_compile(Bytes(pattern), pattern.size(), options, &error, &place, nullptr);
  if (!code) throw FormatError(Format("{0} at byte {1} of the pattern \"{2}\"", Describe(error), place, pattern));
  code_ = std::shared_ptr<pcre2_code>(code, pcre2_code_free);
}

std::optional<Pattern::Match> Pattern::Find(std::string_view text, size_t from) const {
  const auto* code = static_cast<const pcre2_code*>(code_.get());
  pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
  const ScopeExit release([&] { pcre2_match_data_free(data); });
  const int status = pcre2_match(code, Bytes(text), text.size(), from, 0, data, nullptr);
  if (status == PCRE2_ERROR_NOMATCH) return std::nullopt;
  if (status < 0) throw FormatError("pattern search failed: " + Describe(status));

  const PCRE2_SIZE* bounds = pcre2_get_ovector_pointer(data);
  Match match{bounds[0], bounds[1]};
  // A group that took no part still adds an empty string, so an index in groups stays the group's
  // number.
  for (uint32_t group = 0; group < pcre2_get_ovector_count(data); ++group, bounds += 2) {
    match.groups.Add(bounds[0] == PCRE2_UNSET ? "" : std::string(text.substr(bounds[0], bounds[1] - bounds[0])));
  }
  return match;
}

List<Pattern::Match> Pattern::FindAll(std::string_view text) const {
  List<Match> matches;
  for (size_t from = 0; from <= text.size();) {
    const std::optional<Match> match = Find(text, from);
    if (!match) break;
    matches.Add(*match);
    // In "é", two bytes long, an empty match at 0 sets from to 1, a continuation byte, and the
    // loop below moves it to 2. Without the extra step the same empty match would come back
    // forever.
    from = match->end + (match->start == match->end);  // past an empty match, to the next whole character
    while (from < text.size() && (text[from] & 0xC0) == 0x80) ++from;
  }
  return matches;
}

std::string Pattern::Replace(std::string_view text, std::string_view replacement) const {
  std::string result;
  size_t kept = 0;
  for (const Match& match : FindAll(text)) {
    // With the pattern \d+ and the replacement "#", "a1b22" becomes "a#b#" while kept goes 0, 2,
    // 5.
    result.append(text.substr(kept, match.start - kept)).append(replacement);
    kept = match.end;
  }
  return result.append(text.substr(kept));
}

std::string Pattern::Escape(std::string_view literal) {
  std::string escaped;
  for (char symbol : literal) {
    if (symbol > 0 && !std::isalnum(symbol)) escaped += '\\';
    escaped += symbol;
  }
  return escaped;
}
