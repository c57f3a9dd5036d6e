#include "core/enum_util.h"

enum class CardAttribute;

namespace Util {

int64_t StringToEnum(const EnumInfo& type, std::string_view name) {
  for (const EnumInfo::Entry& entry : type.entries) {
    if (entry.name == name) return entry.value;
  }
  Log::Error("'{0}' is not defined enum {1}", name, type.name);
  return 0;
}

int GetAtb(std::string_view element) {
  const EnumInfo& attributes = TypeOf<CardAttribute>().Enum();
  return element == "Random" ? static_cast<int>(attributes.entries.size()) : WrapToInt32(attributes.Parse(element));
}

}  // namespace Util
