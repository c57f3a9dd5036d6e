#pragma once

#include "ui/framework/lists/ui_list.h"
#include "ui/framework/scene_popup_controller.h"

class Button;
class DayProgressEventUI;
class Gauge;
class Grid;
class ItemBox;
class Label;
class LayoutContainer;
class ProgressBar;
class Sprite;
class TooltipBtn;
struct DayProgressEventInfo;
struct GeneralReward;
struct MasterDayProgressEvent;
struct MasterDayProgressQuest;

enum class DayProgressEventUIType { MythQuest, JumpingQuest };

// One day's tab of a day-progress event: locked until the day begins, with a dot for its quests that are done.
class DayProgressQuestTabBtn : public Component {
 public:
  Handle<Node> selected;
  Handle<Node> btn;
  Handle<Node> noti;
  Handle<Label> notiNum;
  Handle<Node> line;  // [optional] the stroke to the next tab
  Handle<Node> lockRoot;
  Handle<Node> unlockRoot;
  List<Handle<Label>> tabNames;
  Handle<Label> timer;
  int day = 0;
  std::string eventType;

  void Init(const std::string& type, int dayNumber);
  void UpdateUserInfo(const Ref<UserInfo>& player);
  void UpdateBtnState(int selectedDay);
  bool IsLocked() const;
  bool ShowsNoti() const;
  void OnChosen();  // its button

 private:
  void OnEnable() override;
  Routine UpdateTimer();
  DateTime UnlockTime() const;
  Ref<UserInfo> user;
};

// A milestone along the bar of points: its reward, claimable once the points reach it.
class DayProgressQuestReward : public Component {
 public:
  Handle<ItemBox> reward;  // [optional]
  Handle<Button> button;
  Handle<Node> check;
  Handle<Sprite> background;
  Ref<MasterDayProgressQuest> info;

  void Init(const Ref<MasterDayProgressQuest>& quest);
  void UpdateUserInfo(const List<int>& claimed, int score);
  void OnChosen();  // its button
};

// One quest of the chosen day.
class UIListItemDayProgressQuest : public UIListItem<Ref<MasterDayProgressQuest>> {
 public:
  Handle<Label> desc;
  Handle<Gauge> questProgress;  // [optional]
  Handle<ItemBox> rewardBox;
  Handle<Button> rewardBtn;
  Handle<Label> progressLabel;  // [optional]
  Handle<Node> onProgress;
  Handle<Node> onFinished;
  Handle<Node> blocker;

  void Apply(const Ref<MasterDayProgressQuest>& quest) override;
  void UpdateUserInfo(const Ref<UserInfo>& player);
  void OnReward();  // its reward button
};

// The page of one kind of day-progress event: the day tabs, the day's quests, the bar of points with its milestones.
class DayProgressEventUI : public Component {
 public:
  DayProgressEventUIType eventUIType = DayProgressEventUIType::MythQuest;
  Handle<Label> title;  // [optional]
  Handle<Label> desc;   // [optional]
  Handle<Label> progressText;
  Handle<UIList> questList;
  Handle<DayProgressQuestTabBtn> tabBtnTemplate;
  Handle<LayoutContainer> tabBtnGrid;
  Handle<DayProgressQuestReward> progressRewardTemplate;
  Handle<Grid> progressRewardGrid;
  Handle<DayProgressQuestReward> finalReward;
  Handle<DayProgressQuestReward> selectMythReward;
  Handle<ProgressBar> progress;
  Handle<Node> finalRewardEff;  // [optional]
  Handle<Node> cardPopPos;
  Handle<Node> background;               // [optional]
  Handle<TooltipBtn> mythRewardTooltip;  // [optional]
  bool sortQuestList = true;

  void Init(const Handle<ScenePopupController>& popup, const Ref<UserInfo>& player, const std::string& type);
  void UpdateUserInfo();
  void SelectDay(int day);
  void Select(const Handle<DayProgressQuestTabBtn>& tab) { SelectDay(tab->day); }
  void UpdateQuestList(int day = -1);
  void ClaimProgressReward(const Handle<DayProgressQuestReward>& marker);
  void ClaimReward(const Handle<UIListItemDayProgressQuest>& row);
  void ClaimReward(const Ref<MasterDayProgressQuest>& quest, const Dict& extra);
  void ShowMythCardList();

  int SelectedDay() const { return selectedDay; }
  const List<Handle<DayProgressQuestTabBtn>>& Tabs() const { return createdTabBtns; }
  const List<Handle<DayProgressQuestReward>>& Markers() const { return createdProgressRewards; }
  const Handle<DayProgressQuestReward>& TargetFinalReward() const { return targetFinalReward; }

  // The bar's value for `score` points, with markers standing at `markerX` (all milestones but the last) on a fill
  // `width` wide: the markers are equally spaced, so each step of points fills its own stretch of the bar.
  static float BarValue(int score, const List<int>& thresholds, const List<float>& markerX, float width);
  // The side of its milestone's reward that a marker's tooltip opens to: the first third of the bar to the right.
  static int TooltipSide(int index, int count);

 private:
  void OnCreate() override;
  Ref<DayProgressEventInfo> Event() const;
  List<Ref<MasterDayProgressQuest>> Milestones() const;
  void SendUp(EPopupMsg msg, const List<Value>& param = {});

  Handle<ScenePopupController> father;
  Ref<UserInfo> user;
  std::string eventType;
  Map<int, List<Ref<MasterDayProgressQuest>>> questInfos;
  List<Handle<DayProgressQuestTabBtn>> createdTabBtns;
  List<Handle<DayProgressQuestReward>> createdProgressRewards;
  List<Ref<MasterDayProgressQuest>> progressQuestInfos;
  Handle<DayProgressQuestReward> targetFinalReward;
  int selectedDay = 0;
};

// "DayProgressQuestPopup": a day-progress event of the player's, on the page of its kind.
class DayProgressQuestPopup : public ScenePopupController {
 public:
  List<Handle<DayProgressEventUI>> eventUIList;

  // Opens the page of the player's event, when it has a master row; false, and nothing opens, otherwise.
  static bool Open(const Ref<UserInfo>& player, const Ref<DayProgressEventInfo>& event, PopupListener listener);

  void Init(const Ref<UserInfo>& player, const std::string& type);
  void UpdateUserInfo();
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
  const Handle<DayProgressEventUI>& TargetPage() const { return targetEventUI; }

 private:
  Ref<UserInfo> user;
  std::string eventType;
  Handle<DayProgressEventUI> targetEventUI;
};

// The toast of a day-progress quest whose count has risen.
class DayProgressQuestToast : public Component {
 public:
  Handle<Label> desc;
  Handle<Label> progress;
  Handle<ProgressBar> progressBar;
  Handle<Node> finishEff;  // [optional]

  void Apply(const Ref<MasterDayProgressQuest>& quest, int64_t oldVal, int64_t newVal, bool append);
  bool IsAnimating() const { return animating; }

 private:
  bool animating = false;
};
