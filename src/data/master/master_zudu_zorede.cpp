/*
 * Decides whether a lap reward can be claimed and picks the colour of a board tile.
 */
#include "data/master/master_zudu_zorede.h"

#include "data/master/record_helpers.h"
#include "data/player/user_info.h"

bool CycleReward::IsTakable(const Ref<UserInfo>& user) const {
  const auto board = user->CurZuduZoredeEvent;
  // The history stores lap counts, so a reward for 3 laps stays takable at lap 5 until 3 is added.
  return board->CycleCnt >= CycleCnt && !board->CycleRewardHistory.Contains(CycleCnt);
}

Color MasterZuduZoredeTile::GetTileColor(const Ref<MasterZuduZorede>& md) const {
  const Map<std::string, std::string> colors = {
      {"Start", md->StartTileColor}, {"Forward", md->ForwardTileColor}, {"Backward", md->BackwardTileColor}};
  return OpaqueColorOfHex(colors.GetOr(Type, md->TileColor));
}
