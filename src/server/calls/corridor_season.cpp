/*
 * Ties a player to a corridor season, scores its stages and checks the cards chosen for its deck.
 * The tie is the MasterID in the player's CurCorridorDungeonInfo, which can point to another
 * season than the one the clock finds. JoinCorridor therefore settles the rank reward of the
 * season in the stored state first, and only then looks for the running season and replaces the
 * state. After the replacement the old season could no longer be found from the player.
 */
#include "server/calls/corridor_season.h"

#include "battle/model/card_info.h"
#include "data/master/master_card.h"
#include "data/master/master_corridor.h"
#include "data/master/rank_reward_data.h"
#include "data/master/record_helpers.h"
#include "data/player/mode_records.h"
#include "server/calls/cloud_call.h"
#include "server/calls/rank_band_mail.h"

Ref<MasterCorridor> RunningCorridor(DateTime now) {
  return FindRow(MasterTable::Instance().MasterCorridor, [&](const MasterCorridor& season) {
    return season.Enabled && IsWithinWindow(season.BeginDate, season.EndDate, now);
  });
}

int64_t CorridorStageScore(const MasterCorridor& season, int distance) {
  const double wave = season.ScoreSinCoef * std::sin(static_cast<double>(distance));
  return std::max<int64_t>(
      1, static_cast<int64_t>(RoundHalfAway(season.ScoreBase * (1 + season.ScoreCoef * distance + wave))));
}

namespace {

constexpr const char* kPaidNote = "CorridorRankRewardPaid";

// Once the walking of the player's season is over its ranks stand: the band that holds the player's rank pays by mail,
// once a season.
void PayRankReward(CloudCall& call) {
  const Ref<CorridorDungeonInfo> state = call.user()->CurCorridorDungeonInfo;
  const Ref<MasterCorridor> season =
      state ? FindByID(MasterTable::Instance().MasterCorridor, state->MasterID) : nullptr;
  if (!season || call.now < season->DungeonEndDate.ToServerTime()) return;
  MailRankBandOnce(call, kPaidNote, season->ID, CorridorBoardName(season->ID),
                   MasterTable::Instance()
                       .MasterCorridorRankReward.Where([](const auto& row) { return row && row->Enabled; })
                       .Select([](const auto& row) { return Ref<MasterRankRewardData>(row); }),
                   "MAIL_CORRIDOR_RANK_REWARD_TITLE", "MAIL_CORRIDOR_RANK_REWARD_MSG");
}

}  // namespace

std::string CorridorBoardName(int season) { return Format("Corridor:{0}", season); }

void JoinCorridor(CloudCall& call) {
  PayRankReward(call);
  const Ref<MasterCorridor> season = RunningCorridor(call.now);
  if (!season) return;
  const Ref<UserInfo> user = call.user();
  // A state of this season without an enterable date counts as not joined and is replaced like one
  // of another season.
  if (user->CurCorridorDungeonInfo && user->CurCorridorDungeonInfo->MasterID == season->ID &&
      user->CurCorridorDungeonInfo->DungeonEnterableDate != DateTime()) {
    return;
  }
  const auto state = New<CorridorDungeonInfo>();
  state->MasterID = season->ID;
  state->DungeonEnterableDate = season->BeginDate.ToServerTime();
  user->CurCorridorDungeonInfo = state;
}

void CheckCorridorCards(CloudCall& call, const MasterCorridor& season, const List<int>& cardIDs) {
  const Ref<UserInfo> user = call.user();
  List<int> heroes;
  List<int> shared;
  List<int> perTier = List<int>::Filled(season.AdditionalCardCnt.Count());
  for (const int id : cardIDs) {
    const Ref<CardInfo> card = user->GetCardInfo(id);
    call.Require(card != nullptr, "CORRIDOR_CARD_NOT_OWNED");
    const Ref<MasterCard> row = card->GetMasterCard();
    call.Require(row != nullptr && !season.TargetCards.Contains(row->ID), "CORRIDOR_TARGET_CARD");
    call.Require(!row->IsWildCard(), "CORRIDOR_WILD_CARD");
    call.Require(!season.BannedCards.Contains(row->ID), "CORRIDOR_BANNED_CARD");
    call.Require(!heroes.Contains(row->ID) && !shared.Contains(row->ID), "CORRIDOR_SAME_CARD");
    // Both orders of a sharing pair are refused: if card 7 shares the pieces of card 3, a 3 after
    // the 7 is found in `shared` above, and a 7 after the 3 finds it in `heroes` here.
    if (row->HeroPieceShareCardID >= 0) {
      call.Require(!heroes.Contains(row->HeroPieceShareCardID), "CORRIDOR_SAME_CARD");
      shared.Add(row->HeroPieceShareCardID);
    }
    heroes.Add(row->ID);
    const int tier = card->tier();
    // The card is counted before the comparison, so a limit of 2 takes the second card of a tier
    // and refuses the third. A tier beyond the season's list is refused before its count is
    // touched.
    call.Require(perTier.HasIndex(tier) && ++perTier[tier] <= season.AdditionalCardCnt[tier], "CORRIDOR_TIER_FULL");
  }
}
