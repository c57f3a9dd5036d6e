#pragma once

#include "platform/scene/scene_object.h"

// A handler that a scene file named: `onClick="OnTab(2)"`.
struct WiredHandler {
  Handle<Component> target;
  std::string method;
  List<Value> arguments;

  // Without arguments of its own the method gets as many of `offered` as it takes.
  void Call(const List<Value>& offered) const;
};

// The part of a Signal that scene files fill.
class SignalBase {
 public:
  void Wire(WiredHandler handler) { wired_.push_back(std::move(handler)); }
  // For Component::CopyFrom. Handlers added by code stay with the original.
  void CopyFrom(const SignalBase& original, const CopyMap& map);

 protected:
  static void RunLogged(const std::function<void()>& handler);

  std::vector<WiredHandler> wired_;
};

// An event with any number of handlers: those of the scene file first, then those added by code. Handlers may add,
// remove or destroy anything; one that fails is logged and the others still run.
template <class... Args>
class Signal : public SignalBase {
 public:
  using Handler = std::function<void(Args...)>;

  // Gives a key for Remove.
  int Add(Handler handler) {
    handlers_.emplace_back(++last_key_, std::move(handler));
    return last_key_;
  }
  void Remove(int key) {
    std::erase_if(handlers_, [key](const auto& entry) { return entry.first == key; });
  }
  void Set(Handler handler) {
    Clear();
    Add(std::move(handler));
  }
  void Clear() {
    wired_.clear();
    handlers_.clear();
  }
  bool IsEmpty() const { return wired_.empty() && handlers_.empty(); }

  void operator()(const Args&... arguments) const {
    if (IsEmpty()) return;
    const auto wired = wired_;
    const auto handlers = handlers_;
    for (const WiredHandler& handler : wired) RunLogged([&] { handler.Call({ToValue(arguments)...}); });
    for (const auto& entry : handlers) RunLogged([&] { entry.second(arguments...); });
  }

 private:
  template <class T>
  static Value ToValue(const T& argument) {
    if constexpr (std::is_constructible_v<Value, T>) {
      return Value(argument);
    } else {
      return Value();
    }
  }

  std::vector<std::pair<int, Handler>> handlers_;
  int last_key_ = 0;
};
