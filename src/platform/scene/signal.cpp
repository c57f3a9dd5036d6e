/*
 * Calls the component methods that scene files name, looked up at each call, and points copied
 * handlers at the copied components.
 */
#include "platform/scene/signal.h"

#include "platform/scene/life_cycle.h"

void WiredHandler::Call(const List<Value>& offered) const {
  const Ref<Component> component = target.Lock();
  if (!component) return;
  const std::vector<Value>& given = (arguments.Empty() ? offered : arguments).Items();
  // Longest list first: a method of one parameter gets the first of two offered values. Arguments
  // of its own are passed whole or not at all.
  for (int count = static_cast<int>(given.size()); count >= arguments.Count(); --count) {
    if (const MethodInfo* found = ClassOf(*component).FindMethod(method, count)) {
      found->Call(*component, std::span(given).first(count));
      return;
    }
  }
  throw ArgumentError(Format("{0}.{1} needs more arguments than it was given", ClassOf(*component).name, method));
}

void SignalBase::CopyFrom(const SignalBase& original, const CopyMap& map) {
  wired_ = original.wired_;
  for (WiredHandler& handler : wired_) handler.target = map(handler.target);
}

void SignalBase::RunLogged(const std::function<void()>& handler) { RunGuarded(handler); }
