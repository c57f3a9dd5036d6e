#pragma once

#include "platform/widgets/input.h"

class AudioClip;

// Small behaviours with which a scene shows and hides things without code.

// A click closes the nearest screen or pop-up around it, without asking.
class PopupCloseButton : public Component, public PointerListener {
 public:
  void OnClick() override;
};

// Shows and hides its node. Each call cancels those that are pending.
class Closer : public Component {
 public:
  bool autoClose = false;
  float closeDelayForAutoClose = 1;

  void Open();
  void Close();
  void OpenDelay();
  void CloseDelay();
  void OpenFade();
  void CloseFade();
  void Toggle() { IsActive() ? Close() : Open(); }

 protected:
  void OnEnable() override;
};

// Shows and hides its node with a sound.
class OpenClose : public Component {
 public:
  Ref<AudioClip> openSound;
  Ref<AudioClip> closeSound;
  bool ignoreClose = false;

  void Open();
  void Close();
};

// Hides or destroys its node some time after each showing. A later showing does not put that off.
class AutoDeactivate : public Component {
 public:
  float activeTime = 10;
  bool destruct = false;

 protected:
  void OnEnable() override;
};

// Replaces all scenes by another as soon as it runs.
class LoadLevel : public Component {
 public:
  std::string levelName;

 protected:
  void OnFirstFrame() override;
};

// A click says that the feature is not open yet.
class UnderconstructonNoti : public Component, public PointerListener {
 public:
  void OnClick() override;
};
