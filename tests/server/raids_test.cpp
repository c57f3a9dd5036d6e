

/*
 * Follows a raid through its life by the game's own calls: the summon and its price, battles, the
 * opening to friends and then to all, a second summon after the time ran out, and the season's
 * ranking and news. The tests lean on one sum, the boss's 30,000 health less the damage of the
 * battles counted, to show that a battle counts once and a refused one not at all. Time moves only
 * when a test sets now, and the acting player changes with token, so the order of those
 * assignments decides what each call sees.
 */
#include "data/master/const_value.h"
#include "server/calls/guild_store.h"

#include "server/raid_fixture.h"

namespace {

TEST_F(RaidTest, ABattleTakesWhatItsReplayDealtOnceAndTheSummonersFirstBattleIsFree) {
  const std::string raidId = Summon();
  const Ref<UserInfo> summoner = BootedUser();
  EXPECT_EQ(std::tuple(summoner->SoulStone, summoner->WaterGem), std::tuple(4, 8)) << "the summon's price";
  EXPECT_EQ(Raid(raidId)->CurrentHP, 30000);

  const Answer start = Start(raidId);
  ASSERT_EQ(start.status, 200) << start.error;
  EXPECT_EQ(BootedUser()->Stamina, 200) << "the summoner's first battle of a level they have not cleared";
  // Four blows here and three in the Fight below, so the two battles have logs of different length
  // and the kept best has something to be chosen from.
  const Ref<GameMaster> game = Play(start.result["BattleSeed"], 4);
  const int64_t dealt = game->GetTotalDamage();
  ASSERT_GT(dealt, 0);
  Dict params = EndParams(game->battleStatus->userActions);
  params.Set("TotalDamage", 999999);  // a claim of the game's own is not read
  const Answer end = SendEnd("RaidEnd", params);
  ASSERT_EQ(end.status, 200) << end.error;
  EXPECT_EQ(end.result["TotalDamage"].To<int64_t>(), dealt);
  EXPECT_EQ(end.result["PlayCount"].To<int>(), 1);
  EXPECT_FALSE(end.result.Contains("Rewards")) << "the end pays nothing, and says so by no list";
  // The same end is sent twice. The health read on the next line is down by dealt and not by twice
  // that, so the repeat was answered but not counted.
  EXPECT_EQ(ToJson(SendEnd("RaidEnd", params).result["RaidInfo"]), ToJson(end.result["RaidInfo"])) << "a lost answer";
  EXPECT_EQ(Raid(raidId)->CurrentHP, 30000 - dealt);

  // The free battle is used up by now, so this one costs the table's Stamina of 5: 200 - 5 = 195.
  const auto [second, secondEnd] = Fight(raidId);
  EXPECT_EQ(BootedUser()->Stamina, 195) << "then the raid's price";
  EXPECT_EQ(Raid(raidId)->CurrentHP, 30000 - dealt - second);
  EXPECT_EQ(secondEnd.result["AccDamage"].To<int64_t>(), dealt + second);

  // The best battle is kept for replays: played again from its seed, it deals what was counted.
  const std::string recordId = secondEnd.result["MyRecord"]["objectId"].AsText();
  const Answer replay = Call("GetRaidReplay", {{"RaidRecordID", recordId}}, CallRoad::Blocking);
  ASSERT_TRUE(replay.result.Contains("RaidRecord")) << ToJson(replay.result);
  const auto best = Util::RecordFrom<UserRaidRecord>(replay.result["RaidRecord"]);
  ASSERT_TRUE(best->BattleSeed);
  auto again = New<GameMaster>(GameMaster::GenerateBattleStatus(best->BattleSeed));
  // The stored log holds its own GameStart, so the fresh engine is given the actions as they stand
  // and nothing before them.
  for (const auto& action : Util::DeserializeJson<List<Ref<UserAction>>>(best->UserAction)) again->Action(action);
  EXPECT_EQ(again->GetTotalDamage(), std::max(dealt, second));

  ASSERT_EQ(Start(raidId).status, 200);
  // This start comes while the battle of the line above is still open, and the log is built from
  // the later answer's seed.
  auto forged = Play(Start(raidId).result["BattleSeed"], 1)->battleStatus->userActions;
  // Index 1 puts the foreign action right after GameStart, in a log that is otherwise a real one.
  // The end must then be refused as a whole, which the unchanged health shows.
  forged.Insert(1, New<UserAction>("CheatUseCard", 0));
  EXPECT_EQ(SendEnd("RaidEnd", EndParams(forged)).error, "INVALID_BATTLE_INFO");
  EXPECT_EQ(Raid(raidId)->CurrentHP, 30000 - dealt - second);
}

// A season's record shows what the ranking's row does: the level fought, and the guild of a member (not of a request).
TEST_F(RaidTest, ASeasonsRecordCarriesTheLevelFoughtAndTheFightersGuild) {
  // The guild has to exist before the fight, since the record is looked at for the guild its
  // fighter had.
  RunAsFunction([](CloudCall& call) { GuildStore(call).Create("Lanterns", 100'010'001); });
  const auto [dealt, end] = Fight(Summon());
  ASSERT_EQ(end.status, 200) << end.error;
  const Answer ranks = Call("GetRaidRankInfo", {{"Season", 0}});
  const Value record = ranks.result["DamageTo2"]["MyRankInfo"];
  EXPECT_EQ(record["Difficulty"].To<int>(), 1);
  EXPECT_EQ(record["Score"].To<int64_t>(), dealt);
  EXPECT_EQ(record["GuildName"].AsText(), "Lanterns");
  EXPECT_EQ(record["GuildUID"].AsText(), BootedUser()->GuildInfo->objectId);
  EXPECT_EQ(record["GuildMark"].To<int64_t>(), BootedUser()->GuildInfo->Mark);
  EXPECT_FALSE(record.Contains("RaidRecordID")) << "the battle stays the server's";
  EXPECT_EQ(ranks.result["DamageTo2"]["TopRankUserInfos"].AsList().Count(), 1);
  // The leaders are as many as the tables' top-ranker count, the length the game's own merge reads too.
  MasterTable::Const()->TrialTowerTopRankerCount = 0;
  // The count was changed in the live tables with no Restart, so this call passes only if the
  // length is read anew for each request. Zero leaders must give an empty list, not an error.
  EXPECT_TRUE(Call("GetRaidRankInfo", {{"Season", 0}}).result["DamageTo2"]["TopRankUserInfos"].AsList().Empty());
}

// A cut-off battle goes on from the server's record of it: only the open battle's own raid, and only while it runs.
TEST_F(RaidTest, ACutOffBattleGoesOnOnlyAgainstItsOwnRaidWhileTheRaidRuns) {
  const std::string raidId = Summon();
  const std::string other = Summon();
  const auto check = [&](const std::string& id) { return Call("CheckRaidContinue", {{"RaidObjectID", id}}).error; };
  EXPECT_EQ(check(raidId), "INVALID_BATTLE_INFO") << "no battle is open";

  const Answer start = Start(raidId);
  ASSERT_EQ(start.status, 200) << start.error;
  EXPECT_EQ(check(raidId), "");
  EXPECT_EQ(check(other), "INVALID_BATTLE_INFO") << "the open battle is of another raid";
  const Ref<GameMaster> game = Play(start.result["BattleSeed"], 3);
  ASSERT_EQ(SendEnd("RaidEnd", EndParams(game->battleStatus->userActions)).status, 200);
  EXPECT_EQ(check(raidId), "INVALID_BATTLE_INFO") << "the battle has ended";

  // A new battle is opened first, so that the time is the only thing wrong. Without it the check
  // would fail for want of an open battle, as it did just above.
  ASSERT_EQ(Start(raidId).status, 200);
  now = now.AddMinutes(1440 + 1);
  EXPECT_EQ(check(raidId), "RAID_ALREADY_FINISHED") << "the raid's time ran out";
}

TEST_F(RaidTest, FriendsComeInOnlyOnceTheSummonerHasOpenedTheRaidAndStrangersOnlyOnceItOpensToAll) {
  const std::string owner = playerId;
  const std::string raidId = Summon();
  const std::string ownerToken = token;
  // Nothing has been dealt yet, so even the summoner cannot open the raid; the Fight that follows
  // makes the later call succeed.
  EXPECT_EQ(Call("OpenRaidToFriends", {{"RaidObjectID", raidId}}).error, "RAID_OPEN_NEEDS_DAMAGE");
  Fight(raidId);

  const std::string friendId = NewPlayer("friend");
  const std::string friendToken = token;
  Befriend(owner, friendId);
  EXPECT_EQ(Start(raidId).error, "RAID_NOT_OPEN_TO_YOU");
  NewPlayer("stranger");
  const std::string strangerToken = token;
  EXPECT_TRUE(Call("GetRaidList").result["RaidList"].AsList().Empty());

  token = ownerToken;
  ASSERT_EQ(Call("OpenRaidToFriends", {{"RaidObjectID", raidId}}).status, 200);
  token = friendToken;
  EXPECT_EQ(Call("GetRaidList").result["RaidList"].AsList().Count(), 1);
  Fight(raidId);
  // The free first battle is the summoner's alone: a friend pays the full 5 from the first one,
  // 200 - 5 = 195.
  EXPECT_EQ(BootedUser()->Stamina, 195);
  token = strangerToken;
  EXPECT_EQ(Start(raidId).error, "RAID_NOT_OPEN_TO_YOU");

  // 1080 minutes after the summon exactly 360 are left, so the raid opens to all at the limit
  // itself and not a minute later.
  now = now.AddMinutes(1440 - 360);
  EXPECT_EQ(Call("GetRaidList").result["GlobalRaidList"].AsList().Count(), 1);
  // Read after the clock has moved, so that whatever 18 hours do to the stamina stays out of the
  // comparison.
  const int stamina = BootedUser()->Stamina;
  Fight(raidId);
  EXPECT_EQ(BootedUser()->Stamina, stamina - 3) << "the price for all";
  // The summoner and the friend have fought too, yet the count is 1: they take none of the two
  // places kept for strangers.
  EXPECT_EQ(Raid(raidId)->GlobalPlayedUsers.Count(), 1);
  NewPlayer("second stranger");
  Fight(raidId);
  NewPlayer("one too many");
  EXPECT_EQ(Start(raidId).error, "RAID_NOT_OPEN_TO_YOU") << "two strangers at most";
}

// A summon that the game sends again after a lost answer is the same press: one raid and one price. A boss that got
// away is summoned again once, by one of those who fought it, at its own level and with the health it kept.
TEST_F(RaidTest, ASummonSentAgainIsOneAndABossThatGotAwayIsSummonedAgainOnce) {
  const Dict press{{"MonsterID", 2}, {"RaidID", 0}, {"SoloMode", false}};
  const Answer first = Press("press-1", "SummonRaidBoss", press, CallRoad::Blocking);
  ASSERT_EQ(first.result["ErrNo"], "0") << first.error;
  // Compared by Essence because the second answer does not carry the changes of the player's state
  // again.
  EXPECT_EQ(Essence(Press("press-1", "SummonRaidBoss", press, CallRoad::Blocking).result), Essence(first.result));
  EXPECT_EQ(BootedUser()->SoulStone, 4) << "charged once";
  const std::string raidId = first.result["RaidInfo"]["objectId"].AsText();
  EXPECT_EQ(Call("GetRaidList").result["RaidList"].AsList().Count(), 1);

  const std::string owner = playerId;
  const std::string ownerToken = token;
  const auto [dealt, end] = Fight(raidId);
  ASSERT_GT(dealt, 0);
  const Dict again{{"RaidObjectID", raidId}};
  // Refused while the raid still runs. The same press succeeds further down, so a refusal must not
  // be kept as the answer to that press.
  EXPECT_EQ(Press("press-2", "ReSummonRaidBoss", again, CallRoad::Blocking).result["ErrNo"], "RAID_NOT_RESUMMONABLE");
  NewPlayer("stranger");
  now = now.AddMinutes(1440 + 1);
  EXPECT_EQ(Press("press-2", "ReSummonRaidBoss", again, CallRoad::Blocking).result["ErrNo"], "RAID_NOT_FOUND")
      << "only one who fought it";

  token = ownerToken;
  const int stones = BootedUser()->SoulStone;
  const Answer summoned = Press("press-2", "ReSummonRaidBoss", again, CallRoad::Blocking);
  ASSERT_EQ(summoned.result["ErrNo"], "0") << summoned.error;
  EXPECT_EQ(Essence(Press("press-2", "ReSummonRaidBoss", again, CallRoad::Blocking).result), Essence(summoned.result));
  EXPECT_EQ(BootedUser()->SoulStone, stones - 1) << "charged once";
  const Ref<UserRaid> raid = Util::RecordFrom<UserRaid>(summoned.result["RaidInfo"]);
  // The second summon brings a full new run of 1440 minutes from now, but the health is what the
  // first battle left.
  EXPECT_EQ(std::tuple(raid->OriginalOwnerObjectID, raid->OwnerObjectID, raid->CurrentHP, raid->EndDate),
            std::tuple(owner, owner, 30000.0 - static_cast<double>(dealt), now.AddMinutes(1440)));
  EXPECT_EQ(Press("press-3", "ReSummonRaidBoss", {{"RaidObjectID", raidId}}, CallRoad::Blocking).result["ErrNo"],
            "ALREADY_RESUMMONED")
      << "a new press";
}

TEST_F(RaidTest, TheServersOwnPlayersFightTheRaidsThatTheirFriendOpensToThem) {
  content.Write("server/house_players.json", "{'Players': [{'Name': 'Bramble'}, {'Name': 'Wren'}]}");
  Restart();
  Call("FetchUserMail", {{"TimeZoneOffset", 0}});  // the house players sit down
  const List<Dict> house = service->database.Query(
      "SELECT players.id FROM players JOIN provider_links USING (account_id) WHERE provider = 'vorendal-house'");
  ASSERT_EQ(house.Count(), 2);
  // They are friends before the raid exists, so the count of 1 below can only come from the raid
  // being closed to them.
  for (const Dict& row : house) Befriend(playerId, row["id"].AsText());

  const std::string raidId = Summon();
  const auto [mine, end] = Fight(raidId);
  EXPECT_EQ(Raid(raidId)->PlayedUsers.Count(), 1) << "not before the raid is open to them";
  ASSERT_EQ(Call("OpenRaidToFriends", {{"RaidObjectID", raidId}}).status, 200);
  const Ref<UserRaid> raid = Raid(raidId);
  // The player and the two house players make 3. They have fought by the time the raid is read
  // after its opening, with no further call to prompt them.
  EXPECT_EQ(raid->PlayedUsers.Count(), 3);
  EXPECT_LT(raid->CurrentHP, 30000 - mine) << "their blows count";
  Fight(raidId);
  // Two battles: one when the raid was opened, and one more after the player's Fight on the line
  // above.
  EXPECT_EQ(Call("GetRaidDetail", {{"RaidObjectID", raidId}}).result["RaidRecords"][1]["PlayCount"].To<int>(), 2)
      << "and they fight again after each of the player's battles";
}

// Once a season has closed, its bosses' first places are everyone's news, told once, at the season's close.
TEST_F(RaidTest, AClosedSeasonsFirstPlacesAreToldToEveryoneOnce) {
  const std::string first = playerId;
  const std::string firstToken = token;
  const auto [best, end] = Fight(Summon(), 6);
  ASSERT_EQ(end.status, 200) << end.error;
  NewPlayer("second");
  // The second player fights a raid of their own, but the same boss, so both scores meet on one
  // board. Six blows against one settle who is first.
  const auto [less, secondEnd] = Fight(Summon(), 1);
  ASSERT_EQ(secondEnd.status, 200) << secondEnd.error;
  ASSERT_GT(best, less);
  ASSERT_EQ(Call("OnNewsFeedOpen").status, 200);
  EXPECT_TRUE(FeedPosts("RaidRankResultPost").Empty()) << "the season still runs";

  now = DateTime(2030, 6, 1, 2);
  // The news and the ranking are asked for several times and by both players after the close, and
  // still only one post may come of it.
  ASSERT_EQ(Call("OnNewsFeedOpen").status, 200);
  ASSERT_EQ(Call("GetRaidRankInfo", {{"Season", 0}}).status, 200);
  token = firstToken;
  ASSERT_EQ(Call("OnNewsFeedOpen").status, 200);
  const List<Dict> told = FeedPosts("RaidRankResultPost");
  ASSERT_EQ(told.Count(), 1);
  EXPECT_TRUE(told[0]["global"].To<bool>());
  const List<Value> firsts = told[0]["param"]["FirstRankDatas"].AsList();
  ASSERT_EQ(firsts.Count(), 1) << "the season's other boss was not fought";
  EXPECT_EQ(firsts[0]["OwnerID"], Value(first));
  EXPECT_EQ(firsts[0]["RankType"], Value("DamageTo2"));
  EXPECT_EQ(firsts[0]["Score"].To<int64_t>(), best);
  EXPECT_EQ(firsts[0]["Rank"].To<int>(), 1);
  EXPECT_FALSE(firsts[0].Contains("RaidRecordID")) << "the battle stays the server's";
  const auto made = service->database.QueryOne("SELECT created_at FROM social_posts WHERE type = 'RaidRankResultPost'");
  // The first request after the close comes at two in the morning, but the post is dated at
  // midnight, when the season closed, and not when someone asked.
  EXPECT_EQ(DateTime::FromTicks((*made)["created_at"].To<int64_t>()), DateTime(2030, 6, 1)) << "at the close";
}

}  // namespace
