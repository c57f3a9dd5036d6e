#pragma once

#include "features/meta/social/feed/social_action_rows.h"

class ProgressBar;

// A request for stamina: friends send once each, the author takes what was gathered.
class UIListItemSocialActionReqStamina : public SocialActionBase {
 public:
  static constexpr int stmPerLike = 15;

  Color progressZeroColor = Color::Rgb(0x8C8577);
  Color progressNonZeroColor = Color::Rgb(0x6BBF59);
  Handle<Sprite> progressIconBG;  // [optional]
  Handle<Label> staminaCount;
  Handle<Button> sendBtn;                   // [optional]
  Handle<Button> takeBtn;                   // [optional]
  Handle<ProgressBar> staminaBar;           // [optional]
  Handle<class NewsFeedMenu> NewsFeedMenu;  // [optional] found above it unless set
  int likedCount = 0;
  float barValue = 0;  // the share of the cap gathered; may pass 1

  void Apply(const Ref<SocialPost>& post) override;
  void UpdateCount(int count, int cap);
  void OnSend();
  void OnTake();
  void _Take();

 protected:
  Handle<class NewsFeedMenu> Reporter() const override;

 private:
  int Cap() const;
};

// The row above the requests on which the player asks for stamina, one request at a time.
class UIListItemSocialActionWriteReqStamina : public UIListItem<Ref<SocialPost>> {
 public:
  Handle<Label> remainTime;
  Handle<Button> btn;
  Ref<UserInfo> user;
  Handle<class NewsFeedMenu> NewsFeedMenu;  // [optional] found above it unless set

  using UIListItem::Apply;
  void Apply(const Ref<UserInfo>& player);
  void timeUpdate();
  void OnRequest();

 private:
  Handle<class NewsFeedMenu> Page() const;
};
