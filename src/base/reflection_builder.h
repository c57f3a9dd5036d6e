/*
 * Turns C++ types into registry entries, deciding at compile time what each class can offer.
 * AddClass<T> comes first, and the ClassInfo it returns is passed to the functions that add
 * properties and methods. Values are converted by way of TypeOf, so one small function per
 * property or method signature bridges between typed members and Value. A hook that a class cannot
 * support stays null.
 */
#pragma once

// Used only by the generated reflection tables.

#include <cstring>

#include "base/reflection.h"

namespace reflection {

ClassInfo& AddClass(std::string_view name, const std::type_info& type);
void AddEnum(std::string_view name, std::span<const EnumInfo::Entry> entries);

// False, not an error, for a class without the constant. A subclass inherits the answer.
template <class T>
concept CallableByName = T::kCallableByName;

template <class T>
ClassInfo& AddClass(std::span<const FieldInfo> fields) {
  ClassInfo& info = AddClass(NameOf<T>(), typeid(T));
  info.ownFields.assign(fields.begin(), fields.end());
  if constexpr (std::is_polymorphic_v<T>) {
    // T may be an interface that does not derive from Object: the cast crosses over to it within
    // the record, and gives null if the record does not implement it.
    info.fromObject = [](Object* record) -> void* { return dynamic_cast<T*>(record); };
  }
  // An abstract class, or one without an accessible default constructor, leaves create null, and
  // ClassInfo::Create then throws.
  if constexpr (std::is_base_of_v<Object, T> && requires { new T(); }) {
    info.create = [] {
      Object* record = new T();
      // The two-pointer form takes the first reference. The one made from a bare pointer would
      // refuse a record that no Ref holds yet.
      return Ref<Object>(record, record);
    };
  }
  // Said by the class itself: a subclass, which may add members of its own, is cloned field by field.
  if constexpr (std::is_base_of_v<Object, T> && requires { typename T::ClonedByCopy; }) {
    if constexpr (std::is_same_v<typename T::ClonedByCopy, T>) {
      static_assert(std::is_copy_constructible_v<T>);
      info.copy = [](const void* instance) {
        Object* record = new T(At<T>(instance));
        return Ref<Object>(record, record);
      };
    }
  }
  if constexpr (requires { &T::ToValue; }) {
    info.toValue = [](const void* instance) -> Value { return At<T>(instance).ToValue(); };
  }
  if constexpr (requires(T instance, Value value) { instance = T::FromValue(value); }) {
    info.fromValue = [](void* instance, const Value& value) { At<T>(instance) = T::FromValue(value); };
  }
  return info;
}

template <class T>
void CarryHiddenFields(ClassInfo& info) {
  // Classes that are callable by name keep a null here, and CopyHiddenFields passes over their
  // part.
  if constexpr (std::is_base_of_v<Object, T> && !CallableByName<T>) info.assignHidden = AssignOf<T>();
}

template <class T, auto getter>
void AddProperty(ClassInfo& info, std::string_view name) {
  // The getter is a template argument, so the lambda captures nothing and fits the plain function
  // pointer in PropertyInfo.
  info.ownProperties.push_back({name, [](const void* instance) {
                                  const auto result = (At<T>(instance).*getter)();
                                  return ReadValue(TypeOf<std::remove_const_t<decltype(result)>>(), &result);
                                }});
}

// What a parameter is converted to before the call.
template <class A, class Bare = std::remove_cvref_t<A>>
using Argument = std::conditional_t<std::is_same_v<Bare, std::string_view>, std::string, Bare>;

template <class T>
concept Complete = requires { sizeof(T); };
template <class T>
concept Convertible = Complete<T> && (KindOf<T>() < TypeKind::Struct || KindOf<T>() == TypeKind::List ||
                                      requires(Value value) { T::FromValue(value); });
template <class A>
concept Suppliable = Convertible<Argument<A>> && std::is_convertible_v<Argument<A>, A>;
template <class T, class R>
concept TakesResult = requires(T& self, R (*make)()) { self.TakeResult(make()); };

template <class T, class R, class F>
Value Deliver(T& self, F call) {
  if constexpr (TakesResult<T, R>) {
    // TakeResult has precedence even over a result that a Value could hold; the caller then gets
    // an empty Value.
    self.TakeResult(call());
  } else if constexpr (Convertible<std::remove_cvref_t<R>>) {
    // The reference keeps a returned temporary alive until it is read, and avoids a copy when the
    // method returns a reference.
    const auto& result = call();
    return ReadValue(TypeOf<std::remove_cvref_t<R>>(), &result);
  } else {
    (void)call();
  }
  return {};
}

template <class A>
Argument<A> Supply(const Value& value) {
  // WriteValue fills an object that already exists, so the argument type must be
  // default-constructible.
  Argument<A> argument{};
  WriteValue(TypeOf<Argument<A>>(), &argument, value);
  return argument;
}

// One instance serves every method of a class that has the same signature.
template <class T, class Pointer, class R, class... A>
void AddSignature(ClassInfo& info, std::string_view name, Pointer pointer) {
  // A method that fails this test is skipped silently, and FindMethod gives null for it.
  if constexpr ((Suppliable<A> && ...) && (std::is_void_v<R> || Complete<R>)) {
    MethodInfo& method = info.ownMethods.emplace_back();
    method.name = name;
    method.parameters = {&TypeOf<Argument<A>>()...};
    static_assert(sizeof pointer <= sizeof method.pointer);
    // The pointer's type is known only to the lambda below, so its bytes are stored and copied
    // back into the same type there.
    std::memcpy(method.pointer.data(), &pointer, sizeof pointer);
    method.invoke = [](const MethodInfo& self, void* instance, const Value* arguments) {
      Pointer target;
      std::memcpy(&target, self.pointer.data(), sizeof target);
      return [&]<size_t... i>(std::index_sequence<i...>) {
        return Deliver<T, R>(At<T>(instance), [&]() -> R {
          if constexpr (std::is_member_pointer_v<Pointer>) {
            // Each argument is a temporary that lives until the call returns, so views into it
            // stay valid inside the method.
            return (At<T>(instance).*target)(Supply<A>(arguments[i])...);
          } else {
            // The plain function of AddPlainCall, which takes the object alone.
            return target(At<T>(instance));
          }
        });
      }(std::index_sequence_for<A...>());
    };
  }
}

template <class T, class R, class... A>
void AddMethod(ClassInfo& info, std::string_view name, R (T::*method)(A...)) {
  AddSignature<T, decltype(method), R, A...>(info, name, method);
}
template <class T, class R, class... A>
void AddMethod(ClassInfo& info, std::string_view name, R (T::*method)(A...) const) {
  AddSignature<T, decltype(method), R, A...>(info, name, method);
}
// For an overloaded name, or one whose parameters all have defaults: the form without arguments.
template <class T, class R>
void AddPlainCall(ClassInfo& info, std::string_view name, R (*call)(T&)) {
  AddSignature<T, decltype(call), R>(info, name, call);
}
// For an overloaded name: its only form with one parameter.
template <class T, class R, class A>
void AddUnaryMethod(ClassInfo& info, std::string_view name, R (T::*method)(A)) {
  // The single A in the signature picks the overload; AddMethod alone could not deduce its
  // parameters from an overloaded name.
  AddMethod<T>(info, name, method);
}

}  // namespace reflection
