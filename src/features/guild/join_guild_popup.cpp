/*
 * Shows one guild to a player and lets them join it, or ask to where the guild reviews who joins.
 * Init() fills in the members, skills and buttons and starts the countdown to the time the player
 * may join again. JoinGuild() and RequestJoinGuild's sender, ReqJoinGuild(), check for room before
 * calling the server, and each hands over to the other when the server says the guild uses the
 * other way. Success puts the guild from the reply into `user->GuildInfo`, closes the pop-up and
 * tells its father; other errors end in Failed().
 */
#include "features/guild/join_guild_popup.h"

#include "core/record_copy.h"
#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/master/const_value.h"
#include "data/master/master_guild.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "features/guild/guild_member_row.h"
#include "features/guild/guild_rejoin.h"
#include "features/guild/guild_row.h"
#include "features/guild/guild_skill_rows.h"
#include "ui/framework/screen.h"

void JoinGuildPopup::Init(const Ref<UserInfo>& player, const Ref<GuildInfo>& guild) {
  user = player;
  guildInfo = guild;
  guildInfoViewer->Apply(guild);
  ShowButtons();
  // At the very moment of the rejoin time the buttons are still off; the countdown's callback
  // turns them on.
  const bool free = Util::GetServerTime() > RejoinTime();
  joinBtn->SetInteractable(free);
  reqJoinBtn->SetInteractable(free);
  List<Ref<GuildUser>> members = guild->GetMembers();
  // Highest fame first.
  members.SortByDescending([](const Ref<GuildUser>& member) { return member->Owner->GetCurFame(); });
  memberList->Apply(members);
  if (invenList) {
    invenList->Apply(GuildSkillGroup::All(), user, this);
    // The rows exist only after the list's Apply(), which passes the viewer; InfoMode() then turns
    // each group to the guild on show.
    for (const Handle<UIGuildSkillGroup>& group : invenList->GetAllItems<UIGuildSkillGroup>()) group->InfoMode(guild);
  }
  SelectTab(0);
  RestartRoutine(UpdateTimer(), "UpdateTimer");
}

void JoinGuildPopup::ShowButtons() {
  const bool guildless = !user->HasGuild();
  // A player without a guild can still have a `GuildInfo`: ReqJoinGuild() stores the guild asked
  // there. If that is guild A, A shows the mark of a request made, while another reviewing guild B
  // still offers its request button.
  const std::string requestedId = user->GuildInfo ? user->GuildInfo->objectId : "";
  // The three conditions exclude each other, so at most one of these shows, and none to a player
  // who has a guild.
  joinBtn->SetActive(guildless && !guildInfo->ReviewJoin);
  reqJoinBtn->SetActive(guildless && guildInfo->ReviewJoin && guildInfo->objectId != requestedId);
  requestedJoin->SetActive(guildless && guildInfo->ReviewJoin && guildInfo->objectId == requestedId);
}

DateTime JoinGuildPopup::RejoinTime() const { return GuildRejoin::Time(*user); }

// A tab and its page share an index; an index outside the lists would hide them all.
void JoinGuildPopup::SelectTab(int idx) {
  for (int i = 0; i < tabs.Count(); ++i) tabs[i]->SetActive(i == idx);
  for (int i = 0; i < pages.Count(); ++i) pages[i]->SetActive(i == idx);
}

Routine JoinGuildPopup::UpdateTimer() {
  // Both buttons can be enabled together, because ShowButtons() decides which of them is visible.
  return GuildRejoin::Countdown(timer, RejoinTime(), BindWeak([this] {
                                  joinBtn->SetInteractable(true);
                                  reqJoinBtn->SetInteractable(true);
                                }));
}

bool JoinGuildPopup::HasRoom() {
  const Ref<MasterGuild> level = guildInfo->GetMasterData();
  // With a limit of 30, 29 members pass and 30 do not; a guild whose level data is not found
  // counts as full.
  if (level && guildInfo->GetMembers().Count() < level->MaxMember) return true;
  SendToFather(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr("ERR_MAX_MEMBERS")});
  return false;
}

// The error's name is also the key of its text. Only a guild that no longer exists closes the
// pop-up, after its id has gone to the father.
void JoinGuildPopup::Failed(const std::string& error) {
  SendToFather(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr(error)});
  if (error != "GuildNotFound") return;
  SendToFather(EPopupMsg::GuildNotFound, {guildInfo->objectId});
  Close();
}

void JoinGuildPopup::JoinGuild() {
  if (!HasRoom()) return;
  SendToFather(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction("JoinGuild", {{"GuildID", guildInfo->objectId}}, Bind([this](const CloudResult& result) {
                            SendToFather(EPopupMsg::WaitBoxOff);
                            if (!result.Succeeded()) {
                              // The guild began to review who joins since the list was fetched.
                              if (result.ErrNo() != "UseRequestJoinGuild") return Failed(result.ErrNo());
                              // The guild on show is corrected first, so that the viewer and
                              // buttons match, and the request then goes out without another tap.
                              guildInfo->ReviewJoin = true;
                              guildInfoViewer->Apply(guildInfo);
                              joinBtn->SetActive(false);
                              reqJoinBtn->SetActive(true);
                              return ReqJoinGuild();
                            }
                            // Set before the messages below, so that whoever handles them finds
                            // the new guild on the player.
                            user->GuildInfo = Util::RecordFrom<GuildInfo>(result.reply["GuildInfo"]);
                            Close();
                            SendToFather(EPopupMsg::GoToGuildHome);
                            SendToFather(EPopupMsg::ConnectToGuildRoom);
                            SendToFather(EPopupMsg::GuildChanged);
                          }));
}

void JoinGuildPopup::ReqJoinGuild() {
  if (!HasRoom()) return;
  SendToFather(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction("RequestJoinGuild", {{"GuildID", guildInfo->objectId}},
                          Bind([this](const CloudResult& result) {
                            SendToFather(EPopupMsg::WaitBoxOff);
                            if (!result.Succeeded()) {
                              // The reverse of the case in JoinGuild(): the guild takes members
                              // directly, so the request turns into a join.
                              if (result.ErrNo() != "UseJoinGuild") return Failed(result.ErrNo());
                              guildInfo->ReviewJoin = false;
                              guildInfoViewer->Apply(guildInfo);
                              joinBtn->SetActive(true);
                              reqJoinBtn->SetActive(false);
                              return JoinGuild();
                            }
                            SendToFather(EPopupMsg::RequireToastMsg,
                                         {ClientUtil::GetLocalStr("TOAST_REQUEST_JOIN_GUILD", false, guildInfo->Name)});
                            // Holds the guild asked, whose id ShowButtons() compares to show the
                            // request as made.
                            user->GuildInfo = Util::RecordFrom<GuildInfo>(result.reply["GuildInfo"]);
                            Close();
                            SendToFather(EPopupMsg::ConnectToGuildRoom);
                            // Unlike after a join, the player is not sent to the guild home.
                            SendToFather(EPopupMsg::RequestedJoinGuild);
                          }));
}
