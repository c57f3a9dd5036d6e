/*
 * Shows a player's mails and friend requests in two lists and carries out what their buttons ask.
 * Rows mostly hand their mail or its id to the page, which calls the server and changes the
 * player's records once the call has succeeded. UpdateMailList fills both lists from user->mails,
 * so a change to those mails shows only after it has run. The page reports changes to the rest of
 * the program by Send. Fetches start from an opening or a held pull and share one routine handle,
 * with two flags that keep a second request from going out while the first is unanswered.
 */
#include "features/meta/social/mail/mail_box_menu.h"
#include "data/player/refusal_text.h"

#include "features/meta/achievement_manager.h"
#include "features/meta/social/friends/friend_menu.h"
#include "features/meta/social/mail/reward_select_box.h"
#include "features/meta/social/profile/user_profile_popup.h"
#include "features/modes/mode_battle.h"
#include "features/shop/purchase_popups.h"

#include "battle/engine/game_master.h"
#include "battle/engine/mode_engines.h"
#include "battle/model/battle_seed.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/card_info.h"
#include "core/record_copy.h"
#include "data/client/game_server_client.h"
#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/master/reward_text.h"
#include "data/player/user_base.h"
#include "data/player/user_info.h"
#include "data/player/user_mail.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/app_services.h"
#include "ui/framework/display/switches.h"
#include "ui/framework/parts/pull_to_fetch.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/card_viewer_simple.h"
#include "ui/widgets/membership_count_viewer.h"
#include "ui/widgets/star_count_viewer.h"

using enum EPopupMsg;
using namespace ClientUtil;

namespace {

// Shared by a claimed mail in Apply and an expired one in UpdateRemainTime, so that both look
// equally spent.
constexpr Color kSpentGray{0.67f, 0.67f, 0.67f, 1};
constexpr double kNoExpiryDays = -730000;  // a mail that never expires is that far in the past
constexpr double kRefetchMinutes = 5;
constexpr float kPullToFetch = 100;  // held further past either end for a second, a list fetches again

// The page handed to the row wins; otherwise the row's parents are searched at the moment of the
// call. The buttons use the result at once, so a row must have been given its page or stand
// beneath one before it can be pressed.
Handle<MailBoxMenu> PageAbove(const Component& row, const Handle<MailBoxMenu>& given) {
  return given ? given : row.GetInParents<MailBoxMenu>();
}

// A mail row whose mail is one of `ids`.
UIList::RowTest MailAmong(const List<std::string>& ids) {
  // The ids are captured by value, so the test does not depend on the caller's list staying alive.
  // A row of another type, or one without data, never matches.
  return [ids](const Handle<UIListItemBase>& row) {
    const auto mailRow = row.As<UIListItemMail>();
    return mailRow && mailRow->data && ids.Contains(mailRow->data->objectId);
  };
}

// "[NewCardEvent]_1001" names card 1001.
std::string NewCardEventText(const std::string& msg) {
  // Only the second part is read as the number. Without an underscore, or with a part that is no
  // number, no card is looked up and the message goes through the ordinary localisation instead.
  const List<std::string> parts = Text::Split(msg, "_");
  const std::optional<int> id = parts.Count() > 1 ? Text::TryParseInt(parts[1]) : std::nullopt;
  const Ref<MasterCard> card = id ? FindByID(MasterTable::Instance().MasterCard, *id) : nullptr;
  return card ? Format(GetLocalStr("MAIL_MESSAGE_NEW_CARD_EVENT"), card->GetName()) : UserMail::GetLocalized({}, msg);
}

std::string MailTitle(const UserMail& mail) {
  // What follows the tag is itself a text key: "[Bonus]SOME_KEY" gives the event label, a space
  // and the text of SOME_KEY.
  if (mail.Title.starts_with("[Bonus]")) {
    return GetLocalStr("LABEL_ONEPLUSONE_EVENT") + " " + GetLocalStr(Text::Replace(mail.Title, "[Bonus]", ""));
  }
  return UserMail::GetLocalized(mail.MulLangTitle, mail.Title);
}

std::string MailMessage(const UserMail& mail) {
  // This tag must be the whole message, while the next one is matched as a prefix because a card
  // number follows it.
  if (mail.Msg == "[RewardsInfo]") return GetRewardsInfoStr(mail.Rewards);
  if (mail.Msg.starts_with("[NewCardEvent]")) return NewCardEventText(mail.Msg);
  return UserMail::GetLocalized(mail.MulLangMsg, mail.Msg);
}

}  // namespace

// Mails

void UIListItemMail::Apply(const Ref<UserMail>& mail) {
  // Also called again on the same row once its mail is claimed; that second pass is what turns
  // over the buttons, the tint and the remaining time.
  UIListItem::Apply(mail);
  if (mail->IsNewUserGiftMail()) {
    GetNode()->SetName("NewUserGiftMail");  // tutorial steps look for it by name
    // Puts the row ahead of its siblings, whatever place the date order of UpdateMailList gave it.
    GetNode()->SetSiblingIndex(0);
  }
  title->SetText(MailTitle(*mail));
  msg->SetText(MailMessage(*mail));
  claimBtn->SetInteractable(!mail->Claimed);
  deleteBtn->SetInteractable(true);
  // A coupon shows the box even with an empty reward list; other mails without rewards show the
  // text-only layout.
  const bool showsReward = mail->Type == "COUPON" || !mail->Rewards.Empty();
  rewardBox->SetActive(showsReward);
  textOnly->SetActive(!showsReward);
  // Several rewards share one package picture; only a single reward is drawn as itself.
  if (mail->Rewards.Count() > 1) {
    rewardBox->SetPackageBox();
  } else if (mail->Rewards.Count() == 1) {
    rewardBox->SetBox(mail->Rewards[0]);
  }
  if (useBtn) useBtn->SetActive(false);
  if (cardViewer) cardViewer->SetActive(false);
  // This ticket is used by entering a battle, so the enter button takes the place of claiming,
  // choosing and deleting.
  if (mail->Type == "LegendArenaDirectTicket") {
    for (const Handle<Button>& hidden : {deleteBtn, claimBtn, selectBoxButton}) hidden->SetActive(false);
    claimed->SetActive(false);
    enterBtn->SetActive(true);
  } else {
    // Unclaimed, a select box offers its own button and other mails the claim button; claimed,
    // either kind offers only deletion. An unclaimed mail therefore gets its delete button only
    // when UpdateRemainTime finds it expired.
    const bool isBox = mail->Type == "RewardSelectBox";
    selectBoxButton->SetActive(isBox && !mail->Claimed);
    claimBtn->SetActive(!isBox && !mail->Claimed);
    deleteBtn->SetActive(mail->Claimed);
    enterBtn->SetActive(false);
    background->SetColor(mail->Claimed ? kSpentGray : Color{1, 1, 1, 1});
    claimed->SetActive(mail->Claimed);
    rewardBox->Acquired(mail->Claimed);
  }
  // Ends the countdown of an earlier Apply first. Left running, it would write over the claimed
  // text at its next tick, or run beside the new countdown. The colour goes back to white because
  // an expired mail may have left it red.
  CancelCalls("remain");
  remain->SetColor(Color{1, 1, 1, 1});
  if (mail->Claimed) {
    remain->SetText(GetLocalStr("LABEL_MAILBOX_CLAIMED"));
  } else {
    StartCountdown();
  }
}

// Runs once without delay and then each second. The name is what lets Apply, OnDisable and the
// expiry itself cancel it.
void UIListItemMail::StartCountdown() {
  Every(0, 1, [this] { UpdateRemainTime(); }).Named("remain");
}

// Resumes what OnDisable cancelled. A row enabled before its first Apply has no data yet, and
// Apply starts the countdown then.
void UIListItemMail::OnEnable() {
  if (data && !data->Claimed) StartCountdown();
}

void UIListItemMail::OnDisable() { CancelCalls("remain"); }

void UIListItemMail::UpdateRemainTime() {
  const TimeSpan left = data->LeftTime();
  // The cast drops the fraction: 4 days 23 hours reads as 4 days, while 3 days 23 hours falls
  // through to the clock below.
  const int days = static_cast<int>(left.TotalDays());
  if (days >= 4) return remain->SetText(Format(GetLocalStr("LABEL_MAILBOX_REMAIN_DAYS"), days));
  if (left.ticks > 0) {
    // Total hours, not the hours of the day, since up to four days are shown without a day count:
    // 3 days, 5 hours and 7 minutes begin as "77 : 07".
    const int64_t hours = static_cast<int64_t>(left.TotalHours());
    return remain->SetText(Format("{0:D2} : {1:D2} : {2:D2}", hours, left.Minutes(), left.Seconds()));
  }
  // From here no time is left, exactly zero included, and the text will not change again, so the
  // ticking ends before either outcome.
  CancelCalls("remain");
  // Must come before the expired look, since both kinds have a negative time left and only the
  // distance tells them apart: -3 days goes on to the red text, -735000 days blanks the label and
  // leaves the buttons alone.
  if (days < kNoExpiryDays) return remain->SetText("");
  remain->SetText(GetLocalStr("LABEL_MAILBOX_EXPIRED"));
  remain->SetColor(Color{1, 0, 0, 1});
  deleteBtn->SetActive(true);
  claimBtn->SetActive(false);
  if (useBtn) useBtn->SetActive(false);
  rewardBox->Acquired(true);
  background->SetColor(kSpentGray);
}

void UIListItemMail::ClaimMailReward() {
  const Handle<MailBoxMenu> page = PageAbove(*this, mom);
  // Row, mail and page are held in locals because the question below may be answered later, when
  // the row could show another mail or be gone.
  const Handle<UIListItemMail> row = this;
  const Ref<UserMail> mail = data;
  const bool legendTicket = mail->Rewards.Any([](const Ref<GeneralReward>& reward) {
    return reward->RewardType == "GachaTicket" && reward->RewardValue == 69;
  });
  // Only a mail with that ticket, for a player who passes OwnsEveryLegend, asks first; nothing is
  // claimed until the question is answered with yes. Other mails are claimed straight away.
  if (legendTicket && OwnsEveryLegend(*page->GetUser())) {
    return ShowYesNoPopupBox(GetLocalStr("mail_receive_HasAllLegendCards"), page,
                             [page, mail, row] { page->ClaimMailReward(mail, row); });
  }
  page->ClaimMailReward(mail, row);
}

void UIListItemMail::OnDelete() { PageAbove(*this, mom)->OnDelete(data->objectId, this); }
void UIListItemMail::ClaimSelectReward() { PageAbove(*this, mom)->OpenRewardSelectBoxPopup(data); }
void UIListItemMail::EnterBattle() { PageAbove(*this, mom)->EnterBattle(data); }

// Friend requests

void UIListItemFriendRequest::Apply(const Ref<UserMail>& mail) {
  UIListItem::Apply(mail);
  deleteBtn->SetInteractable(true);
  acptBtn->SetInteractable(true);
  title->SetText(mail->GetTitle());
  if (msg) msg->SetActive(false);
  remain->SetText(mail->GetRemain());
  const Ref<UserBase> sender = mail->From;
  userName->SetText(sender->Nickname);
  level->SetText(std::to_string(sender->Level));
  const std::string shownTitle = sender->GetTitle(true);
  userTitle->SetText(shownTitle);
  userTitle->SetActive(!shownTitle.empty());
  // The sender's card as a stranger sees it: its look and level, with no growth of its own. A sender without one shows
  // an empty white card.
  const Ref<CardInfo>& lent = sender->RepresentCard;
  const bool hasCard = IsPlayersCard(lent);
  if (cardViewer->jobIcon) cardViewer->jobIcon->SetActive(hasCard);
  if (cardViewer->grade) cardViewer->grade->SetActive(hasCard);
  if (cardViewer->marks) cardViewer->marks->SetActive(hasCard);
  if (hasCard) {
    // A card with IsTr set shows its TrLevel, another its ordinary level.
    cardViewer->Apply(CardInfo::CreateMockCardInfo(0, lent->MasterCardID, lent->IsTr ? lent->TrLevel : lent->level(), 0,
                                                   true, lent->IsTr, lent->SkinID, -1, lent->ShowTRSkin));
  } else {
    if (cardViewer->color) cardViewer->color->SetSprite("CardInner_White");
    if (cardViewer->frame) cardViewer->frame->SetSprite("grade_s_0");
  }
  cardViewer->SetColor(hasCard ? Color{1, 1, 1, 1} : Color{0, 0, 0, 1});
  if (cardViewer->level) cardViewer->level->SetActive(hasCard);
  if (levelBG) {
    // The row's own disc is remembered once, before a title icon can replace it. Read on a later
    // Apply, the previous sender's icon would be taken for the original.
    if (oriSpriteName.empty()) {
      oriLevelBGColor = levelBG->color;
      oriSpriteName = levelBG->SpriteName();
    }
    const std::string icon = sender->GetTitleIconName();
    levelBG->SetSprite(icon.empty() ? oriSpriteName : icon);
    // A title icon is drawn untinted, while the plain disc needs its remembered tint back.
    levelBG->SetColor(icon.empty() ? oriLevelBGColor : Color{1, 1, 1, 1});
  }
  membershipCountViewer->Init(*sender);
  starCountViewer->Apply(sender->StarCount, sender->TrStarCount);
  // Comes last, because the title may just have been hidden and the memberships filled, and both
  // affect the layout.
  if (grid) grid->Reposition();
}

void UIListItemFriendRequest::OnDelete() {
  // Off before the call, so that a second press sends nothing; it comes back only if the server
  // refuses. The id and the page are also taken now, as the answer arrives later and the page may
  // be gone by then.
  deleteBtn->SetInteractable(false);
  const std::string mailId = data->objectId;
  const Handle<MailBoxMenu> page = PageAbove(*this, mom);
  // The refusal goes behind the wait box: the list does not move under the finger until the server has answered.
  GameServerClient::Instance().CallCloudFunc("DeleteUserMail", Bind([this, page, mailId](bool success, Dict&) {
                                               if (!success) return deleteBtn->SetInteractable(true);
                                               if (page) page->MailDeleted(mailId);
                                             }),
                                             {{"objID", mailId}});
}

void UIListItemFriendRequest::OnAcpt() { PageAbove(*this, mom)->OnAcpt(data->objectId, acptBtn); }
void UIListItemFriendRequest::ShowProfile() { PageAbove(*this, mom)->ShowProfile(data->From); }

// The page

void MailBoxMenu::Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& menu) {
  SocialMenuPage::Init(player, menu);
  Apply(player);
}

// Sets the player that the page's other methods work on and shows the mails already at hand,
// without asking the server. A fetch starts in OnOpen or from a pull.
void MailBoxMenu::Apply(const Ref<UserInfo>& player) {
  user = player;
  if (!toggleBtnList.Empty()) OnClickToggleTab(toggleBtnList.First()->Idx);
  UpdateMailList();
}

void MailBoxMenu::OnOpen() {
  if (!user) return;
  // At exactly five minutes the list still counts as fresh; only a longer gap fetches again.
  if ((DateTime::Now() - lastFetch).TotalMinutes() <= kRefetchMinutes) return;
  // Stops the waiting, not a request already sent, so the handle can take the new routine.
  if (fetchRoutine.IsRunning()) fetchRoutine.Stop();
  fetchRoutine = StartRoutine(Fetch(user));
}

// A lesson that hands out its own mail holds the fetch back until it has. The answer is taken whenever it comes,
// also after the routine that waited for it was stopped.
Routine MailBoxMenu::Fetch(Ref<UserInfo> player) {
  if (AppServices::Get().TutorialHoldsMailFetch()) co_return;
  fetchDone = false;
  // While a request is on its way no second one is sent. The new routine has just set fetchDone
  // back to false and is released by the answer to the earlier request.
  if (player->IsLocalUser() && !fetching) {
    fetching = true;
    player->FetchMails(BindWeak([this](const List<Ref<UserMail>>&) {
      fetching = false;
      UpdateMailList();
      Send(MailUpdated);
      // Set when the answer is in, not when the request goes out, so a request that is never
      // answered does not hold off the fetch of the next opening.
      lastFetch = DateTime::Now();
      fetchDone = true;
    }));
  }
  co_await Until([this] { return fetchDone; });
}

Routine MailBoxMenu::ReqFetch(Ref<UserInfo> player) {
  loadingIndicator->SetActive(true);
  // The pause stands before the fetch so that a list let go, or slid back, within that second can
  // still be dropped by OnFrame before the server is asked.
  co_await Seconds(1);
  co_await Fetch(player);
  // Let go as if the finger had lifted, the pulled list springs back within its ends.
  for (const Handle<ScrollView>& view : {socialScrollView, friendScrollView}) {
    if (view) view->OnDragEnd();
  }
  PullToFetch::Hide(*loadingIndicator, *loadingTip);
}

void MailBoxMenu::OnDragFinished() { PullToFetch::Drop(fetchRoutine, *loadingIndicator, loadingTip.Get()); }

// The list being dragged, pulled past one of its ends, shows the tip brighter the further it goes; held more than
// 100 past it for a second, it fetches the mails again.
void MailBoxMenu::OnFrame() {
  // The friends' list is chosen only while it is being dragged. Otherwise the mail list stands in,
  // and the next line ends the frame if that one is not dragged either.
  const Handle<ScrollView> view =
      friendScrollView && friendScrollView->IsDragging() ? friendScrollView : socialScrollView;
  if (!view || !view->IsDragging()) return OnDragFinished();
  const float m = view->Overscroll().y;
  PullToFetch::ShowTip(*loadingTip, m, minArea.Get());
  // The limits themselves are still within: a pull of 100 or -100 only shows the tip, one of 101
  // goes on to fetch.
  if (m >= -kPullToFetch && m <= kPullToFetch) return PullToFetch::Drop(fetchRoutine, *loadingIndicator);
  // A held list gets here each frame, so the running routine is what keeps one pull from starting
  // many.
  if (fetchRoutine.IsRunning()) return;
  // The sign of the pull picks the spinner's end: -140 passes -260 to SpinnerPlace, 140 passes
  // 240.
  loadingIndicator->SetLocalPosition({0, PullToFetch::SpinnerPlace(m < 0 ? -260.0f : 240.0f), 0});
  fetchRoutine = StartRoutine(ReqFetch(user));
}

void MailBoxMenu::OnClickToggleTab(int idx) {
  // Each toggle is told, not just the chosen one, so the others switch off. The match is on Idx,
  // not on the place in the list.
  for (const Handle<ToggleBtnBase>& toggle : toggleBtnList) toggle->OnClicked(toggle->Idx == idx);
}

// Sorts newest first and then splits by type, so both lists keep the date order. The badge, the
// empty notes and the button that deletes all requests follow from the same split and cannot
// disagree with the rows.
void MailBoxMenu::UpdateMailList() {
  List<Ref<UserMail>> mails = user->mails;
  mails.SortByDescending([](const Ref<UserMail>& mail) { return mail->createdAt; });
  const auto isRequest = [](const Ref<UserMail>& mail) { return mail->Type == "FriendRequest"; };
  const List<Ref<UserMail>> requests = mails.Where(isRequest);
  const List<Ref<UserMail>> ordinary = mails.Where([&](const Ref<UserMail>& mail) { return !isRequest(mail); });
  mailList->Apply(ordinary);
  friendMailList->Apply(requests);
  reqFriendNoti->SetActive(!requests.Empty());
  reqFriendNotiNum->SetText(ToText(requests.Count()));
  mailEmpty->SetActive(ordinary.Empty());
  friendEmpty->SetActive(requests.Empty());
  deleteAllFriendRequestBtn->SetActive(!requests.Empty());
}

void MailBoxMenu::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  SocialMenuPage::OnMessage(sender, msg, param);
  // Mails that were fetched other than through this page's Fetch reach the lists by this message.
  if (msg == UserMailFetched) UpdateMailList();
  // The page is hidden while a popup named in hideScenePopNames is open: Opened sets it inactive,
  // Closed active again. Popups with other names leave it as it is.
  if ((msg == Opened || msg == Closed) && sender && hideScenePopNames.Contains(sender->GetName())) {
    GetNode()->SetActive(msg == Closed);
  }
}

// Leaving the page is looking at every mail there is. It also ends the wait for a fetch, whose players' mails may
// never answer.
void MailBoxMenu::OnDisable() {
  fetching = false;
  // Without mails there is no date to take, so lastCheckedMail keeps its value and no message goes
  // out.
  if (!user || user->mails.Empty()) return;
  // The latest date is searched for rather than read from the first mail, so the order of
  // user->mails does not matter.
  DateTime latest = user->mails[0]->createdAt;
  for (const Ref<UserMail>& mail : user->mails) latest = std::max(latest, mail->createdAt);
  user->lastCheckedMail = latest;
  Send(UpdateMailNoti);
}

// Shared end of deleting, refusing, accepting and entering a battle, called after the server has
// answered. The record is dropped and the message sent even if the page has closed; only the work
// on the lists needs its node.
void MailBoxMenu::MailDeleted(const std::string& mailId) {
  user->mails.RemoveAll([&](const Ref<UserMail>& mail) { return mail->objectId == mailId; });
  // Written with its enum because inside this class the plain name means this method.
  Send(EPopupMsg::MailDeleted);
  if (!GetNode()) return;
  mailList->Remove(MailAmong({mailId}));
  UpdateMailList();
}

void MailBoxMenu::ClaimMailReward(const Ref<UserMail>& mail, const Handle<UIListItemMail>& row) {
  Send(WaitBoxOn);
  // Keeps a second press from claiming twice while the call is out. The wait box is lifted first
  // thing in the answer, so no outcome leaves it standing.
  row->claimBtn->SetInteractable(false);
  user->CallCloudFunction("ClaimMailReward", {{"objID", mail->objectId}, {"LocalizedTitle", mail->GetTitle()}},
                          Bind([this, mail, row](const CloudResult& result) {
                            Send(WaitBoxOff);
                            if (!result.Succeeded()) {
                              Toast(RefusalText(result));
                              // This refusal means that the mail is spent, so the row is redrawn
                              // as claimed. After another refusal the button comes back for a new
                              // try.
                              if (result.ErrNo() == "AlreadyClaimed") {
                                mail->Claimed = true;
                                if (row) row->Apply(mail);
                              } else if (row) {
                                row->claimBtn->SetInteractable(true);
                              }
                              return;
                            }
                            mail->Claimed = true;
                            // Closed meanwhile, the page shows nothing more; the mail is claimed all the same.
                            if (!GetNode()) return;
                            if (row) row->Apply(mail);
                            // Started on the engine's host instead of the page, so the reward
                            // popup's routine is not tied to the page's life.
                            Engine::Current().Host().StartRoutine(
                                ShowRewardPopup(this, result.reply.GetOr("Rewards", List<Value>()).AsList(), {}, {}));
                            if (!father) return;
                            Send(NewUserInfoReceived);
                            Send(MailRewardClaimed);
                            // A reply without the MailBox flag counts as false, and the mails are
                            // then not fetched again.
                            if (result.reply.GetOr("MailBox", false).As<bool>()) Send(FetchUserMail);
                          }));
}

// The row may be gone when the answer comes, so it is tested before its button is given back.
// Success does not need it, since MailDeleted finds the mail by its id.
void MailBoxMenu::OnDelete(const std::string& mailId, const Handle<UIListItemMail>& row) {
  row->deleteBtn->SetInteractable(false);
  user->CallCloudFunction("DeleteUserMail", {{"objID", mailId}}, Bind([this, mailId, row](const CloudResult& result) {
                            if (!result.Succeeded()) {
                              if (row) row->deleteBtn->SetInteractable(true);
                              return;
                            }
                            MailDeleted(mailId);
                          }));
}

void MailBoxMenu::OnAcpt(const std::string& mailId, const Handle<Button>& button) {
  button->SetInteractable(false);
  // A full list is turned down here without a call: with 50 friends of at most 50, the button is
  // given back and the toast says why.
  if (user->FriendInfos.Count() >= user->GetMaxFriendCount()) {
    button->SetInteractable(true);
    return Toast(GetLocalStr("MAX_FRIEND_CNT_EXCEEDED"));
  }
  user->CallCloudFunction("AcceptFriend", {{"MailObjectId", mailId}},
                          Bind([this, mailId, button](const CloudResult& result) {
                            if (!result.Succeeded()) {
                              if (button) button->SetInteractable(true);
                              return Toast(RefusalText(result));
                            }
                            // A call can succeed and still bring a message instead of a friend. It
                            // has to be caught before the reply is read as a player's record; the
                            // mail then stays in the list.
                            if (result.reply.Contains("Msg")) return Toast(GetLocalStr(result.reply["Msg"].ToString()));
                            const Ref<UserBase> newFriend = Util::RecordFrom<UserBase>(Value(result.reply));
                            // Guards against a double entry when the player is already a friend;
                            // the achievement is told the new count only after a real addition.
                            if (!user->IsFriend(newFriend->objectId)) {
                              user->FriendInfos.Add(newFriend);
                              AchievementManager::Instance().OnEvent("FriendCount", user->FriendInfos.Count());
                            }
                            Toast(Format(GetLocalStr("NEW_FRIEND_ADDED"), newFriend->GetNickname()));
                            Send(NewFriendAdded, {newFriend});
                            MailDeleted(mailId);
                          }));
}

// Only asks; the deletion itself is left to _deleteAllFriendRequests once the answer is yes.
void MailBoxMenu::DeleteAllFriendRequests() {
  ShowYesNoPopupBox(GetLocalStr("Desc_Delete_All_Friend_Request"), father,
                    BindWeak([this] { _deleteAllFriendRequests(); }));
}

void MailBoxMenu::_deleteAllFriendRequests() {
  // The ids are fixed before the call, and the same ones are removed after it. A request that
  // arrives in between is neither sent for deletion nor dropped from the list.
  const List<std::string> ids =
      user->mails.Where([](const Ref<UserMail>& mail) { return mail->Type == "FriendRequest"; })
          .Select(&UserMail::objectId);
  if (ids.Empty()) return;
  Send(WaitBoxOn);
  deleteAllFriendRequestBtn->SetInteractable(false);
  user->CallCloudFunction(
      "DeleteUserFriendRequestMails", {{"objIDs", ids}}, Bind([this, ids](const CloudResult& result) {
        Send(WaitBoxOff);
        if (!result.Succeeded()) {
          // The answer may find the page closed, so the node is tested before the button is
          // touched.
          if (GetNode()) deleteAllFriendRequestBtn->SetInteractable(true);
          return Toast(result.ErrNo());  // the server's message as it stands
        }
        user->mails.RemoveAll([&](const Ref<UserMail>& mail) { return ids.Contains(mail->objectId); });
        Send(EPopupMsg::MailDeleted);
        if (!GetNode()) return;
        // Hidden now that no request is left, the button must answer again when the next one comes.
        deleteAllFriendRequestBtn->SetInteractable(true);
        mailList->RemoveAll(MailAmong(ids));
        UpdateMailList();
      }));
}

void MailBoxMenu::OpenRewardSelectBoxPopup(const Ref<UserMail>& mail) {
  if (mail->Type != "RewardSelectBox") return;
  // The popup gets its player and mail through the captures, so its setup does not reach back into
  // the page.
  ClientUtil::LoadScene<RewardSelectBoxPopup>(
      "RewardSelectBoxPopup", [player = user, mail](auto box) { box->Init(player, mail); }, this);
}

void MailBoxMenu::EnterBattle(const Ref<UserMail>& mail) {
  if (mail->Type != "LegendArenaDirectTicket") return;
  // Held as a handle and tested when the question is answered, because the page may have gone by
  // then. Of the mail only the id is kept.
  const Handle<MailBoxMenu> self = this;
  ClientUtil::ShowYesNoPopupBox(GetLocalStr("POPUP_LEGENDARENA_ENTER_INFO_1"), this, [self, id = mail->objectId] {
    if (self) self->SendArenaStartPacket(id);
  });
}

// The ticket pays for the run on the server, which takes the mail with it; the run is the legend arena's own.
void MailBoxMenu::SendArenaStartPacket(const std::string& ticketId) {
  // Goes round the arenas in turn: with 3 of them and 7 runs played, 7 % 3 gives 1. An empty table
  // would mean dividing by zero; the lower bound of 1 gives arena 0 instead.
  const int arenaID = user->LegendArenaPlayedCount % std::max(1, MasterTable::Instance().MasterLegendArena.Count());
  // The loading screen goes up before the call, so the failure branch below has to take it down
  // again.
  Send(ShowBattleLoading, {true, user->Level, "LegendArena", arenaID});
  const Dict params{{"LegendArenaID", arenaID},
                    {"MasterTableStamp", MasterTable::Instance().TimeStamp},
                    {"DirectTicketID", ticketId}};
  user->CallCloudFunction("LegendArenaStartByDT", params, Bind([this, ticketId](const CloudResult& result) {
                            // A refused call leaves an empty value, which is no map, so start
                            // stays null and the failure branch takes over.
                            const Value seed = result.Succeeded() ? result.reply.GetOr("BattleSeedArena") : Value();
                            Ref<BattleSnapShot> start;
                            try {
                              if (seed.IsMap()) {
                                start = GameMaster::GenerateLegendArenaStatus(Util::RecordFrom<BattleSeedArena>(seed));
                              }
                            } catch (const Error& error) {
                              // A seed that cannot be turned into a battle is logged and then
                              // handled like a missing one, with start still null.
                              Log::Exception(error);
                            }
                            // Reached by a refused call, by a missing or unreadable seed, or when
                            // father is gone. If the call itself succeeded there is no server
                            // error to show, so the general battle text is used. The mail stays in
                            // the list.
                            if (!start || !father) {
                              Send(ShowBattleLoading, {false});
                              const std::string error = result.Succeeded() ? "INVALID_BATTLE_INFO" : result.ErrNo();
                              ClientUtil::ShowPopupBox(GetLocalStr(error), this);
                              return;
                            }
                            const auto engine = New<GMArena>();
                            engine->battleOrigin = start;
                            // A deep copy, so that changes to the running battle do not reach the
                            // start kept in battleOrigin.
                            engine->battleStatus = Util::DeepCopy(start);
                            ModeBattle::OpenBattle(engine, this);
                            MailDeleted(ticketId);
                          }));
}

// One profile at a time: a second tap while one is open stacks nothing. The sender has asked already: their profile
// offers no request back, the mail's own accept answers them.
void MailBoxMenu::ShowProfile(const Ref<UserBase>& player) {
  // The handle may outlast the popup's scene, so sceneClosed is asked as well; otherwise a closed
  // profile could block the next one.
  if (curProfilePop && !curProfilePop->sceneClosed) return;
  // The profile is asked for by the sender's id. Its messages are passed on through the page's
  // Send, and the handle that the check above relies on arrives in the second callback.
  UserProfilePopup::Show(user, player->objectId, userProfileInfos, father,
                         BindWeak([this](EPopupMsg msg, List<Value> param) { Send(msg, param); }),
                         BindWeak([this](Handle<UserProfilePopup> popup) {
                           curProfilePop = popup;
                           popup->SetInviteBtnEnable(false);
                         }),
                         true, true);
}
