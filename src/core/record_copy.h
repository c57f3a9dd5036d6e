#pragma once

#include "base/base.h"

// An object as the backend stores it: named values with an id and the times of its making and last change.
struct StoredObject : Object {
  std::string objectId;
  std::optional<DateTime> createdAt;
  std::optional<DateTime> updatedAt;
  Dict values;

  Dict ToDic() const;  // The values, with the id and the times laid over them.
};

// Copies into the public fields of the same name. Keys without a field are skipped.
namespace Util {

// A plain value as the scalar type wants it. Fractions round half to even, texts are parsed, a bool is 1 or 0.
// Throws when the value does not fit.
Value ConvertValue(const Value& value, const TypeInfo& type);

// Fills a record from a reply. A null never clears a field; nested records and lists are replaced, not merged.
// A key that cannot be converted is logged and leaves its field as it was.
void CopySameNameValues(const Dict& from, Object& to);
void CopySameNameValues(const Dict& from, const Ref<Object>& to);
// The same, from a Value that holds a map or a StoredObject.
void CopySameNameValues2(const Value& from, Object& to);
void CopySameNameValues(const Value& from, const Ref<Object>& to);
// Here the first error ends the copy and reaches the caller.
void CopySameNameValues(const StoredObject& from, const Ref<Object>& to);

template <class T>
Ref<T> RecordFrom(const Value& from) {
  Ref<T> record = New<T>();
  CopySameNameValues2(from, *record);
  return record;
}

// Appends one new record for each element.
template <class T>
void CopySameNameValues(const List<Value>& from, List<Ref<T>>& to) {
  for (const Value& element : from) to.Add(RecordFrom<T>(element));
}

// The elements as a list of `elementType` wants them, without the nulls.
List<Value> ConvertList(const List<Value>& source, const TypeInfo& elementType);
template <class T>
List<T>& GenericListCopy(List<T>& list, const List<Value>& source) {
  list.AddRange(Value(ConvertList(source, TypeOf<T>())).template To<List<T>>());
  return list;
}

// These two convert nothing, except that a number may widen, and throw on a mismatch. Records are shared.
void Copy(const Ref<Object>& from, const Ref<Object>& to);  // The classes may differ.
void Copy2(const Dict& from, const Ref<Object>& to);        // Enumerations are given by name or number.

// Shares no record with the source. Sharing and cycles within it are kept.
template <class T>
T DeepCopy(const T& source) {
  T copy{};
  CopyGraph(TypeOf<T>(), &copy, &source);
  return copy;
}

Dict ObjectToDic(const Ref<Object>& record);
List<Dict> ListObjToListDic(const List<Value>& records);

}  // namespace Util
