/*
 * Draws the guild's members and its join requests from the player's own copy of the guild, and
 * sends role changes, kicks and answers to requests to the server. Rows pass their button presses
 * to the screen through their listener; a tapped member row becomes the selected one, and the
 * menu's actions work on it. Once the server agrees, the local copy is changed first, then the
 * lists are refilled from it and the parent screen is told. Init must run before the other
 * actions, since they use the player it stores.
 */
#include "features/guild/guild_members.h"

#include "battle/model/card_info.h"
#include "core/server_clock.h"
#include "data/master/master_guild.h"
#include "data/player/guild_info.h"
#include "data/player/refusal_text.h"
#include "data/player/user_base.h"
#include "data/player/user_info.h"
#include "features/guild/guild_permission.h"
#include "features/meta/social/profile/user_profile_popup.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/scroll_view.h"
#include "ui/framework/screen.h"
#include "ui/widgets/star_count_viewer.h"

namespace {

constexpr const char* kNameColor = "33BBFF";

// Both codes mean that the request no longer stands. "AlreadyMember" is left out because
// RequestFailed shows that one under its own text.
bool IsGone(const std::string& error) { return error == "GuildUserNotFound" || error == "NotGuildMember"; }

// The menu names the ordinary member's empty role as "Normal".
std::string RoleText(const std::string& role) {
  return ClientUtil::GetLocalStr(GuildPermissionChecker::RoleKey(role.empty() ? "Normal" : role));
}

}  // namespace

void UIListItemGuildJoinRequest::OnCreate() {
  // Without a backdrop the kept colour stays white and the kept sprite name empty.
  if (!levelBG) return;
  // Read before Show can put a title's icon on the same sprite; read later, that icon could be
  // kept as the scene's own look.
  oriLVBGColor = levelBG->GetColor();
  oriLVBGspritename = levelBG->SpriteName();
}

void UIListItemGuildJoinRequest::Apply(const Ref<GuildUser>& applicant) {
  UIListItem::Apply(applicant);
  const Ref<UserBase>& owner = applicant->Owner;
  GuildOwnerLine::Show(*owner, userTitle, levelBG, oriLVBGspritename, oriLVBGColor, nickname, level);
  // Fame and last login are used unchecked: in this row only the title, the backdrop and the star
  // count may be missing.
  fame->SetText(ToText(owner->GetCurFame()));
  if (starCount) starCount->Apply(owner->StarCount, owner->TrStarCount);
  lastLogin->SetText(LastActiveText(owner->LastMailFetch, Util::GetServerTime()));
}

void UIListItemGuildJoinRequest::OnAccept() {
  // With a listener that is not this screen, the press does nothing.
  if (const Handle<GuildMembers> screen = listener.As<GuildMembers>()) screen->AcceptRequest(this);
}

void UIListItemGuildJoinRequest::OnDelete() {
  if (const Handle<GuildMembers> screen = listener.As<GuildMembers>()) screen->DeleteRequest(this);
}

void UIListItemGuildJoinRequest::OnProfile() {
  if (const Handle<GuildMembers> screen = listener.As<GuildMembers>()) screen->OpenUserProfilePopup(this);
}

void GuildMemberContextMenu::Apply(const Handle<UIListItemGuildUser>& row, const Ref<UserInfo>& user) {
  // The menu's own note of the row. The actions read the screen's selected instead, which OnClick
  // sets together with this one and HideContext clears.
  selected = row;
  const Ref<GuildUser>& member = row->GetData();
  nickname->SetText(member->Owner->GetFullname(kNameColor));
  role->SetText(RoleText(member->Role));
  // A role is offered only when it would change something. An ordinary member, whose role is
  // empty, can become SubMaster or Master; a SubMaster can become Normal or Master; for a Master
  // all three are off.
  normalBtn->SetInteractable(member->Role == "SubMaster");
  subMasterBtn->SetInteractable(member->Role != "SubMaster" && member->Role != "Master");
  masterBtn->SetInteractable(member->Role != "Master");
  // A Master cannot be sent away, nor can players send themselves away.
  kickBtn->SetInteractable(member->Role != "Master" && member->Owner->objectId != user->objectId);
}

// Once shown, the menu's backing takes the height of the buttons shown below the grid's place.
void GuildMemberContextMenu::OnEnable() {
  if (!grid || !background) return;
  int shown = 0;
  for (const Handle<Node>& button : grid->GetNode()->Children()) shown += button->IsActive() ? 1 : 0;
  Get<Widget>()->UpdateLayout();
  // The grid hangs below the top of the menu, so its y is negative and subtracting it adds the
  // space above. Three buttons with the grid at -60 give 50 * 3 + 60 = 210.
  background->SetHeight(kButtonHeight * shown - grid->GetNode()->LocalPosition().y);
}

List<Ref<GuildUser>> GuildMembers::ByFame(const GuildInfo& guild) {
  List<Ref<GuildUser>> members = guild.GetMembers();
  members.SortByDescending([](const Ref<GuildUser>& member) { return member->Owner->GetCurFame(); });
  return members;
}

void GuildMembers::OnCreate() {
  GuildSubMenu::OnCreate();
  context->GetNode()->SetActive(false);
  // The menu is placed once, when the row is tapped, so a scroll would carry the row away from
  // under it.
  scroll->onDragStarted.Add(BindWeak([this] { HideContext(); }));
}

void GuildMembers::Init(const Ref<UserInfo>& player) {
  user = player;
  // Must come before the test below, as it decides whether the tabs are shown.
  UpdateGuildInfo();
  if (tabRoot->IsActive()) {
    // Lowers the top of the list by 30 to make room for the tabs. The area is switched off and on
    // only afterwards, so that it is enabled with the new anchor.
    scrollArea->anchors.top.absolute -= 30;  // y grows upwards
    scrollArea->SetActive(false);
    scrollArea->SetActive(true);
  }
  SelectTab(0);
}

void GuildMembers::UpdateGuildInfo() {
  // Before Init, or for a player without a guild, the lists stay as they are.
  if (!user || !user->GuildInfo) return;
  FillMembers();
  FillRequests();
  for (const Handle<Label>& label : requestBtnText) label->SetText(ClientUtil::GetLocalStr("LABEL_REQ_JOIN_GUILD"));
  // Asked again on each update, since the player's role may have changed. Both lists are filled
  // whatever the answer.
  tabRoot->SetActive(GuildPermissionChecker::Check("AcceptGuildJoinRequest", user));
}

void GuildMembers::FillMembers() {
  memberList->Apply(ByFame(*user->GuildInfo), user, this);
  // A row's Apply receives only the member, so the player is handed over in a second pass, once
  // the rows exist.
  for (const Handle<UIListItemGuildUser>& row : memberList->GetAllItems<UIListItemGuildUser>()) {
    row->UpdateUserInfo(user);
  }
}

void GuildMembers::FillRequests() {
  const List<Ref<GuildUser>> applicants = user->GuildInfo->GetTempMembers();
  requestList->Apply(applicants, user, this);
  joinRequestNoti->SetActive(!applicants.Empty());
}

void GuildMembers::SelectTab(int index) {
  // Drops the selection too, so that no menu action can reach a row on a page being left.
  HideContext();
  for (int i = 0; i < tabPage.Count(); ++i) {
    // The "on" button is the one shown for a tab that is not chosen. With two pages and index 1,
    // button 0 of the first list, button 1 of the second and page 1 are shown. The button lists
    // may be shorter than the pages.
    if (i < tabButtonOn.Count()) tabButtonOn[i]->SetActive(i != index);
    if (i < tabButtonOff.Count()) tabButtonOff[i]->SetActive(i == index);
    tabPage[i]->SetActive(i == index);
  }
}

void GuildMembers::HideContext() {
  context->GetNode()->SetActive(false);
  // With nothing selected, the role, kick and profile actions do nothing until a row is tapped
  // again.
  selected = nullptr;
}

void GuildMembers::OnClick(const Handle<UIListItemGuildUser>& row) {
  // A second tap on the row whose menu is open closes it.
  if (row == selected && context->GetNode()->IsActive()) return HideContext();
  selected = row;
  const Handle<Node> menu = context->GetNode();
  // The row and the menu may have different parents, so the place goes through world space; the
  // menu then stands 50 to the right of it.
  const Vec3 at = menu->Parent()->ToLocal(row->GetNode()->WorldPosition());
  menu->SetLocalPosition(at + Vec3{50, 0, 0});
  // Switched off first so that switching it on runs OnEnable even when the menu moves straight
  // from one row to another; the backing is then sized anew.
  menu->SetActive(false);
  context->Apply(row, user);
  menu->SetActive(true);
}

void GuildMembers::Toast(const std::string& text) { SendToFather(EPopupMsg::RequireToastMsg, {text}); }

void GuildMembers::ChangeRole_Normal() {
  if (selected) ChangeRole(selected->GetData(), "");
}

void GuildMembers::ChangeRole_SubMaster() {
  if (!selected) return;
  const Ref<MasterGuild> level = user->GuildInfo->GetMasterData();
  // Refused before the question is asked: with a limit of 2, a guild that has 2 gets the toast. A
  // guild level without master data is refused as well.
  if (!level || user->GuildInfo->GetSubMasterCount() >= level->MaxSubMaster) {
    return Toast(ClientUtil::GetLocalStr("MaxSubMaster"));
  }
  ChangeRole(selected->GetData(), "SubMaster");
}

void GuildMembers::ChangeRole_Master() {
  if (selected) ChangeRole(selected->GetData(), "Master");
}

void GuildMembers::ChangeRole(const Ref<GuildUser>& member, const std::string& newRole) {
  // An empty role means an ordinary member; anything other than empty or "SubMaster" asks the
  // Master question.
  const std::string question = newRole.empty()          ? "POPUP_CHANGE_ROLE_NORMAL"
                               : newRole == "SubMaster" ? "POPUP_CHANGE_ROLE_SUBMASTER"
                                                        : "POPUP_CHANGE_ROLE_MASTER";
  ClientUtil::ShowYesNoPopupBox(
      ClientUtil::GetLocalStr(question, false, member->Owner->GetFullname(kNameColor)), this,
      BindWeak([this, member, newRole] {
        SendToFather(EPopupMsg::WaitBoxOn);
        user->CallCloudFunction(
            "ChangeGuildUserRole",
            {{"GuildID", user->GuildInfo->objectId}, {"GuildUserID", member->objectId}, {"Role", newRole}},
            Bind([this](const CloudResult& result) {
              // Taken down before the result is looked at, so that a refusal does not leave the
              // wait box up.
              SendToFather(EPopupMsg::WaitBoxOff);
              if (!result.Succeeded()) return Toast(RefusalText(result));
              const Ref<GuildInfo>& guild = user->GuildInfo;
              // One change can touch two people, the target and the player who asked, for instance
              // when the Master role is handed on. An id not found in the guild is passed over,
              // and a role the reply lacks becomes the empty, ordinary one.
              for (const auto& [idKey, roleKey] :
                   {std::pair{"TargetUserId", "TargetUserRole"}, {"RequestUserId", "RequestUserRole"}}) {
                if (const Ref<GuildUser> changed = guild->GetGuildUser(result.reply.GetOr(idKey).ToString())) {
                  changed->Role = result.reply.GetOr(roleKey, "").ToString();
                }
              }
              SendToFather(EPopupMsg::GuildInfoUpdated);
              Toast(ClientUtil::GetLocalStr("TOAST_CHANGE_NICKNAME"));
              FillMembers();
              HideContext();
              // The player's own role may be among those changed, so the menu's buttons are
              // checked against the permissions again. The search includes inactive nodes because
              // HideContext has just switched the menu off.
              for (const Handle<GuildPermissionChecker>& checker :
                   context->GetNode()->GetAllInChildren<GuildPermissionChecker>(Search::WithInactive)) {
                checker->UpdateUI();
              }
            }));
      }));
}

void GuildMembers::Kick() {
  if (!selected) return;
  // Taken out of the row now, as the selection may be cleared before the question or the server is
  // answered.
  const Ref<GuildUser> member = selected->GetData();
  ClientUtil::ShowYesNoPopupBox(ClientUtil::GetLocalStr("POPUP_KICK", false, member->Owner->GetFullname(kNameColor)),
                                this, BindWeak([this, member] {
                                  SendToFather(EPopupMsg::WaitBoxOn);
                                  user->CallCloudFunction(
                                      "KickGuildUser",
                                      {{"GuildID", user->GuildInfo->objectId}, {"GuildUserID", member->objectId}},
                                      Bind([this, member](const CloudResult& result) {
                                        SendToFather(EPopupMsg::WaitBoxOff);
                                        if (!result.Succeeded()) return Toast(RefusalText(result));
                                        // The server is given the id of the guild entry, but the
                                        // local copy removes by the id of its owner.
                                        user->GuildInfo->RemoveUser(member->Owner->objectId);
                                        SendToFather(EPopupMsg::GuildInfoUpdated);
                                        FillMembers();
                                        HideContext();
                                      }));
                                }));
}

void GuildMembers::AcceptRequest(const Handle<UIListItemGuildJoinRequest>& row) {
  const Ref<MasterGuild> level = user->GuildInfo->GetMasterData();
  // A full guild is turned down without a request: 30 members at a limit of 30 already stop here.
  if (!level || user->GuildInfo->GetMembers().Count() >= level->MaxMember) {
    return Toast(ClientUtil::GetLocalStr("ERR_MAX_MEMBERS"));
  }
  // Kept apart from the row, which may show someone else by the time the reply comes.
  const Ref<GuildUser> applicant = row->GetData();
  SendToFather(EPopupMsg::WaitBoxOn);
  // Stops a second press from sending the same request again while this one is on its way.
  row->acceptBtn->SetInteractable(false);
  user->CallCloudFunction("AcceptGuildJoinRequest", {{"GuildUserID", applicant->objectId}},
                          Bind([this, row, applicant](const CloudResult& result) {
                            SendToFather(EPopupMsg::WaitBoxOff);
                            // The row may be gone by now. The button comes back before the result
                            // is tested, so a refused request can be tried again.
                            if (row) row->acceptBtn->SetInteractable(true);
                            if (!result.Succeeded()) return RequestFailed(applicant, result.ErrNo());
                            const Ref<GuildInfo>& guild = user->GuildInfo;
                            if (const Ref<GuildUser> entry = guild->Members.Find([&](const Ref<GuildUser>& kept) {
                                  return kept->objectId == applicant->objectId;
                                })) {
                              // Requests and members are kept in the same list, and this flag
                              // marks a request. Clearing it turns the entry into a member, so
                              // both lists are refilled.
                              entry->TempUser = false;
                            }
                            FillMembers();
                            FillRequests();
                            SendToFather(EPopupMsg::UpdateGuildNoti);
                          }));
}

void GuildMembers::DeleteRequest(const Handle<UIListItemGuildJoinRequest>& row) {
  const Ref<GuildUser> applicant = row->GetData();
  // As with accepting, the button stays off until the reply, but no wait box covers the screen.
  row->deleteBtn->SetInteractable(false);
  user->CallCloudFunction("DeleteGuildJoinRequest", {{"GuildUserID", applicant->objectId}},
                          Bind([this, row, applicant](const CloudResult& result) {
                            if (row) row->deleteBtn->SetInteractable(true);
                            if (!result.Succeeded()) return RequestFailed(applicant, result.ErrNo());
                            user->GuildInfo->RemoveUser(applicant->Owner->objectId);
                            FillMembers();
                            FillRequests();
                            SendToFather(EPopupMsg::UpdateGuildNoti);
                          }));
}

// An ask that was withdrawn, or taken up elsewhere, leaves the list.
void GuildMembers::RequestFailed(const Ref<GuildUser>& applicant, const std::string& error) {
  // A request that is gone gets one shared text; any other error code serves as its own text key.
  Toast(ClientUtil::GetLocalStr(IsGone(error) ? "CANCELED_JOIN_REQUEST" : error));
  // "AlreadyMember" shows its own text but still takes the request off the list. After other
  // errors the row stays.
  if (!IsGone(error) && error != "AlreadyMember") return;
  user->GuildInfo->RemoveUser(applicant->Owner->objectId);
  FillRequests();
}

// Once the profile has opened, a member's menu, still shown, goes with its row's choice.
void GuildMembers::OpenProfile(const Ref<UserBase>& owner, bool ofMember) {
  // The profile loads later, when this screen may have closed, so the callback tests this handle
  // before it touches the menu and holds the player by itself.
  const Handle<GuildMembers> self = this;
  ClientUtil::LoadScene<UserProfilePopup>(
      "UserProfilePopup",
      [self, player = user, owner, ofMember](auto popup) {
        if (owner->RepresentCard)
          owner->RepresentCard->UpdateBasicInfo(owner->RepresentCard->RepresentTRSlotIdx, false);
        // Only a member's profile is given the guild; for someone asking to join it is null.
        popup->OnInit(player, owner, ofMember ? player->GuildInfo : nullptr);
        if (ofMember && self && self->context->GetNode()->IsActive()) self->HideContext();
      },
      this);
}

void GuildMembers::OpenSelectedUserProfilePopup() {
  if (selected) OpenProfile(selected->GetData()->Owner, true);
}

void GuildMembers::OpenUserProfilePopup(const Handle<UIListItemGuildJoinRequest>& row) {
  OpenProfile(row->GetData()->Owner, false);
}
