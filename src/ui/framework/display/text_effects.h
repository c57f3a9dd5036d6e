#pragma once

#include "platform/scene/easing.h"
#include "platform/scene/node.h"

class Label;
class Panel;

// A text whose letters bob one after another. It starts at its node and runs to the right.
class WaveText : public Component {
 public:
  Handle<Label> letterTemplate;
  Curve animCurve{{0, 0}, {0.2f, 1, Ease::OutSine}, {0.4f, 0, Ease::InSine}, {1, 0}};
  float animTime = 1;
  float movePosY = 15;
  float damping = 0.05f;

  void Apply(const std::string& text);
  float Width() const;

 protected:
  void OnCreate() override;

 private:
  void OnFrame() override;

  List<Handle<Label>> created;
  List<Vec3> curPosList;  // each letter's velocity
};

// A text along an arc around its node, centred at the top. The radius is the height of the template's label.
class CircleText : public Component {
 public:
  std::string localizeKey;
  Handle<Node> charTemplate;
  float angleRatio = 1;
  bool randomTweenDelay = false;

  void SetText(const std::string& text);
  void SetLocalizeKey(const std::string& key);

 protected:
  void OnCreate() override { charTemplate->SetActive(false); }
  void OnEnable() override;

 private:
  void OnFrame() override;
  void RandomizeTween(const Node& letter) const;

  List<Handle<Node>> createdChars;
  std::string str;
  int text_revision_ = Localization::Revision();
};

// Reveals a label from the left, with a pointer running along the edge, whenever it is shown.
class IntroClippingText : public Component {
 public:
  float time = 1;
  float delay = 0;
  Handle<Panel> clipping;
  Handle<Label> text;
  Handle<Node> thumb;

 protected:
  void OnCreate() override { Init(); }
  void OnEnable() override { StartRoutine(Reveal()); }

 private:
  void Init();
  Routine Reveal();
};
