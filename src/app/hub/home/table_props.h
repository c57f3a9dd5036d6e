#pragma once

#include "platform/scene/node.h"

class BlurControl;
class Camera;
class MainCardTable;
class SpriteRenderer;
class UIAnimShowHide;
class UIListItemCardTableMastery;
struct RuneInfo;
struct UserInfo;

// The table is seen in perspective, through a camera of its own. That shows while the world's camera hangs from one of
// the table's holders, glides to the same holder and takes over its blur.
class TableCameraRig : public Component {
 public:
  Handle<MainCardTable> table;
  Handle<Node> holders;
  Handle<Camera> leader;  // [optional] without one the table is always shown
  int entrance = 0;       // the holder from which it arrives
  float glideSeconds = 0.5f;
  float leastWidthAngle = 30;  // degrees that a narrow screen must still show from side to side

 protected:
  void OnCreate() override;

 private:
  void OnLateFrame() override;
  void FollowLeader();

  float designFieldOfView = 0;
  std::pair<bool, float> leaderBlur{false, 1};
};

// Swipes the line-up from page to page.
class CardTableDragCard : public Component {
 public:
  Handle<Camera> cam;
  Handle<Node> target;
  float dragRange = 1;  // beyond it the target follows at half speed
  List<float> indexes;  // the target's x on each page, ascending
  int selected = 1;
  float ratio = 10;
  float minDrag = 0.1f;
  bool forceDrag = false;             // also through the interface
  std::string dragDirection = "All";  // or "Left", "Right"

  void SetDragDirection(std::string direction) { dragDirection = std::move(direction); }
  void SetForceDrag(bool force) { forceDrag = force; }
  int GetSelectedIndex() const { return selected; }
  void SetSelectedIndex(int index) { selected = index; }
  void CancelDrag() { dragging = false; }

 protected:
  void OnDisable() override { CancelDrag(); }

 private:
  void OnFrame() override;
  std::optional<Vec3> TouchPoint() const;  // where the pointer meets a card on the table
  void Release(float touchX);

  bool dragging = false;
  Vec3 dragTouchPos;  // of the last drag step
  Vec3 dragStartPos;
};

// The tokens of the deck's masteries.
class CardTableMastery : public Component {
 public:
  List<Handle<UIListItemCardTableMastery>> masterys;

  void Apply(const List<int>& mastery);
  void ShowUpgradeEff(const List<int>& changed);
};

// One socket of the table's rune board.
class CardTableRuneImg : public Component {
 public:
  Handle<SpriteRenderer> stoneImg;
  Handle<SpriteRenderer> runeImg;
  Handle<Node> editing;
  List<Handle<Node>> equipEffList;  // each named as a rune's EquipEff, and one "Default"

  void Apply(const Ref<RuneInfo>& rune, const Ref<RuneInfo>& saved);
  void LoadTexture(const Ref<RuneInfo>& rune, float alpha);
  void SetBrightness(float brightness);
  void ShowEquipEffect();
  const Ref<RuneInfo>& GetData() const { return info; }

 private:
  Ref<RuneInfo> info;
};

class CardTableRuneBoard : public Component {
 public:
  List<Handle<CardTableRuneImg>> runes;
  Handle<Node> runeFullEquipEff;

  void Apply(const Ref<UserInfo>& user, const List<std::string>& setting,
             const std::optional<List<std::string>>& before = {});
  void UpdateRuneCount();  // dims the sockets for which the player has too few of a consumable rune

 private:
  void ShowCombination(const std::string& particle);

  Handle<Node> playingRuneCombiEffect;
  std::string playingParticle;
};

// Slides the deck's name and figures in and out together.
class UIDeckInfoBar : public Component {
 public:
  Handle<UIAnimShowHide> uiDeckIcon;
  Handle<UIAnimShowHide> uiDeckName;
  Handle<UIAnimShowHide> uiDeckStat;
  Handle<UIAnimShowHide> uiBtnOptions;

  void Show(bool show);
  bool onAnimate() const;
  Routine IHide();

 protected:
  void OnEnable() override { Show(true); }

 private:
  List<Handle<UIAnimShowHide>> Parts() const { return {uiDeckIcon, uiDeckName, uiDeckStat, uiBtnOptions}; }
};
