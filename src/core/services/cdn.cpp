/*
 * Holds the content server's address and builds or escapes addresses from it.
 */
#include "core/services/cdn.h"

#include "core/math_util.h"

namespace {

std::string cdnUrl;

}  // namespace

namespace ClientUtil {

void SetCdnUrl(std::string url) { cdnUrl = std::move(url); }

const std::string& CdnUrl() {
  if (cdnUrl.empty()) throw Error("The address of the content server has not been set");
  return cdnUrl;
}

std::string ReplaceCDN(std::string_view imgName) {
  const std::string name(imgName);
  // The server's address is asked for only when the mark is there, so a name without it works even
  // before SetCdnUrl.
  const std::string address = Text::Contains(name, "CDN-") ? Text::Replace(name, "CDN-", CdnUrl()) : name;
  return Text::Replace(address, "LANGUAGE", Localization::Language());
}

std::string RandomParamUrl(std::string_view url) { return Format("{0}?p={1}", url, Util::RandomInt() % 100'000'000); }

std::string EscapeUrl(std::string_view url) {
  constexpr std::string_view kKept = ":/?#[]@!$&'()*+,;=%";
  std::string escaped;
  // Goes byte by byte, so a character of several bytes becomes several escapes. Since "%" is kept,
  // "a%20b" is not escaped twice.
  for (const char& byte : url) {
    const std::string_view piece(&byte, 1);
    escaped += Text::Contains(kKept, piece) ? std::string(piece) : Url::Escape(piece);
  }
  return escaped;
}

}  // namespace ClientUtil
