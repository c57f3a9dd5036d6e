#pragma once

#include "platform/scene/node.h"

class Camera;
class Label;

// Behaviours that fit a scene to the screen's shape and to the player's settings. A screen is "long" when its width is
// less than 56% of its height: 9:16 is not. The window can be resized, so those that look at it keep looking.

// Calls Fit when created and whenever the screen has changed.
class ScreenFitter : public Component {
 protected:
  ScreenFitter() = default;
  virtual void Fit() = 0;
  void OnCreate() override { OnFrame(); }

 private:
  void OnFrame() override;

  Vec2 fittedSize;
  Rect fittedSafeArea;
};

// Keeps its full-screen widget clear of the notch, and lifts its bottom edge on a long screen.
class SafeScreenArea : public ScreenFitter {
 protected:
  void Fit() override;
};

// Moves a camera that was placed for 9:16 back in proportion on a long screen.
class AdjustCameraZ : public ScreenFitter {
 public:
  Vec3 originPos;

  static float GetHeightScale(bool safeArea);
  static Vec3 GetAdjustedVector(float x, float y, float z) { return Vec3{x, y, z} * GetHeightScale(true); }
  void Apply() { GetNode()->SetLocalPosition(originPos * GetHeightScale(true)); }

 protected:
  void OnCreate() override;
  void Fit() override { Apply(); }
};

// Lowers its widget's top edge on a long screen.
class AdjustTopAnchor : public ScreenFitter {
 public:
  float topGapRatioFactor = -180;
  float topGapMax = -40;

 protected:
  void Fit() override;
};

// Hides its node unless the screen is long when it is created.
class CheckLongDisplay : public Component {
 protected:
  void OnCreate() override;
};

// Draws with fewer pixels when the performance setting asks for it.
class ResolutionChanger : public Component {
 public:
  static void Apply();

 protected:
  void OnCreate() override { Apply(); }
  void OnAppFocus(bool focused) override;
  void OnAppPause(bool paused) override { OnAppFocus(!paused); }
};

// One choice of window size.
class ResolutionItem : public Component {
 public:
  int width = 0;
  int height = 0;
  bool isRatio = false;
  float windowScale = 1;
  std::string textFormat;  // a key whose text takes the width, the height and the scale
  Handle<Label> text;

 protected:
  void OnCreate() override;
};

// Shows only the child that is named after the language, or the nearest to it.
class ShowCurLanguageObject : public Component {
 protected:
  void OnCreate() override { OnFrame(); }

 private:
  void OnFrame() override;

  std::string shownLanguage;
};

// Shows the partner's logo that the preference "CollaboTitle" names, or nothing.
class CollaboTitle : public Component {
 public:
  Handle<Node> BIRoot;

 protected:
  void OnCreate() override;
};

// The "x" between the two logos.
class CollaboTitleX : public Component {
 protected:
  void OnCreate() override;
};
