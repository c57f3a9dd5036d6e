#pragma once

#include "platform/widgets/layouts.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/framework/scene_popup_controller.h"

class Button;
class ItemBox;
class Label;
class Picture;
class SimpleCharAnimator;
class Sprite;
class ToggleBtnBase;
class TooltipBtn;
class ScrollView;
class TrackListItem;
class TrackListItemHorizontal;
class UIListItem_UserEventRank;
class ZuduZoredeEventPopup;
struct CycleReward;
struct ShopUIInfo;
struct DiceHistoryInfo;
struct MasterZuduZorede;
struct MasterZuduZoredeTile;
struct UserEventRankInfo;
struct UserEventRankRecord;

// Lays its children out around the edge of a square, from a corner and round one way. Its `width` and `height` are the
// distances between neighbouring tiles; its own size follows from the ring.
class ZuduZoredeGrid : public LayoutContainer, public LinedLayout {
 public:
  enum class StartPoint { LeftTop, RightTop, LeftBottom, RightBottom };
  enum class RotationType { Clockwise, AntiClockwise };

  StartPoint startPoint = StartPoint::LeftTop;
  RotationType rotationType = RotationType::Clockwise;
  float width = 200;   // between neighbours across
  float height = 200;  // and up and down
  int maxPerLine = 0;  // a side's tiles, both corners counted; below 1 from the count

  // The places of `count` tiles, from the middle of the square, y up.
  List<Vec2> RingPlaces(int count) const;
  int& ItemsPerLine() override { return maxPerLine; }
  bool SetAttribute(const SceneAttribute& attribute) override;

 protected:
  Vec2 Arrange(std::vector<Slot>& slots, std::optional<float> room_x, std::optional<float> room_y) override;
};

// A die's face: an effect, then the face.
class DiceResultView : public Component {
 public:
  Handle<Sprite> diceResult;
  Handle<Node> diceResultEndEff;     // [optional]
  List<Handle<Node>> diceResultEff;  // [optional] one effect per face, the first for a one
  // The picture of each face, the first for a one.
  List<std::string> diceResultTexture = {"dice_face_1", "dice_face_2", "dice_face_3",
                                         "dice_face_4", "dice_face_5", "dice_face_6"};

  void Init();
  void OffAllEff();
  void ShowNoAnim(int result);
  Routine Show(int result, float delay);

  // The picture of a face, none for a value the die has no face for.
  std::string FaceOf(int value) const;
};

// A tile of the board: its reward, or its push on or back, in the colour of its kind.
class UIListItem_ZuduZoredeTile : public UIListItem<Ref<MasterZuduZoredeTile>> {
 public:
  Handle<ItemBox> reward;
  Handle<Sprite> background;
  Handle<Node> startRoot;
  Handle<Node> forwardRoot;
  Handle<Node> backwardRoot;
  Handle<Label> lbForward;
  Handle<Label> lbBackward;

  void Apply(const Ref<MasterZuduZoredeTile>& tile) override;
};

// A reward for a number of cycles, claimed by its button once reached.
class UIListItem_CycleReward : public UIListItem<Ref<CycleReward>> {
 public:
  Handle<ZuduZoredeEventPopup> fahter;  // [optional] the screen around it unless set
  Handle<ItemBox> reward;
  Handle<Label> cycleCnt;
  Handle<Button> reqRewardBtn;

  void Apply(const Ref<CycleReward>& cycleReward) override;
  void ClaimReward();
};

// A tab button of the board that the master data restyles: its background when on and its two labels.
class TabBtnInfo : public Component {
 public:
  Handle<Sprite> onBackground;  // [optional]
  Handle<Label> onLabel;        // [optional]
  Handle<Label> offLabel;       // [optional]

  void Apply(const List<Ref<ShopUIInfo>>& uiInfos);
};

// "ZuduZoredeEventPopup": the board-dice event. Tokens roll two dice on the server; the player's token walks the board
// to where they lead, cycles pay their rewards, and the players are ranked by their cycles.
class ZuduZoredeEventPopup : public ScenePopupController {
 public:
  Handle<Picture> titleBackground;      // [optional]
  Handle<Picture> charImg;              // [optional]
  Handle<Picture> shadowImg;            // [optional] the character's shadow
  Handle<Sprite> tipBtnSprite;          // [optional] restyled by the master data only
  Handle<Sprite> tabBtnBg;              // [optional] restyled by the master data only
  Handle<TabBtnInfo> eventTabBtn;       // [optional]
  Handle<TabBtnInfo> rankTabBtn;        // [optional]
  Handle<ScrollView> rewardScrollView;  // [optional] the strip of cycle rewards
  Handle<Label> title;
  Handle<Label> subTitle;
  Handle<Label> totalCycle;
  Handle<Label> boardNumNoti;
  Handle<Node> boardNoti;
  Handle<Node> rollBtnNoti;
  Handle<Node> multiRollBtnNoti;
  Handle<Label> timer;
  Handle<Node> eventTab;
  Handle<Node> rankTab;
  Handle<Label> dice1;
  Handle<Label> dice2;
  Handle<TrackListItemHorizontal> cursor;  // [optional] beside the next lap's goal on the strip
  Handle<UIList> cycleRewardList;
  Handle<UIList> marbleTileList;
  Handle<Button> rollDiceBtn;
  Handle<Button> multiRollDiceBtn;
  Handle<Button> skipAnimBtn;
  Handle<Label> rollBtnLabel;
  Handle<Label> multiRollBtnLabel;
  Handle<Label> multiRollCountLabel;
  Handle<Label> remainDiceLabel;
  List<Handle<ToggleBtnBase>> tabBtns;
  List<Handle<ToggleBtnBase>> rankSubTabBtns;
  Handle<TooltipBtn> getDiceTooltip;  // [optional]
  Handle<SimpleCharAnimator> userToken;
  Handle<Node> moveBalloon;
  Handle<Label> moveCount;
  Handle<ItemBox> everyCycleReward;
  Handle<UIListItem_CycleReward> lastCycleReward;
  Handle<ScrollView> rankScrollView;  // [optional]
  Handle<UIList> rankList;
  Handle<UIList> guildRankList;  // [optional] the guilds' rows, else those of the players' list
  Handle<UIListItem_UserEventRank> myRank;
  Handle<UIListItem_UserEventRank> myGuildRank;  // [optional]
  Handle<TrackListItem> trackMyRank;             // [optional]
  Handle<TrackListItem> trackMyGuildRank;        // [optional]
  Handle<Node> myRankEmpty;
  Handle<Node> animSkipOn;
  Handle<Node> beforeRollDiceRoot;
  Handle<Node> rollDiceEff;
  Handle<DiceResultView> diceResult1;
  Handle<DiceResultView> diceResult2;

  Ref<UserInfo> user;
  Ref<MasterZuduZorede> masterData;
  List<Ref<MasterZuduZoredeTile>> masterTiles;
  bool skipAnim = false;
  // The kinds of standings whose count bounds the rank sub-tabs; the players' own is "CycleCnt".
  List<std::string> MarbleRankTypeList = {"UseDice", "GetCash", "CycleCnt"};
  int curRankTypeIdx = 0;
  bool canClose = true;
  float afterRollDiceEffDelay = 0.25f;
  float afterResultDiceEffDelay = 0.25f;
  bool isFetching = false;

  // The rankings, kept for the next opening while a new request is on its way.
  static Ref<UserEventRankInfo> ZuduZoredeRankInfo;
  static Ref<UserEventRankInfo> GuildRankInfo;
  static List<Ref<UserEventRankRecord>> FriendsRankInfos;
  static bool firstFetch;

  void Apply(const Ref<UserInfo>& player);
  void RollDiceSingle() { RollDice(false); }
  void RollDiceMulti() { RollDice(true); }
  void RollDice(bool isMulti);
  void ToggleSkipAnim() { SetSkilAnim(!skipAnim); }
  void SetSkilAnim(bool isSkip);
  void ShowGameRule();
  void ShowEventTab();
  void ShowRankTab();
  void ShowRankSubTab(int idx);
  void ClaimCycleReward(const Ref<CycleReward>& claimReward);
  void UserInfoUpdated();
  void UpdateUI();
  void SetDiceTooltip();
  void FetchRankRecord();
  void UpdateRecord(const Dict& reply);
  void UpdateRankPage();
  bool CanClose() override { return canClose; }
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

  Routine AnimRollDice(List<Ref<DiceHistoryInfo>> histories);
  // The rows the token passes from one tile to another, without the first and with the last; backward from a
  // backward tile.
  static List<Handle<UIListItem_ZuduZoredeTile>> GetRoad(const List<Handle<UIListItem_ZuduZoredeTile>>& tiles,
                                                         int srcTileID, int destTileID);

 protected:
  void OnEnable() override;

 private:
  Routine UpdateTimer();
  Routine RollDice(Ref<DiceHistoryInfo> history, float speed);
  Routine StepToken(Handle<UIListItem_ZuduZoredeTile> row, int count, float speed);
  void MoveTokenTo(int tileIdx);
  void ScrollRewardStrip();
  int RemainToken() const;
};
