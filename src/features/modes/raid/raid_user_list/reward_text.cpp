// The rewards of a place on a raid, as a fighter's row lists them in its tooltip.
#include "core/server_clock.h"
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_monster.h"
#include "data/master/master_raid.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "features/modes/raid/raid_user_list.h"

namespace {

int AtPlace(const List<int>& byPlace, int place) { return MasterRaid::AtPlace(byPlace, place); }

// What a raid's prizes are called in a row's reward text, and how the raid stands.
struct PrizeNames {
  std::string pieces;    // the boss's hero's pieces
  std::string trPieces;  // and its transcendence pieces
  std::string box;
  bool global = false;  // open to every player
  bool failed = false;  // the boss got away: the text is greyed
};

// The summoner's own line: the summoning's reward, the boss's pieces, its transcendence pieces and the boxes.
std::string SummonerLine(const MasterRaid& level, const PrizeNames& names) {
  const bool global = names.global;
  const Ref<GeneralReward> reward = global ? level.GlobalSummonerReward : level.SummonerReward;
  const int summonPieces = global ? level.GlobalSummonerRewardPieceCount : AtPlace(level.RewardPieceCount, 1);
  const int summonTr = global ? level.GlobalSummonerRewardTrPieceCount : AtPlace(level.RewardTrPieceCount, 1);
  const int summonBoxes = global ? level.GlobalSummonerRewardBoxCount : AtPlace(level.RewardBoxCount, 1);
  std::string text = Format("\n[{0}]{1} : {2}x{3}, {4}x{5}", names.failed ? "999999" : "FFCC00",
                            GetLocalStr("LABEL_RAID_SUMMON_REWARD"), reward ? GetLocalStr(reward->RewardType) : "",
                            reward ? reward->RewardValue : 0, names.pieces, summonPieces);
  if (summonTr > 0) text += Format(", {0}x{1}", names.trPieces, summonTr);
  text += Format(", {0}x{1}[-]", names.box, summonBoxes);
  return text;
}

// A global raid pays its places in friend points and boxes.
std::string GlobalPlaceLines(const MasterRaid& level, const PrizeNames& names, int place) {
  std::string text = Format("\n{0}: {1}x{2}", GetLocalStr("LABEL_RANK_REWARD"), GetLocalStr("FriendPoint"),
                            AtPlace(level.GlobalRewardFriendPoint, place));
  if (const int boxes = AtPlace(level.GlobalRewardBoxCount, place); boxes > 0)
    text += Format(", {0}x{1}", names.box, boxes);
  return text;
}

// Any other raid pays its places in pieces and in boxes beyond the success's, which every place gets; then the best
// hit, the most picked (`pick`, their place among the picks) and the most plays have prizes of their own.
std::string GuildPlaceLines(const MasterRaid& level, const PrizeNames& names, int place, bool bestHit, int pick,
                            bool mostPlays) {
  const std::string& pieces = names.pieces;
  const std::string& trPieces = names.trPieces;
  const std::string& box = names.box;
  const std::string shade = names.failed ? "999999" : "00CC00";
  const int base = level.RewardBoxCount.Empty() ? 0 : level.RewardBoxCount.Last();
  const int placeBoxes = AtPlace(level.RewardBoxCount, place);
  std::string text =
      Format("\n{0} : {1}x{2}", GetLocalStr("LABEL_RANK_REWARD"), pieces, AtPlace(level.RewardPieceCount, place));
  if (const int tr = AtPlace(level.RewardTrPieceCount, place); tr > 0) text += Format(", {0}x{1}", trPieces, tr);
  if (placeBoxes - base > 0) text += Format(", {0}x{1}", box, placeBoxes - base);
  if (base > 0) text += Format("\n{0} : {1}x{2}", GetLocalStr("LABEL_RAID_SUCCESS_REWARD"), box, base);
  if (bestHit) {
    text += Format("\n[{3}]{0} : {1}x{2}", GetLocalStr("LABEL_MAX_DAMAGE_REWARD"), pieces,
                   level.MaxDamageBossPieceCount, shade);
    if (level.MaxDamageBossTrPieceCount > 0) text += Format(", {0}x{1}", trPieces, level.MaxDamageBossTrPieceCount);
    text += "[-]";
  }
  if (pick >= 1 && pick <= MasterTable::Const()->RaidPickRewardRank) {
    text +=
        Format("\n[{3}]{0} : {1}x{2}", GetLocalStr("LABEL_POPULAR_REWARD"), pieces, level.PickRewardPieceCount, shade);
    if (level.PickRewardTrPieceCount > 0) text += Format(", {0}x{1}", trPieces, level.PickRewardTrPieceCount);
    text += "[-]";
  }
  if (mostPlays) {
    text += Format("\n[{3}]{0} : {1}x{2}[-]", GetLocalStr("LABEL_PLAY_COUNT_REWARD"), box, level.MaxPlayRewardBoxCount,
                   shade);
  }
  if (placeBoxes > 0) text += "\n\n[999999]" + GetLocalStr("LABEL_RAID_BOX_DESC") + "[-]";
  return text;
}

}  // namespace

std::string RaidRecordBar::RewardText(const UserRaid& raid, const UserRaidRecord& shown, int place, int bestHit,
                                      bool mostPlays) {
  const Ref<MasterRaid> level =
      FindRow(Tables().MasterRaid, [&](const MasterRaid& row) { return row.Level == raid.RaidLevel; });
  const Ref<MasterMonster> boss = FindByID(Tables().MasterMonster, raid.MonsterID);
  if (!level || !boss) return {};
  const DateTime now = Util::GetServerTime();
  const PrizeNames names{.pieces = FormatLocal("CODE_RAID_BOSS_PIECE", boss->GetName()),
                         .trPieces = GetLocalStr(Format("TrPiece_{0}", RaidTrPieceCardID(*boss))),
                         .box = GetLocalStr("LABEL_RAID_BOX"),
                         .global = raid.IsGlobalOpened(now),
                         .failed = raid.RealEndDate < now && raid.CurrentHP > 0};

  std::string text = "[FF9900]" + GetLocalStr("LABEL_RAID_REWARD_DESC") + "[-]";
  if (raid.IsSummoner(shown.GameUserObjectID)) text += SummonerLine(*level, names);
  text += names.global ? GlobalPlaceLines(*level, names, place)
                       : GuildPlaceLines(*level, names, place, bestHit == 1 && shown.MaxDamage > 0,
                                         raid.GetPickRank(shown.GameUserObjectID), mostPlays);
  if (names.failed) text = "[999999]" + text + "[-]";
  return text;
}
