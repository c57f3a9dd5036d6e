#include "core/enum_util.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>

enum class CardAttribute;

namespace Util {

// The rules read the kind of a component or a skill by its name many times an action: a long enumeration's names are
// found through an index, made once on each thread that asks. The first member of a name is the one found, as by
// reading them in order.
int64_t StringToEnum(const EnumInfo& type, std::string_view name) {
  constexpr size_t kReadInOrder = 16;  // members; an index serves no shorter enumeration
  if (type.entries.size() > kReadInOrder) {
    thread_local std::unordered_map<const EnumInfo*, std::unordered_map<std::string_view, int64_t>> indexes;
    auto [index, made] = indexes.try_emplace(&type);
    if (made) {
      for (const EnumInfo::Entry& entry : type.entries) index->second.try_emplace(entry.name, entry.value);
    }
    if (const auto found = index->second.find(name); found != index->second.end()) return found->second;
  } else {
    for (const EnumInfo::Entry& entry : type.entries) {
      if (entry.name == name) return entry.value;
    }
  }
  Log::Error("'{0}' is not defined enum {1}", name, type.name);
  return 0;
}

int GetAtb(std::string_view element) {
  const EnumInfo& attributes = TypeOf<CardAttribute>().Enum();
  if (element == "Random") return static_cast<int>(attributes.entries.size());
  for (const EnumInfo::Entry& entry : attributes.entries) {
    if (entry.name == element) return WrapToInt32(entry.value);
  }
  int number = 0;
  const char* end = element.data() + element.size();
  if (!element.empty() && std::ranges::all_of(element, [](char c) { return c >= '0' && c <= '9'; })) {
    const auto [stop, problem] = std::from_chars(element.data(), end, number);
    if (problem == std::errc() && stop == end) return number;
  }
  throw FormatError(Format("\"{0}\" is not a {1}", element, attributes.name));
}

}  // namespace Util
