/*
 * Fetches the list of patches, picks those that the built-in texts lack and applies them to the
 * shared text table, oldest first. The outer routine handles the list and awaits the inner one for
 * each file, which takes it from the preferences or downloads and stores it. A file that fails is
 * logged and skipped, and the rest still load. The component must exist before the static entry
 * point is called.
 */
#include "core/services/localization_loader.h"

#include "core/services/cdn.h"
#include "platform/device/preferences.h"
#include "platform/net/http_client.h"
#include "platform/scene/resources.h"

namespace {

constexpr std::string_view kFullFileMark = "_F";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

Handle<LocalizationLoader> instance;

// Oldest first: what is newer than the built-in texts, back to the newest full file.
List<std::string> FilesToLoad(std::string_view versionList, const std::string& builtInVersion) {
  std::string text = Text::Repair(versionList);
  if (text.starts_with(kByteOrderMark)) text.erase(0, kByteOrderMark.size());  // a mark of the encoding, not text
  List<std::string> lines = Text::Tokens(text, "\r\n");
  // The list runs from oldest to newest. Walking it backwards allows stopping at the first full
  // file, which makes everything before it needless.
  lines.Reverse();
  List<std::string> files;
  for (const std::string& line : lines) {
    const std::string name = Text::Trim(line);
    if (name.empty()) continue;
    // The mark is taken off first, as "b_F" would sort after "b" and make the built-in version
    // itself look newer.
    if (Text::Replace(name, kFullFileMark, "") <= builtInVersion) break;
    // Inserting at the front restores the old order: with built-in "a" and the list a, b, c_F, d,
    // the result is c_F, d.
    files.Insert(0, name);
    if (Text::Contains(name, kFullFileMark)) break;
  }
  return files;
}

// Bytes that form no table change nothing, and are kept as they came all the same.
void LoadTable(std::string_view bytes, Localization::Load mode) {
  try {
    Localization::LoadCsv(bytes, mode);
  } catch (const FormatError&) {
  }
}

}  // namespace

Handle<LocalizationLoader> LocalizationLoader::Instance() { return instance; }

void LocalizationLoader::OnCreate() { instance = this; }

void LocalizationLoader::LoadFromCacheOrDownload(Callback callback, std::string folderPostfix) {
  instance->StartRoutine(instance->LoadFromCacheOrDownload_(std::move(callback), std::move(folderPostfix)));
}

std::string LocalizationLoader::GetVersion() { return Resources::ReadFile("LocalizationVersion.txt").value_or(""); }

std::string LocalizationLoader::MakeVersion() {
  const DateTime now = DateTime::Now();
  // Each field is padded with zeros and the largest unit comes first, so comparing the names as
  // texts compares their times.
  return Format("{0:0000}_{1:00}_{2:00}_{3:00}_{4:00}_{5:00}_{6:000}", now.Year(), now.Month(), now.Day(), now.Hour(),
                now.Minute(), now.Second(), now.Millisecond());
}

Routine LocalizationLoader::LoadFromCacheOrDownload_(Callback callback, std::string folderPostfix) {
  const std::string folder = Format("{0}Localization{1}/", ClientUtil::CdnUrl(), folderPostfix);
  const Ref<HttpCall> call = Http::Get(ClientUtil::RandomParamUrl(folder + "PatchVersion.txt"));
  co_await Until([&] { return call->IsDone(); });

  if (call->Response().Ok()) {
    for (const std::string& name : FilesToLoad(call->Response().body, GetVersion())) {
      // Awaited one by one, because the order decides the outcome: a later patch must go over an
      // earlier one, and a full file must come before the patches that build on it.
      co_await LoadFromCacheOrDownload_(folder, name);
    }
  } else {
    Log::Error("Can not load version file: " + call->Response().error);
  }
  callback();
}

Routine LocalizationLoader::LoadFromCacheOrDownload_(std::string folder, std::string fileName) {
  const auto mode = fileName.ends_with(kFullFileMark) ? Localization::Load::Replace : Localization::Load::Merge;
  const std::string cacheKey = "LocalizationCache_" + fileName;
  if (Preferences::HasKey(cacheKey)) {
    std::optional<std::string> cached;
    try {
      cached = Base64::Decode(Preferences::GetString(cacheKey));
    } catch (const FormatError&) {
      // `cached` stays empty after this, which leads on to the download below.
      Preferences::DeleteKey(cacheKey);  // changed outside the game: fetched again
    }
    if (cached) {
      LoadTable(*cached, mode);
      co_return;
    }
  }

  const Ref<HttpCall> call = Http::Get(ClientUtil::RandomParamUrl(folder + fileName + ".csv"));
  co_await Until([&] { return call->IsDone(); });
  const HttpResponse& response = call->Response();
  if (!response.Ok()) {
    Log::Error("Can not load csv file: " + response.error);
    co_return;
  }
  // Kept under the file's name without an expiry, so a file changed on the server under the same
  // name is not fetched again. Base64 lets the raw bytes be held as a text preference.
  Preferences::SetString(cacheKey, Base64::Encode(response.body));
  LoadTable(response.body, mode);
}
