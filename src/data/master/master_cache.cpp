#include "data/master/master_cache.h"

namespace {
constexpr std::string_view kCacheFileSuffix = ".bytes";
}

MasterCache::MasterCache(const std::string& dataFolder) : folder_(dataFolder + "/MasterTable") {}

List<MasterPackage> MasterCache::Load(std::string_view cachedByVersion, std::string_view appVersion) const {
  if (cachedByVersion != appVersion) {
    File::Remove(folder_);
    return {};
  }
  List<MasterPackage> packages;
  for (const int number : FileNumbers()) {
    std::string encoded;
    try {
      encoded = File::Read(PathOf(number));
    } catch (const Error& error) {
      Log::Error(error.what());
      continue;
    }
    // A damaged package would fail again at every start: it goes, and the server's update brings its tables again.
    try {
      packages.Add(MasterPackage::Decode(encoded));
    } catch (const Error& error) {
      Log::Error(error.what());
      File::Remove(PathOf(number));
    }
  }
  return packages;
}

void MasterCache::Append(std::string_view encoded) const {
  // Past the highest number, not the count: a dropped file leaves a gap.
  const List<int> numbers = FileNumbers();
  File::WriteAtomic(PathOf(numbers.Empty() ? 1 : numbers.Last() + 1), encoded);
}

List<int> MasterCache::FileNumbers() const {
  List<int> numbers;
  for (const std::string& name : File::ListFiles(folder_)) {
    if (!name.ends_with(kCacheFileSuffix)) continue;
    if (const auto number = Text::TryParseInt(name.substr(0, name.size() - kCacheFileSuffix.size())))
      numbers.Add(*number);
  }
  numbers.Sort();
  return numbers;
}

std::string MasterCache::PathOf(int number) const { return Format("{0}/{1}{2}", folder_, number, kCacheFileSuffix); }
