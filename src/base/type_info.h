#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/date_time.h"
#include "base/geometry.h"
#include "base/list.h"
#include "base/map.h"
#include "base/ref.h"

class Value;
struct ClassInfo;
struct EnumInfo;

enum class TypeKind : uint8_t {
  Bool,
  Int32,
  Int64,
  UInt32,
  Float,
  Double,
  Text,
  Date,
  Enum,
  Vec2,
  Vec3,
  Color,
  Any,         // Value
  Record,      // Ref<T>
  WeakRecord,  // Weak<T>, and whatever else derives from WeakBase
  Struct,      // a class held by value
  List,
  Map,
  Optional,  // std::optional<T>
  Shared,    // Ref<List<T>> or Ref<Map<K, V>>
  Callback,  // std::function
  Opaque,    // anything else: at most it can be copied
};

// Describes a declared type, so that code which is not a template can read and write storage of that type.
struct TypeInfo {
  TypeKind kind = TypeKind::Opaque;
  bool trivial = false;  // copied bytewise
  uint32_t size = 0;
  std::string_view name;              // of the class or enumeration, for the kinds that have one
  const TypeInfo* element = nullptr;  // List, Optional and Shared; the value of a Map
  const TypeInfo* key = nullptr;      // Map

  void (*assign)(void* to, const void* from) = nullptr;  // null when the type cannot be copied

  // The container kinds. Optional and Shared count as holding zero or one element.
  int (*count)(const void* container) = nullptr;
  void* (*at)(const void* container, int index) = nullptr;
  void (*clear)(void* container, int expectedCount) = nullptr;
  void* (*add)(void* container) = nullptr;  // a default element; not for maps
  const void* (*keyAt)(const void* map, int index) = nullptr;
  void* (*addKey)(void* map, const void* key) = nullptr;  // the key's value, made if missing
  void* (*addValueKey)(void* map, const Value& key) = nullptr;

  const ClassInfo* Class() const;  // Record, WeakRecord and Struct; null when no header declares it
  const EnumInfo& Enum() const;

  mutable std::atomic<const void*> resolved{nullptr};  // caches Class() or Enum()
};

namespace reflection {

// Works for a type that is only forward-declared, which typeid does not.
template <class T>
constexpr std::string_view NameOf() {
  constexpr std::string_view signature = __PRETTY_FUNCTION__;
  constexpr size_t start = signature.find("T = ") + 4;
  return signature.substr(start, signature.size() - start - 1);
}

template <class T, template <class...> class Template>
inline constexpr bool kIs = false;
template <template <class...> class Template, class... Args>
inline constexpr bool kIs<Template<Args...>, Template> = true;

// Containers claim to be copyable whatever they hold, so ask their elements.
template <class T>
constexpr bool IsCopyable() {
  if constexpr (kIs<T, Map>) {
    return IsCopyable<typename T::Entry::second_type>();
  } else if constexpr (requires { typename T::mapped_type; }) {
    return IsCopyable<typename T::mapped_type>();
  } else if constexpr (requires { typename T::value_type; }) {
    return std::is_copy_assignable_v<T> && IsCopyable<typename T::value_type>();
  } else {
    return std::is_copy_assignable_v<T> && std::is_copy_constructible_v<T>;
  }
}

template <class T>
struct TargetOf;
template <class T>
struct TargetOf<Ref<T>> {
  using Type = std::remove_const_t<T>;
};

template <class T>
constexpr TypeKind KindOf() {
  if constexpr (std::is_same_v<T, bool>) {
    return TypeKind::Bool;
  } else if constexpr (std::is_same_v<T, int>) {
    return TypeKind::Int32;
  } else if constexpr (std::is_same_v<T, int64_t> || std::is_same_v<T, long long>) {
    return TypeKind::Int64;
  } else if constexpr (std::is_same_v<T, uint32_t>) {
    return TypeKind::UInt32;
  } else if constexpr (std::is_same_v<T, float>) {
    return TypeKind::Float;
  } else if constexpr (std::is_same_v<T, double>) {
    return TypeKind::Double;
  } else if constexpr (std::is_enum_v<T>) {
    return TypeKind::Enum;
  } else if constexpr (std::is_same_v<T, std::string>) {
    return TypeKind::Text;
  } else if constexpr (std::is_same_v<T, DateTime>) {
    return TypeKind::Date;
  } else if constexpr (std::is_same_v<T, Vec2>) {
    return TypeKind::Vec2;
  } else if constexpr (std::is_same_v<T, Vec3>) {
    return TypeKind::Vec3;
  } else if constexpr (std::is_same_v<T, Color>) {
    return TypeKind::Color;
  } else if constexpr (std::is_same_v<T, Value>) {
    return TypeKind::Any;
  } else if constexpr (kIs<T, Ref>) {
    using Target = typename TargetOf<T>::Type;
    return kIs<Target, List> || kIs<Target, Map> ? TypeKind::Shared : TypeKind::Record;
  } else if constexpr (kIs<T, List>) {
    return TypeKind::List;
  } else if constexpr (kIs<T, Map>) {
    return TypeKind::Map;
  } else if constexpr (kIs<T, std::optional>) {
    return TypeKind::Optional;
  } else if constexpr (kIs<T, std::function>) {
    return TypeKind::Callback;
  } else if constexpr (!std::is_class_v<T> || std::is_const_v<T>) {
    return TypeKind::Opaque;
  } else if constexpr (std::is_base_of_v<WeakBase, T>) {
    return TypeKind::WeakRecord;
  } else {
    return NameOf<T>().starts_with("std::") ? TypeKind::Opaque : TypeKind::Struct;
  }
}

template <class T>
struct Described {
  static const TypeInfo info;
};

void ConvertKey(const TypeInfo& type, void* key, const Value& value);

template <class T>
T& At(const void* storage) {
  return *static_cast<T*>(const_cast<void*>(storage));
}

template <class T>
constexpr auto AssignOf() -> void (*)(void*, const void*) {
  if constexpr (KindOf<T>() == TypeKind::Record || KindOf<T>() == TypeKind::Shared) {
    return AssignOf<RefBase>();
  } else if constexpr (IsCopyable<T>()) {
    return [](void* to, const void* from) { At<T>(to) = At<T>(from); };
  } else {
    return nullptr;
  }
}

// A type that reflection can at most copy. A container whose elements cannot be made is one: nothing reads into it.
template <class T>
constexpr TypeInfo DescribeOpaque() {
  return {TypeKind::Opaque, false, sizeof(T), NameOf<T>(), nullptr, nullptr, AssignOf<T>()};
}

// A list is walked by index and filled by adding at its end.
template <class T>
constexpr TypeInfo DescribeList() {
  using E = typename T::value_type;
  if constexpr (!std::is_default_constructible_v<E>) {
    return DescribeOpaque<T>();
  } else {
    return {TypeKind::List,
            false,
            sizeof(T),
            {},
            &Described<E>::info,
            nullptr,
            AssignOf<T>(),
            [](const void* list) { return At<T>(list).Count(); },
            [](const void* list, int index) -> void* { return &At<T>(list)[index]; },
            [](void* list, int expected) { At<T>(list).Clear(), At<T>(list).Reserve(expected); },
            [](void* list) -> void* { return &At<T>(list).Items().emplace_back(); }};
  }
}

// A map is walked by index over its entries and filled by key, a key given as a value being converted first.
template <class T>
constexpr TypeInfo DescribeMap() {
  using K = typename T::Entry::first_type;
  using V = typename T::Entry::second_type;
  if constexpr (!std::is_default_constructible_v<V>) {
    return DescribeOpaque<T>();
  } else {
    return {TypeKind::Map,
            false,
            sizeof(T),
            {},
            &Described<V>::info,
            &Described<K>::info,
            AssignOf<T>(),
            [](const void* map) { return At<T>(map).Count(); },
            [](const void* map, int index) -> void* { return const_cast<V*>(&At<T>(map).Items()[index].second); },
            [](void* map, int expected) { At<T>(map).Clear(), At<T>(map).Reserve(expected); },
            nullptr,
            [](const void* map, int index) -> const void* { return &At<T>(map).Items()[index].first; },
            [](void* map, const void* key) -> void* { return &At<T>(map).GetOrAdd(At<K>(key)); },
            [](void* map, const Value& value) -> void* {
              K key{};
              ConvertKey(Described<K>::info, &key, value);
              return &At<T>(map).GetOrAdd(key);
            }};
  }
}

// An optional holds zero or one element; adding makes the one.
template <class T>
constexpr TypeInfo DescribeOptional() {
  using E = typename T::value_type;
  if constexpr (!std::is_default_constructible_v<E>) {
    return DescribeOpaque<T>();
  } else {
    return {TypeKind::Optional,
            std::is_trivially_copyable_v<T>,
            sizeof(T),
            {},
            &Described<E>::info,
            nullptr,
            AssignOf<T>(),
            [](const void* slot) { return At<T>(slot) ? 1 : 0; },
            [](const void* slot, int) -> void* { return &*At<T>(slot); },
            [](void* slot, int) { At<T>(slot).reset(); },
            [](void* slot) -> void* { return &At<T>(slot).emplace(); }};
  }
}

// A shared list or map is held like an optional: adding makes a new one to point at, which counts its references as
// the one it replaces does (a battle's record keeps its lists on its thread through a clone, a copy or a read).
template <class T>
constexpr TypeInfo DescribeShared() {
  using E = typename TargetOf<T>::Type;
  return {TypeKind::Shared,
          false,
          sizeof(T),
          {},
          &Described<E>::info,
          nullptr,
          AssignOf<T>(),
          [](const void* ref) { return At<RefBase>(ref) ? 1 : 0; },
          [](const void* ref, int) { return At<RefBase>(ref).Target(); },
          [](void* ref, int) { At<RefBase>(ref) = {}; },
          [](void* ref) {
            RefBase& slot = At<RefBase>(ref);
            if constexpr (!std::is_base_of_v<Object, E>) {
              if (slot.Owner() && slot.Owner()->CountsOnOneThread()) return (slot = NewOnOneThread<E>()).Target();
            }
            return (slot = New<E>()).Target();
          }};
}

// The containers say how to walk and fill them; a record names the class it points at, anything else its own type.
template <class T>
constexpr TypeInfo Describe() {
  constexpr TypeKind kind = KindOf<T>();
  if constexpr (kind == TypeKind::List) {
    return DescribeList<T>();
  } else if constexpr (kind == TypeKind::Map) {
    return DescribeMap<T>();
  } else if constexpr (kind == TypeKind::Optional) {
    return DescribeOptional<T>();
  } else if constexpr (kind == TypeKind::Shared) {
    return DescribeShared<T>();
  } else if constexpr (kind == TypeKind::Record) {
    return {kind, false, sizeof(T), NameOf<typename TargetOf<T>::Type>(), nullptr, nullptr, AssignOf<T>()};
  } else if constexpr (kind == TypeKind::WeakRecord) {
    return {kind, false, sizeof(T), NameOf<typename T::Target>(), nullptr, nullptr, AssignOf<T>()};
  } else {
    return {kind, std::is_trivially_copyable_v<T>, sizeof(T), NameOf<T>(), nullptr, nullptr, AssignOf<T>()};
  }
}

template <class T>
constinit const TypeInfo Described<T>::info = Describe<T>();

}  // namespace reflection

template <class T>
constexpr const TypeInfo& TypeOf() {
  return reflection::Described<T>::info;
}

// The names of an enumeration, in declaration order.
struct EnumInfo {
  struct Entry {
    std::string_view name;
    int64_t value;
  };
  std::string_view name;
  std::vector<Entry> entries;

  std::string NameOf(int64_t value) const;  // the number as text when no member has it
  // A member's name or any whole number; surrounding blanks are ignored.
  std::optional<int64_t> TryParse(std::string_view text, bool ignoreCase = false) const;
  int64_t Parse(std::string_view text, bool ignoreCase = false) const;  // throws FormatError
};

// These work for every enumeration that a header declares.
template <class E>
std::string EnumName(E value) {
  return TypeOf<E>().Enum().NameOf(static_cast<int64_t>(value));
}
template <class E>
E ParseEnum(std::string_view text, bool ignoreCase = false) {
  return static_cast<E>(TypeOf<E>().Enum().Parse(text, ignoreCase));
}
template <class E>
std::optional<E> TryParseEnum(std::string_view text, bool ignoreCase = false) {
  const auto value = TypeOf<E>().Enum().TryParse(text, ignoreCase);
  return value ? std::optional(static_cast<E>(*value)) : std::nullopt;
}
template <class E>
List<E> EnumValues() {
  List<E> values;
  for (const auto& entry : TypeOf<E>().Enum().entries) values.Add(static_cast<E>(entry.value));
  return values;
}
