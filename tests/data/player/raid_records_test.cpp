/*
 * Holds the rules of a shared boss fight to fixed results: when it opens to all, who has a reward
 * waiting, what stamina entry costs, and how players are placed by picks and by damage. The
 * fixture builds one raid that ends two hours after a fixed moment, and the tests pass that moment
 * or offsets from it as the current time. The raid's fields are changed step by step, so later
 * checks rest on earlier changes. The last test works from master rows alone.
 */
#include "data/player/raid_records.h"

#include "data/master/master_fixture.h"
#include "data/master/master_monster.h"
#include "data/master/master_raid.h"
#include "data/player/user_info.h"

namespace {

const DateTime kNow(2030, 5, 6, 12);

class RaidRecordTest : public MasterDataTest {
 protected:
  RaidRecordTest() {
    // Level 1 has ID 0 here, so a price of 3 for the raid below shows that rows are looked up by
    // Level; a lookup by ID would give 4.
    InstallRows("MasterRaid", R"([{"ID": 0, "Enabled": true, "Level": 1, "GlobalOpenStamina": 3},
                                  {"ID": 1, "Enabled": true, "Level": 2, "GlobalOpenStamina": 4}])");
    player->objectId = "me";
    raid->OwnerObjectID = "boss";
    raid->MonsterID = 800;
    raid->RaidLevel = 1;
    raid->Stamina = 5;
    raid->CurrentHP = 100;
    raid->EndDate = kNow.AddHours(2);
    raid->RealEndDate = kNow.AddHours(3);
  }

  Ref<UserInfo> player = New<UserInfo>();
  Ref<UserRaid> raid = New<UserRaid>();
};

TEST_F(RaidRecordTest, ARaidOpensToAllOnlyBeforeItsEndAndStaysOpenAfterIt) {
  EXPECT_FALSE(raid->IsGlobalOpened(kNow)) << "the zero date is never";
  raid->GlobalOpenDate = raid->EndDate;
  EXPECT_FALSE(raid->IsGlobalOpened(kNow.AddHours(5))) << "opening at the end is never opening";
  raid->GlobalOpenDate = kNow.AddHours(1);
  EXPECT_FALSE(raid->IsGlobalOpened(kNow));
  EXPECT_TRUE(raid->IsGlobalOpened(kNow.AddHours(1)));
  EXPECT_TRUE(raid->IsGlobalOpened(kNow.AddDays(2))) << "also once it is settled";
}

TEST_F(RaidRecordTest, ARewardWaitsForTheEndEvenWhenTheBossFellBefore) {
  raid->CurrentHP = 0;
  raid->PlayedUsers = {"me"};
  EXPECT_FALSE(raid->ExistReward("me", kNow));
  EXPECT_FALSE(raid->IsPlaying("me", kNow));
  // One second past EndDate is enough, nearly an hour before RealEndDate, so the reward does not
  // wait for the latter.
  EXPECT_TRUE(raid->ExistReward("me", kNow.AddHours(2).AddSeconds(1)));
  EXPECT_TRUE(raid->ExistReward("boss", kNow.AddHours(5))) << "the summoner who never fought";
  EXPECT_FALSE(raid->ExistReward("stranger", kNow.AddHours(5)));
  raid->RewardTakenUsers = {"me"};
  EXPECT_FALSE(raid->RemainReward("me", kNow.AddHours(5)));
  // Eight days after creation about minus one day remains, so the record expires no later than
  // about a week after createdAt.
  EXPECT_TRUE(raid->RemainExpireTime(raid->createdAt.AddDays(8)).TotalDays() < -0.99);
}

TEST_F(RaidRecordTest, TheSummonersFirstBattleOfANewLevelIsFreeAndOthersPayByThePhase) {
  player->objectId = "boss";
  EXPECT_EQ(raid->GetEnterStamina(*player, kNow), 0);
  raid->GlobalOpenDate = kNow.AddHours(-1);
  EXPECT_EQ(raid->GetEnterStamina(*player, kNow), 0) << "also once open to all";
  // Marks the summoner's free battle as used; from here the open raid costs the 3 of the level 1
  // row, not the raid's own 5.
  raid->SupportedStamina = true;
  EXPECT_EQ(raid->GetEnterStamina(*player, kNow), 3) << "the level's price for all";
  player->objectId = "me";
  raid->GlobalOpenDate = {};
  EXPECT_EQ(raid->GetEnterStamina(*player, kNow), 5);
  raid->GlobalOpenDate = kNow.AddHours(-1);
  // The raid is open to all, so the price comes from the level's row; without one it is 0 and does
  // not fall back to Stamina.
  raid->RaidLevel = 9;
  EXPECT_EQ(raid->GetEnterStamina(*player, kNow), 0) << "a level without a row";
}

TEST_F(RaidRecordTest, OnlyParticipantsArePlacedByPicks) {
  const auto pick = [](std::string id, int count) {
    auto entry = New<UserRaidPlayCount>();
    entry->ID = std::move(id);
    entry->Count = count;
    return entry;
  };
  raid->PlayedUsers = {"a", "b"};
  // The outsider's 9 picks are the most but take no place: b with 5 is first, a with 2 second, and
  // boss, who is in the raid only as its owner, third.
  raid->PickUsers = {pick("a", 2), pick("outsider", 9), pick("b", 5), pick("boss", 1)};
  EXPECT_EQ(raid->GetPickRank("b"), 1);
  EXPECT_EQ(raid->GetPickRank("a"), 2);
  EXPECT_EQ(raid->GetPickRank("boss"), 3) << "the summoner is a participant";
  EXPECT_EQ(raid->GetPickRank("outsider"), 0);
  EXPECT_EQ(raid->GetPickCount("outsider"), 9);
}

TEST_F(RaidRecordTest, EqualDamageRanksFewerBattlesThenTheEarlierFirst) {
  const auto record = [](double damage, int plays, DateTime at) {
    auto entry = New<UserRaidRecord>();
    entry->AccDamage = entry->MaxDamage = damage;
    entry->PlayCount = plays;
    entry->AccDamageTime = entry->MaxDamageTime = at;
    return entry;
  };
  EXPECT_LT(UserRaidRecord::DamageOrder(*record(10, 1, kNow), *record(5, 1, kNow)), 0);
  EXPECT_LT(UserRaidRecord::DamageOrder(*record(10, 1, kNow), *record(10, 2, kNow)), 0);
  EXPECT_LT(UserRaidRecord::DamageOrder(*record(10, 2, kNow), *record(10, 2, kNow.AddSeconds(1))), 0);
  EXPECT_EQ(UserRaidRecord::DamageOrder(*record(10, 2, kNow), *record(10, 2, kNow)), 0);
  EXPECT_GT(UserRaidRecord::BestHitOrder(*record(10, 3, kNow), *record(10, 2, kNow)), 0);
}

// A boss pays the star crystals of the first hero of its character, whatever pieces it drops; a boss whose character
// is no hero's pays none.
TEST_F(RaidRecordTest, ABossPaysTheStarCrystalsOfItsCharactersFirstHero) {
  InstallRows("MasterCard",
              R"([{"ID": 0, "CharacterID": 40}, {"ID": 1, "CharacterID": 41}, {"ID": 2, "CharacterID": 41}])");
  for (auto [character, drops, paid] : {std::tuple{41, 0, 1}, {40, 2, 0}, {90, 2, -1}, {90, -1, -1}}) {
    MasterMonster boss;
    boss.CharacterID = character;
    boss.DropCardPieceID = drops;
    EXPECT_EQ(RaidTrPieceCardID(boss), paid) << character << " " << drops;
  }
  // Places count from 1. Place 3 reads the last amount, 1, and place 12 past the end reads it too,
  // while place 0 pays nothing.
  for (auto [place, paid] : {std::pair{0, 0}, {1, 5}, {3, 1}, {12, 1}})
    EXPECT_EQ(MasterRaid::AtPlace({5, 3, 1}, place), paid);
  EXPECT_EQ(MasterRaid::AtPlace({}, 1), 0);
}

}  // namespace
