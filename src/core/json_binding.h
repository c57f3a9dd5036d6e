#pragma once

#include "base/base.h"

// Records to and from JSON. Keys match public fields by exact name; other keys are skipped. Safe on any thread.
namespace Util {

template <class T>
std::string SerializeJson(const T& object) {
  return ToJson(Value(object));
}

// The typed reader: goes from text straight into storage of the given type, with no tree of Values between.
// Missing keys and nulls leave a field as it is; lists, maps and nested records are replaced. A fraction is cut
// toward zero and an int64 wraps into an int: replays count on both. Enumerations take a number or a name.
// Throws FormatError, naming the place; the storage may then be partly filled.
void ReadJson(std::string_view json, const TypeInfo& type, void* storage);
void ReadJson(std::string_view json, Object& record);

// DeserializeJson<NotiData>(text) gives a Ref<NotiData>; DeserializeJson<List<int>>(text) the list itself.
template <class T>
auto DeserializeJson(std::string_view json) {
  std::conditional_t<std::is_base_of_v<Object, T>, Ref<T>, T> result{};
  ReadJson(json, TypeOf<decltype(result)>(), &result);
  return result;
}

// Builds a record whose "Type" key may name any class derived from `baseType`, and so for the records inside it.
// Unlike the typed reader it rounds half to even, appends to the lists that the constructor made, and fails on null.
// A number, text or bool is returned as it is.
Value ToObject(const Value& data, const ClassInfo& baseType);
template <class Base>
Ref<Base> ToObject(const Value& data) {
  return ToObject(data, ClassOf<Base>()).template As<Ref<Base>>();
}

// Fresh copies of a JSON tree with the nulls dropped and the backend's dates turned into their ISO texts.
Value JsonDataToObj(const Value& data);
Dict JsonDataToDic(const Value& data);
List<Value> JsonDataToList(const Value& data);

}  // namespace Util
