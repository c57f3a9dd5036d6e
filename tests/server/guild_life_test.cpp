/*
 * Checks the daily and periodic life of a guild through the service's calls: check-ins, donations,
 * supplies, skills, the shop, quests, news to the room and the skill levels a battle receives. The
 * fixture fills small master tables, founds a guild with one plain member and gives both the same
 * purse, so the sums expected in the tests follow from those few rows. A test acts as one player
 * at a time, moves the clock through now, and then compares the answers with the stored guild and
 * user. The fixture ends with the master as the current player, and tests that need the member
 * switch first.
 */
#include "core/record_copy.h"
#include "data/master/general_reward.h"
#include "data/master/master_guild_skill.h"
#include "data/player/battle_setting.h"
#include "server/calls/battle_road.h"
#include "server/calls/guild_routine.h"
#include "server/calls/wallet.h"
#include "server/guild_fixture.h"
#include "server/rooms/room_tickets.h"

namespace {

// Hands back the same row it was given, so a caller can go on filling in the fields that its own
// table needs.
template <class Row>
Ref<Row> Enabled(Ref<Row> row, int id) {
  row->ID = id;
  row->Enabled = true;
  return row;
}

// A guild of the master and one plain member, with the master data of its routine: two donations, two supply
// packages, a skill, a shop of two levels and a quest on spent gold that runs on the 7th and 8th of May.
class GuildLifeTest : public GuildTest {
 protected:
  // The base class has already set the guild tables and the founder's purse when this runs. The
  // routine's tables are added before the guild is founded, and the purses are filled last.
  GuildLifeTest() {
    const Ref<ConstValue> tunables = MasterTable::Const();
    tunables->GuildAttendancePoint = 10;
    tunables->GuildAttendanceMoney = 20;
    tunables->GuildAttendanceAdRatio = 1.5;
    tunables->GuildSkillCount = 2;
    tunables->GuildQuestOverachieving = {1, 1.5};
    MasterTable& tables = MasterTable::Instance();
    const auto donate = [](int id, const char* currency, int price, int points, int money) {
      const auto row = Enabled(New<GuildDonate>(), id);
      row->CurrencyType = currency;
      row->CurrencyValue = price;
      row->GuildPoint = points;
      row->GuildMoney = money;
      return row;
    };
    tables.GuildDonate = {donate(1, "Gold", 100, 5, 30), donate(2, "Cash", 10, 50, 90)};
    const auto supply = [](int id, int price, int gold) {
      const auto row = Enabled(New<MasterGuildSupply>(), id);
      row->Price = price;
      row->Items = {New<GeneralReward>("Gold", gold)};
      return row;
    };
    tables.MasterGuildSupply = {supply(1, 0, 10), supply(2, 60, 500)};
    // Id 0 is a real skill here, so an empty slot in a deck's skill list is written as -1. The
    // price lists are indexed by the level already held: the first level costs the member 7 and
    // the guild 40, the second 9 and 80.
    const auto skill = Enabled(New<MasterGuildSkill>(), 0);
    skill->MaxLevel = 2;
    skill->ReqGuildLv = 1;
    skill->Values = {0.1, 0.2};
    skill->UserPrices = {7, 9};
    skill->GuildPrices = {40, 80};
    tables.MasterGuildSkill = {skill};
    const auto shopLevel = [](int id, int level, int price) {
      const auto row = Enabled(New<MasterGuildShop>(), id);
      row->Level = level;
      row->UpgradePrice = price;
      row->ReqMinGuildLevel = 1;
      return row;
    };
    // A row's price is for reaching that level: going from level 1 to 2 costs the 50 on the second
    // row.
    tables.MasterGuildShop = {shopLevel(1, 1, 0), shopLevel(2, 2, 50)};
    const auto item = [](int id, int shopLevel, int price, int limit) {
      const auto row = Enabled(New<MasterGuildShopItem>(), id);
      row->MinGuildShopLevel = shopLevel;
      row->Price = price;
      row->MaxPurchaseCnt = limit;
      row->Reward = New<GeneralReward>("Gold", 1000);
      return row;
    };
    // Item 1 is sold from shop level 1, twice a day at most; item 2 needs shop level 2, and its
    // limit of 0 does not stop a purchase.
    tables.MasterGuildShopItem = {item(1, 1, 4, 2), item(2, 2, 4, 0)};
    const auto quest = Enabled(New<MasterGuildQuest>(), 3);
    quest->GoalType = "UseGold";
    quest->Repeat = 150;
    quest->RewardMoney = 70;
    // The year does not bind the quest: the quest test runs it in 2030. The end is exclusive, so
    // the 8th of May is the last day that counts.
    quest->BeginDate = ServerDateTime::FromServerTime(DateTime(2021, 5, 7));
    quest->EndDate = ServerDateTime::FromServerTime(DateTime(2021, 5, 9));
    tables.MasterGuildQuest = {quest};
    const auto band = [](int id, int from, int to, int points) {
      const auto row = Enabled(New<MasterGuildQuestReward>(), id);
      row->MinRank = from;
      row->MaxRank = to;
      row->GuildPoint = points;
      row->Fame = points / 10;
      return row;
    };
    tables.MasterGuildQuestReward = {band(1, 1, 1, 100), band(2, 2, 2, 40)};
    guild = GuildWithMember("member", member);
    // Founding the guild took 700 gold from the master, so both purses are set to the same 1000
    // gold and 100 cash only now.
    for (const std::string& who : {master, member}) {
      As(who);
      RunAsFunction([](CloudCall& call) {
        call.user()->Gold = 1000;
        call.user()->Cash = 100;
      });
    }
    As(master);
  }

  // Also switches the current player and leaves it switched: calls after UserOf(master) are the
  // master's until the next As.
  Ref<UserInfo> UserOf(const std::string& who) {
    As(who);
    return BootedUser();
  }
  // Reads the entry from the stored guild without changing the current player.
  Ref<GuildUser> MemberEntry(const std::string& who) { return Stored(guild)->GetGuildUser(who); }

  std::string guild;
  std::string member;
};

TEST_F(GuildLifeTest, AttendanceAndEachDonationCountOnceAServerDayAndPayByTheMasterData) {
  As(member);
  const Answer plain = Call("GuildAttendance", {{"Ad", false}});
  ASSERT_EQ(plain.error, "");
  EXPECT_EQ(plain.result["Rewards"][0]["GuildPoint"].As<int>(), 10);
  // The check-ins with and without an advertisement share one claim a day, so the second kind is
  // refused after the first.
  EXPECT_EQ(Call("GuildAttendance", {{"Ad", true}}).error, "ALREADY_GUILD_ATTENDANCE");
  ASSERT_FALSE(Stored(guild)->Logs.Empty());
  EXPECT_EQ(Stored(guild)->Logs[0]->Type, "GuildAttendance") << "the guild's log tells of the check-in";
  EXPECT_EQ(Stored(guild)->Logs[0]->Msg["UserId"].ToString(), member);
  EXPECT_EQ(Stored(guild)->Logs.Count([](const Ref<ChatInfo>& line) { return line->Type == "GuildAttendance"; }), 1)
      << "once, as the check-in";
  EXPECT_EQ(Call("DonateGuildPoint", {{"GuildID", guild}, {"ID", 1}}).error, "");
  EXPECT_EQ(Call("DonateGuildPoint", {{"GuildID", guild}, {"ID", 1}}).error, "ALREADY_DONATED");
  EXPECT_EQ(Call("DonateGuildPoint", {{"GuildID", guild}, {"ID", 2}}).error, "");
  Ref<UserInfo> user = UserOf(member);
  // The check-in's 10 points, then 5 and 50 for the two donations, which are counted separately
  // and so may both be made on one day.
  EXPECT_EQ(user->GuildPoint, 10 + 5 + 50);
  EXPECT_EQ(user->Gold, 900);
  EXPECT_EQ(user->Cash, 90);
  EXPECT_EQ(Stored(guild)->Money, 20 + 30 + 90);
  // The donation paid in cash leaves this gold total alone.
  EXPECT_EQ(MemberEntry(member)->DonateGold, 100);
  EXPECT_EQ(MemberEntry(member)->AttendanceCnt, 1);
  EXPECT_EQ(Stored(guild)->Logs[0]->Type, "DonateGuildPoint");
  // Each line carries the guild's figures after it, which the other members' copies of the guild take.
  const auto copied = [this](const std::string& type) {
    const Ref<GuildInfo> copy = New<GuildInfo>();
    const Ref<ChatInfo> line = Stored(guild)->Logs.Find([&type](const auto& log) { return log->Type == type; });
    if (line && line->Changes.Contains("Guild")) Util::CopySameNameValues(line->Changes["Guild"].AsMap(), *copy);
    return copy;
  };
  // The figure is the one at the time of the check-in: 20, although the guild holds 140 by now.
  EXPECT_EQ(copied("GuildAttendance")->Money, 20);
  const Ref<GuildInfo> donated = copied("DonateGuildPoint");  // the newest donation
  EXPECT_EQ(donated->Money, Stored(guild)->Money);
  EXPECT_EQ(donated->Exp, Stored(guild)->Exp);
  EXPECT_EQ(donated->Level, Stored(guild)->Level);

  // The next server day opens them again; an advertisement's check-in pays the ratio, and only once that day.
  now = now.Date().AddDays(1).AddMinutes(1);
  As(member);
  const Answer advert = Call("GuildAttendance", {{"Ad", true}});
  // The ratio of 1.5 applies to both rewards: 10 points become 15, and 20 guild money becomes 30.
  EXPECT_EQ(advert.result["Rewards"][0]["GuildPoint"].As<int>(), 15);
  EXPECT_EQ(advert.result["Rewards"][1]["GuildMoney"].As<int>(), 30);
  EXPECT_EQ(Call("GuildAttendance", {{"Ad", true}}).error, "ALREADY_GUILD_ATTENDANCE");
  EXPECT_EQ(Call("DonateGuildPoint", {{"GuildID", guild}, {"ID", 1}}).error, "");
  EXPECT_EQ(MemberEntry(member)->AttendanceCnt, 2);
  // Without an advertisement, two memberships running on the server's own clock pay the ratio; one does not.
  for (const auto& [memberships, points] : {std::pair{1, 10}, {2, 15}}) {
    // Each round needs a day of its own, since a second check-in on the same day would be refused.
    // In the first round the gold membership is dated 2000 and has lapsed, so only one is running.
    now = now.AddDays(1);
    const DateTime until = now.AddDays(3);
    RunAsFunction([memberships, until](CloudCall& call) {
      call.user()->DiamondMemberDate = until;
      call.user()->GoldMemberDate = memberships > 1 ? until : DateTime(2000, 1, 1);
    });
    EXPECT_EQ(Call("GuildAttendance", {{"Ad", false}}).result["Rewards"][0]["GuildPoint"].As<int>(), points)
        << memberships;
  }
  // Too little gold is refused and costs nothing; a guild that is not the caller's is refused too.
  RunAsFunction([](CloudCall& call) { call.user()->Gold = 50; });
  now = now.AddDays(1);
  EXPECT_EQ(Call("DonateGuildPoint", {{"GuildID", guild}, {"ID", 1}}).error, "SHORTAGE_GOLD");
  EXPECT_EQ(Call("DonateGuildPoint", {{"GuildID", "elsewhere"}, {"ID", 2}}).error, "NotGuildMember");
  EXPECT_EQ(UserOf(member)->Gold, 50);
}

TEST_F(GuildLifeTest, APurseWithALimitFillsUpToItAndNoFurther) {
  const Ref<ConstValue> tunables = MasterTable::Const();
  tunables->MaxGuildPoint = 99;
  tunables->MaxFriendPoint = 50;
  tunables->MaxSoulStone = 5;
  tunables->MaxDarkPiece = 7;
  As(member);
  // With 95 held and a limit of 99, only 4 of the check-in's 10 points fit.
  RunAsFunction([](CloudCall& call) { call.user()->GuildPoint = 95; });
  const Answer checkIn = Call("GuildAttendance", {{"Ad", false}});
  ASSERT_EQ(checkIn.error, "");
  EXPECT_EQ(UserOf(member)->GuildPoint, 99) << "the check-in's 10 points fill the purse to its limit";
  EXPECT_EQ(checkIn.result["Rewards"][0]["GuildPoint"].As<int>(), 4) << "the reward names what the purse took";
  // A full purse takes nothing, and nothing of it is named; the other rewards of the same grant are named whole.
  List<Value> named;
  // The purse is put exactly at its limit, and the save also carries it into the donation below,
  // whose 5 points then find no room.
  RunAsFunction([&](CloudCall& call) {
    call.user()->GuildPoint = 99;
    named = Grant(
        call, List<Ref<GeneralReward>>{New<GeneralReward>("GuildPoint", 10, -1), New<GeneralReward>("Gold", 10, -1)});
  });
  ASSERT_EQ(named.Count(), 1);
  EXPECT_EQ(named[0]["Gold"].As<int>(), 10);
  const Answer full = Call("DonateGuildPoint", {{"GuildID", guild}, {"ID", 1}});
  ASSERT_EQ(full.error, "");
  EXPECT_EQ(full.result["Rewards"].AsList().Count(), 1) << "only the guild's money: " << ToJson(full.result["Rewards"]);
  EXPECT_TRUE(full.result["Rewards"][0].AsMap().Contains("GuildMoney"));

  // Every purse with a limit is fed the same way; one left above its limit by an older save keeps what it holds.
  struct Case {
    const char* purse;
    int UserInfo::* field;
    int held, gift, kept;
  };
  // In order: 45 and 10 are cut to the limit of 50; a full purse stays at 5; 2 and 3 make 5, below
  // the limit of 7; 9 is already above 7 and is neither raised nor cut down; gold simply adds up
  // to 1010.
  for (const Case& c :
       {Case{"FriendPoint", &UserInfo::FriendPoint, 45, 10, 50}, Case{"SoulStone", &UserInfo::SoulStone, 5, 1, 5},
        Case{"DarkPiece", &UserInfo::DarkPiece, 2, 3, 5}, Case{"DarkPiece", &UserInfo::DarkPiece, 9, 1, 9},
        Case{"Gold", &UserInfo::Gold, 1000, 10, 1010}}) {
    // No case expects 0, so a function that failed before reading the purse would be noticed.
    int kept = 0;
    RunAsFunction([&](CloudCall& call) {
      UserInfo& user = *call.user();
      user.*c.field = c.held;
      AddCurrency(user, c.purse, c.gift);
      kept = user.*c.field;
    });
    EXPECT_EQ(kept, c.kept) << c.purse << " " << c.held;
  }
}

TEST_F(GuildLifeTest, TheSupplyIsClaimedOnceAPeriodAndOnlyARightfulMemberReservesTheNextFromTheGuildsMoney) {
  SetFunds(guild, 100);
  As(member);
  // Nothing was reserved, so the period brings the package at index 0, which gives 10 gold.
  const Answer claim = Call("ClaimGuildSupply");
  ASSERT_EQ(claim.error, "");
  EXPECT_EQ(claim.result["Rewards"][0]["Gold"].As<int>(), 10);
  EXPECT_EQ(Call("ClaimGuildSupply").error, "ALREADY_CLAIMED_GUILD_SUPPLY");
  EXPECT_EQ(UserOf(member)->Gold, 1010);
  EXPECT_EQ(Call("ReserveGuildSupply", {{"SelectedIndex", 1}}).error, "NEED_PERMISSION");
  EXPECT_EQ(Stored(guild)->NextSupplyIndex, 0);

  As(master);
  // SelectedIndex counts from 0, so 1 is the package with id 2. Its price of 60 leaves 40 of the
  // guild's 100.
  EXPECT_EQ(Call("ReserveGuildSupply", {{"SelectedIndex", 1}}).error, "");
  EXPECT_EQ(Call("ReserveGuildSupply", {{"SelectedIndex", 1}}).error, "");  // the same pick: no second price
  EXPECT_EQ(Stored(guild)->Money, 40);
  EXPECT_EQ(Call("ReserveGuildSupply", {{"SelectedIndex", 0}}).error, "");  // the free one: the price comes back
  EXPECT_EQ(Stored(guild)->Money, 100);
  // Reserved again after the refund, so that the next period has the paid package to hand out.
  EXPECT_EQ(Call("ReserveGuildSupply", {{"SelectedIndex", 1}}).error, "");

  // Twelve days after 1970 fall in period 4; the next period brings the reserved package, the one after the first.
  EXPECT_EQ(GuildSupply::PeriodOf(DateTime(1970, 1, 13, 5)), 4);
  const int period = GuildSupply::PeriodOf(now);
  // Periods are three days long and counted from 1970, so this is one hour into the next one. From
  // period 4, for example, it would lead to day 15, the 16th of January 1970, at 01:00.
  now = DateTime::UnixEpoch().AddDays((period + 1) * 3.0).AddHours(1);
  As(member);
  EXPECT_EQ(Call("ClaimGuildSupply").result["Rewards"][0]["Gold"].As<int>(), 500);
  now = now.AddDays(3);
  // A reservation serves one period only; the one after it falls back to the first package and its
  // 10 gold.
  EXPECT_EQ(Call("ClaimGuildSupply").result["Rewards"][0]["Gold"].As<int>(), 10);
  EXPECT_EQ(Stored(guild)->CurrentSupplySeed, period + 2);
}

TEST_F(GuildLifeTest, SkillsAreLearntFromTheGuildsMoneyByRightAndRaisedByEachMemberUpToTheGuildsLevel) {
  SetFunds(guild, 100);
  As(member);
  EXPECT_EQ(Call("LearnGuildSkill", {{"SkillID", 0}}).error, "NEED_PERMISSION");
  EXPECT_EQ(Stored(guild)->Money, 100);
  // The guild has not learnt the skill yet, so its level of 0 leaves the member nothing to raise.
  EXPECT_EQ(Call("EnchantGuildSkill", {{"SkillId", 0}}).error, "LABEL_GUILD_LIMIT_LEVEL");
  EXPECT_EQ(Call("SaveGuildSkill", {{"BattleSettingIndex", 0}, {"GuildSkills", List<Value>{0, -1}}}).error,
            "LABEL_GUILD_NOT_HAVE");

  As(master);
  // Both presses carry the key "a" and count as one request: the guild pays 40 once and stands at
  // level 1 with 60 left.
  EXPECT_EQ(Press("a", "LearnGuildSkill", {{"SkillID", 0}}).error, "");
  EXPECT_EQ(Press("a", "LearnGuildSkill", {{"SkillID", 0}}).error, "");  // a lost answer, asked again
  EXPECT_EQ(Stored(guild)->GetSkillLevel(0), 1);
  EXPECT_EQ(Stored(guild)->Money, 60);
  // A request of its own asks for level 2, whose price of 80 is more than the 60 left.
  EXPECT_EQ(Call("LearnGuildSkill", {{"SkillID", 0}}).error, "SHORTAGE_GUILDMONEY");

  As(member);
  RunAsFunction([](CloudCall& call) { call.user()->GuildPoint = 10; });
  EXPECT_EQ(Call("EnchantGuildSkill", {{"SkillId", 0}}).error, "");
  // The member has reached the guild's level 1. The 3 points left would not pay the 9 either, but
  // it is the level that the answer names.
  EXPECT_EQ(Call("EnchantGuildSkill", {{"SkillId", 0}}).error, "LABEL_GUILD_LIMIT_LEVEL");
  EXPECT_EQ(UserOf(member)->GuildPoint, 3);
  EXPECT_EQ(UserOf(member)->GetGuildSkillLevel(0), 1);
  // The list has one entry for each of the two slots set by GuildSkillCount. An empty first slot
  // is accepted and its position is kept.
  EXPECT_EQ(Call("SaveGuildSkill", {{"BattleSettingIndex", 0}, {"GuildSkills", List<Value>{-1, 0}}}).error, "");
  EXPECT_EQ(UserOf(member)->BattleSetting[0]->GuildSkills, (List<int>{-1, 0}));
  // The same skill in both slots is refused, and so is a list shorter than the number of slots.
  EXPECT_NE(Call("SaveGuildSkill", {{"BattleSettingIndex", 0}, {"GuildSkills", List<Value>{0, 0}}}).status, 200);
  EXPECT_NE(Call("SaveGuildSkill", {{"BattleSettingIndex", 0}, {"GuildSkills", List<Value>{0}}}).status, 200);
}

TEST_F(GuildLifeTest, TheShopSellsByItsLevelWithinEachLimitAndIsRaisedByRight) {
  As(member);
  RunAsFunction([](CloudCall& call) { call.user()->GuildPoint = 20; });
  EXPECT_EQ(Call("BuyGuildShopItem", {{"ShopItemID", 2}}).error, "BUY_REQ_LEVEL");
  // The repeated key p1 buys once and p2 buys again, which uses up the limit of two. That costs 2
  // x 4 of the 20 points and adds 2 x 1000 gold.
  EXPECT_EQ(Press("p1", "BuyGuildShopItem", {{"ShopItemID", 1}}).result["Rewards"][0]["Gold"].As<int>(), 1000);
  EXPECT_EQ(Press("p1", "BuyGuildShopItem", {{"ShopItemID", 1}}).error, "");  // answered again
  EXPECT_EQ(Press("p2", "BuyGuildShopItem", {{"ShopItemID", 1}}).error, "");
  EXPECT_EQ(Call("BuyGuildShopItem", {{"ShopItemID", 1}}).error, "OVER_BUY_COUNT");
  EXPECT_EQ(UserOf(member)->GuildPoint, 12);
  EXPECT_EQ(UserOf(member)->Gold, 3000);
  // Purchases are counted by the day, so item 1 can be bought again and 8 points remain.
  now = now.AddDays(1);
  EXPECT_EQ(Call("BuyGuildShopItem", {{"ShopItemID", 1}}).error, "");

  SetFunds(guild, 60);
  EXPECT_EQ(Call("UpgradeGuildShop").error, "NEED_PERMISSION");
  As(master);
  // Takes 50 of the guild's 60. The next attempt fails because the table has no level above 2.
  EXPECT_EQ(Call("UpgradeGuildShop").error, "");
  EXPECT_EQ(Call("UpgradeGuildShop").error, "MAX_LEVEL");
  EXPECT_EQ(Stored(guild)->ShopLevel, 2);
  EXPECT_EQ(Stored(guild)->Money, 10);
  As(member);
  EXPECT_EQ(Call("BuyGuildShopItem", {{"ShopItemID", 2}}).error, "");
}

TEST_F(GuildLifeTest, MembersDeedsFillTheRunningQuestWhichIsRankedAndSettledOnceByShareWhenItsWindowCloses) {
  // Nine in the morning on the quest's first day.
  now = DateTime(2030, 5, 7, 9);
  As(member);
  ASSERT_EQ(Call("DonateGuildPoint", {{"GuildID", guild}, {"ID", 1}}).error, "");  // 100 gold spent
  As(master);
  ASSERT_EQ(Call("DonateGuildPoint", {{"GuildID", guild}, {"ID", 1}}).error, "");
  RunAsFunction([](CloudCall& call) { call.user()->Gold = 1000; });
  // Moves to 01:00 on the 8th: a new day, so the master may make the same donation again, while
  // the quest still runs.
  now = now.AddHours(16);
  ASSERT_EQ(Call("DonateGuildPoint", {{"GuildID", guild}, {"ID", 1}}).error, "");
  const Ref<GuildQuestInfo> record = Stored(guild)->Quests[0];
  EXPECT_EQ(record->QuestID, 3);
  // Three donations of 100 gold: one by the member and two by the master.
  EXPECT_EQ(record->Progress0, 300);
  EXPECT_EQ(record->Contribution[master]["P0"].AsText(), "200");

  // Another guild with less progress ranks below; one with none is not listed.
  MasterTable::Const()->CreateGuildGold = 0;
  // With founding now free, the 100 gold of the donation is the only gold the rival spends, and it
  // is the progress expected in the ranking.
  const std::string rival = NewPlayer("rival");
  RunAsFunction([](CloudCall& call) {
    call.user()->Level = 10;
    call.user()->Gold = 1000;
  });
  const std::string rivalGuild = Found("Embers");
  ASSERT_EQ(Call("DonateGuildPoint", {{"GuildID", rivalGuild}, {"ID", 1}}).error, "");
  // The new player is current from here on, so the gold, the third guild and the request for the
  // ranking are all theirs; the guild asked about is not their own.
  NewPlayer("idle");
  Enrich(10, 1000);
  Found("Quiet");
  const Value ranks = Call("GetGuildQuestRank", {{"GuildID", guild}}).result["TopRank"];
  ASSERT_EQ(ranks.AsList().Count(), 2);
  EXPECT_EQ(ranks[0]["GuildID"].AsText(), guild);
  EXPECT_EQ(ranks[1]["GuildID"].AsText(), rivalGuild);
  EXPECT_EQ(ranks[1]["Progress0"].As<int64_t>(), 100);

  As(member);
  EXPECT_EQ(Call("FinishGuildQuest", {{"QuestID", 3}}).error, "GUILD_QUEST_RUNNING");
  // Five minutes after the end of the window, which makes the settlement possible.
  now = DateTime(2030, 5, 9, 0, 5);
  const int before = Stored(guild)->Money;
  EXPECT_EQ(Call("FinishGuildQuest", {{"QuestID", 3}}).error, "");
  EXPECT_EQ(Call("FinishGuildQuest", {{"QuestID", 3}}).error, "");  // settled already: nothing paid twice
  // The reward of 70 is paid once, though 300 is twice the goal of 150.
  EXPECT_EQ(Stored(guild)->Money, before + 70);
  EXPECT_TRUE(Stored(guild)->Quests[0]->Finished);
  // The master gave 200 of the 300 and takes the first band's 100 points on top of two donations
  // at 5 each; the member gave 100 and takes the second band's 40.
  EXPECT_EQ(UserOf(master)->GuildPoint, 5 + 5 + 100);  // the larger share ranks first
  EXPECT_EQ(UserOf(member)->GuildPoint, 5 + 40);
  // The value is an index into the steps 1 and 1.5: progress divided by the goal is 2, so the last
  // step, index 1, is reached.
  EXPECT_EQ(Stored(guild)->Logs[0]->Msg["Overachieving"].As<int>(), 1);  // twice the goal passes the 1.5 step
  As(rival);
  // Settling a quest that missed its goal is no error: the rival's guild has 100 of 150, and its
  // founder keeps just the 5 points of the donation.
  EXPECT_EQ(Call("FinishGuildQuest", {{"QuestID", 3}}).error, "");
  EXPECT_EQ(UserOf(rival)->GuildPoint, 5);  // below the goal: no rewards
}

TEST_F(GuildLifeTest, AMembersRoomPassVouchesForTheirGuildAndTheRoomHearsOnlyCommittedNews) {
  // The options hold a pointer to the tickets, and the news callback a reference to the list, so
  // both must stay alive while the service runs with these options.
  RoomTickets tickets;
  List<std::string> news;
  options.roomAddress = "127.0.0.1:4100";
  options.roomTickets = &tickets;
  options.guildNews = [&](const std::string& guildId, const std::string& type, const Value& body) {
    news.Add(guildId + ":" + type + ":" + body.Get("Type").ToString());
  };
  // The options are filled in first, so that the restarted service works with them.
  Restart();
  As(member);
  EXPECT_EQ(tickets.Scope(Call("GetPvPLobbyAddress").result["ticket"].AsText()), guild);
  EXPECT_NE(Call("ClaimGuildSupply").error, "");  // refused: the room hears nothing of it
  ASSERT_EQ(Call("LeaveGuild", {{"GuildID", guild}}).error, "");
  // Comparing the whole list also shows that the refused claim before it sent nothing.
  EXPECT_EQ(news, (List<std::string>{guild + ":GuildLog:LeaveGuild"}));
  // A pass taken after leaving has an empty scope, so it no longer names the guild.
  EXPECT_EQ(tickets.Scope(Call("GetPvPLobbyAddress").result["ticket"].AsText()), "");
}

}  // namespace

// A member keeps the levels they learnt in a guild of more, and fights with those that their guild has learnt: a
// battle's seed, of the deck alone or of the whole collection, carries the lesser, and none out of every guild.
TEST_F(GuildLifeTest, ABattlesSeedGivesTheGuildSkillsUpToTheLevelsOfTheMembersGuild) {
  SetFunds(guild, 100);
  EXPECT_EQ(Call("LearnGuildSkill", {{"SkillID", 0}}).error, "");  // the guild's level 1
  As(member);
  // Sets level 2 directly, which the member could not buy while the guild stands at 1. The list is
  // indexed by skill id.
  RunAsFunction([](CloudCall& call) { call.user()->GuildSkillLevels = {2}; });
  // Starts a battle for the current player and returns the skill levels written into its seed.
  // They are copied out inside the function, where the call's reply is at hand.
  const auto seeded = [&](bool evensGrowth) {
    List<int> levels;
    const Answer started = RunAsFunction([&](CloudCall& call) {
      BattlePlan plan{.mod = "Outpost", .modID = 0};
      plan.SetStages({{0}}, 1, 1);
      // This field chooses the second kind of seed; without it the plan keeps the default kind.
      if (evensGrowth) plan.seedFields.Set("UseStandardStat", true);
      StartBattle(call, plan);
      levels = call.reply["BattleSeed"]["userInfo"].AsMap().GetOr("GuildSkillLevels").As<List<int>>();
    });
    EXPECT_EQ(started.error, "");
    return levels;
  };
  // The lesser of the member's 2 and the guild's 1 is sent, whichever kind of seed is built.
  EXPECT_EQ(seeded(false), List<int>{1});
  EXPECT_EQ(seeded(true), List<int>{1});
  EXPECT_EQ(UserOf(member)->GetGuildSkillLevel(0), 2) << "the member's own level stays";
  EXPECT_EQ(Call("LeaveGuild", {{"GuildID", guild}}).error, "");
  // Out of a guild the skill keeps its place in the list with level 0; the list does not become
  // empty.
  EXPECT_EQ(seeded(false), List<int>{0});
}
