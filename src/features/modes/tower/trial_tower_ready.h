#pragma once

#include "platform/scene/tween.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/framework/scene_popup_controller.h"

class BattleSettingSelector;
class Button;
class Label;
class LayoutContainer;
class Slider;
class Sprite;
class TooltipBtn;
struct MasterTrialTower;
struct MasterTrialTowerDebuff;
struct UserInfo;

// One handicap of a grade, with its value; hidden when the grade does not have it.
class DebuffViewer : public Component {
 public:
  enum class DebuffType {
    DeltaRatio,
    DecRcv,
    DecStartSwapChance,
    DecMaxSwapChance,
    DecBuffLifetime,
    InsertNightmareCard,
    DecHandCnt,
    StunResist,
    DecAllDamage,
    AttackDeltaRatio,
  };

  Handle<Label> desc;
  Handle<Sprite> icon;
  Handle<TooltipBtn> tooltip;  // [optional]
  DebuffType debuffType = DebuffType::DeltaRatio;

  void Apply(const Ref<MasterTrialTowerDebuff>& grade);
  // The value that the view shows of a grade, and how it is written.
  static float ValueOf(const MasterTrialTowerDebuff& grade, DebuffType type);
  static std::string Written(float value, DebuffType type);
};

// Where one climb is prepared: the deck, and the grade, whose handicaps and score multiplier it shows.
class TrialTowerReady : public ScenePopupController {
 public:
  Handle<Label> stamina;
  Handle<Label> debuffLV;
  Handle<Label> pointRatio;
  Handle<Label> score;
  Handle<Label> maxGradeDesc;
  Handle<Sprite> debuffGradeIcon;
  Handle<Sprite> thumbArrow;  // [optional]
  Handle<BattleSettingSelector> battleSettingSelector;
  Handle<Slider> maxGradeSlider;
  Handle<Slider> gradeSelectSlider;
  Handle<Node> enterBtn;
  Handle<Node> freeEnterBtn;
  Handle<Node> maxLabel;
  Handle<LayoutContainer> debuffGrid;
  Handle<LayoutContainer> debuffLevelGrid;  // [optional]
  List<Handle<DebuffViewer>> debuffList;    // one a handicap
  Ref<MasterTrialTower> info;
  int debuffLevel = 1;
  int maxDebuffLevel = 1;
  int DebuffLevelCnt = 1;
  Ref<UserInfo> user;
  Vec3 shrinkScale{0.9f, 0.9f, 0.9f};
  float onPressAlpha = 0.5f;
  Tween shrinkTween;  // the grade icon's scale and alpha while the slider is held and let go
  Tween alphaTween;

  void Init(const Ref<UserInfo>& player, const Ref<MasterTrialTower>& season);
  void UpdateUI();
  void UpdateDebuffUI();
  void OnDebuffLevelSliderChange();
  void DebuffLvMinus();
  void DebuffLvPlus();
  void OnSliderPress();
  void OnSliderRelease();
  void OnGameStart();
  void SendBattleStartPacket();
  // The grade that a slider value picks, among `count` grades and up to `highest`.
  static int GradeAt(float sliderValue, int count, int highest);

  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 protected:
  void OnCreate() override;
  bool CoveredBy(const std::string& sceneName) override;  // the battle and the books opened from the entry
  void OnUncovered() override;

 private:
  void FadeGradeIcon(Vec3 scale, float fromAlpha, float toAlpha, Ease ease);

  bool updating_ = false;
};

// A grade as a row: its name, with a level the player could step. The stepping is kept as a placeholder that changes
// nothing; the ready screen's own slider and buttons choose the grade.
class UIListItemTrialTowerDebuff : public UIListItem<Ref<MasterTrialTowerDebuff>> {
 public:
  Handle<Label> buffName;
  Handle<Label> buffValue;  // [optional]
  Handle<Label> point;      // [optional]
  Handle<Button> plus;      // [optional]
  Handle<Button> minus;     // [optional]
  Handle<Node> background;  // [optional]
  int buffLevel = -1;

  void Apply(const Ref<MasterTrialTowerDebuff>& grade) override;
  void SetLevel(int level);
  void Plus();
  void Minus();
  int GetBuffLevel() const { return buffLevel; }
};
