#include "app/hub/main_menu.h"
#include "app/world_map/tokens/game_content_token.h"
#include "app/world_map/world_map.h"
#include "core/local_text.h"
#include "core/record_copy.h"
#include "core/server_clock.h"
#include "data/master/const_value.h"
#include "data/master/master_guild.h"
#include "data/master/master_table.h"
#include "data/player/chat_info.h"
#include "data/player/guild_battle_records.h"
#include "data/player/guild_info.h"
#include "data/player/user_base.h"
#include "data/player/user_info.h"
#include "features/guild/guild_chat.h"
#include "features/guild/guild_home.h"
#include "features/guild/guild_menu.h"
#include "features/guild/guild_quest_viewer.h"
#include "features/meta/quests/diary_menu.h"
#include "features/meta/social/chat/chat_menu.h"
#include "ui/framework/screen.h"

// What a line of the guild's log does to the player's copy of the guild, and to the hub when the line is about the
// player: sent away, taken in, or turned down.

namespace {

constexpr float kAcceptedToastY = 110;
constexpr float kAcceptedToastSeconds = 5;

std::string Field(const Dict& msg, const char* key) { return msg.GetOr(key).ToString(); }

void Trimmed(List<Ref<ChatInfo>>& logs) {
  const int kept = std::max(0, MasterTable::Const()->MaxCachedChatCount);
  while (logs.Count() > kept) logs.RemoveAt(logs.Count() - 1);
}

// A member as a log line names them, until the next fetch brings the whole profile.
Ref<GuildUser> NamedMember(const std::string& membership, const std::string& playerId, const std::string& nick,
                           bool pending) {
  const Ref<GuildUser> member = New<GuildUser>();
  member->objectId = membership;
  member->createdAt = ServerDateTime::FromServerTime(Util::GetServerTime() - Util::TimeZoneOffset());
  member->TempUser = pending;
  member->Owner = New<UserBase>();
  member->Owner->objectId = playerId;
  member->Owner->Nickname = nick;
  return member;
}

// The guild's skill panels follow a change only of a field named for a buff.
bool TouchesSkills(const Dict& changed) {
  for (const auto& [key, value] : changed) {
    if (key.find("Buff") != std::string::npos) return true;
  }
  return false;
}

}  // namespace

MainMenu::GuildLogCase MainMenu::GuildLogCaseOf(const ChatInfo& log) const {
  const std::string& me = user->objectId;
  const std::string target = Field(log.Msg, "TargetUserId");
  if (target != me) return GuildLogCase::Other;
  if (log.Type == "KickGuildUser") return GuildLogCase::Kicked;
  if (log.Type == "AcceptGuildJoinRequest") return GuildLogCase::Accepted;
  if (log.Type == "DeleteGuildJoinRequest") return GuildLogCase::Refused;
  if (log.Type == "ChangeGuildUserRole" || log.Type == "ChangeGuildMaster") return GuildLogCase::NewRole;
  return GuildLogCase::Other;
}

// A line of the own guild: its changes first, then its place at the top of the log, unless the player has no guild
// left or the line is a request, which the log never shows.
void MainMenu::OnGuildLog(const Ref<ChatInfo>& log) {
  if (!user->GuildInfo) return;
  const Ref<GuildInfo> guild = user->GuildInfo;
  ApplyGuildLogChanges(log);
  if (user->GuildInfo != guild || log->Type == "RequestJoinGuild") return;
  guild->Logs.Insert(0, log);
  Trimmed(guild->Logs);
  if (guildRoomCallback && guildRoomCallback->onAddChat) guildRoomCallback->onAddChat({log}, true);
  if (const Handle<ChatMenu> chat = chatMenu.As<ChatMenu>()) chat->UpdateNoti();
}

// The whole recent log, on entering the room: it is not applied, only kept and shown.
void MainMenu::OnGuildLogs(const List<Ref<ChatInfo>>& newestFirst, bool ownGuild) {
  if (ownGuild && user->GuildInfo) {
    user->GuildInfo->Logs = newestFirst;
    Trimmed(user->GuildInfo->Logs);
  }
  if (guildRoomCallback && guildRoomCallback->onAddChat) guildRoomCallback->onAddChat(newestFirst, false);
  if (const Handle<ChatMenu> chat = chatMenu.As<ChatMenu>()) chat->UpdateNoti();
}

void MainMenu::ApplyGuildLogChanges(const Ref<ChatInfo>& log) {
  GuildInfo& guild = *user->GuildInfo;
  const Dict& msg = log->Msg;
  const std::string& type = log->Type;
  bool members = false;
  if (type == "JoinGuild" || type == "RequestJoinGuild") {
    guild.RemoveUser(Field(msg, "UserId"));
    guild.Members.Add(
        NamedMember(Field(msg, "GuildUserId"), Field(msg, "UserId"), Field(msg, "Nick"), type == "RequestJoinGuild"));
    members = true;
  } else if (type == "LeaveGuild") {
    guild.RemoveUser(Field(msg, "UserId"));
    members = true;
  } else if (type == "KickGuildUser" || type == "DeleteGuildJoinRequest") {
    guild.RemoveUser(Field(msg, "TargetUserId"));
    members = true;
  } else if (type == "AcceptGuildJoinRequest") {
    guild.RemoveUser(Field(msg, "TargetUserId"));
    guild.Members.Add(
        NamedMember(Field(msg, "TargetGuildUserId"), Field(msg, "TargetUserId"), Field(msg, "TargetNick"), false));
    members = true;
  } else if (type == "ChangeGuildUserRole" || type == "ChangeGuildMaster") {
    const auto role = [](const std::string& text) { return text == "Normal" ? std::string() : text; };
    if (const Ref<GuildUser> target = guild.GetGuildUser(Field(msg, "TargetUserId")))
      target->Role = role(Field(msg, "TargetUserRole"));
    if (const Ref<GuildUser> by = guild.GetGuildUser(Field(msg, "UserId"))) by->Role = role(Field(msg, "UserRole"));
  } else if (type == "FinishGuildQuest") {
    const int quest = msg.GetOr("QuestID").To<int>();
    for (const Ref<GuildQuestInfo>& record : guild.Quests) {
      if (record->QuestID == quest) record->Finished = true;
    }
  }
  switch (GuildLogCaseOf(*log)) {
    case GuildLogCase::Kicked: OnSentAwayFromGuild(); break;
    case GuildLogCase::Accepted: OnTakenIntoGuild(); break;
    case GuildLogCase::Refused: OnGuildRequestRefused(); break;
    case GuildLogCase::NewRole:
      for (const Handle<IPopup>& open : GetPopups()) {
        if (const Handle<GuildHome> home = open.As<GuildHome>()) home->UpdateGuildInfo();
      }
      break;
    case GuildLogCase::Other: break;
  }
  // The player sent away or turned down keeps no copy of the guild to change; the member list still hears of it.
  if (!user->GuildInfo) {
    const Ref<GuildRoomCallback> follow = guildRoomCallback;
    if (members && follow && follow->onUpdateMemberList) follow->onUpdateMemberList();
    return;
  }
  ApplyGuildRecordChanges(*log, members);
}

void MainMenu::ApplyGuildRecordChanges(const ChatInfo& log, bool members) {
  GuildInfo& guild = *user->GuildInfo;
  const Dict& msg = log.Msg;
  bool guildChanged = false;
  bool skills = false;
  for (const auto& [kind, changed] : log.Changes) {
    if (kind == "Guild" && changed.IsMap()) {
      Util::CopySameNameValues(changed.AsMap(), guild);
      guildChanged = true;
      skills = skills || TouchesSkills(changed.AsMap());
      RefreshGuildFollowers();
    } else if (kind == "MatchRecord" && changed.IsMap()) {
      const Ref<GuildBattleMatchRecord> record = Util::RecordFrom<GuildBattleMatchRecord>(changed);
      if (guild.MatchRecord && guild.MatchRecord->objectId == record->objectId)
        record->OpponentGuildInfos = guild.MatchRecord->OpponentGuildInfos;
      guild.MatchRecord = record;
      GuildHome::FetchGuildBattleOpponentGuildInfo(user, BindWeak([this] {
                                                     for (const Handle<IPopup>& open : GetPopups()) {
                                                       const Handle<ScenePopupController> screen =
                                                           open.As<ScenePopupController>();
                                                       if (screen && screen->GetName() == "GuildBattleRequestMenu")
                                                         screen->GetNode()->CallByName("UpdateState");
                                                     }
                                                   }));
    } else if (kind == "GuildBattleRoomURI") {
      guild.GuildBattleRoomURI = changed.ToString();
    } else if ((kind == "GameUser" || kind == "TargetGameUser" || kind == "GuildUser") && changed.IsMap()) {
      const std::string id = Field(msg, kind == "TargetGameUser" ? "TargetUserId" : "UserId");
      // Pending members' profiles follow too: only a role is kept to full members.
      const Ref<GuildUser> member = id.empty() ? nullptr : guild.Members.Find([&](const Ref<GuildUser>& m) {
        return m->Owner && m->Owner->objectId == id;
      });
      if (!member) continue;
      if (kind == "GuildUser") {
        Util::CopySameNameValues(changed.AsMap(), *member);
      } else if (member->Owner) {
        Util::CopySameNameValues(changed.AsMap(), *member->Owner);
      }
      members = true;
    }
  }
  const Ref<GuildRoomCallback> follow = guildRoomCallback;
  if (!follow) return;
  if (members && follow->onUpdateMemberList) follow->onUpdateMemberList();
  if (guildChanged && follow->onUpdateGuildInfo) follow->onUpdateGuildInfo();
  if (skills && follow->onUpdateGuildSkill) follow->onUpdateGuildSkill();
}

// The guild's chat tab and the diary's guild quest follow the player's guild.
void MainMenu::RefreshGuildFollowers() {
  if (const Handle<ChatMenu> chat = chatMenu.As<ChatMenu>(); chat && chat->guildChat)
    chat->guildChat->UpdateGuildInfo();
  if (const Handle<DiaryMenu> diary = diaryMenu.As<DiaryMenu>()) diary->UpdateGuildQuest();
}

// The guild's token and the guild hall's show whether the player has a guild.
void MainMenu::RefreshGuildTokens() {
  if (!WorldMap::Instance) return;
  for (const GameModType type : {GameModType::GuildHome, GameModType::GuildMenu}) {
    if (const Handle<GameContentToken> token = WorldMap::Instance->FindToken(type)) token->UpdateUserData(user);
  }
}

void MainMenu::RefreshOpenGuildMenu() {
  for (const Handle<IPopup>& open : GetPopups()) {
    if (const Handle<GuildMenu> menu = open.As<GuildMenu>()) {
      menu->UpdateGuildInfo();
      menu->UpdateCurTab();
    }
  }
}

void MainMenu::OnSentAwayFromGuild() {
  user->GuildInfo = nullptr;
  user->GuildLeaveTime = Util::GetServerTime();
  CloseNewestFirst(
      GetPopups().Where([](const Handle<IPopup>& open) { return open->GetName().find("Guild") != std::string::npos; }));
  OnMessage(nullptr, EPopupMsg::LeaveGuildRoom, {});
  RefreshGuildFollowers();
  RefreshGuildTokens();
  Toast(ClientUtil::GetLocalStr("TOAST_KICKED_GUILD"));
  OnMessage(nullptr, EPopupMsg::GuildChanged, {});
}

// The request became a membership: the room is joined afresh as a member.
void MainMenu::OnTakenIntoGuild() {
  OnMessage(nullptr, EPopupMsg::LeaveGuildRoom, {});
  OnMessage(nullptr, EPopupMsg::ConnectToGuildRoom, {});
  RefreshGuildFollowers();
  RefreshOpenGuildMenu();
  for (const Handle<IPopup>& open : List(GetPopups())) {
    if (open->GetName() == "CreateGuildPopup") open->Close();
  }
  RefreshGuildTokens();
  Toast(ClientUtil::GetLocalStr("TOAST_ACCEPT_GUILD_JOIN_REQUEST", false, user->GuildInfo->Name), kAcceptedToastY,
        kAcceptedToastSeconds);
  OnMessage(nullptr, EPopupMsg::GuildChanged, {});
}

void MainMenu::OnGuildRequestRefused() {
  user->GuildInfo = nullptr;
  OnMessage(nullptr, EPopupMsg::LeaveGuildRoom, {});
  Toast(ClientUtil::GetLocalStr("TOAST_DELETE_GUILD_JOIN_REQUEST"));
  RefreshOpenGuildMenu();
}

// A member's deed moved a quest: the guild's record takes the new progress and the member's part of it. The player's
// own deed that moved what the quest shows pops its toast.
void MainMenu::OnGuildQuestInfo(const Ref<GuildQuestInfoChange>& change) {
  if (!user->GuildInfo) return;
  GuildInfo& guild = *user->GuildInfo;
  Ref<GuildQuestInfo> record = guild.Quests.Find([&](const auto& kept) { return kept->QuestID == change->QuestID; });
  const bool known = record != nullptr;
  const Ref<GuildQuestInfo> before = New<GuildQuestInfo>();
  before->QuestID = change->QuestID;
  if (known) {
    before->Progress0 = record->Progress0;
    before->Progress1 = record->Progress1;
    before->Progress2 = record->Progress2;
  } else {
    record = New<GuildQuestInfo>();
    record->QuestID = change->QuestID;
    guild.Quests.Add(record);
  }
  record->Progress0 = change->Progress0;
  record->Progress1 = change->Progress1;
  record->Progress2 = change->Progress2;
  const Value kept = record->Contribution.GetOr(change->Contributor);
  Dict mine = kept.IsMap() ? kept.AsMap() : Dict{};
  for (const auto& [key, value] : change->ContributorValue) mine.Set(key, value);
  record->Contribution.Set(change->Contributor, mine);
  if (change->Contributor == user->objectId) {
    const Ref<MasterGuildQuest> quest = record->GetMasterData();
    const Handle<DiaryMenu> diary = diaryMenu.As<DiaryMenu>();
    // A quest new to the record is news in itself: its toast counts up from nothing.
    const bool moved =
        !known || (quest && GuildQuestRules::Score(*quest, *before) != GuildQuestRules::Score(*quest, *record));
    if (moved && diary && diary->toast) diary->toast->ShowGuildQuestToast(before, record);
  }
  if (guildRoomCallback && guildRoomCallback->onChangeQuestInfo) guildRoomCallback->onChangeQuestInfo(change);
  if (const Handle<DiaryMenu> diary = diaryMenu.As<DiaryMenu>()) diary->UpdateGuildQuest();
}
