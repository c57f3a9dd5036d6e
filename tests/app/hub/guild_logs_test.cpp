#include "app/hub/hub_fixture.h"
#include "app/hub/scripted_rooms.h"
#include "app/world_map/tokens/game_content_token.h"
#include "app/world_map/world_map.h"
#include "base/json.h"
#include "core/local_text.h"
#include "core/record_copy.h"
#include "core/server_clock.h"
#include "data/master/const_value.h"
#include "data/master/master_guild.h"
#include "data/master/master_table.h"
#include "data/player/chat_info.h"
#include "data/player/guild_info.h"
#include "data/player/user_base.h"
#include "data/player/user_info.h"
#include "features/guild/guild_quest_toast.h"
#include "features/guild/guild_quest_viewer.h"
#include "features/guild/guild_token.h"
#include "features/meta/quests/diary_menu.h"
#include "platform/widgets/label.h"
#include "testing.h"
#include "ui/framework/boxes/noti_popup_view.h"

// What a line of the guild's room does to the player's copy of the guild, and to the hub when it is about the player.
class GuildLogsTest : public HubTest {
 protected:
  GuildLogsTest() {
    // The player, a master, and one who asks to join; `pending` makes the player the one who asks.
    user->GuildInfo = Guild(false);
    follow->onAddChat = [this](List<Ref<ChatInfo>> lines, bool append) {
      heard.Add((append ? "chat " : "log ") + (lines.Empty() ? std::string() : lines[0]->Type));
    };
    follow->onUpdateMemberList = [this] { heard.Add("members"); };
    follow->onUpdateGuildInfo = [this] { heard.Add("guild"); };
    follow->onUpdateGuildSkill = [this] { heard.Add("skills"); };
    follow->onChangeQuestInfo = [this](Ref<GuildQuestInfoChange>) { heard.Add("quest"); };
    hub->Send(EPopupMsg::RegistGuildRoomCallback, {follow});
    heard.Clear();
  }

  Ref<GuildInfo> Guild(bool pending) const {
    std::string json = R"({"objectId": "g1", "Name": "Lanterns", "Level": 1, "Members": [
          {"objectId": "m1", "TempUser": PENDING, "Owner": {"objectId": "ME", "Nickname": "Rowan#0001"}},
          {"objectId": "m2", "Role": "Master", "Owner": {"objectId": "wren", "Nickname": "Wren#0002"}}]})";
    json = Text::Replace(Text::Replace(json, "PENDING", pending ? "true" : "false"), "ME", user->objectId);
    return Util::RecordFrom<GuildInfo>(ParseJson(json));
  }

  static Ref<ChatInfo> Line(const std::string& type, Dict msg, Dict changes = {}) {
    const Ref<ChatInfo> line = New<ChatInfo>();
    line->Type = type;
    line->Msg = std::move(msg);
    line->Changes = std::move(changes);
    line->TimeStamp = static_cast<int64_t>((Util::GetServerTime() - DateTime::UnixEpoch()).TotalMilliseconds());
    return line;
  }

  std::string ToastText() const {
    const Handle<NotiPopupView> toast = hub->toast;
    return toast && toast->IsActive() && toast->label ? toast->label->GetText() : std::string();
  }

  bool IsOpen(const std::string& name) const { return hub->IsPopupOpen(name); }

  ScriptedRooms rooms;
  const Ref<GuildRoomCallback> follow = New<GuildRoomCallback>();
  List<std::string> heard;
};

TEST_F(GuildLogsTest, EachLineChangesTheMembersAndTellsTheFollowerWhatChanged) {
  GuildInfo& guild = *user->GuildInfo;
  hub->OnGuildLog(Line("RequestJoinGuild", {{"UserId", "finch"}, {"GuildUserId", "m9"}, {"Nick", "Finch#9"}}));
  ASSERT_TRUE(guild.GetTempMembers().Count() == 1 && guild.GetTempMembers()[0]->Owner->objectId == "finch");
  EXPECT_TRUE(guild.Logs.Empty()) << "a request is never shown in the log";
  hub->OnGuildLog(Line("JoinGuild", {{"UserId", "finch"}, {"GuildUserId", "m9"}, {"Nick", "Finch#9"}}));
  EXPECT_EQ(guild.Members.Count([](const auto& member) { return member->Owner->objectId == "finch"; }), 1)
      << "the request's entry gives way to the member";
  EXPECT_FALSE(guild.GetGuildUser("finch")->TempUser);

  hub->OnGuildLog(Line(
      "ChangeGuildMaster",
      {{"TargetUserId", user->objectId}, {"TargetUserRole", "Master"}, {"UserId", "wren"}, {"UserRole", "Normal"}}));
  EXPECT_EQ(guild.GetGuildUser(user->objectId)->Role, "Master");
  EXPECT_EQ(guild.GetGuildUser("wren")->Role, "") << "the log's word for an ordinary member";
  hub->OnGuildLog(Line("LearnGuildSkill", {{"UserId", "wren"}}, {{"Guild", Dict{{"Money", 40}, {"AttackBuff", 2}}}}));
  // Levels alone, with no field named for a buff, are guild info only.
  hub->OnGuildLog(Line("SetGuildNotice", {{"UserId", "wren"}},
                       {{"Guild", Dict{{"Notice", "Dusk"}, {"SkillLevels", Value(List<int>{1, 2})}}}}));
  EXPECT_EQ(guild.Money, 40);
  EXPECT_EQ(guild.Notice, "Dusk");
  EXPECT_EQ(heard, (List<std::string>{"members", "members", "chat JoinGuild", "chat ChangeGuildMaster", "guild",
                                      "skills", "chat LearnGuildSkill", "guild", "chat SetGuildNotice"}))
      << "the changes are told before the line itself";
  EXPECT_EQ(guild.Logs[0]->Type, "SetGuildNotice");

  // The log keeps as many lines as the chat does; the oldest goes.
  const int most = MasterTable::Const()->MaxCachedChatCount;
  while (guild.Logs.Count() < most) guild.Logs.Add(Line("AddGuildChat", {{"Msg", "old"}}));
  const Ref<ChatInfo> oldest = guild.Logs.Last();
  hub->OnGuildLog(Line("AddGuildChat", {{"UserId", "wren"}, {"Nick", "Wren#0002"}, {"Msg", "new"}}));
  EXPECT_EQ(guild.Logs.Count(), most);
  EXPECT_EQ(guild.Logs[0]->Msg["Msg"], Value("new"));
  EXPECT_FALSE(guild.Logs.Contains(oldest));
}

// With no room for a log, a line is still heard but not kept.
TEST_F(GuildLogsTest, ALogWithNoRoomKeepsNoLine) {
  const Ref<ConstValue> values = MasterTable::Const();
  const int cap = values->MaxCachedChatCount;
  values->MaxCachedChatCount = 0;
  hub->OnGuildLog(Line("AddGuildChat", {{"UserId", "wren"}, {"Nick", "Wren#0002"}, {"Msg", "new"}}));
  hub->OnGuildLogs({Line("LeaveGuild", {{"UserId", "wren"}})}, true);
  values->MaxCachedChatCount = cap;
  EXPECT_TRUE(user->GuildInfo->Logs.Empty());
  EXPECT_EQ(heard, (List<std::string>{"chat AddGuildChat", "log LeaveGuild"}));
}

// A profile change reaches the one who asks to join as it reaches a member; a role only reaches members.
TEST_F(GuildLogsTest, AProfileChangeReachesThoseWhoAskToJoin) {
  GuildInfo& guild = *user->GuildInfo;
  hub->OnGuildLog(Line("RequestJoinGuild", {{"UserId", "finch"}, {"GuildUserId", "m9"}, {"Nick", "Finch#9"}}));
  const Ref<GuildUser> finch = guild.GetTempMembers()[0];
  struct Case {
    const char* kind;
    const char* idKey;
    Dict values;
  };
  for (const Case& c : {Case{"GameUser", "UserId", {{"Nickname", "Finch#10"}}},
                        Case{"TargetGameUser", "TargetUserId", {{"Nickname", "Finch#11"}}},
                        Case{"GuildUser", "UserId", {{"AttendanceCnt", 3}}}}) {
    heard.Clear();
    hub->OnGuildLog(Line("AddGuildChat", {{c.idKey, "finch"}, {"Msg", "hi"}}, {{c.kind, c.values}}));
    EXPECT_TRUE(heard.Contains("members")) << c.kind;
  }
  EXPECT_EQ(finch->Owner->Nickname, "Finch#11");
  EXPECT_EQ(finch->AttendanceCnt, 3);

  hub->OnGuildLog(
      Line("ChangeGuildUserRole",
           {{"TargetUserId", "finch"}, {"TargetUserRole", "Elder"}, {"UserId", "wren"}, {"UserRole", "Master"}}));
  EXPECT_EQ(finch->Role, "") << "a request has no role to change";
}

// The recent log on entering the room is kept as it is for the own guild only, and never applied; the follower hears
// it as a whole either way.
TEST_F(GuildLogsTest, TheRecentLogIsKeptForTheOwnGuildAndHeardAsAWhole) {
  const List<Ref<ChatInfo>> recent{Line("SetGuildNotice", {{"UserId", "wren"}}, {{"Guild", Dict{{"Notice", "Dusk"}}}}),
                                   Line("LeaveGuild", {{"UserId", "wren"}})};
  hub->OnGuildLogs(recent, false);
  EXPECT_TRUE(user->GuildInfo->Logs.Empty()) << "another guild's log";
  hub->OnGuildLogs(recent, true);
  EXPECT_EQ(user->GuildInfo->Logs, recent);
  EXPECT_TRUE(user->GuildInfo->GetGuildUser("wren")) << "the lines are not applied";
  EXPECT_NE(user->GuildInfo->Notice, "Dusk");
  EXPECT_EQ(heard, (List<std::string>{"log SetGuildNotice", "log SetGuildNotice"}));
}

TEST_F(GuildLogsTest, APlayerSentAwayLosesTheGuildsScreensRoomAndTokens) {
  OpenScreen("GuildMembers");
  OpenScreen("GuildInfoPopup");
  OpenScreen("Bag");
  engine->StepFrames(2);
  hub->OnGuildLog(Line("KickGuildUser", {{"UserId", "wren"}, {"TargetUserId", user->objectId}}));
  engine->StepFrames(2);
  EXPECT_FALSE(user->GuildInfo);
  EXPECT_LE((Util::GetServerTime() - user->GuildLeaveTime).TotalSeconds(), 1) << "the wait to join again starts";
  EXPECT_FALSE(IsOpen("GuildMembers"));
  EXPECT_FALSE(IsOpen("GuildInfoPopup"));
  EXPECT_TRUE(IsOpen("Bag"));
  EXPECT_TRUE(rooms.asked.Contains("leave guild"));
  EXPECT_EQ(ToastText(), ClientUtil::GetLocalStr("TOAST_KICKED_GUILD"));
  EXPECT_EQ(heard, List<std::string>{"members"}) << "the line of a guild the player left is not shown";
  const Handle<GameContentToken> hall = WorldMap::Instance->FindToken(GameModType::GuildMenu);
  ASSERT_TRUE(hall);
  EXPECT_TRUE(hall->GetNode()->IsActive()) << "the guild hall's token is back";
}

TEST_F(GuildLogsTest, ARequestIsTakenInOrTurnedDown) {
  user->GuildInfo = Guild(true);
  ASSERT_FALSE(user->HasGuild());
  OpenScreen("CreateGuildPopup");
  engine->StepFrames(2);
  hub->OnGuildLog(Line("AcceptGuildJoinRequest", {{"UserId", "wren"},
                                                  {"TargetUserId", user->objectId},
                                                  {"TargetGuildUserId", "m1"},
                                                  {"TargetNick", "Rowan#0001"}}));
  engine->StepFrames(2);
  EXPECT_TRUE(user->HasGuild());
  EXPECT_EQ(rooms.asked, (List<std::string>{"leave guild", "connect guild"})) << "the room is joined as a member";
  EXPECT_FALSE(IsOpen("CreateGuildPopup"));
  EXPECT_EQ(ToastText(), ClientUtil::GetLocalStr("TOAST_ACCEPT_GUILD_JOIN_REQUEST", false, "Lanterns"));
  EXPECT_EQ(user->GuildInfo->Logs.Count(), 1);
  const Handle<GameContentToken> hall = WorldMap::Instance->FindToken(GameModType::GuildMenu);
  ASSERT_TRUE(hall);
  EXPECT_TRUE(hall->GetNode()->IsActive()) << "the hall stays on the map for a member";
  EXPECT_FALSE(hall->GetNode()->Get<GuildMenuToken>()->titleRoot->IsActive()) << "and says its name no more";
  const Handle<GameContentToken> own = WorldMap::Instance->FindToken(GameModType::GuildHome);
  EXPECT_TRUE(own && own->GetNode()->IsActive()) << "the guild's own token stands beside it";

  rooms.asked.Clear();
  user->GuildInfo = Guild(true);
  heard.Clear();
  hub->OnGuildLog(Line("DeleteGuildJoinRequest", {{"UserId", "wren"}, {"TargetUserId", user->objectId}}));
  EXPECT_FALSE(user->GuildInfo);
  EXPECT_EQ(rooms.asked, List<std::string>{"leave guild"});
  EXPECT_EQ(heard, List<std::string>{"members"});
  EXPECT_EQ(ToastText(), ClientUtil::GetLocalStr("TOAST_DELETE_GUILD_JOIN_REQUEST"));
}

TEST_F(GuildLogsTest, AQuestChangeMergesTheMembersPartAndToastsOnlyThePlayersOwnDeed) {
  const Ref<MasterGuildQuest> quest = MasterTable::Instance().MasterGuildQuest.Find(
      [](const Ref<MasterGuildQuest>& row) { return !row->IsByElement(); });
  ASSERT_TRUE(quest);
  const Handle<DiaryToast> toast = hub->diaryMenu.As<DiaryMenu>()->toast;
  const auto change = [&](const std::string& who, int64_t progress, Dict mine) {
    const Ref<GuildQuestInfoChange> told = New<GuildQuestInfoChange>();
    told->QuestID = quest->ID;
    told->Progress0 = progress;
    told->Contributor = who;
    told->ContributorValue = std::move(mine);
    hub->OnGuildQuestInfo(told);
  };
  change("wren", 5, {{"P0", "5"}});
  EXPECT_EQ(toast->QueuedCount(), 0) << "another member's deed";
  change(user->objectId, 8, {{"P0", "3"}});
  change(user->objectId, 10, {{"P1", "1"}});
  change(user->objectId, 10, {{"P0", "5"}});
  const Ref<GuildQuestInfo> record = user->GuildInfo->Quests[0];
  EXPECT_EQ(record->Progress0, 10);
  EXPECT_EQ(ToJson(record->Contribution[user->objectId]), R"({"P0":"5","P1":"1"})");
  EXPECT_EQ(ToJson(record->Contribution["wren"]), R"({"P0":"5"})");
  EXPECT_EQ(toast->QueuedCount() + (toast->IsShowing() ? 1 : 0), 2) << "the last change moved nothing shown";
  EXPECT_EQ(heard, (List<std::string>{"quest", "quest", "quest", "quest"}));
}

// A donation's reply shows the guild as it stood before the deed counted, and the room tells of the deed in its own
// time: whichever comes first, the quest ends at the room's progress with one toast from the old, and a quest the room
// began is not taken away by a reply that shows the guild before it. A reply newer than the room still moves the quest.
TEST_F(GuildLogsTest, AQuestKeepsTheRoomsNewsWhicheverOfItAndAnOlderReplyComesFirst) {
  const Ref<MasterGuildQuest> quest = MasterTable::Instance().MasterGuildQuest.Find(
      [](const Ref<MasterGuildQuest>& row) { return !row->IsByElement(); });
  ASSERT_TRUE(quest);
  const Handle<DiaryToast> toast = hub->diaryMenu.As<DiaryMenu>()->toast;
  toast->isHeld = [] { return true; };  // the toasts stay in the queue to be read
  const auto reply = [&](List<Value> quests) {
    user->ApplyUserDiff({{"Guild", Dict{{"objectId", "g1"}, {"Quests", Value(std::move(quests))}}}});
  };
  const auto shown = [&](int64_t progress) { return Value(Dict{{"QuestID", quest->ID}, {"Progress0", progress}}); };
  const auto room = [&](int64_t progress) {
    const Ref<GuildQuestInfoChange> told = New<GuildQuestInfoChange>();
    told->QuestID = quest->ID;
    told->Progress0 = progress;
    told->Contributor = user->objectId;
    told->ContributorValue = {{"P0", std::to_string(progress)}};
    hub->OnGuildQuestInfo(told);
  };
  const auto progress = [&] {
    const Ref<GuildQuestInfo> record =
        user->GuildInfo->Quests.Find([&](const Ref<GuildQuestInfo>& kept) { return kept->QuestID == quest->ID; });
    return record ? record->Progress0 : -1;
  };
  for (const bool replyFirst : {true, false}) {
    SCOPED_TRACE(replyFirst ? "reply, then room" : "room, then reply");
    user->GuildInfo = Guild(false);
    reply({shown(200)});
    toast->ClearToast();
    if (replyFirst) reply({shown(200)});
    room(300);
    if (!replyFirst) reply({shown(200)});
    EXPECT_EQ(progress(), 300);
    ASSERT_EQ(toast->QueuedCount(), 1);
    EXPECT_EQ(toast->PeekQueued(0), (std::pair<int64_t, int64_t>{200, 300}));
  }

  toast->ClearToast();
  user->GuildInfo = Guild(false);
  room(50);
  reply({});
  EXPECT_EQ(progress(), 50) << "the quest the room began";
  reply({shown(400)});
  EXPECT_EQ(progress(), 400) << "a reply newer than the room";
  EXPECT_EQ(toast->QueuedCount(), 1) << "only the room's news toasts";
}

// The player's deed raises the strip, and another member's deed moves the quest on before it comes up: the strip shows
// the guild's progress as the quest then stands, the figure of the guild's page, and not the one its deed left.
TEST_F(GuildLogsTest, AGuildQuestsStripShowsTheGuildsProgressAsItStandsWhenItComesUp) {
  const Ref<MasterGuildQuest> quest = MasterTable::Instance().MasterGuildQuest.Find(
      [](const Ref<MasterGuildQuest>& row) { return !row->IsByElement() && row->Repeat > 12; });
  ASSERT_TRUE(quest);
  const Handle<DiaryToast> toast = hub->diaryMenu.As<DiaryMenu>()->toast;
  for (const auto& [who, progress] : {std::pair<std::string, int64_t>{user->objectId, 8}, {"wren", 12}}) {
    const Ref<GuildQuestInfoChange> told = New<GuildQuestInfoChange>();
    told->QuestID = quest->ID;
    told->Progress0 = progress;
    told->Contributor = who;
    told->ContributorValue = {{"P0", "4"}};
    hub->OnGuildQuestInfo(told);
  }
  engine->StepFor(1.7f);
  ASSERT_TRUE(toast->IsShowing());
  EXPECT_EQ(toast->guildQuest->progress->GetText(), Format("12 / {0}", quest->Repeat));
}

// The toast of a guild quest waits for no open diary: a deed while it is open is dropped, and one after it has shut
// counts from the record as it was. The diary heads a member's errands with the guild's running quest.
TEST_F(GuildLogsTest, TheGuildQuestsToastIsDroppedWhileTheDiaryIsOpenWhichHeadsAMembersErrandsWithIt) {
  const Ref<MasterGuildQuest> quest = MasterTable::Instance().MasterGuildQuest.Find(
      [](const Ref<MasterGuildQuest>& row) { return !row->IsByElement(); });
  ASSERT_TRUE(quest);
  const Handle<DiaryMenu> diary = hub->diaryMenu.As<DiaryMenu>();
  const auto deed = [&](int64_t progress) {
    const Ref<GuildQuestInfoChange> told = New<GuildQuestInfoChange>();
    told->QuestID = quest->ID;
    told->Progress0 = progress;
    told->Contributor = user->objectId;
    told->ContributorValue = {{"P0", std::to_string(progress)}};
    hub->OnGuildQuestInfo(told);
  };
  deed(3);
  diary->toast->ClearToast();
  diary->slider->Open();
  engine->StepFor(0.5f);
  ASSERT_TRUE(diary->IsOpen());
  deed(5);
  EXPECT_EQ(diary->toast->QueuedCount(), 0);
  diary->slider->Close();
  engine->StepFor(0.5f);
  diary->toast->isHeld = [] { return true; };  // it stays in the queue to be read
  deed(9);
  ASSERT_EQ(diary->toast->QueuedCount(), 1);
  EXPECT_EQ(diary->toast->PeekQueued(0), (std::pair<int64_t, int64_t>{5, 9})) << "from the record before the deed";

  ASSERT_TRUE(GuildQuestRules::Running(Util::GetServerTime())) << "one of the table's quests runs each month";
  diary->UpdateGuildQuest();
  EXPECT_TRUE(diary->guildQuest->IsActive());
  EXPECT_EQ(diary->guildQuest->desc->GetText(), diary->guildQuest->curQuestInfo->GetDesc());
  user->GuildInfo = Guild(true);
  diary->UpdateGuildQuest();
  EXPECT_FALSE(diary->guildQuest->IsActive()) << "one who only asked to join";
}

// The diary's row of a quest counted by element draws a gauge for each element in place of the one gauge.
TEST_F(GuildLogsTest, TheDiarysGuildQuestCountedByElementShowsAGaugeForEach) {
  const Ref<MasterGuildQuest> quest = GuildQuestRules::Running(Util::GetServerTime());
  ASSERT_TRUE(quest);
  quest->Param.Set("ByElement", "true");
  const Ref<GuildQuestInfo> record = New<GuildQuestInfo>();
  record->QuestID = quest->ID;
  record->Progress0 = 7;
  record->Progress1 = 3;
  record->Progress2 = 5;
  user->GuildInfo->Quests = {record};
  const Handle<DiaryMenu> diary = hub->diaryMenu.As<DiaryMenu>();
  diary->UpdateGuildQuest();
  diary->slider->Open();
  engine->StepFor(0.5f);
  const Handle<GuildQuestViewer> viewer = diary->guildQuest;
  EXPECT_FALSE(viewer->progress->IsActiveInScene()) << "the one gauge's count goes with it";
  ASSERT_EQ(viewer->progressBarByElement.Count(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(viewer->progressByElement[i]->IsActiveInScene()) << i;
    EXPECT_EQ(viewer->progressByElement[i]->GetText(),
              Format("{0:#,##0} / {1:#,##0}", record->GetProgress(i), quest->Repeat));
  }
  Shot("diary-guild-quest-by-element");
  quest->Param.Remove("ByElement");
}

// Joining a guild, leaving it or hearing that it changed brings the diary's row of its quest in line.
TEST_F(GuildLogsTest, TheDiarysGuildQuestFollowsTheGuildMessages) {
  ASSERT_TRUE(GuildQuestRules::Running(Util::GetServerTime()));
  const Handle<DiaryMenu> diary = hub->diaryMenu.As<DiaryMenu>();
  for (const auto& [msg, member] : {std::pair{EPopupMsg::GoToGuildHome, true},
                                    {EPopupMsg::ExitGuildHome, false},
                                    {EPopupMsg::GuildInfoUpdated, true}}) {
    user->GuildInfo = member ? Guild(false) : nullptr;
    hub->Send(msg);
    EXPECT_EQ(diary->guildQuest->IsActive(), member) << EnumName(msg);
  }
}
