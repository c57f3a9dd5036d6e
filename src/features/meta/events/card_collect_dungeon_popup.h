#pragma once

#include "ui/framework/lists/ui_list.h"
#include "ui/framework/scene_popup_controller.h"

class ItemBox;
class Label;
class ProgressBar;
class Sprite;
class ToggleBtnBase;
class TooltipBtn;
struct DungeonEventInfo;
struct MasterDungeonEvent;
struct MasterQuest;
struct QuestLinkInfo;
struct UserQuestInfo;

class CardCollectDungeonEventPopup;

// The picture of a card-collect dungeon event, a piece for each hero of the event. Pieces gained since this device last
// showed them appear one a second, each flashing white and settling grey.
class CardCollectDungeonPictureViewer : public Component {
 public:
  List<Handle<Sprite>> cardPicturePieces;  // named by their pieces' ids; the first whose name holds an id is its piece
  Handle<Node> allCollectPicture;          // [optional] shown by the reveal that completes the set
  Map<int, Handle<Sprite>> pieceIDDic;     // [no-reflect] each piece's sprite
  Handle<CardCollectDungeonEventPopup> eventPopup;

  void Init(const Handle<CardCollectDungeonEventPopup>& popup, const List<int>& pieceIDs);
  void ShowPieceAnimation(const Ref<DungeonEventInfo>& record);
};

// A quest of the event: its text and progress, its reward, and the claim or the way to it.
class UIListItemCardCollectDungeonEventQuest : public UIListItem<Ref<QuestLinkInfo>> {
 public:
  enum class QuestState { Rewardable = 0, OnProgress = 1, Finished = 2 };

  Handle<Label> desc;
  Handle<ProgressBar> progressBar;
  Handle<ItemBox> rewardBox;
  Handle<Label> progressLabel;  // [optional]
  Handle<Node> onProgress;
  Handle<Node> onRewardable;
  Handle<Node> onFinished;
  Ref<MasterQuest> masterQuest;
  Ref<UserQuestInfo> userQuestInfo;
  QuestState questState = QuestState::OnProgress;

  void Apply(const Ref<QuestLinkInfo>& link) override;
  void UpdateUI();
  float GetProgressValue() const;
  void ReqQuestReward();
  void OnLink();
  QuestState GetQuestState() const { return questState; }
};

// "CardCollectDungeonEventPopup": an event whose dungeons pay the pieces of a picture of its heroes. It shows the
// picture, turns it over once it is whole, and holds the quests of the pieces and of the heroes.
class CardCollectDungeonEventPopup : public ScenePopupController {
 public:
  Handle<Label> title;
  Handle<Label> desc;
  Handle<Label> timer;
  Handle<Label> pieceCountLabel;
  Handle<UIList> pieceQuestList;
  Handle<UIList> cardCollectQuestList;
  Handle<Node> turnPictureButton;
  Handle<Node> pictureRoot;
  Handle<TooltipBtn> pieceTooltip;
  List<Handle<ToggleBtnBase>> tabBtns;
  List<Handle<Node>> tabPages;  // [optional] the page of each tab, by its Idx
  Handle<CardCollectDungeonPictureViewer> pictureViewer;
  Handle<Node> turnButtonNoti;
  Handle<Node> pieceQuestNoti;
  Handle<Node> cardCollectQuestNoti;

  Ref<UserInfo> user;
  Ref<MasterDungeonEvent> masterEventInfo;
  Ref<DungeonEventInfo> userEventInfo;
  List<int> totalEventPieceIDs;
  Handle<ToggleBtnBase> selectedTab;  // [optional] the tab shown
  Vec3 turnTargetRot;
  bool isTurning = false;
  float turningTime = 0.5f;

  void Init(const Ref<UserInfo>& player, const Ref<MasterDungeonEvent>& event);
  void UserInfoUpdated();
  void SelectTab(const Handle<ToggleBtnBase>& tab);
  void SelectTabAt(int index);  // the tab buttons' handler, by their Idx
  void TurnPicture();
  void ShowPieceAnimation();
  std::string GetShowAniKey() const;
  std::string GetTurnedKey() const;
  static UIListItemCardCollectDungeonEventQuest::QuestState GetQuestState(const Ref<UserInfo>& player, int questID);
  void OnQuestReward(int questID);
  // The tooltip that lists every piece of the event, those the player holds in white.
  static std::string PieceTooltip(const MasterDungeonEvent& event, const Ref<DungeonEventInfo>& record);

  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 private:
  Routine UpdateTimer();
};
