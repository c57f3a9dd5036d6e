#pragma once

#include "base/base.h"

// Text as Base64 of one gzip member: the form of master-data packages. Safe on any thread.
namespace GzipUtil {

std::string Zip(std::string_view text);
// Throws on bad Base64 or a damaged member. A member that is merely cut short gives the text up to the cut.
std::string Unzip(std::string_view encoded);

}  // namespace GzipUtil
