#pragma once

#include "ui/framework/popup_msg.h"
#include "ui/framework/scene_popup_controller.h"

class AllMasteryViewer;
class AudioClip;
class Button;
class CardViewerSimple;
class Label;
class MasteryMenu;
class Sprite;
class Tweener;
class UserStatViewer;
struct PvPArenaDeckInfo;
struct UserInfo;

// The arena tab of the PvP menu: the run that the player drafts and plays. No run: the start, free or for a ticket or
// cash; a draft under way: the way back to the deck maker; a deck of 27: its mastery, the search for an opponent and,
// after a loss, three cards traded for a refill; a finished run: its reward. The server keeps the run; the page shows
// the copy of the player's record.
class PvPArenaPage : public Component {
 public:
  Handle<ScenePopupController> father;  // [no-reflect] the menu

  Handle<Node> idleState;
  Handle<Node> deckbuildingState;
  Handle<Node> readyToPlayState;
  Handle<Node> resultState;
  Handle<Node> searchingState;
  Handle<Node> hideOnMatchingRoot;

  Handle<Button> deckOpenBtn;
  Handle<Button> masteryBtn;
  Handle<Node> rewardBtnWin;
  Handle<Node> rewardBtnLose;
  Handle<Node> freeEnterBtn;
  Handle<Node> enterBtn;
  Handle<Button> discardCardBtn;
  Handle<Button> discardCardConfirmBtn;
  Handle<Node> masteryBtnNoti;
  Handle<Node> cardBtnNoti;
  Handle<Node> freeStartNoti;
  Handle<Label> freeStartNotiNum;

  Handle<Label> wins;
  Handle<Label> ticketCount;
  Handle<Label> price;
  Handle<Sprite> priceIcon;
  Handle<Label> discardSelectedCount;
  Handle<Label> LBStartMatchBtn;
  List<Handle<Node>> loses;  // one for each loss a run may have
  Handle<Node> ticketRoot;

  Handle<CardViewerSimple> cardTemplate;
  Handle<Node> deck;
  Handle<Node> openDeckBg;
  List<Handle<Node>> deckOpenPoss;  // one holder for each slot, in slot order
  List<Handle<Node>> selectMarks;   // one discard mark for each slot, in slot order
  Ref<AudioClip> shuffleSound;      // [optional]
  List<Handle<CardViewerSimple>> cardInstances;
  List<Handle<Button>> cardButtonScales;  // each card's press effect, on while cards are chosen for a trade
  List<Handle<Tweener>> cardTweeners;     // the cards' wobble, played while cards are chosen for a trade
  bool deckOpend = false;

  Handle<Node> discardCardRoot;
  Handle<Node> discardCardSelectRoot;
  List<int> discardCardSelectList;  // the slots chosen, in the order they were chosen

  Handle<AllMasteryViewer> masteryViewer;
  Handle<UserStatViewer> userStatViewer;
  Handle<Node> masteryOpenBG;  // [optional]
  Handle<Node> infoMoveRoot;
  float infoRootPosY = 0;
  Handle<MasteryMenu> myMastery;  // [no-reflect]

  Ref<UserInfo> user;
  bool initialized = false;
  Ref<UserInfo> dummy;  // the stand-in player that models the run's deck
  bool masteryWarning = false;
  bool discardWarning = false;

  void Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& menu);
  bool ProcessMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param);
  bool ReqClose();
  void OnClose();
  // Free starts left this week, for the player's record.
  static int GetFreeStartCount(const UserInfo& player);

  void Apply(const Ref<PvPArenaDeckInfo>& run);
  void MakeDeck();
  void ReqBattle();
  void MatchCancel();
  void OpenDeck();
  void CloseDeck();
  void OpenMastery();
  void ClaimReward();
  void DiscardCardSelectMode();
  void CancelDiscardCardSelectMode();
  void DiscardCardConfirm();
  void OnSelectDiscardCard(int slot);
  void ShowGameRule();
  void OpenMonsterInfoBox();
  void ShowRankRewardInfo();
  void ReqPvPArenaInfo();

  bool InSelectMode() const;
  int MasteryBudget() const;  // of the stand-in player, at the arena's level

 protected:
  void OnCreate() override;

 private:
  void ShowOnly(const Handle<Node>& shown);  // one of the page's states
  void HideCards();
  void ShowRecord(const PvPArenaDeckInfo& run);
  void ShowNoRun();
  void ShowDrafting(const PvPArenaDeckInfo& run);
  void ShowRun(const PvPArenaDeckInfo& run);
  void ShowEntry();
  void CreateDeck(const Ref<UserInfo>& model);
  void ShowSearching(bool searching);
  void UpdateMatchBtn();
  void OpenDeckMaker(const Value& newRun = {});
  void SaveMastery(const List<int>& levels);
  void ShowCardInfo(bool pressed, const Handle<CardViewerSimple>& view);
  void Toast(const std::string& text, float height = 110, float seconds = 1.5f);
  Routine UpdatePenaltyText();
};
