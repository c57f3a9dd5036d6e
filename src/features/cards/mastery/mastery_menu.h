#pragma once

#include "platform/widgets/input.h"
#include "ui/framework/scene_popup_controller.h"

class BattleSettingSelector;
class Button;
class Label;
class MasteryMenu;
class Picture;
class ScrollView;
class Sprite;
class Widget;
struct BattleSetting;
struct MasterCardCombination;
struct UserInfo;

// One mastery of the menu: its bonus at the planned level, the bars of the saved and the planned level, and the plus
// and minus buttons that step between levels whose bonus differs, within the free points and the player's level.
class UIListItemMastery : public Component {
 public:
  static constexpr float START_DELAY = 0.25f;  // the first wait of a held button
  static constexpr float MIN_DELAY = 0.05f;    // and the shortest

  Handle<MasteryMenu> owner;  // [optional] set by the menu
  Handle<Label> type;
  Handle<Label> value;
  Handle<Label> desc;
  Handle<Label> reqLevel;
  Handle<Label> level;
  Handle<Label> levelRatio;  // [optional]
  Handle<Picture> background;
  Handle<Picture> foreground;
  Handle<Sprite> levelBar;
  Handle<Sprite> levelBarGray;
  Handle<Sprite> levelBarGreen;
  Handle<Sprite> levelBarBack;
  Handle<Button> minus;
  Handle<Button> plus;
  Handle<Node> upgradeEff;         // [optional]
  Handle<Label> addPointTemplate;  // [optional] "+{0}", copied on a raise

  Ref<MasterCardCombination> mcc;  // the planned level's row
  int idx = 0;                     // the slot, a MasteryType
  int data = 0;                    // the planned level
  int maxLevel = 0;
  List<Ref<MasterCardCombination>> typeDataList;  // the type's rows in table order

  void Apply(int plannedLevel, int slotIndex);
  void Plus();
  void Minus();
  void OnPressPlus();
  void OnReleasePlus();
  void OnPressMinus();
  void OnReleaseMinus();
  // A slider's position, 0 at the gauge's left end and 1 at its right.
  void ChangeLevel(float ratio);
  void SetGaugeBarWidth(const Handle<Sprite>& bar, int barLevel, int topLevel);

  // The points still free in the pool that pays for this slot.
  int FreePoints() const;

 protected:
  void OnCreate() override;

 private:
  double ValueAt(int atLevel) const;
  int SavedLevel() const;
  void SetLevel(int newLevel);
  void RestartUpgradeEffect();
  void ShowAddedPoints(int points);
  Routine Plussss() { return Repeat(true); }    // while the plus button is held
  Routine Minussss() { return Repeat(false); }  // and the minus
  Routine Repeat(bool raise);

  RoutineHandle plussss;
  RoutineHandle minussss;
};

// The touch on a mastery's gauge: a sideways drag, or a press held still, turns it into a slider; an upward or
// downward drag leaves the list to scroll.
class MasteryGaugeDrag : public Component, public PointerListener {
 public:
  Handle<UIListItemMastery> masteryItem;  // [optional] the row around it unless set
  Handle<Widget> collider;                // [optional] the gauge's touch area: its own widget unless set
  Handle<ScrollView> scrollView;          // [optional] the nearest above it unless set
  Vec2 pressedPos;
  bool dragCheck = false;
  double pressedTime = 0;

  void OnPress(bool down) override;
  bool TakesDrag(Vec2 direction) override;
  void OnDrag(Vec2 delta) override;
  // A point in the world on the gauge's plane.
  void UpdateMasteryLevel(Vec3 hitPoint);

 protected:
  void OnCreate() override;

 private:
  Routine LongPress();
  Routine GaugeDrag();
  void StartGaugeDrag();
  void LetScroll(bool scroll);

  RoutineHandle longPress;
  RoutineHandle gaugeDrag;
};

// "MasteryMenu": the twelve masteries of one deck, edited on a copy and saved through the opener when it closes
// changed. The first eight are paid from the mastery points, the last four from the base points.
class MasteryMenu : public ScenePopupController {
 public:
  Handle<Label> remainPoint;
  Handle<Label> totalPoint;
  Handle<Label> remainBasePoint;
  Handle<Label> totalBasePoint;
  Handle<Node> blackBlocker;  // [optional]
  Handle<Node> background2;   // [optional]
  Handle<BattleSettingSelector> selector;
  List<Handle<UIListItemMastery>> masterys;  // row i for MasteryType i

  Ref<UserInfo> user;
  int battleSettingIndex = 0;
  List<int> editMastery;

  // The names of the mastery types in their order, as the mastery table names them.
  static const List<std::string>& skillTypes();

  void Init(const Ref<UserInfo>& player, int presetIndex, bool showBlackBlocker);
  void UpdateUI();
  void ShowBattleSettingSelector();
  void ShowBackground2();
  void ClearCurrentPage();
  void Save();
  Ref<BattleSetting> EditedPreset() const;

  void Open(const PopupListener& listener) override;
  void Close() override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 private:
  void Reload();
  List<int> SavedMastery() const;
};
