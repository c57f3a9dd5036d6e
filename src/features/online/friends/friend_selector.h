#pragma once

#include "battle/model/enums.h"
#include "platform/audio/audio_clip.h"
#include "platform/widgets/input.h"
#include "ui/framework/lists/ui_list.h"

class BattleSettingSelector;
class CardViewerSimple;
class Label;
class Picture;
class ScrollView;
class Sprite;
class ToggleBtnBase;
class FriendViewer;
class RankNumber;
struct CardInfo;
struct UserBase;

// What a row of helpers tells the list that holds it.
class IFriendList {
 public:
  virtual ~IFriendList() = default;
  virtual void Pressed(const Handle<FriendViewer>& row) = 0;
  virtual void Unpressed(const Handle<FriendViewer>& row) = 0;
  virtual void Drag() = 0;
  virtual void ShowFriendCardInfo(const Handle<FriendViewer>& row) = 0;
};

// What the filter tells its owner after each rebuild.
class IFriendFilter {
 public:
  virtual ~IFriendFilter() = default;
  virtual void OnFilterChanged() = 0;
};

// The candidates for a helper under one attribute: event friends first, then recommended players, then the player's
// own friends, and event friends used lately at the end. Own friends and recommended players are shuffled once a fetch.
class FriendFilter : public Component {
 public:
  static constexpr int MY_FRIEND_COUNT = 7;
  static constexpr int RECOMMEND_FRIEND_COUNT = 5;

  List<Handle<ToggleBtnBase>> toggleBtns;  // by attribute: fire, water, earth
  IFriendFilter* mom = nullptr;            // [no-reflect]
  CardAttribute filterType = CardAttribute::Fire;
  // While the event's content is open, the friend manager's own list: a reply that comes later shows at the next
  // reading, and emptying this list empties the manager's.
  Ref<List<Ref<UserBase>>> eventFriendList = New<List<Ref<UserBase>>>();
  List<Ref<UserBase>> myFriendList;
  List<Ref<UserBase>> otherFriendList;
  Ref<UserInfo> user;

  void Init(CardAttribute firstAtb, const Ref<UserInfo>& player);
  void FetchFriends();
  void Filtering();
  // Evaluated afresh at each reading, from the lists and the player's use of helpers at that moment.
  List<Ref<UserBase>> filteredFriendList() const;
  List<Ref<UserBase>> GetFriendList() const { return filteredFriendList(); }  // what the owner reads
  int GetMyFriendCnt() const { return myFriendList.Count(); }
  int GetOtherFriendCnt() const { return otherFriendList.Count(); }
  void Remove(const std::string& fiObjectId);
  void OnFireClicked() { Choose(CardAttribute::Fire); }
  void OnWaterClicked() { Choose(CardAttribute::Water); }
  void OnEarthClicked() { Choose(CardAttribute::Earth); }
  void OnRecycleClicked() { Filtering(); }
  static bool CheckUsable(const Ref<CardInfo>& card);

 private:
  void Choose(CardAttribute attribute);
  void ShowToggles();

  int otherPlaces = 0;  // fixed by the last Filtering
};

// One helper: their card, name, title and relation, and a cover while they rest.
class FriendViewer : public Component, public PointerListener {
 public:
  Handle<Node> cardViewerPivot;
  Handle<Label> userNameLabel;
  IFriendList* mom = nullptr;  // [no-reflect]
  Ref<UserBase> fi;
  Handle<Node> Cursor;
  Handle<Node> blocker;
  Handle<Label> friendUseTimeSpan;
  Handle<Label> eventFriend;  // [optional]
  Handle<Label> friendOrNot;  // [optional]
  Handle<Label> userTitle;
  Handle<Node> splitLine;    // [optional]
  int Cooltime = 12;         // hours
  Handle<Node> trSkillRoot;  // [optional]
  Handle<Node> userNameRoot;
  Handle<Label> trSkillName;    // [optional]
  Handle<Picture> trSkillIcon;  // [optional]
  Handle<Node> additionalIconRoot;
  Handle<Node> playAlone;
  Handle<RankNumber> rank;  // [optional] where a list ranks its helpers
  Ref<UserInfo> user;
  Handle<CardViewerSimple> cardViewer;  // [optional] made from the template on the first apply
  std::string blockMsg = "TOAST_CAN_NOT_TOGETHER";

  void ApplyUserInfo(const Ref<UserInfo>& player, const Ref<UserBase>& lender,
                     const Handle<CardViewerSimple>& cardTemplate, bool isEventCard);
  void NoFriend();
  // The badge of the helper's rank takes the place of the title and its divider.
  void SetRank(int place);
  bool IsPlayAlone() const;
  // Fades the cover over a card that may not be chosen in from nothing, or out and then hides it. A cover already as
  // asked is left alone.
  void FadeBlocker(bool shown, float seconds);
  void LongClick();
  Routine UpdateCooltime(int hours);
  static std::string RemainingText(TimeSpan remaining);

  void OnPress(bool down) override;
  void OnDragStart() override;
  bool OnLongPress() override;
  void OnClick() override;

 protected:
  void OnEnable() override;

 private:
  bool Resting() const;
  bool MakeCardViewer(const Handle<CardViewerSimple>& cardTemplate);
  void ShowTrSkill(const CardInfo& card, int trSlot);
  void ShowEventLender(const CardInfo& card);
  void ShowRelation();
};

// A row of the list of helpers; none is the play-alone row.
class UIListItemFriendCard : public UIListItem<Ref<UserBase>> {
 public:
  Handle<FriendViewer> fv;
  Handle<CardViewerSimple> cardTemplate;

  void Apply(const Ref<UserBase>& lender) override;
};

// The picker of a helper on the entry screens of the staged modes. Its first row is always the play-alone row.
class FriendSelector : public Component, public IFriendList, public IFriendFilter {
 public:
  Handle<FriendFilter> filter;
  Handle<UIList> friendList;
  Handle<Node> waitBox;  // [optional]
  Handle<ScrollView> scrollView;
  Handle<FriendViewer> selectedFriend;  // [optional]
  Ref<UserInfo> user;
  Handle<BattleSettingSelector> battleSettingSelector;  // [optional]
  bool isDrag = false;
  Handle<ScenePopupController> father;  // [optional] the enclosing screen

  void Apply(const Ref<UserInfo>& player, const Handle<BattleSettingSelector>& selector, int firstAtb);
  void UpdateFriendList();
  void OnFilterChanged() override;
  void Pressed(const Handle<FriendViewer>& row) override;
  void Unpressed(const Handle<FriendViewer>& row) override;
  void Drag() override;
  void ShowFriendCardInfo(const Handle<FriendViewer>& row) override;
  void OnBattleStart();
  Routine WaitFetchRecommendFriends();

  // The helper that the start names: none for the play-alone row or no choice.
  Ref<UserBase> ChosenLender() const;

 protected:
  void OnCreate() override;
  void OnDisable() override;

 private:
  void SendToScreen(EPopupMsg msg, const List<Value>& param = {});
};

// A small face of a card: its picture, level and grade.
class SmallCardViewer : public Component {
 public:
  Handle<Node> forOldVersion;  // a card that this game does not know
  Handle<Label> cardLevel;
  Handle<Picture> repCardImg;
  Handle<Picture> repShadow;
  Handle<Sprite> cardImgBg;
  List<Handle<Sprite>> boxList;

  void Apply(const Ref<CardInfo>& card);
};
