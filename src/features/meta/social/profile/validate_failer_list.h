#pragma once

#include "platform/scene/routine.h"
#include "ui/framework/scene_popup_controller.h"

class Label;
class LayoutContainer;
struct BattleSnapShot;
struct UserAction;

// A battle to watch again as the game sent it: where it started and what the player did.
struct SendedParam : Object {
  Ref<BattleSnapShot> originStatus;
  List<Ref<UserAction>> userActions;
};

// One battle end that the server's replay refused: why, and when, with a button that plays it back.
class ValidateFailerView : public Component {
 public:
  Handle<Label> head;
  Handle<Label> detail;
  Handle<Label> date;
  Dict data;
  Ref<SendedParam> sendedParam;

  void Apply(const Dict& failure);
  void OnClick();  // the row's button
};

// A developer's list of the player's ten newest refused battle ends, newest first; it asks for them once, when it
// starts.
class ValidateFailerList : public Component {
 public:
  static constexpr int kRows = 10;

  Handle<ValidateFailerView> viewTemplate;
  Handle<LayoutContainer> grid;

 protected:
  void OnCreate() override;

 private:
  Routine Fetch();
};
