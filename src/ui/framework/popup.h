#pragma once

#include "platform/scene/node.h"
#include "ui/framework/popup_msg.h"
#include "ui/framework/stacking_request.h"

class IPopup;

// A link in the chain along which messages climb to the hub. Any component may be one: it handles what it knows and
// passes the rest to a father of its own. The sender stays the screen that spoke first.
class IPopupMsgListener {
 public:
  virtual void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) = 0;
  // Asks the hub to keep the world's camera or scenery in some state for as long as `popup` is open.
  virtual void StackingRequest(const Ref<IPopup>& popup, const Ref<RequestData>& req) = 0;

 protected:
  ~IPopupMsgListener() = default;
};

// A parameter that takes a listener in any form: `this`, `father`, a Handle or a Ref.
class PopupListener : public Ref<IPopupMsgListener> {  // [no-reflect]
 public:
  PopupListener() = default;
  PopupListener(std::nullptr_t) {}
  template <std::derived_from<IPopupMsgListener> T>
  PopupListener(T* listener) : Ref<IPopupMsgListener>(listener) {}
  template <std::derived_from<IPopupMsgListener> T>
  PopupListener(const Ref<T>& listener) : Ref<IPopupMsgListener>(listener) {}
  template <std::derived_from<IPopupMsgListener> T>
  PopupListener(const Handle<T>& listener) : Ref<IPopupMsgListener>(listener.Lock()) {}
};

// An open screen, or a pop-up inside one.
class IPopup {
 public:
  virtual void Close() = 0;
  virtual void ReqClose() = 0;  // it may ask first, or refuse
  virtual void Open(const PopupListener& listener) = 0;
  virtual bool HaveOwnClose() = 0;  // if not, the hub shows its back button
  virtual bool CanClose() = 0;      // by the back key
  virtual std::string GetName() = 0;

 protected:
  ~IPopup() = default;
};

// A message parameter through which the receiver answers:
//   Send(EPopupMsg::GetIapPriceString, {id, CallbackObject<std::string>(Bind(&Shop::ShowPrice))});
//   param[1].As<CallbackObject<std::string>>()(price);
template <class T>
using CallbackObject = std::function<void(T)>;

// Hears what happens in a battle: the tutorial, achievements and quests do.
class IEventListener {
 public:
  virtual void OnEvent(const std::string& evt, int64_t customValue, int64_t addCount, const std::string& condition) = 0;

 protected:
  ~IEventListener() = default;
};

// The listeners of events raised outside a battle, such as a dungeon skip's, which the hub fills on
// AddQuestEventListener as it fills a battle screen's.
struct QuestEventListeners : Object {  // [no-reflect]
  List<Ref<IEventListener>> listeners;
};
