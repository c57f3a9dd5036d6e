/*
 * Founds, joins, runs and ends guilds by sending named function calls as a player, then compares
 * each answer with the state it left behind. Calls go out as one current player, whom NewPlayer
 * and As switch, so the order of those lines decides whose rights and whose guild a check is
 * about. BootedUser gives that player's side of a change and Stored the guild's side. State that a
 * test does not reach through calls is written directly, inside RunAsFunction or with SetFunds. An
 * empty error means the call was accepted.
 */
#include "core/record_copy.h"
#include "server/guild_fixture.h"

namespace {

TEST_F(GuildTest, FoundingChargesTheGoldOfTheMasterDataOnceAndChecksItsRules) {
  // The blanks around the name are deliberate: founding trims them, so the guild is stored as
  // "Lanterns".
  const std::string guild = Found("  Lanterns ");
  EXPECT_EQ(BootedUser()->Gold, 300);
  const Ref<UserInfo> booted = BootedUser();
  // An assertion that ends the test, because the lines below dereference the guild.
  ASSERT_TRUE(booted->GuildInfo);
  EXPECT_EQ(booted->GuildInfo->Name, "Lanterns");
  // The emblem is packed into one number: the icon times 100,000,000, and the other two parts
  // times 10,000 and times 1. Parts 1, 1 and 1 give 100,000,000 + 10,000 + 1.
  EXPECT_EQ(booted->GuildInfo->Mark, 100'010'001);
  EXPECT_EQ(booted->GuildInfo->GetGuildMaster()->Owner->objectId, master);
  // A new press of the same founding finds the player in a guild already, and costs nothing.
  EXPECT_EQ(Call("CreateGuild", {{"GuildName", "Lanterns"}, {"Bg", 1}, {"Frame", 1}, {"Icon", 1}}).error,
            "ALREADY_IN_GUILD");
  EXPECT_EQ(BootedUser()->Gold, 300);
  // A different name is refused in the same way, so it is the player's membership that counts here
  // and not the name already taken.
  EXPECT_EQ(Call("CreateGuild", {{"GuildName", "Other"}, {"Bg", 1}, {"Frame", 1}, {"Icon", 1}}).error,
            "ALREADY_IN_GUILD");

  NewPlayer("second");
  Enrich(10, 1000);
  const Dict plain{{"Bg", 1}, {"Frame", 1}, {"Icon", 1}};
  // "lanterns" differs from the existing guild only in case and still counts as taken. "Fifteen
  // letters" is 15 characters with its space, which is over the limit, and the name of blanks has
  // nothing left once trimmed.
  for (const auto& [name, error] : {std::pair{"lanterns", "GUILD_NAME_EXISTS"},
                                    {"Bad#Name", "TOAST_INVALID_NICKNAME"},
                                    {"[red]", "TOAST_INVALID_NICKNAME"},
                                    {"   ", "TOAST_INVALID_NICKNAME"},
                                    {"Fifteen letters", "TOAST_INVALID_NICKNAME"}}) {
    Dict params = plain;
    params.Set("GuildName", name);
    EXPECT_EQ(Call("CreateGuild", params).error, error) << name;
  }
  // Only the parts offered to every guild; the bought ones come later.
  EXPECT_NE(Call("CreateGuild", {{"GuildName", "Moths"}, {"Bg", 2}, {"Frame", 1}, {"Icon", 1}}).status, 200);
  // Level and gold are tried one at a time: level 4 with 1000 gold must fail on the level, then
  // level 5 with 699 gold must fail as well, where any error will do.
  Enrich(4, 1000);
  EXPECT_EQ(Call("CreateGuild", {{"GuildName", "Moths"}, {"Bg", 1}, {"Frame", 1}, {"Icon", 1}}).error,
            "GUILD_LEVEL_TOO_LOW");
  Enrich(5, 699);
  EXPECT_NE(Call("CreateGuild", {{"GuildName", "Moths"}, {"Bg", 1}, {"Frame", 1}, {"Icon", 1}}).error, "");
  // None of the refused foundings may leave the player with a guild.
  EXPECT_FALSE(BootedUser()->GuildInfo);
}

TEST_F(GuildTest, AReviewingGuildTakesRequestsThatOnlyARightfulMemberAccepts) {
  std::string member;
  const std::string guild = GuildWithMember("member", member);
  // GuildWithMember leaves the master as the current player, so this call has the right it needs.
  // It comes after the member has joined, since a reviewing guild refuses a plain JoinGuild.
  ASSERT_EQ(Call("ChangeReviewJoin", {{"ReviewJoin", true}}).error, "");

  const std::string applicant = NewPlayer("applicant");
  EXPECT_EQ(Call("JoinGuild", {{"GuildID", guild}}).error, "UseRequestJoinGuild");
  EXPECT_EQ(Call("JoinGuild", {{"GuildID", "nowhere"}}).error, "GuildNotFound");
  ASSERT_EQ(Call("RequestJoinGuild", {{"GuildID", guild}}).error, "");
  EXPECT_TRUE(BootedUser()->GuildInfo);
  EXPECT_FALSE(BootedUser()->HasGuild());  // an applicant is no member yet

  // A request is answered by the id of the applicant's entry in the guild, not by the player's id.
  // The entry exists from the request on, before anyone accepts it.
  const std::string request = MembershipOf(guild, applicant);
  As(member);
  EXPECT_EQ(Call("AcceptGuildJoinRequest", {{"GuildUserID", request}}).error, "NEED_PERMISSION");
  EXPECT_EQ(Call("DeleteGuildJoinRequest", {{"GuildUserID", request}}).error, "NEED_PERMISSION");
  As(master);
  ASSERT_EQ(Call("AcceptGuildJoinRequest", {{"GuildUserID", request}}).error, "");
  // Accepting twice is told apart from a missing right: the entry now belongs to a member.
  EXPECT_EQ(Call("AcceptGuildJoinRequest", {{"GuildUserID", request}}).error, "AlreadyMember");
  As(applicant);
  EXPECT_TRUE(BootedUser()->HasGuild());
  // The level has room for three; a fourth may not even ask.
  NewPlayer("fourth");
  EXPECT_EQ(Call("RequestJoinGuild", {{"GuildID", guild}}).error, "ERR_MAX_MEMBERS");

  // Logs hold the newest line first, so the expected list reads backwards from the acceptance to
  // the founding. Refused calls, such as the member's attempt to accept, leave no line.
  const List<std::string> logged = Stored(guild)->Logs.Select([](const Ref<ChatInfo>& log) { return log->Type; });
  EXPECT_EQ(logged, (List<std::string>{"AcceptGuildJoinRequest", "RequestJoinGuild", "ChangeReviewJoin", "JoinGuild",
                                       "CreateGuild"}));

  // The log keeps as many lines as the game shows of it, the newest.
  MasterTable::Const()->MaxCachedChatCount = 3;
  As(master);
  // This adds a sixth line to the five above; with the limit at 3, the new one and the two before
  // it remain.
  ASSERT_EQ(Call("ChangeReviewJoin", {{"ReviewJoin", false}}).error, "");
  const Answer mine = Call("FetchMyGuildInfo");
  ASSERT_EQ(mine.error, "");
  // The same three lines must be in the stored guild and in the record rebuilt from the answer the
  // game receives.
  for (const Ref<GuildInfo>& seen : {Stored(guild), Util::RecordFrom<GuildInfo>(mine.result["GuildInfo"].AsMap())}) {
    EXPECT_EQ(seen->Logs.Select([](const Ref<ChatInfo>& log) { return log->Type; }),
              (List<std::string>{"ChangeReviewJoin", "AcceptGuildJoinRequest", "RequestJoinGuild"}));
  }
}

// Whatever the game sends, the server asks the permission table and the roles' order.
TEST_F(GuildTest, AMemberWithoutTheRightCannotKickChangeRolesOrSpendTheGuildsMoney) {
  std::string member;
  const std::string guild = GuildWithMember("member", member);
  const std::string other = NewPlayer("other");
  ASSERT_EQ(Call("JoinGuild", {{"GuildID", guild}}).error, "");
  // The guild gets money so that a wrongly accepted emblem change could show as a lower sum below.
  SetFunds(guild, 500);
  const std::string masterEntry = MembershipOf(guild, master);
  const std::string otherEntry = MembershipOf(guild, other);

  As(member);
  // Returns only the error, with the guild's id added to every call. The parameters are taken by
  // value, so adding it changes a copy.
  const auto refused = [&](const std::string& function, Dict params) {
    params.Set("GuildID", guild);
    return Call(function, params).error;
  };
  EXPECT_EQ(refused("KickGuildUser", {{"GuildUserID", otherEntry}}), "NEED_PERMISSION");
  EXPECT_EQ(refused("ChangeGuildUserRole", {{"GuildUserID", otherEntry}, {"Role", "SubMaster"}}), "NEED_PERMISSION");
  EXPECT_EQ(refused("ChangeGuildUserRole", {{"GuildUserID", masterEntry}, {"Role", ""}}), "NEED_PERMISSION");
  EXPECT_EQ(refused("ChangeGuildName", {{"GuildName", "Mine now"}}), "NEED_PERMISSION");
  EXPECT_EQ(refused("SetGuildMark", {{"Bg", 2}, {"Frame", 1}, {"Icon", 1}}), "NEED_PERMISSION");
  EXPECT_EQ(refused("SetGuildHelloMsg", {{"HelloMsg", "Hi"}}), "");  // the table lets every member greet
  EXPECT_EQ(Stored(guild)->Money, 500);
  EXPECT_EQ(Stored(guild)->Name, "Lanterns");
  EXPECT_EQ(Stored(guild)->GetMembers().Count(), 3);

  // A sub-master may send an ordinary member away, but not the master.
  As(master);
  ASSERT_EQ(refused("ChangeGuildUserRole", {{"GuildUserID", MembershipOf(guild, member)}, {"Role", "SubMaster"}}), "");
  // The level has one sub-master's place, and the line above has just filled it.
  EXPECT_EQ(refused("ChangeGuildUserRole", {{"GuildUserID", otherEntry}, {"Role", "SubMaster"}}), "MaxSubMaster");
  As(member);
  EXPECT_EQ(refused("KickGuildUser", {{"GuildUserID", masterEntry}}), "NEED_PERMISSION");
  ASSERT_EQ(refused("KickGuildUser", {{"GuildUserID", otherEntry}}), "");
  As(other);
  EXPECT_FALSE(BootedUser()->GuildInfo);
  // Being sent away starts a waiting time, so even an open guild refuses the player for now.
  EXPECT_EQ(Call("JoinGuild", {{"GuildID", guild}}).error, "GUILD_JOIN_COOLTIME");
}

TEST_F(GuildTest, TheMasterLeavesOnlyOnceTheRoleIsHandedOver) {
  std::string member;
  const std::string guild = GuildWithMember("member", member);
  EXPECT_EQ(Call("LeaveGuild", {{"GuildID", guild}}).error, "GUILD_MASTER_CANNOT_LEAVE");
  const Answer handed = Call("ChangeGuildUserRole",
                             {{"GuildID", guild}, {"GuildUserID", MembershipOf(guild, member)}, {"Role", "Master"}});
  ASSERT_EQ(handed.error, "");
  // The answer carries both sides of the exchange: the new master, and the role the old one falls
  // back to.
  EXPECT_EQ(handed.result["TargetUserId"].AsText(), member);
  EXPECT_EQ(handed.result["TargetUserRole"].AsText(), "Master");
  EXPECT_EQ(handed.result["RequestUserRole"].AsText(), "SubMaster");  // the level has room for one
  ASSERT_EQ(Call("LeaveGuild", {{"GuildID", guild}}).error, "");
  EXPECT_EQ(Call("LeaveGuild", {{"GuildID", guild}}).error, "");  // a repeat after a lost answer
  EXPECT_FALSE(BootedUser()->GuildInfo);
  EXPECT_EQ(Stored(guild)->GetGuildMaster()->Owner->objectId, member);

  // The last one out ends the guild, and its name is free again.
  As(member);
  ASSERT_EQ(Call("LeaveGuild", {{"GuildID", guild}}).error, "");
  EXPECT_FALSE(Stored(guild));
}

TEST_F(GuildTest, TheEmblemCostsThePartsThatChangeFromTheGuildsMoney) {
  const std::string guild = Found("Lanterns");
  const auto mark = [&](int bg, int frame, int icon) {
    return Call("SetGuildMark", {{"Bg", bg}, {"Frame", frame}, {"Icon", icon}}).error;
  };
  // Changing two parts from 1 to 2 costs 80 in all, so 79 is one short, and the refusal must leave
  // both parts of the emblem as they were.
  SetFunds(guild, 79);
  EXPECT_EQ(mark(2, 2, 1), "SHORTAGE_GUILDMONEY");
  EXPECT_EQ(Stored(guild)->Mark, 100'010'001);
  SetFunds(guild, 80);  // just enough
  ASSERT_EQ(mark(2, 2, 1), "");
  EXPECT_EQ(Stored(guild)->Money, 0);
  EXPECT_EQ(Stored(guild)->Mark, 100'020'002);
  EXPECT_EQ(mark(2, 2, 1), "");  // the same emblem again is free
  SetFunds(guild, 20);
  // Only the icon changes here, from 1 to 7, and it alone is charged: the 20 are spent exactly.
  ASSERT_EQ(mark(2, 2, 7), "");
  EXPECT_EQ(Stored(guild)->Mark, 700'020'002);
  EXPECT_EQ(Stored(guild)->Money, 0);
}

// A notice says what shows as itself, as a chat line does: no control letter, no direction override, no line break.
TEST_F(GuildTest, TheNoticeKeepsOnlyTheLettersThatShow) {
  const std::string guild = Found("Lanterns");
  // The bell, the direction override and the escape character vanish, while the carriage return
  // and the line feed each become a space, hence the two spaces before "eight". Only the escape
  // character itself goes, so the "[2J" after it stays as plain text.
  ASSERT_EQ(Call("SetGuildNotice", {{"Notice", "raid\a at\r\neight \u202Ethgie\x1b[2J"}}).error, "");
  EXPECT_EQ(Stored(guild)->Notice, "raid at  eight thgie[2J");
}

TEST_F(GuildTest, GuildFundsEarnLevelsUpToTheTopAndStopAtTheCap) {
  const std::string guild = Found("Lanterns");
  RunAsFunction([&](CloudCall& call) {
    GuildStore store(call);
    const Ref<GuildInfo> stored = store.Find(guild);
    // Takes money first, then experience. The money would reach 1800 and stops at 1000. The
    // experience comes to 130 + 500 = 630, of which 100 pay for level 2 and 530 remain.
    GuildFunds::Add(*stored, 900, 130);
    GuildFunds::Add(*stored, 900, 500);
    store.Save(*stored);
  });
  EXPECT_EQ(Stored(guild)->Level, 2);
  EXPECT_EQ(Stored(guild)->Exp, 530);  // the top level keeps what it has beyond
  EXPECT_EQ(Stored(guild)->Money, 1000);
}

TEST_F(GuildTest, RankingsAndListsOrderTheGuildsAndFindTheCallersOwn) {
  const std::string first = Found("Lanterns");
  const std::string famous = NewPlayer("famous");
  Enrich(10, 1000);
  // Fame is given to the second founder, so that the guild founded later has to rank ahead of the
  // first.
  RunAsFunction([&](CloudCall& call) {
    call.user()->Fame = 90;
    call.user()->LastLoginDate = call.now;
  });
  const std::string second = Found("Moths");
  const Answer fame = Call("GetTopGuildRankFame");
  EXPECT_EQ(fame.result["guilds"][0]["objectId"].AsText(), second);
  EXPECT_EQ(fame.result["guilds"][1]["objectId"].AsText(), first);
  EXPECT_EQ(fame.result["myGuildRank"].As<int>(), 1);

  // Honour ranks only the guilds that have won some: the new guilds have none.
  EXPECT_TRUE(Call("GetTopGuildRankHonor").result["guilds"].AsList().Empty());
  RunAsFunction([&](CloudCall& call) {
    GuildStore store(call);
    const Ref<GuildInfo> fought = store.Find(first);
    fought->BattleScore = 40;
    store.Save(*fought);
  });
  const Answer honour = Call("GetTopGuildRankHonor");
  ASSERT_EQ(honour.result["guilds"].AsList().Count(), 1);
  EXPECT_EQ(honour.result["guilds"][0]["objectId"].AsText(), first);
  // Ranks count from 1, so 0 stands for a guild that is not in the ranking.
  EXPECT_EQ(honour.result["myGuildRank"].As<int>(), 0) << "the caller's guild is not ranked";

  // The search ignores the blanks around the text and its case, and part of a name is enough.
  const List<Value> found = Call("SearchGuildsByName", {{"Search", " lant "}}).result["guilds"].AsList();
  ASSERT_EQ(found.Count(), 1);
  EXPECT_EQ(found[0]["objectId"].AsText(), first);
  EXPECT_FALSE(found[0].Contains("Logs"));
  // Recommended: guilds with room, not the caller's own.
  const List<Value> recommended = Call("FetchRecommendedGuildList").result["guilds"].AsList();
  ASSERT_EQ(recommended.Count(), 1);
  EXPECT_EQ(recommended[0]["objectId"].AsText(), first);

  // Guilds looked up by id: those that exist, however many are asked for.
  List<Value> ids;
  // Sixty ids without a guild surround the request with misses: they must neither fail the call
  // nor leave empty entries in the answer.
  for (int i = 0; i < 60; ++i) ids.Add("gone-" + ToText(i));
  ids.Add(first);
  const Answer looked = Call("FetchGuildInfos", {{"guildIDs", ids}});
  ASSERT_EQ(looked.status, 200) << looked.error;
  ASSERT_EQ(looked.result["GuildInfos"].AsList().Count(), 1);
  EXPECT_EQ(looked.result["GuildInfos"][0]["objectId"].AsText(), first);
}

TEST_F(GuildTest, ADeletedMasterLeavesForRealAndTheHighestRoleTakesOver) {
  std::string member;
  const std::string guild = GuildWithMember("member", member);
  // The deputy joins after the member, so the succession below can't be explained by who joined
  // first; the sub-master's role decides it.
  const std::string deputy = NewPlayer("deputy");
  ASSERT_EQ(Call("JoinGuild", {{"GuildID", guild}}).error, "");
  As(master);
  ASSERT_EQ(Call("ChangeGuildUserRole",
                 {{"GuildID", guild}, {"GuildUserID", MembershipOf(guild, deputy)}, {"Role", "SubMaster"}})
                .error,
            "");
  ASSERT_EQ(Call("DeleteAccount").error, "");
  As(member);
  const Ref<GuildInfo> left = Stored(guild);
  EXPECT_EQ(left->GetMembers().Count(), 2);
  EXPECT_EQ(left->GetGuildMaster()->Owner->objectId, deputy);
}

}  // namespace
