#pragma once

#include "data/master/enchant_event.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/widgets/localized_component.h"

class Label;

// One running event of a mode's strip: what it gives.
class UIListItemEvent : public UIListItem<Ref<EnchantEvent>> {
 public:
  Handle<Label> desc;

  void Apply(const Ref<EnchantEvent>& event) override;
};

// The running events of one mode on its entry screens. It refreshes itself when the first of them ends.
class EventGrid : public Component {
 public:
  Handle<UIList> eventList;
  std::string gameMod;

  void Apply(const std::string& mode);
  void UpdateEvent();

 protected:
  void OnDestroy() override;

 private:
  void OnLateFrame() override;

  CallHandle rerun;
  std::string shownLanguage;
};

// A label of the first running event among some names, which hides when that event ends.
class EventLabelController : public LocalizedComponent {
 public:
  Handle<Label> label;
  std::string eventName;  // the events' names, by preference, separated by commas
  Handle<Label> timer;    // [optional] what is left of it
  bool replaceSpaceToNewline = false;
  Ref<EnchantEvent> eventInfo;

  void UpdateEvent();
  void OnLocalize() override;
  Routine UpdateRemainTime(DateTime end);

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnUserData(const Ref<UserInfo>&) { UpdateEvent(); }
  Routine HideAt(DateTime end);

  RoutineHandle timerRoutine;
  RoutineHandle endCheck;
};
