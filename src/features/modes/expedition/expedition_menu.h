#pragma once

#include "app/world_map/game_mod_menu.h"
#include "app/world_map/outpost_list.h"
#include "app/world_map/tokens/game_content_token.h"
#include "ui/framework/fast_forward_screen.h"

class BattleSettingSelector;
class Button;
class ChapterInfoPanel;
class ItemBox;
class Label;
class LayoutContainer;
class ProgressBar;
class RewardList;
class RigidBody2D;
class ScrollView;
class Slider;
class SpriteAnimation;
class Sprite;
class ThreeCardPicker;
class UIList;
class UserNameExpBar;
class WinLose;
class Widget;
struct CardInfo;
struct FreeExpeditionData;
struct GeneralReward;
struct MasterFreeExpeditionReward;
struct MasterMonster;
struct MasterOutpost;

// One hero of an expedition's make-believe battle, and the monster it is fighting.
struct ExpeditionChar {  // [no-reflect]
  Handle<SpriteAnimation> charAnim;
  Handle<SpriteAnimation> monAnim;
  std::string charElement;
  int monHP = 0;
  Handle<Node> monPos;
  Handle<Node> monRegenPos;
  bool monIsRight = false;
  float delay = 0;
  int feverCount = 0;
  bool droppedItem = false;
};

// The expeditions' make-believe battles: the deck's heroes on numbered places, each fighting the chapter's monsters
// as they come, with now and then a flurry of quick blows. Nothing here is the battle engine's.
namespace ExpeditionScene {

// The deck's owned cards whose picture is a hero's, shuffled.
List<Ref<CardInfo>> DeckHeroes(const UserInfo& player, const List<int>& cardList);
// The distinct monsters of the chapter's dungeons, without its boss.
List<Ref<MasterMonster>> MonsterPool(const MasterOutpost& chapter);
// The heroes on the places "1", "2", ... under `places`, as far as there are places, sorted so that lower ones are
// drawn in front.
using Heroes = List<std::shared_ptr<ExpeditionChar>>;
Heroes PlaceHeroes(const List<Ref<CardInfo>>& heroes, const List<int>& cardList, const Handle<Node>& places,
                   const Handle<Node>& root);
// A step of one hero: waiting, a monster walking in, or a blow, timed on `owner`. `onDefeat` runs when its monster
// falls.
void Step(const std::shared_ptr<ExpeditionChar>& hero, const List<Ref<MasterMonster>>& pool, const Handle<Node>& root,
          float delta, Component& owner, const std::function<void(ExpeditionChar&)>& onDefeat);
void Clear(Heroes& heroes);
// Draws a figure with its screen, in its place in the screen's tree, so that whatever opens over the menu stands over
// it: its parts keep the order of their own tree, and the figures among themselves the order of their parent's
// children.
void DrawWithScreen(const Handle<SpriteAnimation>& figure);
// How long a party that is home waits before it cheers.
inline constexpr float kCheerDelay = 0.7f;

}  // namespace ExpeditionScene

// What the expeditions' reward boxes share: a reward the player already holds to its cap is marked "MAX" over a grey
// picture, and some kinds have a tooltip.
namespace ExpeditionBoxes {

inline constexpr const char* kMaxMark = "[FF0000]MAX[-]";
inline constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1};

bool AtLimit(const UserInfo& player, const std::string& type);
// The tooltip's text key of a kind of reward, empty where it has none.
std::string TooltipOf(const std::string& type);
// The box at `index` of a grid, made from `original` as far as the grid has too few.
Handle<ItemBox> BoxAt(List<Handle<ItemBox>>& boxes, int index, const Handle<ItemBox>& original,
                      const Handle<LayoutContainer>& grid);

}  // namespace ExpeditionBoxes

// A reward item that a fallen monster drops: it bounces to rest, waits, and flies along a curve to the rewards panel.
class ExpeditionDropItem : public Component {
 public:
  Handle<RigidBody2D> rigid;
  Handle<Sprite> sr;                      // [optional]
  std::function<void()> onDestroyAction;  // [no-reflect]
  float expeditionDropAcqDelayMinS = 1;
  float expeditionDropAcqDelayMaxS = 2;
  float expeditionDropAcqDur = 0.5f;
  float startVelMinX = 0.2f;
  float startVelMaxX = 0.6f;
  float startVelMinY = 0.8f;
  float startVelMaxY = 1.2f;
  float bouncinessX = 0.7f;
  float bouncinessY = 0.7f;
  float bouncinessDecrease = 0.5f;
  float curvePower = 0.5f;
  float curvePosValue = 0.3f;
  Vec3 startPos;
  Vec3 targetPos;

  // The control point of the flight's curve from `drop` to `target`: bent sideways, away from the side it heads for.
  static Vec3 ControlPoint(Vec3 drop, Vec3 target, float power, float along);

  void Init(Vec3 start, Vec3 target, int sortingOrder);
  Routine GoToInven();

 private:
  void OnFixedStep() override;
  bool flying = false;
};

// "ExpeditionMenu": the free expedition. The time gathered against the cap, what it has found and finds by the hour,
// the deck's heroes in their make-believe battle, the claim and the change of party.
class ExpeditionMenu : public GameModMenu {
 public:
  Handle<ChapterInfoPanel> chapterInfo;
  Handle<Node> charRoot;
  Handle<Node> charPos;
  Handle<Node> finishedCharPos;
  Handle<Label> timeLabel;
  Handle<Label> chapterCountLabel;
  Handle<Label> remainMinTimeLabel;
  Handle<Label> maxTimeLabel;
  Handle<Label> maxTimeLabelOnMax;  // [optional]
  Handle<Label> remainUpdateRewardTimer;
  Handle<Label> goldPerHour;
  Handle<Label> cardExpPerHour;
  Handle<ProgressBar> timeProgress;
  Handle<Button> claimRewardBtn;
  Handle<Sprite> claimBtnSprite;  // [optional]
  Handle<Node> finishedBox;
  Handle<Node> noRewardLabel;
  Handle<Node> rewardableNoti;
  Handle<Node> remainUpdateTimerRoot;
  List<Handle<Node>> finishedActiveObjects;    // [optional]
  List<Handle<Node>> finishedInActiveObjects;  // [optional]
  Handle<ItemBox> rewardTemplate;
  Handle<LayoutContainer> rewardGrid;
  Handle<LayoutContainer> rewardTopGrid;  // [optional]
  Handle<Widget> rewardsWidget;
  Handle<ExpeditionDropItem> dropItemTemplate;
  Handle<Node> dropItemPanel;
  int expeditionDropCountMin = 1;
  int expeditionDropCountMax = 3;
  float dropTargetScaleIncrease = 0.2f;
  float dropTargetScaleDecrease = 0.015f;

  Handle<Node> scaleEffectTarget;        // [optional] the map token's focus, which pulses
  ExpeditionScene::Heroes createdChars;  // [no-reflect]
  List<Handle<ItemBox>> createdItems;
  Ref<FreeExpeditionData> freeExpeditionData;  // the pace and bounds of the gathering, taken as the screen opens
  bool finished = false;
  float dropMoveTargetScale = 1;
  DateTime lastRewardUpdateTime;
  List<Ref<MasterMonster>> dungeonMonsters;

  // The badge: the expedition has gathered for at least the minutes that make it worth a look.
  static bool CanOnNoti(const UserInfo& player);
  // The chapter that the heroes fight in: the same for every opening within one hour of the server's clock.
  static Ref<MasterOutpost> ShownChapter(const UserInfo& player);

  void Init(const Ref<UserInfo>& player, const Ref<MasterWorldMapToken>& record, bool locked) override;
  void UpdateUI();
  void UpdateRewards();
  void InitCharacters();
  void DropItemBox(ExpeditionChar& hero);
  void UpdateTimerText();
  void ShowRewardedInfo();
  void CloseRewardedInfo();
  void EndExpedition();
  void ShowExpeditionSettingPopup();
  void OnSaveExpeditionSetting(int settingIndex);
  // The time gathered since the start, no more than the cap: exactly the cap once it is reached.
  TimeSpan GetAccumulateTime() const;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
  void Close() override;

 private:
  bool HasExpedition() const;
  Routine UpdateBattleUI();
  Routine UpdateTimer();
  void OpenResult(int saveIndex);
  void OnFixedStep() override;
};

// The expedition's token on the world map: a badge once it is worth a look, another once it is full. The first tap
// asks the server for the player's first expedition.
class ExpeditionToken : public GameContentToken {
 public:
  Handle<Node> notiIcon;       // [optional]
  Handle<Node> maxRewardNoti;  // [optional]
  Handle<Label> timer;         // [optional]

  void UpdateUserData(const Ref<UserInfo>& player) override;
  void OnClick() override;

 protected:
  void OnCreate() override;

 private:
  bool NeedsFirstExpedition() const;
  void StartFirst(std::function<void()> then);
};

// "ExpeditionResult": the end of an expedition, as a won battle ends: the pick of three of the deck's cards, then the
// experience and the rewards. Claiming starts the next expedition.
class ExpeditionResult : public FastForwardScreen {
 public:
  Handle<Label> chapterName;
  Handle<UserNameExpBar> userNameExpBar;
  Handle<WinLose> winLose;
  Handle<ThreeCardPicker> threeCardPicker;
  Handle<RewardList> rewardList;
  int saveBattleSettingIndex = -1;
  bool timed = false;  // a timed expedition's end, which "ExpeditionEnd" pays
  Ref<UserInfo> user;
  std::string oriBGM;
  bool canClose = false;

  using FastForwardScreen::Open;
  void Open(const PopupListener& listener) override;
  void Close() override;
  bool CanClose() override { return canClose; }
  void Init(const Ref<UserInfo>& player);
  void SendBattleEnd(const List<int>& discardIndex, bool freeMulligan, bool byAd);
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 private:
  Routine Show();
  Routine OnBattleEndComplete(Dict data);
};

// "ExpeditionSettingPopup": what a number of cleared chapters finds, and the party of the next expedition.
class ExpeditionSettingPopup : public ScenePopupController {
 public:
  Handle<Label> chapterLabel;
  Handle<Label> remainMinTimeLabel;
  Handle<ItemBox> itemBoxTemplate;
  Handle<LayoutContainer> chanceRewardGrid;
  Handle<LayoutContainer> guaranteeRewardGrid;
  Handle<Button> saveButton;
  Handle<ScrollView> chanceItemScrollView;  // [optional]
  Handle<BattleSettingSelector> battleSettingSelector;
  Ref<UserInfo> user;
  Handle<ExpeditionMenu> expeditionMenu;  // [optional] the opener
  List<Handle<ItemBox>> createdGuaranteeItems;
  List<Handle<ItemBox>> createdChanceItems;
  int showTargetChapterCount = 1;
  int minChapter = 0;
  Ref<MasterFreeExpeditionReward> targetRewardInfo;

  void Init(const Ref<UserInfo>& player, const Handle<ExpeditionMenu>& menu);
  void SubChapterCount();
  void AddChapterCount();
  void SaveExpeditionSetting();
  void UpdateShowTargetChapter();
  void UpdateRewards();
  // The amount of a preview item: a whole number, or a chance as a percentage with as many decimals as it needs.
  static std::string GetItemAmountText(double amount);

 private:
  void SetItemGrid(const Handle<LayoutContainer>& grid, List<Handle<ItemBox>>& boxes, const List<Dict>& items);
  void SetItemBox(const Handle<ItemBox>& box, const Dict& item);
  Routine UpdateTimer();
};

// "ExpeditionChapterList": the chapters reached at a level, latest first, to send a timed expedition to. Only a chapter
// with three stars can be chosen; each row shows what the opener's stamina share of it costs.
class ExpeditionChapterList : public ScenePopupController {
 public:
  Handle<UIList> chapterList;
  List<Ref<HardLevelButton>> hardLevelButtons;  // by level
  Handle<ScrollView> scrollView;                // [optional]
  Ref<UserInfo> user;
  int selectedChapterID = 0;
  int selectedHardLevel = 0;
  int hardLevel = 0;
  float staminaRatio = 0;
  std::function<void(int, int)> onSelect;  // [no-reflect] chapter id, hard level

  // The stamina a row shows: the opener's share of six times the chapter's base price.
  static int ShownStamina(float ratio, int baseStamina);

  void Init(const Ref<UserInfo>& player, int chapterID, int level, float ratio, std::function<void(int, int)> select);
  void UpdateUI();
  void Select(const Handle<UIListItemChapter>& row);
  void ChangeHardLevel(int level);
  void NormalMode() { ChangeHardLevel(0); }
  void HardMode() { ChangeHardLevel(1); }
  void VeryHardMode() { ChangeHardLevel(2); }
};

// "ExpeditionMenu_OLD": the timed expedition. A deck is sent to a three-starred chapter for a share of six times its
// base stamina, which also sets the time away (2 to 12 hours) and the rewards; the menu waits with a countdown and the
// make-believe battle, then shows the party cheering until the player brings it home.
class ExpeditionMenu_OLD : public GameModMenu {
 public:
  Handle<Node> readyState;
  Handle<Node> ingState;
  Handle<Node> resultState;
  Handle<ChapterInfoPanel> chapterInfo;
  Handle<ChapterInfoPanel> chapterInfoIng;
  Handle<ChapterInfoPanel> chapterInfoResult;
  Handle<BattleSettingSelector> battleSettingSelector;
  Handle<Node> outpostDifficulty;
  Handle<Node> outpostDifficultyIng;
  Handle<Node> outpostDifficultyResult;
  Handle<Node> ingCharRoot;
  Handle<Node> ingCharPos;
  Handle<Node> resultCharRoot;
  Handle<Node> resultCharPos;
  Handle<Slider> slider;
  Handle<Label> curStamina;
  Handle<Label> duration;
  Handle<Label> timer;
  Handle<Button> minBtn;
  Handle<Button> maxBtn;
  Handle<ItemBox> rewardTemplate;
  Handle<LayoutContainer> rewardGrid;

  int chapterID = 0;
  int hardLevel = 0;
  int minStamina = 0;
  int maxStamina = 0;
  List<Ref<GeneralReward>> rewardInfoList;
  List<Handle<ItemBox>> createdItems;
  bool first = true;
  ExpeditionScene::Heroes createdIngChars;  // [no-reflect]
  List<Handle<SpriteAnimation>> createdResultChars;

  void Init(const Ref<UserInfo>& player, const Ref<MasterWorldMapToken>& record, bool locked) override;
  void UpdateUI();
  void UpdateRewards();
  void OnSliderValueChanged();
  int GetUseStamina() const;
  std::string GetDurationStr() const;
  void SelectArea();
  void StartExpedition();
  void EndExpedition();
  void SetMax();
  void SetMin();
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
  void Close() override;

 private:
  void ShowIng();
  void ShowResult();
  void SendStart();
  Routine UpdateTimer();
  Routine RunIngScene();
  List<Ref<MasterMonster>> monsterPool;
};
