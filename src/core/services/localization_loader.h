#pragma once

#include "platform/scene/component.h"

// Brings the built-in texts up to date with the patches on the content server. Each file is fetched once and then kept
// in the preferences. Versions are names that sort by time; one that ends in "_F" replaces the whole table.
class LocalizationLoader : public Component {
 public:
  static Handle<LocalizationLoader> Instance();

  // `callback` comes at the end, whether or not anything could be loaded.
  static void LoadFromCacheOrDownload(Callback callback, std::string folderPostfix = "");

  static std::string GetVersion();   // of the built-in texts: the resource LocalizationVersion.txt, untrimmed
  static std::string MakeVersion();  // for texts published now

 protected:
  void OnCreate() override;

 private:
  Routine LoadFromCacheOrDownload_(Callback callback, std::string folderPostfix);
  Routine LoadFromCacheOrDownload_(std::string folder, std::string fileName);
};
