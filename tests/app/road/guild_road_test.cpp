#include "app/hub/main_menu.h"
#include "app/hub/room_callbacks.h"
#include "app/road/mode_road.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_user.h"
#include "battle/model/pre_apply_skill.h"
#include "battle/view/results/reward_popup.h"
#include "battle/view/scene/game_view.h"
#include "core/local_text.h"
#include "core/server_clock.h"
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_guild.h"
#include "data/master/master_guild_skill.h"
#include "data/master/master_table.h"
#include "data/master/reward_text.h"
#include "data/player/chat_info.h"
#include "data/player/guild_info.h"
#include "data/player/user_base.h"
#include "data/player/user_info.h"
#include "features/guild/guild_attendance.h"
#include "features/guild/guild_home.h"
#include "features/guild/guild_members.h"
#include "features/guild/guild_menu.h"
#include "features/guild/guild_quest_history.h"
#include "features/guild/guild_quest_rank.h"
#include "features/guild/guild_quest_toast.h"
#include "features/guild/guild_quest_viewer.h"
#include "features/guild/guild_rank_menu.h"
#include "features/meta/quests/diary_menu.h"
#include "features/meta/social/chat/chat_rows.h"
#include "features/modes/lab/masters_lab_menu.h"
#include "platform/device/child_process.h"
#include "platform/scene/scene.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "ui/framework/boxes/noti_popup_view.h"
#include "ui/widgets/decks/user_stat_viewer.h"

// A player who has come far enough founds a guild in the guild hall, gives it a notice, a greeting and another
// emblem, looks at the ranking from its home, and leaves it; the server keeps each step, and the hall is open again.
class GuildRoad : public ModeRoad {
 protected:
  static bool InGuild() { return Player() && Player()->HasGuild(); }

  // A newcomer given the level and the gold that founding asks, and `spare` gold more, founds a guild of that name in
  // the guild hall.
  void FoundGuild(const std::string& name, int spare = 100, const std::function<void(Dict&)>& more = {}) {
    FirstStart();
    const Ref<ConstValue> rules = MasterTable::Const();
    SeedPlayer([&](Dict& profile) {
      profile.Set("Level", rules->CreateGuildReqLv);
      profile.Set("Gold", rules->CreateGuildGold + spare);
      if (more) more(profile);
    });
    Launch();
    WaitForHub();
    Tap("mapBtn");
    driver->Wait(2);
    Tap("GuildMenu");
    driver->WaitUntil([] { return bool(Scenes::Find<GuildMenu>()); }, "the guild hall");
    driver->Wait(0.5f);
    Shot("guild-hall");
    Tap("create");
    driver->WaitFor("CreateGuildPopup/found");
    Tap("CreateGuildPopup/name");
    driver->Type(name);
    Tap("CreateGuildPopup/frame#2");
    Tap("CreateGuildPopup/found");
    driver->WaitUntil(InGuild, "the new guild");
    EXPECT_EQ(Player()->GuildInfo->Name, name);
    EXPECT_EQ(Player()->Gold, spare) << "the founding price";
    driver->WaitUntil([] { return !Scenes::Find<GuildMenu>(); }, "the hall to close");
  }

  void OpenHome() {
    driver->Wait(3);  // the guild's token flies in
    Tap("GuildHome");
    driver->WaitUntil([] { return bool(Scenes::Find<GuildHome>()); }, "the guild's home");
    driver->Wait(0.5f);
  }
  static Ref<GuildUser> Me() { return Player()->GuildInfo->GetGuildUser(Player()->objectId); }
  // The day's check-in from the home, for the plain reward.
  void CheckIn() {
    Tap("attend");
    driver->WaitFor("GuildAttendanceAdPopup/plain");
    Shot("guild-check-in");
    // Either side names what its amounts pay.
    const Handle<GuildAttendanceAdPopup> choice = Scenes::Find<GuildAttendanceAdPopup>();
    for (const auto& [label, kind] : {std::pair{choice->guildPoint, "GuildPoint"},
                                      {choice->guildPointAd, "GuildPoint"},
                                      {choice->guildMoney, "GuildMoney"},
                                      {choice->guildMoneyAd, "GuildMoney"}}) {
      EXPECT_TRUE(label->GetText().starts_with(ClientUtil::GetRewardName(kind, 0) + " ")) << label->GetText();
    }
    Tap("GuildAttendanceAdPopup/plain");
    driver->WaitFor("RewardPopup/button");
    ReadOn([] { return !Scenes::Find<GuildAttendanceAdPopup>(); });
    driver->WaitFor("chatInput");
  }
};

TEST_F(GuildRoad, AGuildIsFoundedDressedRankedAndLeftByTouch) {
  FoundGuild("Lamplight Road");
  OpenHome();
  Tap("info");
  driver->WaitFor("GuildInfoPopup/leave");
  // A new guild's empty fields say what each holds.
  driver->Expect("noticeInput", ClientUtil::GetLocalStr("HINT_GUILD_NOTICE"));
  driver->Expect("helloInput", ClientUtil::GetLocalStr("HINT_GUILD_HELLO"));
  Tap("noticeInput");
  driver->Type("Lanterns out at dusk");
  Tap("GuildInfoPopup/save");
  driver->WaitUntil([] { return Player()->GuildInfo->Notice == "Lanterns out at dusk"; }, "the notice");

  Tap("editHello");
  driver->WaitFor("SetGuildHelloMsgPopup/change");
  Tap("SetGuildHelloMsgPopup/text");
  driver->Type("Walkers welcome");
  Tap("SetGuildHelloMsgPopup/change");
  driver->WaitUntil([] { return Player()->GuildInfo->Hello == "Walkers welcome"; }, "the greeting");

  // The notice's own pop-up names its choice to tell every member.
  Tap("editNotice");
  driver->WaitFor("SetGuildNoticePopup/change");
  driver->Expect("SetGuildNoticePopup/tellMembers", ClientUtil::GetLocalStr("LABEL_NOTIFY_MEMBERS"));
  Shot("guild-notice");
  CloseByTheHubsBackButton("SetGuildNoticePopup");

  const int64_t founded = Player()->GuildInfo->Mark;
  Tap("editMark");
  driver->WaitFor("GuildMarkPopup/save");
  Tap("GuildMarkPopup/bg#2");  // a part offered to every guild costs nothing
  Tap("GuildMarkPopup/save");
  Tap("YesNoPopupBox/yes");
  driver->WaitUntil([&] { return Player()->GuildInfo->Mark != founded; }, "the new emblem");
  Shot("guild-emblem");
  CloseByTheHubsBackButton("GuildMarkPopup");
  driver->Wait(0.5f);
  CloseByTheHubsBackButton("GuildInfoPopup");
  driver->Expect("GuildHome/notice", ClientUtil::GetLocalStr("PREFIX_GUILD_NOTICE") + " Lanterns out at dusk");
  Shot("guild-home");
  ExpectTheBarsPurseOver(Scenes::Find<GuildHome>()->GetNode(),
                         {{"fame", Player()->GetCurFame()}, {"guildPoint", Player()->GuildPoint}}, "the guild's hall");

  Tap("ranking");
  driver->WaitUntil([] { return bool(Scenes::Find<GuildRankMenu>()); }, "the ranking");
  driver->Wait(0.5f);
  Shot("guild-ranking");
  CloseByTheHubsBackButton("GuildRankMenu");

  // The restart finds all of it on the server.
  Launch();
  WaitForHub();
  ASSERT_TRUE(InGuild());
  EXPECT_EQ(Player()->GuildInfo->Hello, "Walkers welcome");
  Tap("mapBtn");
  driver->Wait(2);
  // The hall stands beside the guild's own token: a member reads the guilds' rankings there, with nothing to found.
  driver->Wait(3);  // the guild's token flies in
  Tap("GuildMenu");
  driver->WaitUntil([] { return bool(Scenes::Find<GuildMenu>()); }, "the hall, as a member");
  driver->Wait(0.5f);
  EXPECT_FALSE(Scenes::Find<GuildMenu>()->createGuildRoot->IsActiveInScene());
  Tap("fameTab");
  driver->WaitUntil([] { return Scenes::Find<GuildMenu>()->rankFameList->GetNode()->IsActiveInScene(); },
                    "the fame ranking");
  Shot("guild-hall-member");
  CloseByTheHubsBackButton("GuildMenu");
  driver->Wait(0.5f);
  Tap("GuildHome");
  driver->WaitUntil([] { return bool(Scenes::Find<GuildHome>()); }, "the guild's home again");
  Tap("info");
  driver->WaitFor("GuildInfoPopup/leave");
  Tap("GuildInfoPopup/leave");
  Tap("YesNoPopupBox/yes");
  driver->WaitUntil([] { return !Scenes::Find<GuildHome>(); }, "the home to close");
  EXPECT_FALSE(Player()->GuildInfo);
  driver->Wait(1);
  Tap("GuildMenu");
  driver->WaitUntil([] { return bool(Scenes::Find<GuildMenu>()); }, "the hall again");
  ExpectNoNotYet("the guild's road");
}

// A member whose guild points stand at their limit checks in: the purse takes nothing, and the rewards name only what
// came, the guild's money.
TEST_F(GuildRoad, ACheckInWithAFullPurseOfGuildPointsNamesOnlyWhatItGave) {
  int limit = 0;
  FoundGuild("Brimful", 100, [&](Dict& profile) {
    limit = MasterTable::Const()->MaxGuildPoint;
    profile.Set("GuildPoint", limit);
  });
  OpenHome();
  Tap("attend");
  driver->WaitFor("GuildAttendanceAdPopup/plain");
  Tap("GuildAttendanceAdPopup/plain");
  driver->WaitFor("RewardPopup/button");
  Shot("guild-check-in-full-purse");
  const Handle<RewardPopUp> rewards = Scenes::Find<RewardPopUp>();
  ASSERT_TRUE(rewards);
  List<std::string> named;
  for (const Handle<RewardPopupItem>& tile : rewards->Tiles()) named.Add(tile->generalReward->RewardType);
  EXPECT_EQ(named, List<std::string>{"GuildMoney"});
  EXPECT_EQ(Player()->GuildPoint, limit);
  Tap("RewardPopup/button");
  ReadOn([] { return !Scenes::Find<GuildAttendanceAdPopup>(); });
  EXPECT_EQ(Me()->AttendanceCnt, 1) << "the check-in counts all the same";
}

// Ash plays on a second device against the same server and joins Rowan's guild from the guild hall: Rowan's game,
// which sits in the guild's home, learns of the new member from the line that the guild's room tells it. They talk,
// Rowan in the home's log once checked in, and Ash in the guild's tab of the chat, which asks for the day's check-in
// only from who was in the guild as the game started; each line reaches the other game through the room while both
// are in it.
TEST_F(GuildRoad, TwoGamesOnOneServerMeetAndTalkInTheGuildsRoom) {
  FoundGuild("Lantern Watch");
  driver->WaitUntil([] { return HubRooms::Get() && HubRooms::Get()->IsGuildRoomJoined(); }, "the guild's room");
  OpenHome();
  CheckIn();
  const std::string rowan = Player()->Nickname;
  const std::unique_ptr<ChildProcess> ash = OtherGame("joins", FirstStartScript("Ash") + R"(tap mapBtn
wait 2
tap GuildMenu
wait-for search
tap search
type Lantern Watch
tap searchButton
wait-for found
tap found
wait-for JoinGuildPopup/join
tap JoinGuildPopup/join
wait 5
tap chatBtn
wait 1
tap guildTab
wait-for guildChatInput
tap guildChatInput
type Evening, all
tap guildChatSend
wait-for-outside 120 ")" + rowan + R"(: Welcome, Ash"
tap guildChatInput
type Glad to be here
tap guildChatSend
wait 3
)");
  const auto ashesLine = [] {
    const Ref<GuildInfo>& guild = Player()->GuildInfo;
    return guild && guild->Logs.FindIndex([](const Ref<ChatInfo>& line) {
      return line->Type == "JoinGuild" && UserBase::GetNickname(line->Msg.GetOr("Nick").ToString()) == "Ash";
    }) >= 0;
  };
  WaitForTheOtherGame(ashesLine, "Ash's joining, told by the room");
  const Ref<GuildUser> member = Player()->GuildInfo->Members.Find(
      [](const Ref<GuildUser>& kept) { return kept->Owner && kept->Owner->Nickname.starts_with("Ash#"); });
  ASSERT_TRUE(member) << "the member list follows the room's line";
  EXPECT_FALSE(member->TempUser);
  EXPECT_EQ(Player()->GuildInfo->GetMembers().Count(), 2);

  const std::string ash_ = member->Owner->Nickname;
  WaitForTheOtherGame([&] { return driver->IsVisible("\"" + ash_ + ": Evening, all\""); }, "Ash's greeting");
  // Ash waits for an answer in the room meanwhile.
  driver->Expect("online", ClientUtil::GetLocalStr("OnlineMemberList", false, 2, ""));
  Tap("chatInput");
  driver->Type("Welcome, Ash");
  Tap("send");
  WaitForTheOtherGame([&] { return driver->IsVisible("\"" + ash_ + ": Glad to be here\""); },
                      "Ash's answer, which Ash writes once Rowan's line has reached Ash");
  Shot("guild-two-games-chat");
  const List<Ref<ChatInfo>>& log = Player()->GuildInfo->Logs;
  ASSERT_GE(log.Count(), 3);
  EXPECT_EQ(log[0]->Msg.GetOr("Msg"), Value("Glad to be here"));
  EXPECT_EQ(log[1]->Msg.GetOr("Msg"), Value("Welcome, Ash"));
  EXPECT_EQ(log[2]->Msg.GetOr("Msg"), Value("Evening, all"));
  ExpectNoNotYet("the guild's chat");
}

// A member whom the chat has silenced still finds the home's field open, but the guild's room keeps no line of theirs:
// the game says so, with the silence's time left, and the log stays as it was.
TEST_F(GuildRoad, ASilencedMembersLineIsRefusedInWordsThatNameTheTimeLeft) {
  FoundGuild("Quiet Lamp", 100,
             [this](Dict& profile) { profile.Set("ChatSilence", ServerNow() + TimeSpan::FromHours(2)); });
  driver->WaitUntil([] { return HubRooms::Get() && HubRooms::Get()->IsGuildRoomJoined(); }, "the guild's room");
  OpenHome();
  CheckIn();
  const auto said = [] {
    return Player()->GuildInfo->Logs.Any(
        [](const Ref<ChatInfo>& line) { return line->Msg.GetOr("Msg") == Value("Anyone awake?"); });
  };
  Tap("chatInput");
  driver->Type("Anyone awake?");
  Tap("send");
  const auto toast = [] {
    const Handle<NotiPopupView> shown = MainMenu::Instance->toast;
    return shown && shown->IsActive() && shown->label ? shown->label->GetText() : std::string();
  };
  // The toast counts down by the second: either of two neighbouring seconds is the same words.
  const auto refusal = [&] {
    const DateTime ends = Player()->ChatSilence;
    return toast() == ChatText::Refusal("MSG_CHAT_SILENCE", ends) ||
           toast() == ChatText::Refusal("MSG_CHAT_SILENCE", ends + TimeSpan::FromSeconds(1));
  };
  driver->WaitUntil(refusal, "the refusal's toast");
  Shot("guild-silenced-line");
  driver->Wait(1);
  EXPECT_FALSE(said()) << "the room kept a silenced line";
  ExpectNoNotYet("the guild's home");
}

// A member's day: the check-in with the video's larger reward, a donation, the supply of the period and a purchase in
// the guild shop, each paid by the server once; and the guilds' ranking in the running quest.
TEST_F(GuildRoad, AMemberChecksInDonatesClaimsTheSupplyShopsLearnsASkillAndSeesTheQuestRanking) {
  constexpr int kSpare = 6000;
  FoundGuild("Hearthwardens", kSpare);
  const Ref<ConstValue> rules = MasterTable::Const();
  const Ref<GuildDonate> gift = MasterTable::Instance().GuildDonate[0];
  ASSERT_EQ(gift->CurrencyType, "Gold");
  OpenHome();
  Shot("guild-home-attend");
  Tap("attend");
  driver->WaitFor("GuildAttendanceAdPopup/ad");
  Shot("guild-attendance");
  Tap("GuildAttendanceAdPopup/ad");  // no video service here: the reward is granted at once
  const int points = static_cast<int>(rules->GuildAttendancePoint * rules->GuildAttendanceAdRatio);
  driver->WaitFor("RewardPopup/button");
  ReadOn([&] { return Player()->GuildPoint == points; });
  EXPECT_FALSE(driver->IsVisible("attend"));
  EXPECT_EQ(Me()->AttendanceCnt, 1);

  Tap("donate");
  driver->WaitFor("DonateGuildPointPopup/gold");
  Tap("DonateGuildPointPopup/gold");
  driver->WaitFor("RewardPopup/button");
  ReadOn([&] { return Player()->GuildPoint == points + gift->GuildPoint; });
  EXPECT_EQ(Player()->Gold, kSpare - gift->CurrencyValue);
  driver->WaitFor("DonateGuildPointPopup/used");
  Shot("guild-donated");
  // The second gift's funds pay for the guild's first skill below.
  const Ref<GuildDonate> larger = MasterTable::Instance().GuildDonate[1];
  Tap("DonateGuildPointPopup/gold#2");
  driver->WaitFor("RewardPopup/button");
  ReadOn([&] { return Player()->GuildPoint == points + gift->GuildPoint + larger->GuildPoint; });
  CloseByTheHubsBackButton("DonateGuildPointPopup");

  // A new guild has no supply until the server turns to the current period, which the screen asks it to do.
  Tap("supply");
  driver->WaitUntil([&] { return driver->IsVisible("GuildSupplyPopup/claim") && Player()->GuildInfo->CurrentSupply; },
                    "the period's supply");
  driver->Wait(0.5f);
  Shot("guild-supply");
  const int gold = Player()->Gold;
  Tap("GuildSupplyPopup/claim");
  driver->WaitFor("RewardPopup/button");
  ReadOn([&] { return Player()->LastGuildSupplySeed == Player()->GuildInfo->CurrentSupplySeed; });
  EXPECT_GT(Player()->Gold + Player()->Stamina + Player()->Cash, gold) << "the package's rewards";
  CloseByTheHubsBackButton("GuildSupplyPopup");

  // The guild points earned buy the shop's first item; the server says what it costs.
  Tap("shop");
  driver->WaitFor("GuildShopPopup/buy");
  Shot("guild-shop");
  const int held = Player()->GuildPoint;
  Tap("GuildShopPopup/buy");
  Tap("YesNoPopupBox/yes");
  driver->WaitFor("RewardPopup/button");
  ReadOn([&] { return Player()->GuildPoint < held; });
  EXPECT_EQ(Player()->GuildPoint, held - MasterTable::Instance().MasterGuildShopItem[0]->Price);
  CloseByTheHubsBackButton("GuildShopPopup");

  // The master raises the guild's first skill from its funds, learns it with guild points and puts it in the deck,
  // which the screen saves as it closes.
  const Ref<MasterGuildSkill> skill = MasterTable::Instance().MasterGuildSkill[0];
  const int funds = Player()->GuildInfo->Money;
  Tap("skills");
  driver->WaitFor("GuildSkillPopup/manage");
  driver->Wait(0.3f);  // the home's corner has faded
  Shot("guild-skills");
  EXPECT_FALSE(driver->IsFree("guildBattle")) << "the home's guild battle button stays under the skills";
  Tap("GuildSkillPopup/manage");
  Tap("GuildSkillPopup/skillButton");
  driver->WaitFor("GuildSkillPopup/learn");
  // A skill's details close by their own close or their actions; the shade beside them only holds the screen back.
  TapNode(Scenes::FindNode("skillLearning")->Find("dim"));
  EXPECT_TRUE(driver->IsVisible("GuildSkillPopup/learn")) << "a tap beside the details leaves them";
  Shot("guild-skill-learning");
  Tap("GuildSkillPopup/learn");
  driver->WaitUntil([] { return Player()->GuildInfo->GetSkillLevel(0) == 1; }, "the guild's skill");
  EXPECT_EQ(Player()->GuildInfo->Money, funds - skill->GetGuildPrice(0));
  Tap("GuildSkillPopup/closeLearning");
  // The room's line of the new level refreshes the open screen, which goes back to the members' mode. The server
  // tells the room, which tells the game, in their own time.
  ASSERT_TRUE(WaitInRealTime(
      [] { return Player()->GuildInfo->Logs.Any([](const auto& line) { return line->Type == "LearnGuildSkill"; }); },
      30))
      << "the room's line of the skill";
  driver->Wait(0.5f);
  if (driver->IsVisible("GuildSkillPopup/doneManaging")) Tap("GuildSkillPopup/doneManaging");
  const int pointsBefore = Player()->GuildPoint;
  Tap("GuildSkillPopup/skillButton");
  driver->WaitFor("GuildSkillPopup/enchant");
  Tap("GuildSkillPopup/enchant");
  driver->WaitUntil([] { return Player()->GetGuildSkillLevel(0) == 1; }, "the member's skill");
  EXPECT_EQ(Player()->GuildPoint, pointsBefore - skill->GetUserPrice(0));
  Tap("GuildSkillPopup/use");
  driver->Wait(0.5f);
  Shot("guild-skill-placed");
  CloseByTheHubsBackButton("GuildSkillPopup");
  driver->WaitUntil([] { return Player()->GetGuildSkills(0)[0] == 0; }, "the deck's slots saved");
  driver->Wait(0.5f);

  // The gold given counts for the running quest when it is one of spending gold; either way the ranking opens.
  driver->WaitUntil([] { return Scenes::Find<GuildHome>()->questRankBtn->IsInteractable(); }, "the quest ranking");
  Tap("questRanking");
  driver->WaitUntil([] { return bool(Scenes::Find<GuildQuestRank>()); }, "the ranking's screen");
  driver->Wait(0.5f);
  Shot("guild-quest-rank");
  CloseByTheHubsBackButton("GuildQuestRank");
  ExpectNoNotYet("the member's day");
}

// The server's own players look for guilds too: one asks to join Rowan's guild, which reviews who joins, and Rowan
// takes them in from the member list, hands them the guild and leaves it.
TEST_F(GuildRoad, ABotAsksToJoinIsTakenInMadeTheMasterAndThePlayerLeaves) {
  FoundGuild("Quiet Harbour");
  OpenHome();
  Tap("info");
  driver->WaitFor("GuildInfoPopup/reviewJoin");
  Tap("GuildInfoPopup/reviewJoin");
  Tap("GuildInfoPopup/save");
  driver->WaitUntil([] { return Player()->GuildInfo->ReviewJoin; }, "the guild to review who joins");
  CloseByTheHubsBackButton("GuildInfoPopup");

  // The server starts again with its players, who play their day, and the game with it.
  server.reset();
  bots = 12;
  StartServer();
  WaitForTheBotsDay();
  Launch();
  WaitForHub();
  ASSERT_FALSE(Player()->GuildInfo->GetTempMembers().Empty()) << "a bot asked to join";
  Tap("mapBtn");
  driver->Wait(2);
  OpenHome();
  Tap("members");
  driver->WaitFor("GuildMembers/requestsTab");
  Tap("GuildMembers/requestsTab");
  driver->WaitFor("GuildMembers/accept");
  Shot("guild-bot-asks");
  Tap("GuildMembers/accept");
  driver->WaitUntil([] { return Player()->GuildInfo->GetMembers().Count() == 2; }, "the bot taken in");
  Tap("GuildMembers/membersTab");
  driver->Wait(0.5f);
  const std::string bot =
      Player()
          ->GuildInfo->GetMembers()
          .Find([](const Ref<GuildUser>& member) { return member->Owner->objectId != Player()->objectId; })
          ->Owner->objectId;
  const int row = GuildMembers::ByFame(*Player()->GuildInfo).FindIndex([&](const Ref<GuildUser>& member) {
    return member->Owner->objectId == bot;
  });
  Tap(Format("GuildMembers/member#{0}", row + 1));
  driver->WaitFor("GuildMembers/toMaster");
  Shot("guild-member-menu");
  Tap("GuildMembers/toMaster");
  Tap("YesNoPopupBox/yes");
  driver->WaitUntil([&] { return Player()->GuildInfo->GetGuildUser(bot)->Role == "Master"; }, "the new master");
  CloseByTheHubsBackButton("GuildMembers");

  Tap("info");
  driver->WaitFor("GuildInfoPopup/leave");
  Tap("GuildInfoPopup/leave");
  Tap("YesNoPopupBox/yes");
  driver->WaitUntil([] { return !Player()->GuildInfo; }, "the player out of the guild");
  ExpectNoNotYet("the guild's hand-over");
}

// The month's guild quest is one of spending gold. Rowan founds a guild two days before the month ends, when the
// guild stands a donation short of the goal (the server's seeding gives it what its members' play would have
// earned), and a donation by touch reaches it: the quest's toast tells. Once the month is over (the server starts
// again on the first of the next) the home settles the quest: the guild is paid its money, Rowan the reward of the
// first place, the log tells it, and the history shows Rowan's part in it.
TEST_F(GuildRoad, AQuestReachedByADonationIsSettledOnceItsMonthIsOver) {
  server.reset();
  serverClock = "2027-02-26T12:00:00Z";
  StartServer();
  const std::string name = "Golden Hands";
  FoundGuild(name, 3000);
  const Ref<MasterGuildQuest> quest = GuildQuestRules::Running(Util::GetServerTime());
  ASSERT_TRUE(quest && quest->GoalType == "UseGold") << "February's quest";
  const Ref<GuildDonate> gift = MasterTable::Instance().GuildDonate[0];
  const int64_t start = quest->Repeat - gift->CurrencyValue;
  const std::string me = Player()->objectId;
  SeedGuild(name, [&](Dict& guild) {
    const Dict record{
        {"QuestID", quest->ID}, {"Progress0", start}, {"Contribution", Dict{{me, Dict{{"P0", ToText(start)}}}}}};
    guild.Set("Quests", List<Value>{Value(record)});
  });
  OpenHome();
  Tap("donate");
  driver->WaitFor("DonateGuildPointPopup/gold");
  Tap("DonateGuildPointPopup/gold");
  const auto reached = [&] {
    const Ref<GuildQuestInfo> record =
        Player()->GuildInfo->Quests.Find([&](const auto& kept) { return kept->QuestID == quest->ID; });
    return record && record->Progress0 >= quest->Repeat;
  };
  // The server tells the room of the donation, and the room the game, in their own time.
  ASSERT_TRUE(WaitInRealTime(reached, 30)) << "the goal, told by the room";
  const Handle<DiaryMenu> diary = MainMenu::Instance->diaryMenu.As<DiaryMenu>();
  driver->WaitUntil([&] { return diary->toast->guildQuest->IsActiveInScene(); }, "the quest's toast");
  driver->Wait(1);
  Shot("guild-quest-toast");
  ReadOn([] { return !Scenes::Find<RewardPopUp>(); });
  CloseByTheHubsBackButton("DonateGuildPointPopup");
  const int funds = Player()->GuildInfo->Money;
  const int points = Player()->GuildPoint;

  server.reset();
  serverClock = "2027-03-01T00:10:00Z";
  StartServer();
  Launch();
  WaitForHub();
  TakeTheDaysGift();                               // a new day
  if (driver->IsVisible("mapBtn")) Tap("mapBtn");  // the game may start again on the map
  driver->Wait(2);
  OpenHome();
  const auto told = [] {
    return Player()->GuildInfo->Logs.Any([](const Ref<ChatInfo>& line) { return line->Type == "FinishGuildQuest"; });
  };
  // The server tells the room of the settled quest, and the room the game, in their own time.
  ASSERT_TRUE(WaitInRealTime(told, 30)) << "the settled quest in the log";
  EXPECT_EQ(Player()->GuildInfo->Money, funds + quest->RewardMoney);
  const Ref<MasterGuildQuestReward> first = MasterTable::Instance().MasterGuildQuestReward[0];
  driver->WaitUntil([&] { return Player()->GuildPoint == points + first->GuildPoint; }, "the first place's reward");
  const std::string line =
      Text::Replace(Text::Replace(ClientUtil::GetLocalStr("GuildLog_FinishGuildQuest"), "[QuestID]", quest->GetName()),
                    "[Overachieving]", ClientUtil::GetLocalStr("LABEL_COMPLETE"));
  driver->WaitFor("\"" + line + "\"");
  Shot("guild-quest-settled");
  Tap("questHistory");
  driver->WaitFor("GuildQuestHistory/prev");
  Tap("GuildQuestHistory/prev");
  driver->WaitFor("GuildQuestHistory/contribution");
  driver->Wait(0.5f);
  driver->WaitFor("\"" + Format("{0:#,##0} (100%)", quest->Repeat) + "\"");  // Rowan's is the whole
  Shot("guild-quest-history");
  EXPECT_FALSE(driver->IsVisible("GuildQuestHistory/close")) << "no close of its own";
  EXPECT_TRUE(driver->IsFree("backBtn"));
  Tap("backBtn");  // the hub's, at the left end of the bar, as over the home
  driver->WaitUntil([] { return !Scenes::Find<GuildQuestHistory>(); }, "the history to close");
  ExpectNoNotYet("the guild's quest");
}

// The server's own players look for guilds as they play their day: the first newcomer joins Rowan's guild, which
// takes anyone and is the best known, checks in and says a line in the guild's room. Rowan, back in the game, reads
// it in the guild's tab of the chat.
TEST_F(GuildRoad, ABotWhoJoinsSaysALineThatThePlayerReadsInTheChatsGuildTab) {
  FoundGuild("Open Hearth");
  SeedPlayer([](Dict& profile) { profile.Set("Fame", 50'000); });
  server.reset();
  bots = 12;
  StartServer();
  WaitForTheBotsDay();
  Launch();
  WaitForHub();
  const auto botsLine = [] {
    const Ref<GuildInfo>& guild = Player()->GuildInfo;
    return guild ? guild->Logs.Find([](const Ref<ChatInfo>& line) {
      return line->Type == "AddGuildChat" && line->Msg.GetOr("UserId").ToString() != Player()->objectId;
    })
                 : nullptr;
  };
  driver->WaitUntil([&] { return bool(botsLine()); }, "a bot's line in the guild's log");
  const Ref<ChatInfo> line = botsLine();
  const Ref<GuildUser> bot = Player()->GuildInfo->GetGuildUser(line->Msg["UserId"].ToString());
  ASSERT_TRUE(bot && !bot->TempUser) << "the one who spoke is a member";
  Tap("chatBtn");
  driver->Wait(0.5f);
  Tap("guildTab");
  const std::string shown = bot->Owner->Nickname + ": " + line->Msg["Msg"].ToString();
  driver->WaitFor("\"" + shown + "\"");
  Shot("guild-chat-bot");
  ExpectNoNotYet("the guild's chat");
}

// A member who learnt skills in a guild of higher levels keeps their own levels in the next, but fights with the levels
// that this guild has learnt; heroes grown past their plus and breakthrough stay so in the lab, where only level, grade
// and transcendence are evened out. The lab's page totals the deck as its battle makes it: the heart on the page is the
// bar that the battle starts with.
TEST_F(GuildRoad, TheLabPagesHeartIsTheHealthItsBattleStartsWithForAGrownMemberOfHigherSkillsThanTheGuild) {
  const std::string name = "Low Beams";
  FoundGuild(name);
  const std::string player = Player()->objectId;
  Quit();
  SeedPlayer([](Dict& profile) {
    profile.Set("GuildSkillLevels", List<int>{0, 3, 3});
    List<Value> decks = profile["BattleSetting"].AsList();
    for (int i = 0; i < decks.Count(); ++i) {
      Dict deck = decks[i].AsMap();
      deck.Set("GuildSkills", List<int>{1, 2, -1});
      decks[i] = Value(deck);
    }
    profile.Set("BattleSetting", decks);
  });
  SeedGuild(name, [](Dict& guild) {
    guild.Set("Level", 2);
    guild.Set("SkillLevels", List<int>{0, 1, 1});
  });
  {
    Database store(serverFolder.Path() + "/vorendal.sqlite");
    for (const Dict& row :
         store.Query("SELECT key, record FROM belongings WHERE player_id = ? AND list = 'allCards'", player)) {
      Dict card = ParseJson(row["record"].AsText()).AsMap();
      card.Set("Plus", 4);
      card.Set("BTLevel", 2);
      store.Run("UPDATE belongings SET record = ? WHERE player_id = ? AND list = 'allCards' AND key = ?",
                ToJson(Value(card)), player, row["key"].AsText());
    }
  }
  Launch();
  WaitForHub();
  ASSERT_EQ(Player()->GetGuildSkillLevel(1), 3);
  ASSERT_EQ(Player()->GuildInfo->GetSkillLevel(1), 1);
  Tap("mapBtn");
  driver->Wait(2);
  Tap("MastersLab");
  driver->WaitUntil([] { return Scenes::Find<MastersLabMenu>() && !Scenes::Find<GameView>(); }, "the lab");
  driver->Wait(0.5f);
  const Handle<UserStatViewer> page = Scenes::Find<MastersLabMenu>()->GetNode()->GetInChildren<UserStatViewer>();
  ASSERT_TRUE(page);
  std::string shown = page->health->GetText();
  std::erase_if(shown, [](char c) { return c < '0' || c > '9'; });
  Tap("start");
  driver->WaitUntil([] { return Battle() && Battle()->master && Battle()->master->User(); }, "the battle");
  const Ref<BattleUser> fighter = Battle()->master->User();
  // Each skill gives the value of the guild's level, below the member's own.
  for (const int id : {1, 2}) {
    const Ref<MasterGuildSkill> skill = MasterTable::Instance().MasterGuildSkill[id];
    const Ref<PreApplySkill> given = fighter->equipAbilities.Find(
        [&](const Ref<PreApplySkill>& one) { return one->From == ESkillFrom::GuildSkill && one->Name == skill->Name; });
    ASSERT_TRUE(given) << skill->Name;
    EXPECT_DOUBLE_EQ(given->GetParam1(), skill->Values[0]) << skill->Name;
  }
  EXPECT_EQ(shown, std::to_string(fighter->maxHP)) << "the page's heart against the battle's bar";
}
