/*
 * Fills typed storage from JSON text, steered by reflection data. ReadDocument parses the text and
 * hands a root that is not null to Read or ReadFields; Read picks a routine by the type's kind,
 * and objects, lists and maps come back to it through ReadChild for their children. ReadTree is
 * the untyped route, for fields that hold a Value and types that convert from one. A mismatch
 * travels up as a Failure, gathers its path in ReadChild and leaves ReadDocument as a FormatError.
 */
#include <simdjson.h>

#include "base/shared_text.h"
#include "core/json_binding.h"
#include "core/server_date_time.h"

namespace {

using Element = simdjson::dom::element;
using ElementType = simdjson::dom::element_type;
using reflection::At;

// A failure that gathers the path to its place while the reader unwinds.
struct Failure {
  // Grows from the inside out: "[1]" becomes ".b[1]" and then ".a.b[1]", which is reported as
  // "JSON at $.a.b[1]: ...".
  std::string path;
  std::string problem;
};

[[noreturn]] void Mismatch(Element element, std::string_view wanted) {
  throw Failure{"", Format("expected {0}, found {1}", wanted, simdjson::minify(element).substr(0, 40))};
}

// simdjson also gives an integer as a double, so "a number" accepts 3 as well as 3.0.
template <class T>
T Expect(Element element, std::string_view wanted) {
  T result{};
  if (element.get(result) != simdjson::SUCCESS) Mismatch(element, wanted);
  return result;
}

Value ReadTree(Element element) {
  switch (element.type()) {
    case ElementType::OBJECT: {
      const simdjson::dom::object object = element.get_object().value_unsafe();
      Dict map;
      map.Reserve(static_cast<int>(object.size()));
      for (const auto [key, child] : object) map.Set(key, ReadTree(child));
      return Value(std::move(map));
    }
    case ElementType::ARRAY: {
      const simdjson::dom::array array = element.get_array().value_unsafe();
      List<Value> list;
      list.Reserve(static_cast<int>(array.size()));
      for (const Element child : array) list.Add(ReadTree(child));
      return Value(std::move(list));
    }
    // An integer that fits 32 bits becomes an int: 5 does, while 3000000000 stays an int64_t.
    case ElementType::INT64: {
      const int64_t number = element.get_int64().value_unsafe();
      return number == WrapToInt32(number) ? Value(WrapToInt32(number)) : Value(number);
    }
    // simdjson uses UINT64 only for numbers above the int64_t range; as doubles they may lose
    // their last digits.
    case ElementType::UINT64:
    case ElementType::DOUBLE: return element.get_double().value_unsafe();
    case ElementType::STRING: return element.get_string().value_unsafe();
    case ElementType::BOOL: return element.get_bool().value_unsafe();
    default: return {};
  }
}

// An integer is cast directly, since a detour through double would round beyond 2^53. For a
// narrower type the cast wraps: 4294967297 read as an int gives 1. Fractions go through
// `truncate`.
template <class Integer>
Integer ReadInteger(Element element, Integer (*truncate)(double)) {
  if (element.type() == ElementType::INT64) return static_cast<Integer>(element.get_int64().value_unsafe());
  return truncate(Expect<double>(element, "a number"));
}

// Plain dates are universal wall times, which is also how the writer marks them.
DateTime ReadDate(Element element) {
  if (element.is_string()) return DateTime::ParseUtc(element.get_string().value_unsafe());
  if (const auto iso = BackendDateText(ReadTree(element))) return DateTime::ParseUtc(*iso);
  Mismatch(element, "a date");
}

void Read(Element element, const TypeInfo& type, void* storage);

// Reads one child of an object or array. `place` is only asked on failure.
template <class Place>
void ReadChild(Element element, const TypeInfo& type, void* storage, Place place) {
  try {
    // With null the storage stays as it was: a field keeps its value, and a list or map keeps the
    // slot already added for it.
    if (!element.is_null()) Read(element, type, storage);
  } catch (Failure& failure) {
    failure.path.insert(0, place());
    throw;
  } catch (const Error& error) {
    // An Error has no path yet; turned into a Failure, it collects the outer places like any
    // other.
    throw Failure{place(), error.what()};
  }
}

void ReadFields(Element element, const ClassInfo& type, void* instance) {
  const std::vector<FieldInfo>& fields = type.Fields();
  const FieldInfo* const end = fields.data() + fields.size();
  // Keys mostly come in the order of the fields, which spares the look-up.
  const FieldInfo* expected = fields.data();
  for (const auto [key, child] : Expect<simdjson::dom::object>(element, "an object")) {
    // The end test comes first, as `expected` may point past the last field. With fields a, b, c
    // and keys a, x, b the unknown x leaves `expected` at b, so b needs no look-up.
    const FieldInfo* field = expected != end && expected->name == key ? expected : type.FindField(key);
    if (!field) continue;
    ReadChild(child, *field->type, field->In(instance), [&] { return "." + std::string(field->name); });
    expected = field + 1;
  }
}

const ClassInfo& DeclaredClass(const TypeInfo& type) {
  const ClassInfo* info = type.Class();
  if (!info) throw KeyError(Format("unknown class {0}", type.name));
  return *info;
}

void ReadRecord(Element element, const TypeInfo& type, void* storage) {
  const ClassInfo& info = DeclaredClass(type);
  const Ref<Object> record = info.Create();
  // The class is exactly the declared one, so the whole object is also what the reference points to.
  void* instance = InstanceOf(*record);
  // The fields are filled before the reference is stored, so a failure leaves the old reference in
  // place.
  ReadFields(element, info, instance);
  At<RefBase>(storage) = RefBase(instance, record.Owner());
}

void ReadStruct(Element element, const TypeInfo& type, void* storage) {
  const ClassInfo& info = DeclaredClass(type);
  // A class with its own conversion gets the whole tree; otherwise the fields are written in
  // place, and those without a key keep their values.
  if (info.fromValue) return info.fromValue(storage, ReadTree(element));
  ReadFields(element, info, storage);
}

void ReadList(Element element, const TypeInfo& type, void* storage) {
  const auto array = Expect<simdjson::dom::array>(element, "an array");
  // Cleared only after the type check, so a value that is no array leaves the list alone.
  type.clear(storage, static_cast<int>(array.size()));
  int index = 0;
  for (const Element child : array) {
    ReadChild(child, *type.element, type.add(storage), [&] { return Format("[{0}]", index); });
    ++index;
  }
}

void ReadMap(Element element, const TypeInfo& type, void* storage) {
  const auto object = Expect<simdjson::dom::object>(element, "an object");
  type.clear(storage, static_cast<int>(object.size()));
  for (const simdjson::dom::key_value_pair entry : object) {
    const std::string key(entry.key);
    // addKey is given the address of a std::string, hence the copy of the key; other kinds of key
    // are made from the text.
    void* slot = type.key->kind == TypeKind::Text ? type.addKey(storage, &key) : type.addValueKey(storage, key);
    ReadChild(entry.value, *type.element, slot, [&] { return "." + key; });
  }
}

void Read(Element element, const TypeInfo& type, void* storage) {
  switch (type.kind) {
    case TypeKind::Bool: At<bool>(storage) = Expect<bool>(element, "true or false"); return;
    case TypeKind::Int32: At<int>(storage) = ReadInteger(element, ToInt32); return;
    case TypeKind::Int64: At<int64_t>(storage) = ReadInteger(element, ToInt64); return;
    // Goes through 64 bits and keeps the low 32, so -1 becomes 4294967295.
    case TypeKind::UInt32: At<uint32_t>(storage) = static_cast<uint32_t>(ReadInteger(element, ToInt64)); return;
    case TypeKind::Float: At<float>(storage) = static_cast<float>(Expect<double>(element, "a number")); return;
    case TypeKind::Double: At<double>(storage) = Expect<double>(element, "a number"); return;
    case TypeKind::Text: reflection::SetText(type, storage, Expect<std::string_view>(element, "a text")); return;
    case TypeKind::Date: At<DateTime>(storage) = ReadDate(element); return;
    case TypeKind::Any: At<Value>(storage) = ReadTree(element); return;
    case TypeKind::Record: return ReadRecord(element, type, storage);
    case TypeKind::Struct: return ReadStruct(element, type, storage);
    case TypeKind::List: return ReadList(element, type, storage);
    case TypeKind::Map: return ReadMap(element, type, storage);
    case TypeKind::Optional:
    // The held value is made first and then read into; null is filtered out before Read, so it
    // does not make one.
    case TypeKind::Shared: return Read(element, *type.element, type.add(storage));
    case TypeKind::Enum:
    case TypeKind::Vec2:
    case TypeKind::Vec3:
    case TypeKind::Color: return WriteValue(type, storage, ReadTree(element));
    case TypeKind::WeakRecord:
    case TypeKind::Callback:
    case TypeKind::Opaque: return;  // Links and callbacks are not data.
  }
}

template <class ReadRoot>
void ReadDocument(std::string_view json, ReadRoot readRoot) {
  constexpr size_t kDeepestNesting = 256;
  simdjson::dom::parser parser;
  Element root;
  // Text nested deeper than the limit is refused, which also bounds how deep Read and ReadTree
  // recurse.
  simdjson::error_code error = parser.allocate(json.size(), kDeepestNesting);
  if (!error) error = parser.parse(json.data(), json.size()).get(root);
  if (error) throw FormatError(Format("invalid JSON: {0}", simdjson::error_message(error)));
  try {
    if (!root.is_null()) readRoot(root);
  } catch (const Failure& failure) {
    throw FormatError(Format("JSON at ${0}: {1}", failure.path, failure.problem));
  }
}

}  // namespace

namespace Util {

void ReadJson(std::string_view json, const TypeInfo& type, void* storage) {
  ReadDocument(json, [&](Element root) { Read(root, type, storage); });
}

// Fills a record that exists already: fields whose key is missing or null keep their values.
void ReadJson(std::string_view json, Object& record) {
  ReadDocument(json, [&](Element root) { ReadFields(root, ClassOf(record), InstanceOf(record)); });
}

}  // namespace Util
