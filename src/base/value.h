#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/type_info.h"

using Dict = Map<std::string, Value>;
using Callback = std::function<void()>;

enum class ValueKind : uint8_t {
  None,
  Bool,
  Int32,
  Int64,
  Float,
  Double,
  Text,
  Date,
  Enum,
  Vector,
  Color,
  List,
  Map,
  Record,
  Callback,
};

// How far a Value may be bent to fit a type.
enum class Conversion {
  // Numbers and enumerations convert among themselves (fractions round half to even; out of range throws).
  Numeric,
  // Also text to and from numbers, bools, dates, enumerations, vectors ("1 2 3") and colours ("#f5c04e").
  Textual,
};

// Storage of a described type as a Value, and back. Containers convert element by element; a Shared list or
// map of Values stays shared. WriteValue throws CastError, FormatError or ArithmeticError.
Value ReadValue(const TypeInfo& type, const void* storage);
void WriteValue(const TypeInfo& type, void* storage, const Value& value, Conversion conversion = Conversion::Textual);

// A value of any kind: the JSON tree, and the parameter of cloud calls, battle messages and the screen bus.
// Copies are cheap, and copies of a list or a map share it.
class Value {
  template <class T>
  static constexpr bool kIsContainer =
      reflection::kIs<T, List> || reflection::kIs<T, Map> || reflection::kIs<T, std::optional>;

 public:
  Value() = default;
  Value(std::nullptr_t) {}
  template <std::same_as<bool> B>  // a template, so that a stray pointer does not become a bool
  Value(B value) : kind_(ValueKind::Bool), integer_(value) {}
  template <std::integral I>
    requires(!std::is_same_v<I, bool> && !std::is_same_v<I, char>)
  Value(I value)
      : kind_(sizeof(I) < 4 || std::is_same_v<I, int> ? ValueKind::Int32 : ValueKind::Int64),
        integer_(static_cast<int64_t>(value)) {}
  Value(float value) : kind_(ValueKind::Float), real_(value) {}
  Value(double value) : kind_(ValueKind::Double), real_(value) {}
  Value(std::string value);
  Value(std::string_view value);
  Value(const char* value);
  Value(DateTime value) : kind_(ValueKind::Date), integer_(value.ticks) {}
  Value(Vec2 value) : Value(Vec3::From(value)) {}
  Value(Vec3 value);
  Value(Color value);
  Value(const TypeInfo& enumType, int64_t value) : kind_(ValueKind::Enum), integer_(value), enumType_(&enumType) {}
  template <class E>
    requires std::is_enum_v<E>
  Value(E value) : Value(TypeOf<E>(), static_cast<int64_t>(value)) {}
  Value(List<Value> list);
  Value(Dict map);
  template <class T>
    requires(kIsContainer<T> && !std::is_same_v<T, List<Value>> && !std::is_same_v<T, Dict>)
  Value(const T& container) : Value(ReadValue(TypeOf<T>(), &container)) {}
  template <class T>
  Value(const Ref<T>& ref) : Value(ReadValue(TypeOf<Ref<T>>(), &ref)) {}
  Value(const WeakBase& weak) : Value(weak.Owner()) {}
  Value(const Object* record);
  template <class Signature>
  Value(std::function<Signature> callback) {
    if (callback) *this = Value(ValueKind::Callback, New<std::function<Signature>>(std::move(callback)));
  }
  // A class held by value chooses its own Value form with `Value ToValue() const`, and is read back with
  // `static T FromValue(const Value&)`.
  template <class T>
    requires requires { &T::ToValue; }
  Value(const T& custom) : Value(custom.ToValue()) {}

  ValueKind Kind() const { return kind_; }
  bool IsNone() const { return kind_ == ValueKind::None; }
  bool IsBool() const { return kind_ == ValueKind::Bool; }
  bool IsInteger() const { return kind_ == ValueKind::Int32 || kind_ == ValueKind::Int64; }
  bool IsReal() const { return kind_ == ValueKind::Float || kind_ == ValueKind::Double; }
  bool IsNumber() const { return IsInteger() || IsReal(); }
  bool IsText() const { return kind_ == ValueKind::Text; }
  bool IsDate() const { return kind_ == ValueKind::Date; }
  bool IsEnum() const { return kind_ == ValueKind::Enum; }
  bool IsList() const { return kind_ == ValueKind::List; }
  bool IsMap() const { return kind_ == ValueKind::Map; }
  bool IsRecord() const { return kind_ == ValueKind::Record; }

  // As<int>(), As<Job>(), As<Ref<CardInfo>>(), As<List<int>>(), As<Callback>(). A wrong kind throws CastError;
  // numbers and enumerations convert among themselves; none gives an empty reference, optional or callback.
  template <class T>
  T As() const {
    return Convert<T>(Conversion::Numeric);
  }
  // The same, but also reading and writing text: To<int>() of "12" is 12.
  template <class T>
  T To() const {
    return Convert<T>(Conversion::Textual);
  }
  template <class T>
  Ref<T> RecordIf() const {  // empty unless this is a record of that class
    return IsRecord() ? heap_.As<T>() : nullptr;
  }

  // Direct access; each throws CastError on another kind.
  const std::string& AsText() const;
  List<Value>& AsList() const;
  Dict& AsMap() const;

  // Into a list or a map. A missing index or key throws, except in Get, which gives none.
  Value operator[](int index) const;
  Value operator[](std::string_view key) const;
  Value Get(std::string_view key) const;
  bool Contains(std::string_view key) const;

  // "True", "2.5", an enumeration's name; empty for none; JSON for a list or map; the class name of a record.
  std::string ToString() const;

  // Kinds must match (1 differs from 1.0). Lists, maps, records and callbacks compare by identity.
  bool operator==(const Value& other) const;

 private:
  friend Value ReadValue(const TypeInfo&, const void*);
  friend class ValueWriter;

  Value(ValueKind kind, const RefBase& heap);
  void Require(ValueKind kind) const;
  [[noreturn]] void ThrowMismatch(std::string_view wanted) const;

  template <class T>
  T Convert(Conversion conversion) const {
    T result{};
    if constexpr (reflection::kIs<T, std::function>) {
      if (IsNone()) return result;
      const auto box = heap_.As<Box<T>>();
      if (!box) ThrowMismatch(reflection::NameOf<T>());
      result = box->value;
    } else if constexpr (reflection::KindOf<T>() == TypeKind::Record) {
      if (IsNone()) return result;
      Require(ValueKind::Record);
      result = heap_.Cast<typename reflection::TargetOf<T>::Type>();
    } else {
      WriteValue(TypeOf<T>(), &result, *this, conversion);
    }
    return result;
  }

  ValueKind kind_ = ValueKind::None;
  union {
    int64_t integer_ = 0;
    double real_;
  };
  const TypeInfo* enumType_ = nullptr;
  Ref<Object> heap_;  // everything that is not a number, a date or an enumeration
};

extern template class List<Value>;
extern template class List<int>;
extern template class List<std::string>;
