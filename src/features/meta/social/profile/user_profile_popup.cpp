/*
 * Opens a popup with one player's profile, fills it and sends friend requests from it. Show picks
 * the record: the player's own, a cached one that is still fresh, or one fetched from the server
 * and then cached. All three paths end in Open, which loads the scene and calls OnInit. OnInit
 * fills the widgets and shows the guild it was given or asks the server for it. Own profile and
 * friendship are worked out from me and info, so both must be set before anything else runs.
 */
#include "features/meta/social/profile/user_profile_popup.h"

#include "battle/model/card_info.h"
#include "core/record_copy.h"
#include "data/master/master_table.h"
#include "data/player/guild_info.h"
#include "data/player/refusal_text.h"
#include "data/player/user_base.h"
#include "data/player/user_info.h"
#include "features/guild/guild_mark_viewer.h"
#include "features/guild/join_guild_popup.h"
#include "features/meta/social/friends/friend_menu.h"
#include "features/online/friends/friend_manager.h"
#include "platform/scene/clock.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/menu_card_viewer.h"
#include "ui/widgets/membership_count_viewer.h"
#include "ui/widgets/star_count_viewer.h"

using enum EPopupMsg;
using namespace ClientUtil;

bool UserProfilePopup::IsOwn() const { return me->objectId == info->objectId; }
bool UserProfilePopup::IsFriend() const { return me->IsFriend(info->objectId); }

void UserProfilePopup::OnInit(const Ref<UserInfo>& player, const Ref<UserBase>& shown, const Ref<GuildInfo>& guild) {
  me = player;
  info = shown;
  const std::string title = info->GetTitle(true);
  userTitle->SetText(title);
  userTitle->SetActive(!title.empty());
  const std::string icon = info->GetTitleIconName();
  levelBG->SetSprite(icon.empty() ? "new_myhome_btn_bottom2" : icon);
  levelBG->SetColor({1, 1, 1, 1});
  nickname->SetText(info->Nickname);
  message->SetText(info->StatusMsg);
  level->SetText(std::to_string(info->Level));
  // The player's own count comes from the live friend list; for others there is only the number in
  // their record.
  const int friends = IsOwn() ? me->FriendInfos.Count() : info->FriendCnt;
  friendState->SetText(Format("{0}/{1}", friends, info->GetMaxFriendCount()));
  chainLogin->SetText(ClientUtil::DaysText(info->ChainLogin));
  // A profile that the server knows no activity of carries the empty date, which is no day to show.
  const bool active = info->LastMailFetch > DateTime::Min();
  lastLoginDate->SetText(active ? info->LastMailFetch.ToLocalTime().ToString("d") : "");
  totalCardCnt->SetText(Format(GetLocalStr("CODE_SUMMON_COUNT_SIMPLE"), info->CardCount));
  const int achievements = MasterTable::Instance().MasterAchievement.Count();
  // Ids beyond the master table are not counted: with 50 achievements, the rewarded ids 3, 49 and
  // 60 show as 2/50.
  const int rewarded = info->RewardedAchievement.Count([&](int id) { return id < achievements; });
  achievementProgress->SetText(Format("{0}/{1}", rewarded, achievements));
  starViewer->Apply(info->StarCount, info->TrStarCount);
  ShowRepresentCard();
  membershipCountViewer->Init(*info);
  if (reportBtn) reportBtn->SetActive(false);
  // On another player's profile exactly one of these two is visible; on the player's own, neither.
  inviteBtn->SetActive(!IsOwn() && !IsFriend());
  alreadyFriend->SetActive(!IsOwn() && IsFriend());
  // guildBG stands while the guild is not known, guildButton once there is one and noGuild when
  // the reply holds none. A failed call leaves guildBG up.
  guildBG->SetActive(true);
  noGuild->SetActive(false);
  guildButton->SetActive(false);
  if (guild) return ShowGuild(guild);
  me->CallCloudFunction("FetchGuildInfo", {{"gameUserObjID", info->objectId}}, Bind([this](const CloudResult& result) {
                          if (!result.Succeeded()) return Log::Error("FetchGuildInfo: {0}", result.ErrNo());
                          // A successful reply without a GuildInfo map is the answer "no guild",
                          // not an error.
                          if (const Value found = result.reply.GetOr("GuildInfo"); found.IsMap()) {
                            return ShowGuild(Util::RecordFrom<GuildInfo>(found));
                          }
                          guildBG->SetActive(false);
                          noGuild->SetActive(true);
                        }));
}

void UserProfilePopup::ShowGuild(const Ref<GuildInfo>& guild) {
  // Kept because ShowJoinGuildPopup needs the record and does nothing until it is here.
  guildInfo = guild;
  if (guildMark) guildMark->Apply(guild->Mark);
  guildName->SetText(Format(GetLocalStr("CODE_LV"), guild->Level) + "  " + guild->Name);
  guildBG->SetActive(false);
  guildButton->SetActive(true);
}

void UserProfilePopup::ShowJoinGuildPopup() {
  if (!guildInfo) return;
  LoadScene<JoinGuildPopup>(
      "JoinGuildPopup", [player = me, guild = guildInfo](auto popup) { popup->Init(player, guild); }, this);
}

// The player's own card is the one they hold; another player's comes with their profile, worked out afresh.
void UserProfilePopup::ShowRepresentCard() {
  Ref<CardInfo> card = info->RepresentCard;
  if (IsOwn()) card = me->allCards.Find([&](const Ref<CardInfo>& held) { return held->ID == me->RepresentCardID; });
  representCard->SetActive(IsPlayersCard(card));
  if (!IsPlayersCard(card)) return;
  // Runs before Apply so that the viewer is handed a card whose values are already updated.
  if (!IsOwn()) card->UpdateBasicInfo(card->RepresentTRSlotIdx, false);
  representCard->Apply(card, card->RepresentTRSlotIdx);
}

// Changes only whether the button reacts; whether it is visible was settled in OnInit.
void UserProfilePopup::SetInviteBtnEnable(bool enable) { inviteBtn->SetInteractable(enable); }

void UserProfilePopup::SendReqFriend() {
  if (IsOwn() || IsFriend()) return;
  // Disabled before the call goes out, so a second tap cannot send another request while the first
  // is pending. It is enabled again only when the request is refused.
  inviteBtn->SetInteractable(false);
  // Copied so that the reply is booked for the player who was asked, whatever info holds by then.
  const std::string otherId = info->objectId;
  me->CallCloudFunction("FriendRequest", {{"ObjId", otherId}}, Bind([this, otherId](const CloudResult& result) {
                          // ALREADY_SENT is handled as a success: the request exists, so the
                          // button stays disabled and the player is noted as asked.
                          if (!result.Succeeded() && result.ErrNo() != "ALREADY_SENT") {
                            if (!sceneClosed) inviteBtn->SetInteractable(true);
                            return Toast(RefusalText(result));
                          }
                          // The list is shared through SearchMenu, and the check keeps each id in
                          // it once.
                          if (!SearchMenu::reqedFriend.Contains(otherId)) SearchMenu::reqedFriend.Add(otherId);
                          Toast(GetLocalStr("FRIEND_REQ_SUCCESS"));
                          Send(FriendRequestSent, {otherId});
                        }));
}

void UserProfilePopup::Open(const Ref<UserInfo>& player, const Ref<UserBase>& shown, bool inviteEnabled,
                            const PopupListener& listener, Opened opened, const Ref<GuildInfo>& guild) {
  LoadScene<UserProfilePopup>(
      "UserProfilePopup",
      [player, shown, inviteEnabled, opened, guild](auto popup) {
        // The order matters: OnInit sets the records and fills the widgets, the button's state
        // follows, and the opened callback comes last so that it meets a filled popup. The guild
        // may still be on its way at that point.
        popup->OnInit(player, shown, guild);
        popup->SetInviteBtnEnable(inviteEnabled);
        if (opened) opened(popup);
      },
      listener);
}

void UserProfilePopup::Show(const Ref<UserInfo>& player, const std::string& playerId, const Cache& cache,
                            const PopupListener& listener, std::function<void(EPopupMsg, List<Value>)> send,
                            Opened opened, bool waitBox, bool refusalAsItComes) {
  // The player's own record is at hand, so neither cache nor server is asked, and the invite
  // button is passed as disabled.
  if (playerId == player->objectId) return Open(player, player, false, listener, opened, player->GuildInfo);
  const double now = FrameClock::RealNow();
  // An entry stamped at 100 seconds is used up to and including 400. An older one is not removed
  // here; the next successful fetch replaces it.
  if (const Ref<UserProfileCache>* held = cache->Find(playerId); held && !(*held)->IsExpired(now)) {
    // No guild is passed along, so even a cached profile asks the server for the guild again.
    return Open(player, (*held)->userInfo, true, listener, opened);
  }
  if (waitBox) send(WaitBoxOn, {});
  // The callback holds its own share of the cache, which keeps the map alive until the reply is
  // in.
  player->CallCloudFunction(
      "GetUserProfileInfo", {{"gameUserObjID", playerId}},
      [cache, player, playerId, listener, send, opened, waitBox, refusalAsItComes](const CloudResult& result) {
        // Taken down before the result is looked at, so a refusal does not leave the wait box
        // standing.
        if (waitBox) send(WaitBoxOff, {});
        if (!result.Succeeded()) {
          // A refusal is not cached, so the next Show for this player asks the server again.
          return send(RequireToastMsg, {refusalAsItComes ? result.ErrNo() : RefusalText(result)});
        }
        const Ref<UserBase> shown = FriendManager::ReadPlayer(result.reply.GetOr("UserInfo"));
        const auto entry = New<UserProfileCache>();
        // Stamped when the reply arrives, so the time spent waiting does not count against its
        // freshness.
        entry->timeStamp = FrameClock::RealNow();
        entry->userInfo = shown;
        cache->Set(playerId, entry);
        Open(player, shown, true, listener, opened);
      });
}
