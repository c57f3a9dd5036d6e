#include "core/services/localization_loader.h"

#include "core/services/cdn.h"
#include "platform/device/preferences.h"
#include "platform/net/http_client.h"
#include "platform/scene/resources.h"

namespace {

constexpr std::string_view kFullFileMark = "_F";

Handle<LocalizationLoader> instance;

// Oldest first: what is newer than the built-in texts, back to the newest full file.
List<std::string> FilesToLoad(std::string_view versionList, const std::string& builtInVersion) {
  List<std::string> lines = Text::Tokens(Text::Replace(Text::Repair(versionList), "\uFEFF", ""), "\r\n");
  lines.Reverse();
  List<std::string> files;
  for (const std::string& line : lines) {
    const std::string name = Text::Trim(line);
    if (name.empty()) continue;
    if (Text::Replace(name, kFullFileMark, "") <= builtInVersion) break;
    files.Insert(0, name);
    if (Text::Contains(name, kFullFileMark)) break;
  }
  return files;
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
  return Format("{0:0000}_{1:00}_{2:00}_{3:00}_{4:00}_{5:00}_{6:000}", now.Year(), now.Month(), now.Day(), now.Hour(),
                now.Minute(), now.Second(), now.Millisecond());
}

Routine LocalizationLoader::LoadFromCacheOrDownload_(Callback callback, std::string folderPostfix) {
  const std::string folder = Format("{0}Localization{1}/", ClientUtil::CdnUrl(), folderPostfix);
  const Ref<HttpCall> call = Http::Get(ClientUtil::RandomParamUrl(folder + "PatchVersion.txt"));
  co_await Until([&] { return call->IsDone(); });

  if (call->Response().Ok()) {
    for (const std::string& name : FilesToLoad(call->Response().body, GetVersion())) {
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
    try {
      Localization::LoadCsv(Base64::Decode(Preferences::GetString(cacheKey)), mode);
      co_return;
    } catch (const FormatError&) {
      Preferences::DeleteKey(cacheKey);  // and fetch it again
    }
  }

  const Ref<HttpCall> call = Http::Get(ClientUtil::RandomParamUrl(folder + Url::Escape(fileName) + ".csv"));
  co_await Until([&] { return call->IsDone(); });
  const HttpResponse& response = call->Response();
  if (!response.Ok()) {
    Log::Error("Can not load csv file: " + response.error);
    co_return;
  }
  try {
    Localization::LoadCsv(response.body, mode);
    Preferences::SetString(cacheKey, Base64::Encode(response.body));
  } catch (const FormatError& error) {
    Log::Error("Can not load csv file: {0}", error.what());
  }
}
