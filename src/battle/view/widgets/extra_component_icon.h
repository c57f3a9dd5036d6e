#pragma once

#include "platform/scene/node.h"

class Button;
class Grid;
class Label;
class Picture;
class ScaleTweener;
class Sprite;

// One rule of the dungeon or the stage, with its turns and its value.
class ExtraComponentIcon : public Component {
 public:
  Handle<Picture> TEX_Icon;
  Handle<Picture> TEX_Twinkle;  // shown once no turns are left
  Handle<Label> LB_Lifetime;
  Handle<Label> LB_Value;
  Handle<ScaleTweener> tween;
  int ID = 0;

  void Apply(int id, const std::string& icon, int lifetime, const std::string& value);
  void UpdateTurn(int lifetime);
  void FocusIcon() { Focus(true); }
  void FocusOffIcon() { Focus(false); }
  void StopGrowing();

 private:
  void Focus(bool focused);
};

// The row of the rules in force. It shows a few unless it is expanded, and is hidden while there are none.
class ExtraComponentIconController : public Component {
 public:
  static constexpr int SHOW_ICON_COUNT = 3;

  Handle<ExtraComponentIcon> iconTemplate;
  Handle<Grid> grid;
  Handle<Sprite> background;
  Handle<Node> dummyChild;  // the cell that tells of further icons
  Handle<Node> moreInfoON;
  Handle<Node> moreInfoOFF;
  Handle<Button> boxCollider;                 // the battle screen disables it while it holds the row open
  List<Handle<ExtraComponentIcon>> iconList;  // [optional]
  bool showAll = false;

  void AddIcon(int id, const std::string& icon, int lifetime, int64_t value, bool isEternal, bool isDebuff);
  void AddIcon(int id, const std::string& icon, int lifetime, const std::string& value, bool isEternal, bool isDebuff);
  void UpdateIcon(int id, int lifetime, bool isEternal);
  void DestroyIcon(int id);
  void ClearIcons();
  void AllIcons_ON() { Expand(true); }
  void AllIcons_OFF() { Expand(false); }
  void OnTap() { Expand(!showAll); }
  int GetIconCount() const { return iconList.Count(); }
  void FocusIcon(int id);
  void FocusOffIcon(int id);
  void ForceUpdateIcon();  // at once, after a rebuild

 protected:
  void OnCreate() override { iconTemplate->SetActive(false); }
  void OnEnable() override { StartRoutine(UpdateIconVisible(), "UpdateIconVisible"); }

 private:
  Handle<ExtraComponentIcon> FindIcon(int id) const;
  void Expand(bool expanded);
  void PlaceMoreCell(bool expanded);
  void SortIcon();
  void UpdateBackgroundSize(int itemCount);
  Routine UpdateIconVisible();
};
