/*
 * Fills the feed's rows from a post and carries out what their buttons ask for. Apply sets the
 * texts, then UpdateAddFriendBtn picks colours and the friend button by how the author stands to
 * the player: self, friend or stranger. A button's method switches the button off, calls a cloud
 * function and, on success, changes the post and applies it again, so the row is drawn from the
 * post's new state. Messages go to the feed page found by Reporter. A row needs its user before
 * Apply, and reqedFriend is shared between the rows.
 */
#include "features/meta/social/feed/social_action_rows.h"

#include "core/record_copy.h"
#include "core/text_util.h"
#include "data/player/rank_records.h"
#include "data/player/user_info.h"
#include "features/meta/social/feed/news_feed_menu.h"
#include "features/modes/raid/raid_rank_popup.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"

using enum EPopupMsg;
using namespace ClientUtil;

namespace {

constexpr Color kStrangerGrey{0.74f, 0.74f, 0.74f, 1};

std::string ShortNameOf(const std::string& nickname) {
  // Cuts at the last '#', so "Ann#12" gives "Ann" and "A#B#7" gives "A#B". A name without one
  // comes back whole.
  const size_t tag = nickname.rfind('#');
  return tag == std::string::npos ? nickname : nickname.substr(0, tag);
}

// "g" of the invariant culture, in the device's time.
std::string DateText(const ServerDateTime& time) { return time.date.ToString("MM/dd/yyyy HH:mm"); }

// The background of a row that grows with its text: as tall as the other widgets, and a margin below them. The row
// takes the same height, so that its list makes room for it.
void FitBackgroundToContent(Widget& row, const Handle<Sprite>& background) {
  constexpr float kMeasuredHeight = 10;
  constexpr float kMargin = 8;
  if (!background) return;
  // The background is measured along with the other children, so it is shrunk first. At its old
  // height it would keep the row from ever getting smaller.
  background->SetHeight(kMeasuredHeight);
  row.UpdateLayout();
  std::optional<Rect> all;
  for (const Ref<Node>& child : row.GetNode()->ChildView()) {
    // Hidden children are left out, or a row would keep room for parts that its type of post does
    // not show.
    const std::optional<Rect> bounds = child->IsActive() ? Widget::BoundsOf(child, row.GetNode()) : std::nullopt;
    if (bounds) all = all ? all->Union(*bounds) : bounds;
  }
  // The fraction is dropped before the margin is added: content 83.6 high gives 83 + 8 = 91. With
  // nothing to measure the row becomes 10 + 8 = 18 high.
  const float height = std::trunc(all ? all->height : kMeasuredHeight) + kMargin;
  background->SetHeight(height);
  row.SetHeight(height);
  row.UpdateLayout();
}

}  // namespace

std::string OrdinalSuffix(int number) { return Util::GetOrdinalSuffix(number); }

// The counter

void SocialActionLikeCount::Apply(const Ref<SocialPost>& post, bool fillTooltip) {
  const List<Ref<UserBase>> likers = post->GetLikeUsers();
  if (tooltip) {
    if (fillTooltip) {
      // One nickname to a line, in the order the post lists its likers.
      tooltip->TOOLTIP_STRING =
          Text::Join(likers.Select([](const Ref<UserBase>& player) { return player->Nickname; }), "\n");
    }
    tooltip->SetEnabled(fillTooltip);
  }
  cnt->SetText(std::to_string(likers.Count()));
}

// The common row

bool SocialActionBase::IsOwn() const { return data->Author && data->Author->objectId == user->objectId; }
bool SocialActionBase::IsFriendsPost() const {
  // The player's own post is ruled out first, so this is true only for somebody else's.
  return !IsOwn() && data->Author && user->IsFriend(data->Author->objectId);
}
bool SocialActionBase::HasLiked() const { return data->IsLikedBy(user->objectId); }
std::string SocialActionBase::ShortName() const { return ShortNameOf(data->Nickname()); }

Handle<NewsFeedMenu> SocialActionBase::Reporter() const { return GetInParents<NewsFeedMenu>(); }

void SocialActionBase::Report(EPopupMsg msg, const List<Value>& param) const {
  // A row that stands outside a feed page finds none, and its message is dropped.
  if (const Handle<NewsFeedMenu> page = Reporter()) page->OnMessage(nullptr, msg, param);
}

void SocialActionBase::ToastKey(const std::string& key) const { Report(RequireToastMsg, {GetLocalStr(key)}); }

void SocialActionBase::Apply(const Ref<SocialPost>& post) {
  UIListItem::Apply(post);
  if (likeUser) likeUser->Apply(post, true);
  // Friends and the player are shown without the tag, and strangers keep it so that equal names
  // can be told apart: "Ann#12" reads "Ann" for a friend.
  const bool close = IsOwn() || (post->Author && user->IsFriend(post->Author->objectId));
  const std::string name = close ? ShortName() : post->Nickname();
  if (date) date->SetText(DateText(post->createdAt));
  if (nickname) nickname->SetText(Format(GetLocalStr("CODE_SOCIAL_ACTION_NICKNAME"), post->Level(), name, ""));
  UpdateAddFriendBtn();
}

void SocialActionBase::UpdateAddFriendBtn() {
  const bool own = IsOwn();
  const bool friends = !own && data->Author && user->IsFriend(data->Author->objectId);
  // The first sprite with a white tint is the friend's look. An own post and a stranger's global
  // post change the sprite, while another stranger's post keeps it and turns grey.
  std::string sprite = "new_social_bg_2";
  Color tint{1, 1, 1, 1};
  if (own)
    sprite = "new_social_bg_7";
  else if (!friends && data->Global)
    sprite = "new_social_bg_1";
  else if (!friends)
    tint = kStrangerGrey;
  if (background) {
    background->SetSprite(sprite);
    background->SetColor(tint);
  }
  if ((own || friends) && nickname) nickname->SetColor({1, 1, 1, 1});
  if (myFriendName) {
    std::string line;
    if (!own && !friends) {
      // On a stranger's post the line names the first liker who is a friend of the player. With no
      // such liker the text is emptied, which also clears what an earlier post left there.
      const Ref<UserBase> pal =
          data->GetLikeUsers().Find([&](const Ref<UserBase>& player) { return user->IsFriend(player->objectId); });
      if (pal) line = Format(GetLocalStr("FRIENDS_FRIEND_FORMAT"), pal->GetNickname());
    }
    myFriendName->SetText(line);
  }
  if (friendAddBtn) {
    const bool asks = !own && !friends && !data->Global;
    friendAddBtn->SetActive(asks);
    if (const Handle<Button> button = friendAddBtn->Get<Button>()) {
      // The button stays visible but off once a request went to this author, also from another
      // row, because the list of requests is shared.
      button->SetInteractable(asks && !reqedFriend.Contains(data->Author->objectId));
    }
  }
  if (date) date->SetColor(own ? mySocialDateColor : otherSocialDateColor);
}

void SocialActionBase::OnAddFriend() {
  // Nothing is sent yet; ReqFriend runs when the player agrees in the box.
  ShowYesNoPopupBox(Format(GetLocalStr("ASK_FRIEND_DESC2"), data->Author->GetNickname()), Reporter(),
                    BindWeak(&SocialActionBase::ReqFriend));
}

void SocialActionBase::ReqFriend() {
  const Handle<Button> button = friendAddBtn ? friendAddBtn->Get<Button>() : Handle<Button>();
  if (button) button->SetInteractable(false);
  // Copied out of the post because the reply may come when this row no longer exists.
  const std::string author = data->Author->objectId;
  // The request counts as sent also when the feed closed before the reply: its rows are gone, the list stays.
  const Handle<SocialActionBase> self = this;
  user->CallCloudFunction("FriendRequest", {{"ObjId", author}}, [self, author](const CloudResult& result) {
    // A request the server already holds is as good as a new one, so both get the same message and
    // the same entry in the list.
    const bool sent = result.Succeeded() || result.ErrNo() == "ALREADY_SENT";
    if (sent && !reqedFriend.Contains(author)) reqedFriend.Add(author);
    if (!self) return;
    if (!sent) return self->ToastKey(result.ErrNo());
    self->ToastKey("FRIEND_REQ_SUCCESS");
    // The page answers this by updating the friend button on its rows, so the author's other posts
    // follow.
    self->Report(FriendRequestSent, {Value(author)});
  });
}

void SocialActionBase::OutlineNickname() {
  if (nickname) nickname->outline = IsOwn() ? myNickOutlineColor : otherNickOutlineColor;
}

void SocialActionBase::ShowActionButton(const Handle<Button>& button) const {
  // Only a friend's post has the button, and a post already liked shows it switched off.
  button->SetActive(IsFriendsPost());
  button->SetInteractable(!HasLiked());
}

void SocialActionBase::ShowReward(const Value& reward, const std::string& title) const {
  const Handle<NewsFeedMenu> page = Reporter();
  if (!page) return;
  // The popup's routine runs on the engine's host and not on this row, so it does not end with the
  // row when the list is renewed.
  Engine::Current().Host().StartRoutine(ShowRewardPopup(page, List<Value>{reward}, title));
}

void SocialActionBase::Congratulate(const Handle<Button>& button, const std::string& function) {
  button->SetInteractable(false);
  // The post is held for the reply, since the row's own data may have changed by then.
  const Ref<SocialPost> post = data;
  user->CallCloudFunction(
      function, {{"ObjectId", post->objectId}}, BindWeak([this, button, post](const CloudResult& result) {
        if (!result.Succeeded()) {
          button->SetInteractable(true);
          return ToastKey(result.ErrNo());
        }
        // The like is added before Apply, because Apply sets up the row by asking whether the
        // player has liked the post.
        post->AddLike(user);
        Apply(post);
        Report(NewUserInfoReceived);
        Report(RequireToastMsg,
               {Format(GetLocalStr("FRIEND_POINT_EARNED_SIMPLE"), result.reply.GetOr("FriendPoint").ToString())});
      }));
}

void SocialActionBase::CongratulateForReward(const Handle<Button>& button) {
  if (button) button->SetInteractable(false);
  const Ref<SocialPost> post = data;
  const bool levelUp = post->Type == "LevelUp";
  user->CallCloudFunction("SocialAction_Congrat", {{"ObjectId", post->objectId}},
                          BindWeak([this, button, post, levelUp](const CloudResult& result) {
                            if (!result.Succeeded()) {
                              if (button) button->SetInteractable(true);
                              return ToastKey(result.ErrNo());
                            }
                            // A level-up reply carries the reward under its own key; for other
                            // types the whole reply is the reward.
                            ShowReward(levelUp ? result.reply.GetOr("Reward") : Value(result.reply));
                            post->AddLike(user);
                            Apply(post);
                          }));
}

// A gift goes by the player's queue, which puts what it gave in the purse as the server keeps it, and the hub then
// shows it. A refusal is the hub's own toast, also for a row outside a feed.
void SocialActionBase::ReceiveGift(const Handle<Button>& button, const std::string& function) {
  if (button) button->SetInteractable(false);
  const Ref<SocialPost> post = data;
  const bool levelUp = post->Type == "LevelUp";
  user->CallCloudFunction(function, {{"ObjectId", post->objectId}},
                          BindWeak([this, button, post, levelUp](const CloudResult& result) {
                            if (!result.Succeeded()) {
                              if (button) button->SetInteractable(true);
                              return AppServices::Get().Toast(GetLocalStr(result.ErrNo()));
                            }
                            // The reverse of CongratulateForReward: here the whole reply is the
                            // reward for a level-up, and other types have it under the key.
                            ShowReward(levelUp ? Value(result.reply) : result.reply.GetOr("Reward"));
                            if (levelUp) {
                              // A reply that names a purse gives it as it now stands.
                              if (result.reply.Contains("Cash")) user->Cash = result.reply["Cash"].To<int>();
                              // The value replaces the purse and is not added to it: with 500 gold
                              // held and 800 in the reply, the player has 800.
                              if (result.reply.Contains("Gold")) user->Gold = result.reply["Gold"].To<int>();
                            } else {
                              // Only gifts other than a level-up are marked by a like, which then
                              // makes the row show them as taken.
                              post->AddLike(user);
                            }
                            Apply(post);
                            Report(NewUserInfoReceived);
                          }));
}

void UIListItemEmptySocialAction::Apply(const Ref<SocialPost>& post) {
  UIListItem::Apply(post);
  // The row exists, so the list keeps one item for each post, but it is not seen.
  GetNode()->SetActive(false);
}

// Any post in one row

void UIListItemSocialAction::Apply(const Ref<SocialPost>& post) {
  SocialActionBase::Apply(post);
  for (const Handle<Node>& kind : types) {
    // The nodes are named after post types, so the one whose name equals the type is shown and the
    // rest are hidden.
    if (kind) kind->SetActive(kind->Name() == post->Type);
  }
  const std::string whole = post->Nickname();
  const size_t tag = whole.rfind('#');
  if (nickname) {
    // Replaces the nickname the common row has just set, with name and tag in separate places:
    // "Ann#12" gives "Ann" and "#12". Without a '#' the whole name is used and the tag is empty.
    nickname->SetText(Format(GetLocalStr("CODE_SOCIAL_ACTION_NICKNAME"), post->Level(), whole.substr(0, tag),
                             tag == std::string::npos ? "" : whole.substr(tag)));
  }
  if (post->Type == "LevelUp" && desc) desc->SetText(Format(GetLocalStr("SOCIAL_ACTION_DESC_LEVELUP"), post->Level()));
  // Comes last, since the height depends on the texts and on which nodes are active.
  if (Widget* row = Widget::On(*GetNode())) FitBackgroundToContent(*row, background);
}

void UIListItemSocialAction::OnHelp() { ClientUtil::ReleaseUnusedPictures(); }
void UIListItemSocialAction::OnReplay() {}
void UIListItemSocialAction::OnCongrat() {}

void UIListItemSocialActionHelp::Apply(const Ref<SocialPost>& post) {
  // Goes past the common row's Apply, so date, likes and colours by friendship are not set here.
  UIListItem::Apply(post);
  nickname->SetText(
      Format(GetLocalStr("CODE_SOCIAL_ACTION_NICKNAME"), post->Level(), ShortNameOf(post->Nickname()), ""));
  desc->SetText(Format(GetLocalStr("SOCIAL_ACTION_DESC_LEVELUP"), post->Level()));
  mode = ReadPostParam<ModObj>(post->Param);
  if (Widget* row = Widget::On(*GetNode())) FitBackgroundToContent(*row, background);
}

void UIListItemSocialActionHelp::OnHelp() {}
void UIListItemSocialActionHelp::OnReplay() {}

// Raid rankings

void UIListItemSocialActionRaidRankResult::Apply(const Ref<SocialPost>& post) {
  UIListItem::Apply(post);
  const Value param = ReadPostObject(post->Param);
  List<Ref<UserEventRankRecord>> records;
  const Value firsts = param.Get("FirstRankDatas");
  // A parameter without the list leaves the records empty, and the row then shows no ranking.
  if (firsts.IsList()) {
    for (const Value& entry : firsts.AsList()) {
      if (entry.IsMap()) records.Add(Util::RecordFrom<UserEventRankRecord>(entry));
    }
  }
  rankList->Apply(records, user);
  if (date) date->SetText(DateText(post->createdAt));
  // A ranking has several holders, so whose post it is depends on the records and not on the
  // author. One record of the player's is enough, and it outweighs friends' records.
  const bool mine = records.Any([&](const Ref<UserEventRankRecord>& r) { return r->OwnerID == user->objectId; });
  const bool friends =
      !mine && records.Any([&](const Ref<UserEventRankRecord>& r) { return user->IsFriend(r->OwnerID); });
  if (background) {
    background->SetSprite(mine ? "new_social_bg_7" : friends || !post->Global ? "new_social_bg_2" : "new_social_bg_1");
    background->SetColor(!mine && !friends && !post->Global ? kStrangerGrey : Color{1, 1, 1, 1});
  }
  if (nickname) {
    if (mine || friends) nickname->SetColor({1, 1, 1, 1});
    nickname->outline = mine ? myNickOutlineColor : otherNickOutlineColor;
  }
  if (date) date->SetColor(mine ? mySocialDateColor : otherSocialDateColor);
  // Shows the number of likes only and turns the tooltip with the names off.
  if (likeUser) likeUser->Apply(post, false);
  // Up to five first places fit: the strip holds still and its records let a drag through to the feed.
  const bool scrolls = records.Count() >= 6;
  if (rankListScrollView) {
    rankListScrollView->ResetPosition();
    rankListScrollView->SetEnabled(scrolls);
  }
  for (const Handle<UIListItemBase>& row : rankList->GetAllItems()) {
    if (const Handle<Widget> area = row->GetNode()->Get<Widget>()) area->touchable = scrolls;
  }
  // Set on each Apply, so the button goes off once Congratulate has added the like and applied the
  // post again.
  congratBtn->SetInteractable(!HasLiked());
}

bool UIListItemSocialActionRaidRankResult::CanCongrat() const {
  // Reads the button's state, so the answer holds only after Apply. The page relies on it to count
  // and collect the posts for congratulating all at once.
  return congratBtn->GetNode()->IsActive() && congratBtn->IsInteractable();
}

Handle<NewsFeedMenu> UIListItemSocialActionRaidRankResult::Reporter() const {
  // A page set on the row goes before the search through its parents, so the row can report to a
  // feed it does not stand in.
  return NewsFeedMenu ? NewsFeedMenu : SocialActionBase::Reporter();
}

void UIListItemSocialActionRaidRankResult::OnCongrat() { Congratulate(congratBtn, "SocialAction_Global_Congrat"); }

void UIListItem_Social_RaidRank1stRecord::Apply(const Ref<UserEventRankRecord>& record) {
  UIListItem::Apply(record);
  // The boss number is what is left of the type: "DamageTo3" gives 3. If the rest is not a number,
  // -1 is passed on.
  const int boss = Text::TryParseInt(Text::Replace(record->RankType, "DamageTo", "")).value_or(-1);
  recordViewer->Apply(boss, record);
}
