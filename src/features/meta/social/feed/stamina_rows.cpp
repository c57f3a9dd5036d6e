/*
 * Runs the stamina requests of the feed: one row shows a request that friends fill and its author
 * cashes in, the other lets the player post a new one. Each server call switches its button off
 * first and settles the row in a weakly bound callback, which looks the page up again because it
 * may be gone by then. The page gets the toasts, the reward pop-up and the changes to its list,
 * while the cooldown of a new request is counted against server time.
 */
#include "features/meta/social/feed/stamina_rows.h"
#include "core/json_binding.h"

#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/meta/social/feed/news_feed_menu.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/screen.h"

using enum EPopupMsg;
using namespace ClientUtil;

Handle<NewsFeedMenu> UIListItemSocialActionReqStamina::Reporter() const {
  return NewsFeedMenu ? NewsFeedMenu : SocialActionBase::Reporter();
}

// Param holds the stamina asked for as a bare number. Unreadable text gives 0, which UpdateCount
// guards against when it divides.
int UIListItemSocialActionReqStamina::Cap() const { return Text::TryParseInt(data->Param).value_or(0); }

void UIListItemSocialActionReqStamina::Apply(const Ref<SocialPost>& post) {
  SocialActionBase::Apply(post);
  if (desc) desc->SetText(GetLocalStr("SOCIAL_ACTION_DESC_HELP_STAMINA"));
  if (takeBtn) {
    takeBtn->SetActive(IsOwn());
    // There is nothing to take until at least one friend has sent something.
    takeBtn->SetInteractable(!post->GetLikeUsers().Empty());
  }
  if (sendBtn) {
    sendBtn->SetActive(IsFriendsPost());
    sendBtn->SetInteractable(!HasLiked());
  }
  UpdateCount(post->GetLikeUsers().Count(), Cap());
}

// barValue keeps the full ratio, while the bar and the text stop at the cap. If stmPerLike were 5,
// three likes towards a cap of 10 would give a barValue of 1.5, a full bar and "10/10".
void UIListItemSocialActionReqStamina::UpdateCount(int count, int cap) {
  likedCount = count;
  if (likeUser) likeUser->Apply(data, true);
  barValue = cap > 0 ? static_cast<float>(count * stmPerLike) / static_cast<float>(cap) : 0;
  if (staminaBar) staminaBar->SetValue(std::min(barValue, 1.0f), false);
  staminaCount->SetText(Format("{0}/{1}", std::min(count * stmPerLike, cap), cap));
  if (progressIconBG) progressIconBG->SetColor(likedCount != 0 ? progressNonZeroColor : progressZeroColor);
}

void UIListItemSocialActionReqStamina::OnSend() {
  sendBtn->SetInteractable(false);
  // The callback holds on to the post that the call was made for, since the row's data may have
  // changed before the answer comes.
  const Ref<SocialPost> post = data;
  user->CallCloudFunction(
      "SendStamina", {{"postId", post->objectId}}, BindWeak([this, post](const CloudResult& result) {
        const Handle<class NewsFeedMenu> page = Reporter();
        if (!result.Succeeded()) {
          sendBtn->SetInteractable(true);
          if (!page) return;
          page->OnMessage(nullptr, RequireToastMsg, {GetLocalStr("SEND_FAIL_MAYBE_FINISHED")});
          // Any refusal takes the request off the page's list, in line with the toast that it may
          // have finished.
          page->reqStaminaList->Remove(Value(post));
          return;
        }
        // The like has to be added first, because UpdateCount fills the reaction counter from the
        // post's own list.
        post->AddLike(user);
        UpdateCount(likedCount + 1, Cap());
        if (!page) return;
        page->OnMessage(nullptr, NewUserInfoReceived, {});
        page->OnMessage(
            nullptr, RequireToastMsg,
            {Format(GetLocalStr("FRIEND_POINT_EARNED_FROM_GIVING"), result.reply.GetOr("FriendPoint").ToString())});
        page->UpdateNoti();
      }));
}

void UIListItemSocialActionReqStamina::OnTake() {
  const Handle<class NewsFeedMenu> page = Reporter();
  // The checks run from refusal to consent: full stamina blocks, an empty request only switches
  // the button off, a filled one is taken at once, and a partly filled one asks first. If
  // stmPerLike were 5 and the cap 20, four likes would be taken straight away and three would
  // bring up the question.
  if (user->CurStamina() >= user->CurMaxStamina()) {
    if (page) page->OnMessage(nullptr, RequireToastMsg, {GetLocalStr("BLOCK_STAMINA_FULL")});
    return;
  }
  if (data->GetLikeUsers().Empty()) return takeBtn->SetInteractable(false);
  if (likedCount * stmPerLike >= Cap()) return _Take();
  ShowYesNoPopupBox(GetLocalStr("ALERT_NOT_FULL_STAMINA"), page, BindWeak(&UIListItemSocialActionReqStamina::_Take));
}

void UIListItemSocialActionReqStamina::_Take() {
  takeBtn->SetInteractable(false);
  const Ref<SocialPost> post = data;
  user->CallCloudFunction(
      "TakeStamina", {{"postId", post->objectId}}, BindWeak([this, post](const CloudResult& result) {
        const Handle<class NewsFeedMenu> page = Reporter();
        if (!result.Succeeded()) {
          // Goes back to the rule that Apply uses, not simply to on.
          takeBtn->SetInteractable(!post->GetLikeUsers().Empty());
          if (page) page->OnMessage(nullptr, RequireToastMsg, {RefusalText(result)});
          return;
        }
        if (!page) return;
        const Value reward = result.reply.GetOr("Reward");
        // The pop-up runs on the engine's host and not on this row, whose post is removed just
        // below.
        Engine::Current().Host().StartRoutine(ShowRewardPopup(
            page, List<Value>{reward}, GetLocalStr(reward.IsMap() ? reward.Get("Name").ToString() : "")));
        // The writer decides anew from StaminaPostId whether the player may ask again.
        page->staminaRequestWriter->Apply(user);
        page->RemovePost(post);
        page->OnMessage(nullptr, NewUserInfoReceived, {});
      }));
}

// The writer

Handle<NewsFeedMenu> UIListItemSocialActionWriteReqStamina::Page() const {
  return NewsFeedMenu ? NewsFeedMenu : GetInParents<class NewsFeedMenu>();
}

void UIListItemSocialActionWriteReqStamina::Apply(const Ref<UserInfo>& player) {
  user = player;
  // A player with a request already posted sees no writer, and its clock stops with it.
  if (!player->StaminaPostId.empty()) {
    CancelCalls("tick");
    GetNode()->SetActive(false);
    return;
  }
  GetNode()->SetActive(true);
  // Apply can run again while the clock is ticking; without this, a second one would run beside
  // the first.
  CancelCalls("tick");
  Every(1, 1, [this] { timeUpdate(); }).Named("tick");
  // Fills the button and the text at once instead of leaving them stale until the first tick.
  timeUpdate();
}

void UIListItemSocialActionWriteReqStamina::timeUpdate() {
  const TimeSpan left = user->NextStaminaAvailable - Util::GetServerTime();
  // The moment itself still counts as waiting: the button opens once the time left is below zero.
  const bool ready = left.ticks < 0;
  btn->SetInteractable(ready);
  remainTime->SetText(ready ? "" : Format(GetLocalStr("WAIT_TO_USE"), GetRemainTimeStr(left, false, false)));
}

void UIListItemSocialActionWriteReqStamina::OnRequest() {
  if (!user) return;  // the feed has not reached the stamina requests yet (its first look may go unanswered)
  btn->SetInteractable(false);
  user->CallCloudFunction("StaminaRequest", {}, BindWeak([this](const CloudResult& result) {
                            if (!result.Succeeded()) return btn->SetInteractable(true);
                            // The reply carries the post as JSON text inside a string, so it is
                            // parsed a second time.
                            const Ref<SocialPost> post =
                                Util::DeserializeJson<SocialPost>(result.reply.GetOr("post").ToString());
                            const Handle<class NewsFeedMenu> page = Page();
                            if (!post || !page) return;
                            page->AddPost(post);
                            // Puts the writer in the state that Apply gives it for a posted
                            // request. The grid is laid out afterwards, once the row is hidden.
                            CancelCalls("tick");
                            GetNode()->SetActive(false);
                            page->reqStaminaList->RePositionGrid();
                          }));
}
