/*
 * Carries Values to JSON and back so that dates and stored objects survive the trip, and names the
 * calls that are sent. Write passes Tag to the JSON writer; Read parses the text and lets Untag
 * rebuild in place what Tag had turned into maps. The call ids are random, except for a battle's
 * end, whose id follows from its seed id.
 */
#include "core/backend_protocol.h"

#include "core/record_copy.h"

#include <random>

namespace {

constexpr const char* kTypeKey = "__type";

// What a date or a stored object travels as. Values inside records travel as the records write them.
std::optional<Value> Tag(const Value& value) {
  if (value.IsDate()) return Dict{{kTypeKey, "Date"}, {"iso", value.As<DateTime>().ToString("o")}};
  if (const auto stored = value.RecordIf<StoredObject>()) {
    return Dict{{kTypeKey, "Object"},
                {"objectId", stored->objectId},
                {"createdAt", stored->createdAt},
                {"updatedAt", stored->updatedAt},
                {"values", stored->values}};
  }
  return std::nullopt;
}

Value FromTag(const std::string& type, const Value& map) {
  if (type == "Date") return DateTime::ParseUtc(map["iso"].AsText());
  // A map with an unknown type name stays a plain map and keeps its "__type" key.
  if (type != "Object") return map;
  const auto stored = New<StoredObject>();
  stored->objectId = map["objectId"].AsText();
  stored->createdAt = map.Get("createdAt").As<std::optional<DateTime>>();
  stored->updatedAt = map.Get("updatedAt").As<std::optional<DateTime>>();
  stored->values = map["values"].AsMap();
  return stored;
}

// In place, because a boot reply has tens of thousands of values and hardly any tags.
void Untag(Value& value) {
  if (value.IsList()) {
    for (Value& element : value.AsList().Items()) Untag(element);
  } else if (value.IsMap()) {
    Dict& map = value.AsMap();
    for (const auto& [key, element] : map.Items()) {
      // Only containers can hold tags, so the second lookup, which gives a writable element, is
      // spent on them alone.
      if (element.IsList() || element.IsMap()) Untag(map[key]);
    }
    // Children come first: a stored object's createdAt must already be a date again when FromTag
    // reads it.
    if (const Value* type = map.Find(kTypeKey)) value = FromTag(type->ToString(), value);
  }
}

}  // namespace

std::string BackendProtocol::Write(const Value& value) { return ToJson(value, Tag); }

std::string BackendProtocol::Write(const Value& value, std::span<const WrittenMap> written) {
  return ToJson(value, Tag, written);
}

Value BackendProtocol::Read(std::string_view json) {
  Value value = ParseJson(json);
  try {
    Untag(value);
  } catch (const Error& error) {
    // Conversion errors become FormatError, the one type that callers of Read are told to expect.
    throw FormatError(Format("a tagged value is malformed: {0}", error.what()));
  }
  return value;
}

std::string BackendProtocol::BattleEndCallId(const std::string& battleSeedId) {
  constexpr size_t kLongestSeedId = 48;
  // "a1B2" gives "end-a1B2" on each try; an empty id, one over 48 characters or one such as "a-1"
  // gets a random id, different each time.
  const bool named =
      !battleSeedId.empty() && battleSeedId.size() <= kLongestSeedId &&
      std::ranges::all_of(battleSeedId, [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
  return named ? "end-" + battleSeedId : NewCallId();
}

std::string BackendProtocol::NewCallId() {
  // One generator per thread needs no lock.
  thread_local std::mt19937_64 generator([] {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
    return std::mt19937_64(seed);
  }());
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::string id;
  for (int half = 0; half < 2; ++half) {
    const uint64_t bits = generator();
    // Each half gives sixteen digits, highest four bits first, so an id has 32.
    for (int shift = 60; shift >= 0; shift -= 4) id += kDigits[(bits >> shift) & 0xF];
  }
  return id;
}
