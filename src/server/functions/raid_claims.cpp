#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_monster.h"
#include "data/master/master_raid.h"
#include "server/calls/cloud_call.h"
#include "server/calls/raid_rules.h"
#include "server/calls/raid_store.h"
#include "server/calls/wallet.h"

// The rewards of a defeated boss are paid by damage rank, each fighter's once.

namespace {

const MasterTable& Tables() { return MasterTable::Instance(); }

using RaidRules::GemOf;
using RaidRules::LevelRow;
using RaidRules::OpenTheDay;
using RaidRules::SetAll;

// A list by rank serves every place beyond its end with its last entry.
int AtPlace(const List<int>& byPlace, int place) { return MasterRaid::AtPlace(byPlace, place); }

int BoxTier(int place) { return place == 1 ? 3 : place <= 3 ? 2 : 1; }

class Payout {
 public:
  Payout(CloudCall& call, const UserRaid& raid, const MasterMonster& boss)
      : call_(call), boss_(boss), trCard_(RaidTrPieceCardID(boss)) {}

  void Reward(const Ref<GeneralReward>& reward) {
    if (reward && reward->RewardValue > 0) rewards.AddRange(GrantEach(call_, *reward));
  }
  void Pieces(int count, int trCount) {
    if (count > 0 && boss_.DropCardPieceID >= 0)
      rewards.Add(Grant(call_, GeneralReward("CardPiece", count, boss_.DropCardPieceID)));
    if (trCount > 0 && trCard_ >= 0) rewards.Add(Grant(call_, GeneralReward("TrPiece", trCount, trCard_)));
  }
  // A box opens on the reward screen. A better one holds more: gold, the boss's gems, a summon stone.
  void Boxes(int count, int tier) {
    for (int box = 0; box < count; ++box) {
      const GeneralReward inside = tier >= 3   ? GeneralReward("SoulStone", 1)
                                   : tier == 2 ? GeneralReward(GemOf(boss_), 3)
                                               : GeneralReward("Gold", 300);
      Dict entry = Grant(call_, inside);
      entry.Set("RaidBoxTier", std::to_string(tier));
      rewards.Add(entry);
    }
  }

  List<Value> rewards;

 private:
  CloudCall& call_;
  const MasterMonster& boss_;
  int trCard_;
};

struct Standing {
  int place = 0;    // by damage; 0 without a record
  int bestHit = 0;  // by the hardest hit
  int pick = 0;
  bool mostPlays = false;
  Ref<UserRaidRecord> record;
};

Standing StandingOf(const List<Ref<UserRaidRecord>>& records, const UserRaid& raid, const std::string& playerId) {
  Standing standing;
  List<Ref<UserRaidRecord>> byDamage = records;
  byDamage.Sort([](const auto& a, const auto& b) { return UserRaidRecord::DamageOrder(*a, *b) < 0; });
  List<Ref<UserRaidRecord>> byHit = records;
  byHit.Sort([](const auto& a, const auto& b) { return UserRaidRecord::BestHitOrder(*a, *b) < 0; });
  const auto mine = [&](const Ref<UserRaidRecord>& record) { return record->GameUserObjectID == playerId; };
  standing.place = byDamage.FindIndex(mine) + 1;
  standing.bestHit = byHit.FindIndex(mine) + 1;
  standing.record = records.Find(mine);
  standing.pick = raid.GetPickRank(playerId);
  int most = -1;
  for (const auto& record : records) most = std::max(most, record->PlayCount);
  const int withMost = records.Count([&](const auto& record) { return record->PlayCount == most; });
  standing.mostPlays = standing.record && most > 0 && withMost == 1 && standing.record->PlayCount == most;
  return standing;
}

// The summoner's part: their reward, and the boss's pieces and boxes as the first place's.
void PaySummoner(Payout& pay, const MasterRaid& level, bool global) {
  pay.Reward(global ? level.GlobalSummonerReward : level.SummonerReward);
  pay.Pieces(global ? level.GlobalSummonerRewardPieceCount : AtPlace(level.RewardPieceCount, 1),
             global ? level.GlobalSummonerRewardTrPieceCount : AtPlace(level.RewardTrPieceCount, 1));
  pay.Boxes(global ? level.GlobalSummonerRewardBoxCount : AtPlace(level.RewardBoxCount, 1), 2);
}

// A place in a raid open to all: friend points, and boxes while the day's boxes last. True when it paid boxes.
bool PayStranger(Payout& pay, const MasterRaid& level, int place, bool boxesLeft) {
  pay.Reward(New<GeneralReward>("FriendPoint", AtPlace(level.GlobalRewardFriendPoint, place)));
  const int boxes = AtPlace(level.GlobalRewardBoxCount, place);
  if (!boxesLeft || boxes <= 0) return false;
  pay.Boxes(boxes, BoxTier(place));
  return true;
}

// A place among the summoner's friends: the boss's pieces, the place's boxes while the day's boxes last, and the
// bonuses of the hardest hit, of the most borrowed card and of the most battles. True when it paid the place's boxes.
bool PayFriend(Payout& pay, const MasterRaid& level, const Standing& standing, bool boxesLeft, int pickRanks) {
  const int place = standing.place;
  const int base = level.RewardBoxCount.Empty() ? 0 : level.RewardBoxCount.Last();
  const int placeBoxes = AtPlace(level.RewardBoxCount, place);
  pay.Pieces(AtPlace(level.RewardPieceCount, place), AtPlace(level.RewardTrPieceCount, place));
  const bool tookBoxes = boxesLeft && placeBoxes > 0;
  if (tookBoxes) {
    pay.Boxes(placeBoxes - base, BoxTier(place));
    pay.Boxes(base, 1);
  }
  if (standing.bestHit == 1 && standing.record->MaxDamage > 0) {
    pay.Pieces(level.MaxDamageBossPieceCount, level.MaxDamageBossTrPieceCount);
  }
  if (standing.pick >= 1 && standing.pick <= pickRanks)
    pay.Pieces(level.PickRewardPieceCount, level.PickRewardTrPieceCount);
  if (standing.mostPlays) pay.Boxes(level.MaxPlayRewardBoxCount, 1);
  return tookBoxes;
}

void Claim(CloudCall& call, bool globalClaim) {
  const std::string raidId = call.params.Text("RaidObjectID");
  const Ref<UserInfo> user = call.user();
  RaidStore store(call);
  const Ref<UserRaid> raid = store.Require(raidId);
  call.Require(raid->IsGlobalOpened(call.now) == globalClaim, "INVALID_RAID_CLAIM");
  call.Require(call.now >= raid->RealEndDate, "WAIT_CALULATION");
  call.Require(raid->ExistReward(user->objectId, call.now), "RAID_NO_REWARD");
  call.Require(!raid->RewardTaken(user->objectId), "ERROR_ALREADY_TAKEN");
  OpenTheDay(call);

  const Ref<MasterRaid> level = LevelRow(raid->RaidLevel);
  const Ref<MasterMonster> boss = FindByID(Tables().MasterMonster, raid->MonsterID);
  call.Require(level && boss, "RAID_NOT_FOUND");
  const List<Ref<UserRaidRecord>> records = store.Records(raidId);
  const Standing standing = StandingOf(records, *raid, user->objectId);
  const bool global = globalClaim;
  const Ref<ConstValue> values = MasterTable::Const();
  const bool boxesLeft = user->TakenRaidRankBoxCount < values->LimitRaidRankBox;
  Payout pay(call, *raid, *boss);

  if (raid->IsSummoner(user->objectId)) PaySummoner(pay, *level, global);
  if (standing.place > 0 && (global ? PayStranger(pay, *level, standing.place, boxesLeft)
                                    : PayFriend(pay, *level, standing, boxesLeft, values->RaidPickRewardRank))) {
    user->TakenRaidRankBoxCount += 1;
  }

  raid->RewardTakenUsers.Add(user->objectId);
  store.Save(*raid);
  // The ranking read the records without their battles; the one saved keeps its battle.
  if (const Ref<UserRaidRecord> whole = store.RecordOf(raidId, user->objectId)) {
    whole->RewardTaken = true;
    store.SaveRecord(*whole);
  }
  call.reply.Set("Rewards", pay.rewards);
  call.reply.Set("Rank", standing.place);
}

}  // namespace

CLOUD_FUNCTION(ClaimRaidReward) { Claim(call, false); }
CLOUD_FUNCTION(ClaimGlobalOpenedRaidReward) { Claim(call, true); }
