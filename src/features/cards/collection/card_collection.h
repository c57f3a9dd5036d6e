#pragma once

#include "platform/scene/node.h"
#include "ui/framework/scene_popup_controller.h"

class Button;
class CardViewerSimple;
class Gauge;
class Column;
class Grid;
class LayoutContainer;
class Label;
class ScrollView;
class Sprite;
class TextInput;
class TooltipBtn;
class Widget;
struct CardInfo;
struct MasterCard;
struct MasterCardGroup;
struct UserInfo;

// The stars, steps and rewards of one card group as the player's cards stand.
struct CardGroupProgress {
  int claimed = 0;  // steps whose reward was claimed
  int stars = 0;    // grade and transcendence grade of each owned card, each counted from one
  int reached = 0;  // steps that the stars reach
  int next = 0;     // the stars of the next step
  int last = 0;     // the group's last step

  bool Open() const { return claimed < last; }
  bool Claimable() const { return claimed < reached; }
  // `cards` holds the shown card of each of the group's cards: the player's, or a display card.
  static CardGroupProgress Of(const MasterCardGroup& group, const List<Ref<CardInfo>>& cards,
                              const List<int>& claimedSteps);
};

// Greys out a card that is not collected (or not owned): a black figure, a grey frame and job symbol.
void TintCollected(const Handle<CardViewerSimple>& viewer, bool in);

// One card group: its cards, stars, steps, bonus and the button that claims the reached steps.
class CardGroupCollectionItem : public Component {
 public:
  Handle<CardViewerSimple> cardTemplate;
  Handle<Grid> grid;
  Handle<Widget> rowWidget;
  Handle<Label> groupName;
  Handle<Label> curBuff;
  Handle<Label> step;
  Handle<Label> nextStep;
  Handle<Label> progress;
  Handle<Label> rewardCount;
  Handle<Sprite> nextStepArrow;  // [optional]
  Handle<Gauge> progressBar;
  Handle<Button> rewardBtn;
  Handle<Node> max;

  Ref<MasterCardGroup> info;
  List<Handle<CardViewerSimple>> createdCardViewers;  // [optional]
  List<std::string> cardNames;
  std::string groupNameStr;

  void Init(const Ref<MasterCardGroup>& group, const Ref<UserInfo>& user);
  void UpdateUserInfo(const Ref<UserInfo>& user);
  void UpdateCardInfo(const Ref<CardInfo>& card, const Ref<UserInfo>& user);
  Ref<MasterCardGroup> GetInfo() const { return info; }
  List<int> GetCardIDs() const;
  void ApplyGroupSearch(const std::string& text);
  bool CanClaim() const;
  bool IsComplete() const;

  void OnReward();  // asks the screen around it to claim

 protected:
  void OnCreate() override;

 private:
  List<Ref<CardInfo>> ShownCards() const;
  float baseHeight = -1;
};

// A screen that claims group steps for its rows.
class ICardGroupClaimer {
 public:
  virtual void ReqCardGroupCollectionReward(const Handle<CardGroupCollectionItem>& row) = 0;

 protected:
  ~ICardGroupClaimer() = default;
};

// Every collectable hero by job category, which of them are collected (each owned one is claimed as the page shows
// it), the bonus of the collected ones; and the card groups with their steps.
class CardCollection : public ScenePopupController, public ICardGroupClaimer {
 public:
  Handle<CardViewerSimple> cardTemplate;
  Handle<Grid> grid;
  Handle<ScrollView> scrollView;
  List<Handle<Node>> tabs;  // by category, each with a child "On"
  List<Handle<Label>> countLabels;
  List<Handle<Node>> categoryNotis;
  List<Handle<Label>> categoryNotiNums;
  Handle<Node> cardNoti;
  Handle<Label> cardNotiNum;
  Handle<Node> cardGroupNoti;
  Handle<Label> cardGroupNotiNum;
  Handle<Label> cardCount;
  Handle<Label> cardGroupCount;
  Handle<Label> cardGroupProgress;
  Handle<Label> collectionBuff;
  Handle<Label> groupCollectionBuff;
  Handle<TooltipBtn> collectionBuffTooltip;
  Handle<Node> cardPage;
  Handle<Node> cardGroupPage;
  Handle<CardGroupCollectionItem> groupTemplate;
  Handle<Column> groupGrid;
  Handle<ScrollView> scrollView_CardGroup;
  Handle<TextInput> searchGroup;
  Handle<Node> clearSearchGroupInputBtn;

  Ref<UserInfo> user;
  int jobCategory = 0;
  Map<int, List<Ref<MasterCard>>> collactableCardInfos;
  List<Handle<CardViewerSimple>> createdCardViewers;  // [optional]
  Map<int, Ref<CardInfo>> cardInfoMap;
  List<Handle<CardGroupCollectionItem>> createdCardGroups;  // [optional]

  // Fire, Water, Earth, Wild, then by job, tier, sort and ID; split into the three categories.
  static Map<int, List<Ref<MasterCard>>> CollectableCards();
  // The ID of the player's first card of each shown master card that is not collected yet.
  List<int> GetRewardCardIDs() const;

  void Init(const Ref<UserInfo>& player);
  void ShowCardPage();
  void ShowCardGroupPage();
  void ShowSwordCard();
  void ShowMagicCard();
  void ShowFaithCard();
  void ShowCards(int category);
  void UpdateUserInfo();
  void UpdateCardGroupGrid();
  void SearchGroup(std::string text);
  void ClearSearchGroup();
  void ShowCardMenu(const Handle<CardViewerSimple>& viewer);
  void ReqCardGroupCollectionReward(const Handle<CardGroupCollectionItem>& row) override;

  void Open(const PopupListener& listener) override;
  void Close() override;
  void OnWillSaveScene();  // a scene is stored with both pages put away
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 protected:
  void OnCreate() override;
};

// The card groups that hold one hero, from the card menu, with their steps to claim.
class CardCollectionPopup : public ScenePopupController, public ICardGroupClaimer {
 public:
  Handle<CardGroupCollectionItem> groupTemplate;
  Handle<Column> groupGrid;
  Handle<Widget> board;

  Ref<UserInfo> user;
  List<Handle<CardGroupCollectionItem>> createdCardGroups;  // [optional]

  void Init(int masterCardID, const Ref<UserInfo>& player);
  void ReqCardGroupCollectionReward(const Handle<CardGroupCollectionItem>& row) override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 protected:
  void OnCreate() override;
};

// A row for each group, in the groups' order, made from the template in the grid and showing the player's cards.
List<Handle<CardGroupCollectionItem>> MakeGroupRows(List<Ref<MasterCardGroup>> groups,
                                                    const Handle<CardGroupCollectionItem>& templ,
                                                    const Handle<LayoutContainer>& grid, const Ref<UserInfo>& user);

// Claimable rows first, completed rows last, each in their order.
void SortGroupRows(const Handle<LayoutContainer>& grid, const List<Handle<CardGroupCollectionItem>>& rows);

// Both screens claim a group the same way; `done` runs when the reward box has closed.
void ClaimCardGroup(const Handle<ScenePopupController>& screen, const Ref<UserInfo>& user,
                    const Handle<CardGroupCollectionItem>& row, std::function<void()> done);
