#pragma once

#include "features/meta/social/feed/social_post.h"
#include "features/meta/social/social_menu.h"
#include "platform/scene/routine.h"

class Button;
class Label;
class ScrollView;
class UIList;
class ToggleBtnBase;
class Widget;
class UIListItemSocialActionWriteReqStamina;
class SocialActionBase;
class UIListItemBase;

// The news feed page of the social menu: friends' and everyone's posts in one list, stamina requests in another, both
// kept for the whole run of the game and fetched again when the page opens five minutes after the last fetch, or when a
// list is pulled past its top (the newest) or past its end (older posts).
class NewsFeedMenu : public SocialMenuPage {
 public:
  static constexpr int fetchCount = 20;
  static constexpr float kPullToLoad = 100;
  static inline std::optional<List<Ref<SocialPostWrapper>>> news;         // none until the first answer
  static inline std::optional<List<Ref<SocialPostWrapper>>> staminaReqs;  // none until the first answer
  static inline DateTime lastFetch;                                       // of the last answer, on the device's clock
  static inline bool staminaPostIsFull = false;  // as the hub last heard of the player's request

  Handle<ScrollView> socialScrollView;
  Handle<ScrollView> reqStaminaView;
  Handle<UIList> socialActionList;
  Handle<UIList> reqStaminaList;
  List<Handle<ToggleBtnBase>> toggleBtnList;  // each shows its own list; the one whose Idx is 0 shows the news
  Handle<Node> GiftTemplate;
  Handle<Node> LevelUpTemplate;
  Handle<Node> GachaTemplate;
  Handle<Node> ReqStaminaTemplate;
  Handle<Node> TakeStaminaTemplate;
  Handle<Node> ArenaClearTemplate;
  Handle<Node> MastersLabClearTemplate;
  Handle<Node> RankGiftTemplate;
  Handle<Node> FirstRankTemplate;
  Handle<Node> ToHardOutpostTemplate;
  Handle<UIListItemSocialActionWriteReqStamina> staminaRequestWriter;
  Handle<Node> raidRankResultTemplate;
  Handle<Node> emptyTemplate;
  Handle<Button> congratAllBtn;  // [optional]
  List<std::string> friendIds;
  Handle<Node> loadingIndicator;  // [optional]
  Handle<Widget> loadingTip;      // [optional]
  Handle<Widget> minArea;         // [optional]
  Handle<Label> staminaNumNoti;   // [optional]
  Handle<Node> staminaNewNoti;    // [optional]

  void Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& menu) override;
  void OnOpen() override;
  void Apply(const Ref<UserInfo>& player) override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

  void OnClickToggleTab(int idx);  // the toggle whose Idx it is
  Routine ReqFetch(Ref<UserInfo> player, DateTime before, bool force, float wait);
  int GetReqStaminaNotiCnt(const UserInfo& player) const;
  void UpdateNoti();
  void AddPost(const Ref<SocialPost>& post);
  void RemovePost(const Ref<SocialPost>& post);
  void FriendDeleted(const std::string& playerId);
  void NewFriendAdded(const std::string& playerId);
  void UpdateAddFriendBtn();
  void CongratAll();
  void OnDragFinished();
  // Where a pull of the news list past its end asks from: the oldest post held but the player's own request.
  DateTime OlderPostsBound() const;

  static void ForgetAll();  // for a new run of the game

 protected:
  void OnCreate() override;
  void OnFrame() override;

 private:
  struct Query {
    bool done = false;
    std::optional<List<Ref<SocialPostWrapper>>> posts;
  };
  std::shared_ptr<Query> Ask(const std::string& text, bool countsAsFetch);
  std::shared_ptr<Query> FetchAsync(const Ref<UserInfo>& player, DateTime before);
  std::shared_ptr<Query> AsyncFetchStaminaReq(const Ref<UserInfo>& player);
  void RewardTheVisit(const Ref<UserInfo>& player);
  Routine FetchMyStamina(std::string ownId);  // the player's own request, when the friends' query left it out
  Handle<UIListItemBase> MakeRow(const Value& item, bool staminaList);
  List<Ref<SocialPost>> Posts(const std::optional<List<Ref<SocialPostWrapper>>>& cache) const;
  void ShowCongratAll();
  void StopPull();

  bool created = false;
  RoutineHandle fetchRoutine;
  bool pullHeld = false;  // a pulled refresh, running or ended, until the drag lets go
};
