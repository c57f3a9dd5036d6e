/*
 * Runs the guild's home screen: Init fills the header, log, check-in, quest and battle, while Open
 * and Close ask the father screen to change its top bar and broadcaster and to change them back.
 * The Show methods here open the guild's other screens through ShowChild. Messages from those
 * screens arrive in OnMessage, which refreshes the header, fades or covers the home, or hides it
 * while another screen stands over it. What is shown comes from `user`, so a change in the guild
 * appears once UpdateGuildInfo runs again.
 */
#include "features/guild/guild_home.h"

#include "core/record_copy.h"
#include "data/player/guild_battle_records.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/guild/guild_attendance.h"
#include "features/guild/guild_mark_viewer.h"
#include "features/guild/guild_permission.h"
#include "features/guild/guild_quest_viewer.h"
#include "features/guild/guild_rank_menu.h"
#include "features/guild/guild_row.h"
#include "platform/device/preferences.h"
#include "platform/scene/tween.h"
#include "ui/framework/screen.h"

namespace {

// GuildChat keeps its fold under the same key with the same kind of value, so folding in either
// place counts for both.
constexpr const char* kFoldedNotice = "LAST_GUILD_NOTICE";

}  // namespace

void GuildHome::Init(const Ref<UserInfo>& player, const Ref<MasterWorldMapToken>& record, bool locked) {
  if (!player->HasGuild()) return Close();  // an applicant has no home yet
  // The steps below read `user`, not `player`, so the base's Init has to go first.
  GameModMenu::Init(player, record, locked);
  UpdateGuildInfo();
  InitLog();
  UpdateAttendanceUI();
  InitQuest();
  FetchGuildQuestRank();
  user->FinishGuildQuest();
  user->GuildBattleSeasonEnd();
  InitGuildBattle();
}

void GuildHome::Open(const PopupListener& listener) {
  GameModMenu::Open(listener);
  if (!father) return;
  SendToFather(EPopupMsg::ShowGachaBroadcaster, {false});
  SendToFather(EPopupMsg::TopBarExtra, {true, List<Value>{"Fame", "GuildPoint"}});
}

void GuildHome::Close() {
  // Read before the base closes the screen. Close can be called on a home that is not open, as
  // Init does for a player without a guild, and then the father must not be told to undo what Open
  // did not send.
  const bool wasOpen = !sceneClosed;
  if (wasOpen) HideContextMenu();
  GameModMenu::Close();
  if (!wasOpen || !father) return;
  SendToFather(EPopupMsg::ShowGachaBroadcaster, {true});
  SendToFather(EPopupMsg::TopBarExtra, {false});
}

void GuildHome::UpdateGuildInfo() {
  if (!user || !user->HasGuild()) return;
  const Ref<GuildInfo>& guild = user->GuildInfo;
  guildInfoViewer->Apply(guild);
  if (guildMark) guildMark->Apply(guild->Mark);
  UpdateNoti();
  const bool hasNotice = !guild->Notice.empty();
  const bool folded = Preferences::GetString(kFoldedNotice, "") == guild->Notice;
  // The same rule as GuildChat::RefreshNotice. The two share the stored text, so they have to
  // change together.
  noticeRoot->SetActive(hasNotice && !folded);
  noticeOffRoot->SetActive(hasNotice && folded);
  notice->SetText(ClientUtil::GetLocalStr("PREFIX_GUILD_NOTICE") + " " + guild->Notice);
  ShowGuildBattleTimer(user);
}

void GuildHome::UpdateNoti() {
  const Ref<GuildInfo>& guild = user->GuildInfo;
  // Lit while the guild's seed differs from the player's last one: 7 against 6 shows the mark, 7
  // against 7 hides it.
  if (supplyNoti) supplyNoti->SetActive(guild->CurrentSupplySeed != user->LastGuildSupplySeed);
  if (guildMemberNoti) {
    // Seen only by those who may accept a request, and only while someone waits for an answer.
    guildMemberNoti->SetActive(GuildPermissionChecker::Check("AcceptGuildJoinRequest", user) &&
                               !guild->GetTempMembers().Empty());
  }
}

// A folded notice stays folded on later visits until its text changes.
void GuildHome::CloseNotice() {
  HideContextMenu();
  noticeRoot->SetActive(false);
  noticeOffRoot->SetActive(true);
  Preferences::SetString(kFoldedNotice, user->GuildInfo->Notice);
}

// Only the nodes change. The stored text remains, so an unchanged notice folds again at the next
// UpdateGuildInfo, such as after GuildInfoUpdated.
void GuildHome::OpenNotice() {
  HideContextMenu();
  noticeRoot->SetActive(true);
  noticeOffRoot->SetActive(false);
}

void GuildHome::UpdateAttendanceUI() {
  const bool attended = GuildAttendance::AttendedToday(*user);
  attendanceBtn->SetActive(!attended);
  chatInput->SetActive(attended);
}

void GuildHome::UpdateDoubleMemberMark() {
  if (doubleMemberMark) doubleMemberMark->SetActive(user->IsDoubleMember());
  if (membershipIcon) membershipIcon->SetSprite(user->GetMembershipBonusIcon("button_icon_13"));
}

void GuildHome::GuildAttendance() {
  if (GuildAttendance::OffersAd(*user)) {
    return ClientUtil::LoadScene<GuildAttendanceAdPopup>(
        "GuildAttendanceAdPopup", [player = user](auto popup) { popup->Init(player); }, this);
  }
  attendanceBtn->SetInteractable(false);
  // Either outcome turns the button on and redraws the header and the check-in; a refusal adds its
  // toast, sent through the home's own OnMessage.
  GuildAttendance::Attend(user, true, this, this, BindWeak([this](const CloudResult& result) {
                            if (!result.Succeeded())
                              OnMessage(nullptr, EPopupMsg::RequireToastMsg, {RefusalText(result)});
                            attendanceBtn->SetInteractable(true);
                            UpdateGuildInfo();
                            UpdateAttendanceUI();
                          }));
  // The advertisement that the memberships spare the player, told once the call is out; the toast names no screen.
  if (father) father->OnMessage(nullptr, EPopupMsg::ShowAdRemovedToast, {"GuildAttendance"});
}

// Screens of the guild that are open show what the room has changed.
void GuildHome::RefreshChildren(const List<std::string>& screens) {
  // Goes over a copy, so that a screen which opens or closes another while it refreshes does not
  // disturb the loop.
  for (const Handle<IPopup>& popup : List(GetPopups())) {
    const Handle<ScenePopupController> screen = popup.As<ScenePopupController>();
    if (!screen || !screens.Contains(screen->GetName())) continue;
    // The member list is brought up to date through its own method; the others are filled anew by
    // Init, with the same argument that ShowChild gave them.
    if (screen->GetName() == "GuildMembers") {
      screen->GetNode()->CallByName("UpdateGuildInfo");
    } else {
      screen->GetNode()->CallByName("Init", {user});
    }
  }
}

// A scene that the game lacks is reported by the loader; one let go because the home closed while it loaded is not.
void GuildHome::ShowChild(const std::string& scene, List<Value> arguments) {
  ClientUtil::ScreenRequest request =
      ClientUtil::ScreenRequest::For<ScenePopupController>(scene, {}, Handle<GuildHome>(this));
  // The screen is filled once it has loaded, after ShowChild has returned, so the name and the
  // arguments are captured by copy.
  request.fill = [scene, arguments](Handle<ScenePopupController> screen) {
    if (!screen->GetNode()->CallByName("Init", arguments)) Log::Error("The screen {0} takes no Init", scene);
  };
  ClientUtil::OpenScreen(std::move(request));
}

void GuildHome::ShowGuildInfoPopup() { ShowChild("GuildInfoPopup", {user}); }
void GuildHome::ShowGuildMembers() { ShowChild("GuildMembers", {user}); }
void GuildHome::ShowDonateGuildPointPopup() { ShowChild("DonateGuildPointPopup", {user}); }
void GuildHome::ShowGuildShopPopup() { ShowChild("GuildShopPopup", {user}); }
void GuildHome::ShowGuildSupplyPopup() { ShowChild("GuildSupplyPopup", {user}); }
void GuildHome::ShowGuildSkillPopup() { ShowChild("GuildSkillPopup", {user}); }
void GuildHome::ShowGuildBattleRank() {
  // The arguments travel as Values to an Init found by name, so the enum goes as an int.
  ShowChild("GuildRankMenu", {user, static_cast<int>(GuildRankMenu::RankType::Honor)});
}

void GuildHome::FetchGuildBattleOpponentGuildInfo(const Ref<UserInfo>& user, Callback onFinish, Callback onFail) {
  const Ref<GuildBattleMatchRecord> match = user->GuildInfo ? user->GuildInfo->GetMatchRecord() : nullptr;
  // Nothing to ask without a match, or once all opponents are known. The own guild is among the
  // IDs but not among the infos: 4 IDs with 3 infos are complete, with 2 they are not.
  if (!match || match->GuildIDs.Count() == match->OpponentGuildInfos.Count() + 1) {
    if (onFinish) onFinish();
    return;
  }
  const std::string own = user->GuildInfo->objectId;
  List<Value> others;
  for (const std::string& id : match->GuildIDs) {
    if (id != own) others.Add(id);
  }
  // The answer holds the match record and no home, so it still fills the record after the home has
  // closed.
  user->CallCloudFunction("FetchGuildInfos", {{"guildIDs", others}},
                          [match, onFinish, onFail](const CloudResult& result) {
                            if (result.failed) Log::Error(result.error);
                            const Value* guilds = result.failed ? nullptr : result.reply.Find("GuildInfos");
                            // A failed call and a reply without a list end alike: the record keeps
                            // what it had, so a later call asks again.
                            if (!guilds || !guilds->IsList()) {
                              if (onFail) onFail();
                              return;
                            }
                            match->OpponentGuildInfos = guilds->AsList().Select(Util::RecordFrom<GuildInfo>);
                            if (onFinish) onFinish();
                          });
}

void GuildHome::FadeOverlapped(bool covered) {
  for (const Handle<Node>& shown : hideWhenOverlapPopup) {
    if (shown) Tween::Alpha(shown, covered ? 0 : 1, 0.2f);
  }
  // Fading leaves the nodes in the scene, so the buttons are switched off separately.
  for (const Handle<Button>& button : disableWhenOverlapPopup) {
    if (button) button->SetInteractable(!covered);
  }
}

// A quest screen takes the home's column and bottom bar, and its buttons until it closes; a button that was off before
// stays off.
void GuildHome::CoverForQuest(bool covered) {
  for (const Handle<Node>& shown : {chatBox, bottom}) {
    if (shown) Tween::Alpha(shown, covered ? 0 : 1, 0.2f);
  }
  if (covered) {
    for (const Handle<Button>& button : GetNode()->GetAllInChildren<Button>()) {
      // A second covering finds the buttons already off, and must not record that as their own
      // state. With A on and B off, the first covering keeps A true and B false, and the second
      // changes neither entry.
      const bool kept = buttonEnableBackup.Any([&](const auto& entry) { return entry.first == button; });
      if (!kept) buttonEnableBackup.Add({button, button->IsInteractable()});
      button->SetInteractable(false);
    }
    return;
  }
  for (const auto& [button, enabled] : buttonEnableBackup) {
    if (button) button->SetInteractable(enabled);
  }
  // Emptied so that the next covering records the states of its own time. An uncovering with
  // nothing recorded touches no button.
  buttonEnableBackup.Clear();
}

void GuildHome::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  // Read before the base handles the message, as the sender may be let go while it closes. For
  // other messages the name stays empty.
  const std::string senderName =
      sender && (msg == EPopupMsg::Opened || msg == EPopupMsg::Closed) ? sender->GetName() : "";
  GameModMenu::OnMessage(sender, msg, param);
  switch (msg) {
    case EPopupMsg::Opened:
      if (senderName == "GuildBattle") customClose = true;
      if (senderName == "GuildRankMenu") GetNode()->SetActive(false);
      HideContextMenu();
      break;
    case EPopupMsg::Closed:
      if (senderName == "GuildBattle") customClose = false;
      // Compared by identity, not by name: only the battle screens this home holds bring it back.
      // The log is laid out again once its node is active.
      if (sender &&
          ((requestPop && sender == requestPop.Get()) || (guildBattleScene && sender == guildBattleScene.Get()))) {
        GetNode()->SetActive(true);
        guildLogList->RePositionGrid();
      }
      // Asked after the base has dealt with the closing, so the home returns only if no other
      // popup is left.
      if (senderName == "GuildRankMenu") GetNode()->SetActive(GetPopups().Empty());
      if (senderName == "GuildAttendanceAdPopup") UpdateAttendanceUI();
      break;
    case EPopupMsg::GuildSubMenuOpened: FadeOverlapped(true); break;
    case EPopupMsg::GuildSubMenuClosed:
      FadeOverlapped(false);
      guildLogList->RePositionGrid();
      break;
    case EPopupMsg::GuildQuestSubMenuOpened: CoverForQuest(true); break;
    case EPopupMsg::GuildQuestSubMenuClosed: CoverForQuest(false); break;
    case EPopupMsg::RequestGuildMark:
      // The asker sends a callback as the first parameter and gets the viewer through it. If there
      // is no viewer to give, the callback is not called.
      if (!param.Empty() && guildInfoViewer->guildMark) {
        if (const auto answer = param[0].As<CallbackObject<Handle<GuildMarkViewer>>>())
          answer(guildInfoViewer->guildMark);
      }
      break;
    case EPopupMsg::RequestGuildQuestViewer:
      if (!param.Empty() && guildQuest) {
        if (const auto answer = param[0].As<CallbackObject<Handle<GuildQuestViewer>>>()) answer(guildQuest);
      }
      break;
    // Without a parameter the index is -1, the value that `battleSettingIdx` starts with.
    case EPopupMsg::UpdateGBNotiData: UpdateGuildBattleNotiData(param.GetOr(0, -1).To<int>()); break;
    case EPopupMsg::ExitGuildHome: Close(); break;
    case EPopupMsg::GuildInfoUpdated: UpdateGuildInfo(); break;
    case EPopupMsg::GuildSkillUpdated: UpdateNoti(); break;
    default: break;
  }
}
