#pragma once

#include "base/base.h"

// Addresses on the content server, which holds the images, texts and music that are not built in.
namespace ClientUtil {

// The server client sets it once it knows its server. It ends with "/"; asking before that is an error.
void SetCdnUrl(std::string url);
const std::string& CdnUrl();

// Turns a name of the master data, such as "CDN-Event/LANGUAGE/banner.png", into an address.
std::string ReplaceCDN(std::string_view imgName);
// With a random query, so that no cache on the way answers instead of the server.
std::string RandomParamUrl(std::string_view url);
// Percent-encodes what an address may not hold. Reserved characters and existing escapes stay.
std::string EscapeUrl(std::string_view url);

}  // namespace ClientUtil
