#pragma once

#include "platform/scene/node.h"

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
  Handle<Label> label;         // in the middle of the balloon
  Handle<Typewriter> typeEff;  // [optional]
  Handle<Sprite> emotion;      // [optional]
  Handle<Sprite> arrow;        // [optional]
  Handle<Node> next;           // [optional] invites a tap
  Handle<Component> owner;     // [optional] who speaks

  // Without a time it stays for as long as it takes to read, or until a tap.
  void Show(const std::string& text, float time, bool destroy);
  void Show(const std::string& text, float time, float x, float y, float scale, const std::string& dir, bool destroy);
  void Hide() { SetActive(false); }
  void SetDir(const std::string& dir);  // the speaker is to the "R"ight, to the "L"eft, or else below
  void SetSpeed(float factor);
  void SetOwner(const Handle<Component>& speaker) { owner = speaker; }
  static float GetTypeEffSpeed();
  void RefreshBalloonSize();
  static void LimitBalloonWidth(float maxWidth, float margin, Label& text);

 protected:
  void OnCreate() override;

 private:
  bool ShowEmoticon(const std::string& text);
  void PlaceArrow();
  void End(bool destroy);
  Routine CloseAfter(float seconds, bool destroy);
  Routine CloseWhenRead(bool destroy);
  Routine CheckTap(float firstWait, bool destroy);

  Vec3 oriArrowPos;
  float oriTypeEffSpeed = 0;
  float side_ = 0;  // of the speaker: -1, 0 or 1
};
