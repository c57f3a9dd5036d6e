/*
 * Runs the friends page and the player search: it draws the rows, fetches the friend list, and
 * carries out sorting, memos, friend requests, deletion and slot purchases. Rows look up the page
 * or the search above them with GetInParents and pass their taps on, and the page keeps the tapped
 * friend row in selected for the context menu's actions. The player's UserInfo is the shared
 * state: accepted changes to friends, memo and status are written into it, and the rows draw from
 * it. SearchMenu::reqedFriend, read for both screens, says whose request button stays grey.
 */
#include "features/meta/social/friends/friend_menu.h"

#include "battle/model/card_info.h"
#include "core/math_util.h"
#include "core/record_copy.h"
#include "core/server_clock.h"
#include "data/client/rankings/pvp_season.h"
#include "data/master/const_value.h"
#include "data/master/master_pvp.h"
#include "data/master/master_table.h"
#include "data/master/pvp_seasons.h"
#include "data/player/rank_records.h"
#include "data/player/refusal_text.h"
#include "data/player/user_base.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/meta/achievement_manager.h"
#include "features/meta/social/chat/chat_rows.h"
#include "features/meta/social/profile/user_profile_popup.h"
#include "features/online/friends/friend_manager.h"
#include "platform/device/preferences.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/app_services.h"
#include "ui/framework/load_scene.h"
#include "ui/framework/parts/combo_box.h"
#include "ui/framework/parts/pull_to_fetch.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/card_viewer_simple.h"
#include "ui/widgets/membership_count_viewer.h"
#include "ui/widgets/star_count_viewer.h"

using enum EPopupMsg;
using namespace ClientUtil;

namespace {

// OnOpen is what honours this; pulling the list fetches however fresh the last answer is.
constexpr double kRefetchMinutes = 5;
constexpr float kPullPastTop = 70;       // held further down past the top for a second, the list fetches again
constexpr float kPullPastBottom = -100;  // the same up past the bottom
constexpr int kSuggestedRows = 5;

// Fractions are kept, so 36 hours away gives 1.5. The activity text and the rule for deleting both
// go by this number, so they agree on who counts as inactive.
double DaysAway(const UserBase& player) { return (Util::GetServerTime() - player.LastMailFetch).TotalDays(); }

constexpr const char* kPlainLevelDisc = "new_social_btn_replay";

// What every row of a player shows alike: the title, the level on the title's icon or a plain disc, and the
// memberships that run.
template <class Row>
void FillProfile(const UserBase& player, Row& row) {
  row.level->SetText(std::to_string(player.Level));
  const std::string title = player.GetTitle(true);
  row.userTitle->SetText(title);
  row.userTitle->SetActive(!title.empty());
  const std::string icon = player.GetTitleIconName();
  // Sprite and colour are set in both cases, so a row applied again keeps nothing of the earlier
  // player: an icon is drawn in plain white, the disc in the row's own tint.
  row.levelBG->SetSprite(icon.empty() ? kPlainLevelDisc : icon);
  row.levelBG->SetColor(icon.empty() ? row.oldLVBGColor : Color{1, 1, 1, 1});
  row.membershipCountViewer->Init(player);
  // Comes last, because the title may just have been hidden or shown and the memberships refilled,
  // which changes what the grid has to place.
  if (row.grid) row.grid->Reposition();
}

// SendFriendRequest adds an id here once the server accepts the request or says it was already
// sent.
bool WasAsked(const std::string& playerId) { return SearchMenu::reqedFriend.Contains(playerId); }

// Another player's card as they lend it, freshly worked out; a record that names no card of theirs shows none.
void ShowLentCard(const Handle<CardViewerSimple>& viewer, const Ref<CardInfo>& card) {
  viewer->SetActive(IsPlayersCard(card));
  // Also keeps a null card from being used below.
  if (!IsPlayersCard(card)) return;
  card->UpdateBasicInfo(card->RepresentTRSlotIdx, false);
  viewer->Apply(card);
}

// Another player's totals come ready in their record, whereas the player's own row adds them up
// from the cards.
void ShowStars(const Handle<UserStarCountViewer>& viewer, const UserBase& player) {
  viewer->Apply(player.StarCount, player.TrStarCount);
}

// A row's input stands over the text it edits while it takes the keys, and goes once it lets them go.
void ShowWhileEditing(const Handle<class TextInput>& input) {
  input->GetNode()->SetActive(false);
  // The handler outlives this call, so it holds its own handle rather than the reference passed
  // in, and checks it in case the input has gone.
  const Handle<class TextInput> held = input;
  input->onDeselect.Add([held] {
    if (held) held->GetNode()->SetActive(false);
  });
}

// Brings back the input that ShowWhileEditing hid. The submit handlers call it again after a
// refusal, so the typed text isn't lost.
void Edit(const Handle<class TextInput>& input, const std::string& text) {
  input->GetNode()->SetActive(true);
  input->SetText(text, false);
  input->SetFocused(true);
}

// The stored value is the number of a FriendSortEnum entry, so reordering that enum would change
// what a saved choice means.
constexpr const char* kSortPreference = "FRIEND_SORT_INDEX";

}  // namespace

List<Ref<UserBase>> SortedFriends(const List<Ref<UserBase>>& friends, FriendSortEnum order) {
  // Taken once, so that the friends are measured against the same moment while they are compared.
  const DateTime now = Util::GetServerTime();
  List<Ref<UserBase>> sorted = friends;
  if (order == FriendSortEnum::Level) {
    // Tuples compare field by field, so the player's level decides first and the card only breaks
    // ties: of two friends at level 40, one with an IsTr card ranks above one without, whatever
    // the later fields hold. A friend with no card gets the lowest flag and zeros. Both returns
    // must build the same tuple type, since the lambda's return type is deduced.
    const auto strength = [](const Ref<UserBase>& player) {
      const Ref<CardInfo>& card = player->RepresentCard;
      if (!card) return std::tuple{player->Level, false, 0, 0, 0, 0};
      return std::tuple{player->Level, card->IsTr, card->TrLevel, card->level(), card->tier(), card->MasterCardID};
    };
    sorted.SortBy(strength);
    // SortBy leaves the lowest first, so the list is turned round to put the strongest on top.
    sorted.Reverse();
  } else if (order == FriendSortEnum::StarCount) {
    // TrStarCount outweighs StarCount: a friend with 2 and 10 stands above one with 1 and 500.
    sorted.SortBy([](const Ref<UserBase>& player) { return std::pair{player->TrStarCount, player->StarCount}; });
    sorted.Reverse();
  } else {
    // Sorted by time away, so the smallest is already the most recent: an hour ago comes before
    // three days ago, and no reversal is needed.
    sorted.SortBy([&](const Ref<UserBase>& player) { return now - player->LastMailFetch; });
  }
  return sorted;
}

// A card record without an objectId counts as no card, the same as null.
bool IsPlayersCard(const Ref<CardInfo>& card) { return card && !card->objectId.empty(); }

// Opens the card that the row's viewer is drawing. The player passed in is the one using the
// screen, also when the card belongs to a friend or a guest.
void ShowRowCardInfo(const Handle<CardViewerSimple>& viewer, const Ref<UserInfo>& player, IPopupMsgListener* listener) {
  const Ref<CardInfo> card = viewer->ci;
  if (!card) return;
  // Always the card menu, a myth card too: that menu turns a myth card away itself and closes.
  const NodeLike from = viewer->GetNode();
  // Read before the scene loads, so the menu opens on the slot the card had at the tap even if the
  // card changes meanwhile.
  const int trSlot = card->RepresentTRSlotIdx;
  ClientUtil::LoadScene<CardMenu>(
      "CardMenu", [player, card, from, trSlot](Handle<CardMenu> menu) { menu->Open(player, card, from, trSlot); },
      listener);
}

std::string LastActiveText(const UserBase& player, bool asFriend) {
  // The three cases are tried in order. With FriendDisableDays at 7, half an hour gives the text
  // for under an hour, 50 hours gives the text with the number of hours, and 8 days gives the long
  // absence text, with a further note when the player is a friend.
  const double hours = (Util::GetServerTime() - player.LastMailFetch).TotalHours();
  if (hours < 1) return GetLocalStr("LAST_ACTIVE_TIME_BELOW_AN_HOUR");
  if (DaysAway(player) >= MasterTable::Const()->FriendDisableDays) {
    const std::string away = GetLocalStr("LAST_ACTIVE_TIME_OVER_ONE_WEEK");
    return asFriend ? away + " " + GetLocalStr("UNABLE_TO_USE_FRIEND") : away;
  }
  return Format(GetLocalStr("LAST_ACTIVE_TIME"), hours);
}

// The player's own row

void UIListItemFriendSelf::OnCreate() {
  UIListItem::OnCreate();
  ShowWhileEditing(statusInput);
}

void UIListItemFriendSelf::Apply(const Ref<UserInfo>& player) {
  UIListItem::Apply(player);
  user = player;
  nickname->SetText(player->GetNickname());
  FillProfile(*player, *this);
  ShowStatusMsg();
  // The player's own card is found by ID among the cards they hold; if none matches, the viewer is
  // hidden.
  const Ref<CardInfo> own =
      player->allCards.Find([&](const Ref<CardInfo>& card) { return card->ID == player->RepresentCardID; });
  cardViewer->SetActive(own != nullptr);
  if (own) cardViewer->Apply(own);
  cardViewer->onClick = Bind([this] {
    // The page is looked up at the tap, so a row that sits under no FriendMenu ignores it.
    if (const auto menu = GetInParents<FriendMenu>()) menu->ShowMyCardInfo(this);
  });
  // Each card counts one more than its grade: grades 0, 2 and 4 add up to 1 + 3 + 5 = 9 stars.
  // TrGrade is summed in the same way.
  starCountViewer->Apply(player->allCards.Sum([](const Ref<CardInfo>& card) { return card->Grade + 1; }),
                         player->allCards.Sum([](const Ref<CardInfo>& card) { return card->TrGrade + 1; }));
}

void UIListItemFriendSelf::ShowStatusMsg() {
  // The grey prompt is just display: StatusMsg stays empty, so OnStatusMsg opens an empty input
  // and not one holding the prompt.
  const bool empty = user->StatusMsg.empty();
  statusMsg->SetText(empty ? GetLocalStr("ENTER_STATE_MSG") : user->StatusMsg);
  statusMsg->SetColor(empty ? Color{0.5f, 0.5f, 0.5f, 1} : oldColor);
}

void UIListItemFriendSelf::OnStatusMsg() { Edit(statusInput, user->StatusMsg); }

void UIListItemFriendSelf::OnMsgSubmit(const std::string& text) {
  // Held for the answer, so the accepted message goes to the player it was sent for even if the
  // row has been given another one.
  const Ref<UserInfo> player = user;
  player->CallCloudFunction("SetStatusMsg", {{"msgText", text}}, Bind([this, player, text](const CloudResult& result) {
                              // A refusal says nothing: the message in place is the one kept, and the typed one
                              // waits in the input.
                              if (!result.Succeeded()) return Edit(statusInput, text);
                              // Letting go of the focus is what hides the input, through the
                              // handler set in ShowWhileEditing.
                              statusInput->SetFocused(false);
                              player->StatusMsg = text;
                              ShowStatusMsg();
                            }));
}

// Replaces the title icon that FillProfile put behind the level, so it must follow Apply, which
// also sets user; a later Apply puts the title icon back. A record counts just for its own season:
// one from season 11 shows the plain disc in season 12. The season must not be null when the
// player has a record.
void UIListItemFriendSelf::ApplySeasonData(const Ref<PvPSeasonInfo>& season) {
  const Ref<PvPRankRecord> record = user->LastPvPSeasonRecord;
  const Ref<MasterPvPRankTier> tier = record && record->Season == season->Season ? record->GetPvPTier() : nullptr;
  levelBG->SetSprite(tier ? tier->SmallImg : kPlainLevelDisc);
  levelBG->SetColor(tier ? Color{1, 1, 1, 1} : oldLVBGColor);
}

// A friend's row

void UIListItemFriend::Apply(const Ref<UserFriendRelation>& relation) {
  UIListItem::Apply(relation);
  const UserBase& friendInfo = *relation->Friend;
  nickname->SetText(friendInfo.GetNickname());
  FillProfile(friendInfo, *this);
  lastActiveTime->SetText(LastActiveText(friendInfo, true));
  statusMsg->SetText(friendInfo.StatusMsg);
  cardCount->SetText(Format(GetLocalStr("FRIEND_CARD_COUNT"), friendInfo.CardCount));
  // The memo belongs to the player, not to the friend: it is looked up in the player's own map
  // under the friend's objectId.
  memo->SetText(relation->me->Memo.GetOr(friendInfo.objectId).ToString());
  ShowLentCard(cardViewer, friendInfo.RepresentCard);
  cardViewer->onClick = Bind([this] {
    if (const auto menu = GetInParents<FriendMenu>()) menu->ShowFriendCardInfo(this);
  });
  ShowStars(starCountViewer, friendInfo);
}

void UIListItemFriend::OnCreate() {
  UIListItem::OnCreate();
  // Remembered before the memo is recoloured, so that OnMemoSubmit can put the colour back.
  oldColor = memo->color;
  ShowWhileEditing(memoInput);
}

void UIListItemFriend::OnMemoSubmit(const std::string& typed) {
  // The relation and the friend's id are fixed now. Reading data again when the answer comes could
  // store the memo under another friend if the row had been reused.
  const Ref<UserFriendRelation> relation = data;
  const std::string friendId = relation->Friend->objectId;
  relation->me->CallCloudFunction("AddFriendMemo", {{"memoText", typed}, {"friObjId", friendId}},
                                  Bind([this, relation, friendId, typed](const CloudResult& result) {
                                    // A refusal says nothing: the memo in place is the one kept, and the typed one
                                    // waits in the input.
                                    if (!result.Succeeded()) return Edit(memoInput, typed);
                                    memoInput->SetFocused(false);
                                    memo->SetColor(oldColor);
                                    memo->SetText(typed);
                                    // Kept locally too, so the next Apply or OnMemo shows the new
                                    // text without fetching again.
                                    relation->me->Memo.Set(friendId, typed);
                                  }));
}

void UIListItemFriendSelf::ShowProfile() { GetInParents<FriendMenu>()->OnClickMe(this); }

void FriendMenu::ShowMyCardInfo(const Handle<UIListItemFriendSelf>& item) {
  ShowRowCardInfo(item->cardViewer, user, this);
}

void FriendMenu::ShowFriendCardInfo(const Handle<UIListItemFriend>& item) {
  ShowRowCardInfo(item->cardViewer, user, this);
}

void FriendMenu::ShowGuestCardInfo(const Handle<UIListItemGuest>& item) {
  ShowRowCardInfo(item->cardViewer, user, this);
}

// Starts from the stored memo rather than from the label. The page's context menu comes here as
// well, through FriendMenu::OnMemo.
void UIListItemFriend::OnMemo() { Edit(memoInput, data->me->Memo.GetOr(data->Friend->objectId).ToString()); }

void UIListItemFriend::OnClick() { GetInParents<FriendMenu>()->OnClick(this); }

// Another player's row

void UIListItemGuest::Apply(const Ref<UserBase>& player) {
  UIListItem::Apply(player);
  nickname->SetText(player->Nickname);
  FillProfile(*player, *this);
  lastActiveTime->SetText(LastActiveText(*player, false));
  statusMsg->SetText(player->StatusMsg);
  if (cardCount) cardCount->SetText(Format(GetLocalStr("FRIEND_CARD_COUNT"), player->CardCount));
  // A first setting, made without knowing who is looking; UpdateUserInfo narrows it for search
  // results.
  reqBtn->SetInteractable(!WasAsked(player->objectId));
  ShowLentCard(cardViewer, player->RepresentCard);
  cardViewer->onClick = Bind([this] {
    // The same kind of row serves the search results and the page's suggestions, so it asks for
    // the search first and falls back to the page.
    if (const auto search = GetInParents<SearchMenu>()) return search->ShowFriendCardInfo(this);
    if (const auto menu = GetInParents<FriendMenu>()) menu->ShowGuestCardInfo(this);
  });
  ShowStars(starCountViewer, *player);
}

// A search can find the player themselves, who must not be able to send themselves a request. Call
// it after Apply, as it reads data.
void UIListItemGuest::UpdateUserInfo(const Ref<UserInfo>& player) {
  reqBtn->SetInteractable(!WasAsked(data->objectId) && data->objectId != player->objectId);
}

void UIListItemGuest::OnReqFriend() {
  if (const auto search = GetInParents<SearchMenu>()) return search->OnReqFriend(this);
  if (const auto menu = GetInParents<FriendMenu>()) menu->RequestFrom(this);
}

// The profile's request button is as the row's.
void UIListItemGuest::ShowProfile() {
  if (const auto search = GetInParents<SearchMenu>()) return search->OnClickGuest(this);
  GetInParents<FriendMenu>()->OpenUserProfilePopup(data, reqBtn->IsInteractable());
}

void SendFriendRequest(const Ref<UserInfo>& user, const Handle<UIListItemGuest>& row,
                       std::function<void(EPopupMsg, List<Value>)> send) {
  // Switched off before the call, so a second tap can't send the request twice while the answer is
  // pending.
  row->reqBtn->SetInteractable(false);
  // Copied, because by the time of the answer the row may be gone or show somebody else.
  const std::string otherId = row->data->objectId;
  user->CallCloudFunction("FriendRequest", {{"ObjId", otherId}}, [row, otherId, send](const CloudResult& result) {
    // ALREADY_SENT is treated as success: the request stands either way, so the button stays off
    // and the id is noted. Any other refusal gives the button back.
    if (!result.Succeeded() && result.ErrNo() != "ALREADY_SENT") {
      if (row) row->reqBtn->SetInteractable(true);
      return send(RequireToastMsg, {RefusalText(result)});
    }
    if (!SearchMenu::reqedFriend.Contains(otherId)) SearchMenu::reqedFriend.Add(otherId);
    send(RequireToastMsg, {GetLocalStr("FRIEND_REQ_SUCCESS")});
    // Carries the id, so that screens holding other rows of this player can switch their buttons
    // off too.
    send(FriendRequestSent, {otherId});
  });
}

// The page

void FriendMenu::Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& menu) {
  SocialMenuPage::Init(player, menu);
  Apply(player);
}

void FriendMenu::OnOpen() {
  // The lambda in Fetch sets lastFetch without holding the page, so the time is shared by the
  // class and a newly made page respects it too. It moves on success alone: after a failed fetch
  // the next opening tries again, while 4 minutes after a good one nothing is sent.
  if ((DateTime::Now() - lastFetch).TotalMinutes() <= kRefetchMinutes) return;
  // This ends the waiting and not the server call; fetching stays set until the answer, so no
  // second call goes out beside it.
  if (fetchRoutine.IsRunning()) fetchRoutine.Stop();
  fetchRoutine = StartRoutine(Fetch(user));
}

// The answer is taken whenever it comes, also after the routine that waited for it was stopped, and even when the
// page has gone meanwhile: the list is the player's.
Routine FriendMenu::Fetch(Ref<UserInfo> player) {
  if (!player) co_return;
  fetchDone = false;
  // While a call is under way, a further Fetch sends nothing and just waits below for the same
  // answer.
  if (!fetching) {
    fetching = true;
    const Handle<FriendMenu> page = this;
    player->CallCloudFunction("FetchMyFriends", {}, [page, player](const CloudResult& result) {
      const Value list = result.reply.GetOr("FriendList");
      // A refusal or a reply without a list leaves the friends already held as they are.
      if (result.Succeeded() && list.IsList()) {
        player->FriendInfos.Clear();
        for (const Value& record : list.AsList()) {
          if (record.IsMap()) player->FriendInfos.Add(FriendManager::ReadPlayer(record));
        }
        if (page) page->Apply(player);
        lastFetch = DateTime::Now();
        AchievementManager::Instance().OnEvent("FriendCount", player->FriendInfos.Count());
      }
      // Done after a failure too; otherwise the wait below would not end and fetching would block
      // later calls.
      if (page) {
        page->fetching = false;
        page->fetchDone = true;
      }
    });
  }
  co_await Until([this] { return fetchDone; });
}

Routine FriendMenu::ReqFetch(Ref<UserInfo> player) {
  loadingIndicator->SetActive(true);
  // This second is what makes the pull a hold: if the list is let go or moves back sooner, OnFrame
  // drops the routine before Fetch has sent anything.
  co_await Seconds(1);
  co_await Fetch(player);
  // Let go as if the finger had lifted, the pulled list springs back within its ends.
  socialScrollView->OnDragEnd();
  PullToFetch::Hide(*loadingIndicator, *loadingTip);
}

void FriendMenu::OnDragFinished() { PullToFetch::Drop(fetchRoutine, *loadingIndicator, loadingTip.Get()); }

// The list being dragged past one of its ends shows the tip brighter the further it goes; held more than 70 down past
// its top or 100 up past its bottom for a second, it fetches the friends again.
void FriendMenu::OnFrame() {
  if (!socialScrollView || !socialScrollView->IsDragging()) return OnDragFinished();
  const float y = socialScrollView->Overscroll().y;
  PullToFetch::ShowTip(*loadingTip, y, minArea.Get());
  // The limits themselves don't count as pulled far enough: 70 and -100 drop the routine, 71 and
  // -101 let it go on.
  if (y >= kPullPastBottom && y <= kPullPastTop) return PullToFetch::Drop(fetchRoutine, *loadingIndicator);
  // Without this each frame would start the routine anew, and its one second would not run out.
  if (fetchRoutine.IsRunning()) return;
  loadingIndicator->SetLocalPosition({0, PullToFetch::SpinnerPlace(y < 0 ? -260.0f : 240.0f), 0});
  fetchRoutine = StartRoutine(ReqFetch(user));
}

List<Ref<UserFriendRelation>> FriendMenu::GetSortedfriendInfos() {
  // -1 means the saved choice hasn't been read yet, so the preference is looked up once.
  if (friendSortIndex == -1) friendSortIndex = std::max(0, Preferences::GetInt(kSortPreference, 0));
  // A number outside the enum falls back to 0. The test relies on StarCount being the last entry.
  if (friendSortIndex < 0 || friendSortIndex > static_cast<int>(FriendSortEnum::StarCount)) friendSortIndex = 0;
  return SortedFriends(user->FriendInfos, static_cast<FriendSortEnum>(friendSortIndex))
      .Select([&](const Ref<UserBase>& friendInfo) {
        // The row needs both sides, because the memo is held by the player and the rest by the
        // friend.
        const auto relation = New<UserFriendRelation>();
        relation->me = user;
        relation->Friend = friendInfo;
        return relation;
      });
}

void FriendMenu::OnCreate() {
  if (const Handle<ScrollView> view = scroll->Get<ScrollView>())
    view->onDragStarted.Add(BindWeak(&FriendMenu::HideContext));
  context->Show(false);
}

void FriendMenu::Apply(const Ref<UserInfo>& player) {
  user = player;
  // Comes before friendSortBox is set up, since GetSortedfriendInfos also settles friendSortIndex
  // when it is still -1.
  friendList->Apply(GetSortedfriendInfos());
  myInfo->Apply(player);
  // The hub answers at once with the place of each ranked friend among the season's leaders it holds.
  const Ref<PvPSeasonInfo> season = PvPPage::GetCurPvPSeason();
  for (const Ref<UserBase>& friendInfo : player->FriendInfos) {
    const Ref<PvPRankRecord> record = friendInfo->LastPvPSeasonRecord;
    // Just records of the current season are asked about; a friend without one keeps the rank
    // already held.
    if (!record || !season || record->Season != season->Season) continue;
    const Ref<MasterPvPRankTier> tier = record->GetPvPTier();
    if (!tier || tier->MaxRank == -1) continue;
    Send(ReqPvPRank, {record, CallbackObject<int>([record](int position) {
                        // Positions count from 0 and ranks from 1, so position 0 becomes rank 1.
                        // At -1 the friend isn't among the leaders and the rank is left alone.
                        if (position != -1) record->Rank = position + 1;
                      })});
  }
  ShowFriendCount();
  if (friendSortBox) friendSortBox->Init(friendSortIndex);
  HideContext();
  // Leaves out the player, existing friends and those already asked.
  List<Ref<UserBase>> candidates = FriendManager::Instance().goodFriends.Where([&](const Ref<UserBase>& other) {
    return other->objectId != player->objectId && !player->IsFriend(other->objectId) && !WasAsked(other->objectId);
  });
  // Stands before the early return, so the menu's count is updated even when there is nobody to
  // suggest.
  if (const auto menu = father.As<SocialMenu>()) menu->UpdateFriendCount();
  if (candidates.Empty()) return;
  suggested->SetActive(true);
  // Shuffled before the cut, so the five rows shown can differ from one Apply to the next.
  recUserList->Apply(Util::Randomize(candidates).Take(kSuggestedRows));
  suggested->MoveToLast();
  friendList->RePositionGrid();
}

void FriendMenu::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  SocialMenuPage::OnMessage(sender, msg, param);
  // Brings back the list and the top bar that OnSearchFriend hid. The sender is compared, because
  // other popups report their closing here too.
  if (msg == Closed && sender && searchPopup && sender.Get() == static_cast<IPopup*>(searchPopup.Get())) {
    scroll->SetActive(true);
    topUI->SetActive(true);
  }
  if (msg == TextInput && !param.Empty()) SetMemo(param[0].ToString());
  if (msg == NewFriendAdded && GetNode()) Apply(user);
  if (msg == FriendRequestSent) {
    for (const auto& row : recUserList->GetAllItems<UIListItemGuest>()) {
      if (row->data->objectId == param.GetOr(0).ToString()) row->reqBtn->SetInteractable(false);
    }
  }
}

void FriendMenu::SetSortFriendIndex(int num) {
  if (num == friendSortIndex) return;
  friendSortIndex = num;
  friendList->Apply(GetSortedfriendInfos());
}

void FriendMenu::OnDisable() {
  // At -1 the preference was not read, and writing it would overwrite the player's saved choice.
  if (friendSortIndex != -1) Preferences::SetInt(kSortPreference, friendSortIndex);
}

void FriendMenu::RequestFrom(const Handle<UIListItemGuest>& row) {
  // If the page has gone, the messages are dropped, but SendFriendRequest still notes the id.
  SendFriendRequest(user, row, BindWeak([this](EPopupMsg msg, List<Value> param) { Send(msg, param); }));
}

void FriendMenu::OnSearchFriend() {
  scroll->SetActive(false);
  topUI->SetActive(false);
  selected = {};
  HideContext();
  LoadScene<SearchMenu>("SearchMenu", BindWeak([this](Handle<SearchMenu> search) {
                          search->Apply(user);
                          searchPopup = search;
                        }),
                        this);
}

// A friend who has not played for a while may be let go whatever the day's count.
void FriendMenu::Delete(const Ref<UserBase>& friendInfo) {
  const Ref<ConstValue> tunables = MasterTable::Const();
  const bool inactive = DaysAway(*friendInfo) >= tunables->FriendDisableDays;
  // With MaxFriendDeleteCount at 5, a sixth active friend on the same day gets the toast, while an
  // inactive one still goes on to the question.
  if (!inactive && user->DailyFriendDeleteCount >= tunables->MaxFriendDeleteCount) {
    return Toast(GetLocalStr("TOAST_CAN_NOT_DELETE_TODAY"));
  }
  const std::string question = Format(GetLocalStr("DELETE_USER_CONFIRM"), friendInfo->Nickname,
                                      user->DailyFriendDeleteCount, tunables->MaxFriendDeleteCount);
  ShowYesNoPopupBox(question, this, BindWeak([this, friendInfo] {
                      // The friend leaves the player's list even when the page has gone before the answer came.
                      const Ref<UserInfo> player = user;
                      const Handle<FriendMenu> page = this;
                      const Handle<ScenePopupController> menu = father;
                      player->CallCloudFunction("DeleteFriend", {{"objectId", friendInfo->objectId}},
                                                [page, menu, player, friendInfo](const CloudResult& result) {
                                                  if (!result.Succeeded()) return;
                                                  player->FriendInfos.RemoveAll(
                                                      [&](const Ref<UserBase>& held) { return held == friendInfo; });
                                                  // The menu hears of it also when the page has gone.
                                                  if (!page) {
                                                    if (menu) menu->OnMessage(nullptr, FriendDeleted, {friendInfo});
                                                    return;
                                                  }
                                                  page->Send(FriendDeleted, {friendInfo});
                                                  // Takes out the one row instead of rebuilding the
                                                  // list; the cast gives null for rows of another
                                                  // kind, which stay.
                                                  page->friendList->Remove([&](const Handle<UIListItemBase>& row) {
                                                    const auto shown = row.As<UIListItemFriend>();
                                                    return shown && shown->data->Friend == friendInfo;
                                                  });
                                                  page->selected = {};
                                                  page->HideContext();
                                                  page->ShowFriendCount();
                                                });
                    }));
}

void FriendMenu::HideContext() {
  // Leaves selected as it is: OnMemo hides the menu first and then still needs the row.
  if (context->GetNode()->IsActive()) context->Show(false);
}

// A second tap on the same row puts the menu away.
void FriendMenu::OnClick(const Handle<UIListItemFriend>& item) {
  if (!item || item == selected) {
    selected = {};
    return HideContext();
  }
  selected = item;
  const Handle<Node> menu = context->GetNode();
  menu->SetWorldPosition(item->GetNode()->WorldPosition());
  // Added after the world position is set, so the offset is in the menu's local units from the
  // row.
  menu->SetLocalPosition(menu->LocalPosition() + Vec3{50, -40, 0});
  // The menu may still be open for another row, so it is hidden, refilled and then shown again.
  context->Show(false);
  context->Apply(item);
  context->Show(true);
}

void FriendMenu::ShowFriendCount() {
  friendCount->SetText(Format("{0} / {1}", user->FriendInfos.Count(), user->GetMaxFriendCount()));
}

void FriendMenu::OpenUserProfilePopup(const Ref<UserBase>& shown, bool inviteEnable) {
  UserProfilePopup::Open(user, shown, inviteEnable, this);
  if (context->GetNode()->IsActive()) {
    selected = {};
    HideContext();
  }
}

void FriendMenu::OnClickProfileBtn() {
  if (selected) OpenUserProfilePopup(selected->data->Friend, true);
}

void FriendMenu::OnClickMe(const Handle<UIListItemFriendSelf>& item) { OpenUserProfilePopup(item->user, true); }

void FriendMenu::OnMemo() {
  HideContext();
  if (selected) selected->OnMemo();
}

void FriendMenu::SetMemo(const std::string& memo) {
  if (selected) selected->OnMemoSubmit(memo);
}

void FriendMenu::OnDelete() {
  // The menu stays up and the row stays selected through the question; Delete clears both once the
  // server has agreed.
  if (selected) Delete(selected->data->Friend);
}

int FriendMenu::NextFriendSlotPrice() const {
  const Ref<ConstValue> tunables = MasterTable::Const();
  // With a ratio of 10 and a cap of 50, the first extra slot costs 10, the third 30, and the
  // seventh 50 instead of 70.
  return std::min(tunables->ExtraFriendSlotPriceRatio * (user->ExtraFriendSlot + 1), tunables->MaxExtraFriendSlotPrice);
}

void FriendMenu::OnAddFriendSlot() {
  const Ref<ConstValue> tunables = MasterTable::Const();
  if (user->ExtraFriendSlot >= tunables->MaxExtraFriendSlot) return Toast(GetLocalStr("MAX_FRIEND_SLOT"));
  const std::string question = Format(GetLocalStr("ASK_BUY_FRIEND_SLOT2"), NextFriendSlotPrice(), user->ExtraFriendSlot,
                                      tunables->MaxExtraFriendSlot);
  ShowYesNoPopupBox(question, this, BindWeak([this] {
                      // The price of the slot that the player holds when saying yes, which a purchase elsewhere may
                      // have moved on since the question opened.
                      const int price = NextFriendSlotPrice();
                      // When OnUsing returns false the purchase ends here, before the wait box
                      // goes up.
                      if (!user->OnUsing("Cash", price, {.listener = Ref<Object>(this)})) return;
                      Send(WaitBoxOn);
                      user->CallCloudFunction("AddFriendSlot",
                                              {{"Price", price}, {"FriendSlotCount", user->ExtraFriendSlot}},
                                              BindWeak([this](const CloudResult& result) {
                                                // Taken down before the result is looked at, so a
                                                // refusal doesn't leave the wait box standing.
                                                Send(WaitBoxOff);
                                                if (!result.Succeeded()) return Toast(RefusalText(result));
                                                Toast(GetLocalStr("FRIEND_SLOT_ADDED"));
                                                Send(NewUserInfoReceived);
                                              }));
                    }));
}

// The search

void SearchMenu::Apply(const Ref<UserInfo>& player) {
  user = player;
  searchInput->SetFocused(true);
}

void SearchMenu::SearchFriend(const std::string& nickname) {
  // An empty name clears the results and puts the hint back without asking the server.
  if (nickname.empty()) {
    searchList->Apply(List<Ref<UserBase>>());
    desc->SetText(GetLocalStr("LABEL_SEARCH_INPUT_DESC"));
    return;
  }
  StartRoutine(Search(nickname));
}

// The name is taken by value: the routine goes on after the caller has returned, when a reference
// could point to a string that is gone.
Routine SearchMenu::Search(std::string nickname) {
  SendToFather(WaitBoxOn);
  co_await Seconds(1);
  user->CallCloudFunction("SearchUser", {{"Nickname", nickname}}, Bind([this, nickname](const CloudResult& result) {
                            SendToFather(WaitBoxOff);
                            if (!result.Succeeded()) return Toast(RefusalText(result));
                            const Value found = result.reply.GetOr("FriendInfos", List<Value>());
                            searchList->Apply(found.AsList().Select(FriendManager::ReadPlayer));
                            // The rows must exist first, so this follows the list's Apply, which
                            // doesn't tell them who is searching.
                            for (const auto& row : searchList->GetAllItems<UIListItemGuest>())
                              row->UpdateUserInfo(user);
                            desc->SetText(Format(GetLocalStr("CODE_CAN_NOT_FOUND_NAME"), nickname));
                          }));
}

void SearchMenu::OnReqFriend(const Handle<UIListItemGuest>& row) {
  // What came of the request goes to the screen below without a sender.
  SendFriendRequest(user, row, BindWeak([this](EPopupMsg msg, List<Value> param) {
                      if (father) father->OnMessage(nullptr, msg, param);
                    }));
}

void SearchMenu::ShowFriendCardInfo(const Handle<UIListItemGuest>& row) {
  ShowRowCardInfo(row->cardViewer, user, this);
}

void SearchMenu::OnClickGuest(const Handle<UIListItemGuest>& row) {
  UserProfilePopup::Open(user, row->data, row->reqBtn->IsInteractable(), this);
}

void SearchMenu::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  // Once the scene is closed its rows are left alone.
  if (msg != FriendRequestSent || sceneClosed) return;
  for (const auto& row : searchList->GetAllItems<UIListItemGuest>()) {
    // Rows are matched by id, since the request may have been made somewhere other than on the row
    // itself.
    if (row->data->objectId == param.GetOr(0).ToString()) row->reqBtn->SetInteractable(false);
  }
}
