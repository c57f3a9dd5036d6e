#pragma once

#include "platform/scene/node.h"
#include "platform/scene/signal.h"

class Label;
class Sprite;
class Typewriter;

// A speech balloon that grows around a text as it is typed, or shows an emoticon for a tag such as "<!>". The templates
// are "Boxes/Talk", "Boxes/TalkMini" and "Boxes/Shout". It stands on its node.
class TalkBalloon : public Component {
 public:
  enum class Type { Talk, TalkMini, Shout };
  static constexpr Vec2 TALK_MARGIN{24, 12};
  static constexpr Vec2 TALK_MINI_MARGIN{18, 9};
  static constexpr float MIN_TIME = 0.75f;
  static constexpr float AFTER_DELAY_RATIO = 1.1f;

  Type type = Type::Talk;
  Handle<Sprite> balloon;
  Handle<Label> label;                     // the text, placed by the fitting
  Handle<Typewriter> typeEff;              // [optional]
  Handle<Label> labelForAutoClose;         // [optional] an unseen copy, typed at the same pace, that times the close
  Handle<Typewriter> typeEffForAutoClose;  // [optional]
  Handle<Label> labelForCalcWidth;         // [optional] an unseen copy that measures the text's width
  Handle<Sprite> emotion;                  // [optional]
  Handle<Sprite> arrow;                    // [optional]
  Handle<Node> next;                       // [optional] invites a tap
  Handle<Component> owner;                 // [optional] who speaks

  // Without a time it stays for as long as it takes to read, or until a tap.
  void Show(const std::string& text, float time, bool destroy);
  void Show(const std::string& text, float time, float x, float y, float scale, const std::string& dir, bool destroy);
  void Hide() { SetActive(false); }
  void SetDir(const std::string& dir);  // the speaker is to the "R"ight, to the "L"eft, or else below
  void SetSpeed(float factor);
  void SetOwner(const Handle<Component>& speaker) { owner = speaker; }
  static float GetTypeEffSpeed();
  void RefreshBalloonSize();
  // Caps the balloon's width; the labels that do not wrap yet wrap at the cap less the margin.
  void LimitBalloonWidth(float maxWidth, float margin, const List<Handle<Label>>& labels);

 protected:
  void OnCreate() override;

 private:
  void StartTyping(bool selfClosing, bool destroy);
  void End(bool destroy);
  Routine CloseAfter(float seconds, bool destroy);
  Routine AutoClose(bool destroy);
  Routine RefitWhileTyping();
  Routine CheckTap(float firstWait, bool destroy);

  Vec3 oriArrowPos;
  float oriTypeEffSpeed = 0;
  Signal<> oriOnFinished;  // the typewriter's finish actions from the scene
};
