#pragma once

#include "platform/scene/node.h"

class GameView;
class Label;
class Sprite;
class Widget;
struct GameMessage;

// One job or element of a combination lesson's checklist: once the field holds it, it greys, shrinks and is ticked.
class TutorialCombinationHintItem : public Component {
 public:
  std::string type;  // a job's name ("Knight") or an element's ("Fire")
  List<Handle<Sprite>> sprites;
  Handle<Node> check;

  void Apply(const List<std::string>& names);
  bool IsChecked() const { return check && check->IsActive(); }
};

// The checklist of a battle lesson that teaches the field's combinations: a group for the jobs and one for the
// elements. Each new combination ticks what the field holds, and a group whose items are all ticked lights up with its
// effect. Whatever hosts it hands it the battle's messages.
class TutorialCombinationHint : public Component {
 public:
  Handle<Label> jobName;
  Handle<Label> atbName;
  Handle<Widget> jobBackground;
  Handle<Widget> atbBackground;
  List<Handle<TutorialCombinationHintItem>> jobItems;
  List<Handle<TutorialCombinationHintItem>> atbItems;
  Handle<Node> jobEffect;  // [optional]
  Handle<Node> atbEffect;  // [optional]

  void ListenMessage(const Ref<GameMessage>& message, const GameView& view);
};
