#pragma once

#include "ui/framework/scene_popup_controller.h"

class Button;
class Label;
struct UserInfo;

// One choice of comfort level.
class ComfortLevelItem : public Component {
 public:
  int comfortLv = 1;  // 1 is none
  int reqLv = 1;
  Handle<Button> button;
  Handle<Node> selected;
  Handle<Label> label;
  Handle<Label> reqLevel;

  void Apply(int playerLevel, int currentComfort);
  void OnChosen();

 protected:
  void OnCreate() override;
};

// A sample number of a battle, as a comfort level would show it.
class ComfortPreview : public Component {
 public:
  Handle<Label> label;  // [optional] that of its node unless set
  bool round = false;
  int number = 0;

  virtual void Apply(double ratio);
  static int CalcValue(int number, double ratio, bool round);
};

class ComfortPreviewHP : public ComfortPreview {
 public:
  int numberMax = 0;

  void Apply(double ratio) override;
};

// Lets the player pick a comfort level, which is saved when the screen closes.
class ComfortLevelSetting : public ScenePopupController {
 public:
  List<Handle<ComfortLevelItem>> items;

  void Init(const Ref<UserInfo>& player);
  void OnSelect(const Handle<ComfortLevelItem>& item);
  void Close() override;

 private:
  void Refresh();

  List<Handle<ComfortPreview>> previews;  // every sample under the screen, hidden ones too
  Ref<UserInfo> user;
  int curComfortLv = 1;
};
