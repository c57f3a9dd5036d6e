#pragma once

#include <mutex>
#include <span>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "base/value.h"

// What the build step knows of every class that a header declares (see tools/generators/reflect.py).
// `instance` always points to the whole object: InstanceOf(record) for an Object, its address for a plain struct.

// Set by a trailing comment on the field's declaration.
enum FieldTag : uint8_t {
  kOptionalField = 1,  // `// [optional]`: a scene may leave it unbound
  kNoDigestField = 2,  // `// [no-digest]`: not part of the state that replays must agree on
  kSharedField = 4,    // `// [shared]`: a clone shares this Ref<List<T>> instead of copying it
};

struct FieldInfo {
  std::string_view name;
  const TypeInfo* type;
  size_t offset;
  uint8_t tags;

  void* In(const void* instance) const { return static_cast<char*>(const_cast<void*>(instance)) + offset; }
  Value Read(const Object& record) const;
  void Write(Object& record, const Value& value, Conversion conversion = Conversion::Textual) const;
};

// A const getter marked `// [property]`. The JSON writer emits these after the fields.
struct PropertyInfo {
  std::string_view name;
  Value (*get)(const void* declaringInstance);
  size_t offset = 0;

  Value Read(const void* instance) const { return get(static_cast<const char*>(instance) + offset); }
};

// A public method of a class that has `static constexpr bool kCallableByName = true`, with up to three parameters
// that a Value can supply. A result goes to the object's own `TakeResult` if one accepts it.
struct MethodInfo {
  std::string_view name;
  std::vector<const TypeInfo*> parameters;
  Value (*invoke)(const MethodInfo& method, void* declaringInstance, const Value* arguments) = nullptr;
  std::array<void*, 2> pointer{};  // the bytes of the member pointer
  size_t offset = 0;

  Value Call(Object& record, std::span<const Value> arguments = {}) const;
};

struct ClassInfo {
  std::string_view name;  // "Outer::Inner" for a nested class
  const std::type_info* type = nullptr;
  Ref<Object> (*create)() = nullptr;                 // null unless it is a default-constructible Object
  void* (*fromObject)(Object* record) = nullptr;     // the record as this class, or null
  Value (*toValue)(const void* instance) = nullptr;  // its ToValue, if any
  void (*fromValue)(void* instance, const Value&) = nullptr;
  void (*assignHidden)(void* to, const void* from) = nullptr;  // only where there are non-public fields to carry
  // A copy made by the class's own copy constructor, for a class that says that a copy of it is what a fresh record
  // given its public fields would be (`using ClonedByCopy = TheClass;`): it has no other members, or only such as are
  // worked out from those fields. A clone of it then copies its fields in one pass.
  Ref<Object> (*copy)(const void* instance) = nullptr;

  std::vector<FieldInfo> ownFields;
  std::vector<PropertyInfo> ownProperties;
  std::vector<MethodInfo> ownMethods;

  const ClassInfo* Base() const;
  bool IsA(const ClassInfo& ancestor) const;  // true for itself too
  Ref<Object> Create() const;                 // throws ArgumentError when the class cannot be made

  // Inherited members first, each class's in declaration order. The Find functions give null for an unknown name.
  const std::vector<FieldInfo>& Fields() const { return Flattened().fields; }
  const std::vector<PropertyInfo>& Properties() const { return Flattened().properties; }
  const FieldInfo* FindField(std::string_view fieldName) const;
  const MethodInfo* FindMethod(std::string_view methodName, int argumentCount = 0) const;

  // Copies the non-public fields, shallowly, between two instances of this class. Public ones may come along.
  void CopyHiddenFields(void* to, const void* from) const;

 private:
  struct Ancestor {
    const ClassInfo* info;
    size_t offset;
  };
  struct Members {
    std::vector<Ancestor> lineage;  // bases first, ending with the class itself
    std::vector<FieldInfo> fields;
    std::vector<PropertyInfo> properties;
    std::vector<MethodInfo> methods;
    Map<std::string, int> fieldIndex;
    const ClassInfo* base = nullptr;
  };
  const Members& Flattened() const;
  void Flatten() const;

  mutable std::atomic<bool> flattened_{false};
  mutable Members members_;
};

const ClassInfo* FindClass(std::string_view name);  // null for an unknown name
const ClassInfo* FindClass(const std::type_info& type);
const ClassInfo& ClassOf(const std::type_info& type);  // throws KeyError for a class that no header declares
List<const ClassInfo*> AllClasses();                   // sorted by name

// The run-time class. For one that is declared in a source file, its nearest base that a header declares.
const ClassInfo& ClassOf(const Object& record);
template <class T>
const ClassInfo& ClassOf() {
  static const ClassInfo& info = ClassOf(typeid(T));
  return info;
}
inline void* InstanceOf(const Object& record) { return const_cast<void*>(dynamic_cast<const void*>(&record)); }

// Makes a class that data names. Throws KeyError unless it exists and derives from `base`.
Ref<Object> CreateByName(std::string_view className, const ClassInfo& base);
template <class Base>
Ref<Base> CreateByName(std::string_view className) {
  return CreateByName(className, ClassOf<Base>()).template Cast<Base>();
}

// An unknown field name throws KeyError.
Value GetField(const Object& record, std::string_view name);
void SetField(Object& record, std::string_view name, const Value& value);

std::string Demangle(const char* symbol);
