#pragma once

#include "platform/scene/node.h"
#include "platform/scene/routine.h"

class AlphaTweener;
class AudioClip;
class CardPlace;
class ColorTweener;
class Label;
class Panel;
class PositionTweener;
class ScaleTweener;
class Typewriter;
class Widget;

// A panel of a lesson's own screen that fades in and out by its two tweens. The tweens stay off until asked, so that a
// scene can hold the panel ready; the scene that holds it drives it.
class TutorialTweenAdvise : public Component {
 public:
  Handle<AlphaTweener> twShow;
  Handle<AlphaTweener> twHide;

  // While it is coming in.
  virtual bool onShowing() const;
  // Its show tween from the start.
  virtual void PrepareShow();
  // Shown, if it was not, and until it has come in.
  virtual Routine Show();
  // Faded out and then switched off; at once when it is not shown.
  Routine Hide();

 protected:
  void OnCreate() override;
};

// The element markers of a lesson, which slide in from where their tweens start.
class TutorialTweenAttr : public TutorialTweenAdvise {
 public:
  Handle<PositionTweener> twFireMove;
  Handle<PositionTweener> twWaterMove;
  Handle<PositionTweener> twEarthMove;

  void ShowBonus();

 protected:
  void OnCreate() override;
};

// A lesson's title, which grows in and shows its words by tweens of its own.
class TutorialTweenTitle : public TutorialTweenAdvise {
 public:
  Handle<Label> uiLabel;
  Handle<ScaleTweener> twShowScale;  // [optional]
  Handle<AlphaTweener> twTextShow;   // [optional]

  bool onShowing() const override;
  void PrepareShow() override;
  void SetText(const std::string& key);

 protected:
  void OnCreate() override;
  void OnDisable() override;
};

// A speaking label that types its line; a line added to it moves the earlier ones up, the oldest fading away.
class TutorialTweenLabel : public TutorialTweenAdvise {
 public:
  Handle<Label> uiLabel;
  Handle<Label> uiLabelMoveUp;   // [optional] the line before
  Handle<Label> uiLabelFadeout;  // [optional] the one before that, fading
  Handle<ColorTweener> twLabelMoveUp;
  Handle<AlphaTweener> twLabelFadeout;
  Handle<Typewriter> typeEff;
  Ref<AudioClip> typeSound;

  // The key's words at that height; with `additive`, and a line already shown, they come as a further line.
  void SetText(const std::string& key, float posY, bool additive);
  bool IsTyping() const;
  // The speed the language asks for, from the typewriter's own.
  void UpdateTypeSpeed();
  float LabelPosY() const { return _labelPos.y; }

  bool onShowing() const override;
  Routine Show() override;

 protected:
  void OnCreate() override;
  void OnDisable() override;

 private:
  void Clear();
  void Type(const std::string& words);
  Routine WatchTyping();
  Routine ShowQueuedLines();

  Vec3 _labelPos;
  float oriTypeEffSpeed = -1;
  List<std::string> addtiveStr;  // keys still to be shown, oldest first
  RoutineHandle routExtraLabel;
};

// Lifts objects into its own panel, or shows copies of them there, and gives them back.
class TutorialTweenHighlight : public TutorialTweenAdvise {
 public:
  // One lifted object, with what it had before: its parent and layer, and whether it was shown. An effect made for it
  // hangs below it while it is lifted.
  class HighlightHelper : public Object {
   public:
    HighlightHelper(const Handle<Node>& target, const Handle<Node>& parent, const Handle<Node>& effectTemplate,
                    Vec3 effectOffset);

    // Back where it was; a target that had no parent is destroyed.
    virtual void Rollback();
    virtual void AfterRollback();
    // The effect stops after that many seconds of game time.
    Routine SetEffLifeTime(float seconds);

    Handle<Node> target;
    Handle<Node> oriParent;
    int oriLayer = 0;
    int oriEffLayer = 0;  // of the card place's discard-trick effect, while that is lifted too
    Handle<Widget> widget;
    Handle<Panel> panel;
    Handle<CardPlace> cardPlace;
    Handle<Node> eff;
    bool oriActive = false;
  };

  Handle<Node> panelRoot;

  void AddObject(const List<Handle<Node>>& objects);
  void CopyObject(const List<Handle<Node>>& objects);
  void RemoveObject();

 private:
  List<Ref<HighlightHelper>> highlights_;
  List<Handle<Node>> copiedObjects_;
};
