/*
 * Finds the running board by the server's clock, turns spent stamina into tokens on the player's
 * event record, and plays a roll over a ring of tiles. Counting stamina opens or keeps the record
 * through JoinZuduZorede before writing to it. MoveOnBoard changes no player: it alternates Walk,
 * for the tiles passed, with Land, for the tile reached, and both write to the same BoardRoll, so
 * its rewards stay in the order earned.
 */
#include "server/calls/board_dice.h"

#include "core/server_clock.h"
#include "data/master/general_reward.h"
#include "data/master/master_table.h"
#include "data/master/master_zudu_zorede.h"
#include "data/master/record_helpers.h"
#include "data/player/event_records.h"
#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"

namespace {

Ref<MasterZuduZorede> BoardWhere(DateTime now, bool ranked) {
  return FindRow(MasterTable::Instance().MasterZuduZorede, [&](const MasterZuduZorede& board) {
    // The begin counts and the end does not, so of two boards that meet at one instant only the
    // later matches then.
    const DateTime end = (ranked ? board.RealEndDate : board.EndDate).ToServerTime();
    return board.Enabled && board.BeginDate.ToServerTime() <= now && now < end;
  });
}

DateTime NextMidnight(DateTime now) { return now.Date().AddDays(1); }

// One move along the ring: forward pays the start tile for each pass over it that is not the step's end.
int Walk(const List<Ref<MasterZuduZoredeTile>>& tiles, int from, int steps, bool forward, BoardRoll& roll) {
  const int count = tiles.Count();
  int place = from;
  for (int i = 0; i < steps; ++i) {
    // Adding `count - 1` steps back without a negative remainder: on 10 tiles, place 0 goes to 9.
    place = forward ? (place + 1) % count : (place + count - 1) % count;
    const bool last = i == steps - 1;
    // The last step is left to Land, or a start tile landed on would count twice. On 10 tiles, 5
    // steps from 8 pass the start and pay it here; 2 steps from 8 end on it and pay nothing here.
    if (forward && place == 0 && !last) {
      ++roll.cyclesDone;
      if (tiles[0]->Reward) roll.rewards.Add(tiles[0]->Reward);
    }
  }
  return place;
}

// The end of a step: its tile's reward, and a cycle when the step ends on the start going forward.
void Land(const List<Ref<MasterZuduZoredeTile>>& tiles, int place, bool forward, BoardRoll& roll) {
  roll.tileHistory.Add(tiles[place]->ID);
  if (place == 0 && forward) ++roll.cyclesDone;
  // A backward push onto the start enters the history but earns neither a cycle nor a reward.
  if (place == 0 && !forward) return;
  if (tiles[place]->Reward && !Util::IsNullOrEmptyOrNone(tiles[place]->Reward->RewardType)) {
    roll.rewards.Add(tiles[place]->Reward);
  }
}

}  // namespace

Ref<MasterZuduZorede> PlayableBoard(DateTime now) { return BoardWhere(now, false); }
Ref<MasterZuduZorede> RankedBoard(DateTime now) { return BoardWhere(now, true); }

void JoinZuduZorede(CloudCall& call) {
  const Ref<MasterZuduZorede> board = RankedBoard(call.now);
  if (!board) return;
  Ref<ZuduZoredeEventInfo>& record = call.user()->CurZuduZoredeEvent;
  if (record && record->MasterID == board->ID && record->RealEndDate != DateTime()) return;
  record = New<ZuduZoredeEventInfo>();
  record->MasterID = board->ID;
  record->StartDate = board->BeginDate.ToServerTime();
  record->EndDate = board->EndDate.ToServerTime();
  record->RealEndDate = board->RealEndDate.ToServerTime();
  record->TokenPerStamina = static_cast<int>(board->TokenPerStamina);
  record->DailyTokenLimit = board->DailyTokenLimit;
  record->DailyTokenLimitRefreshDate = NextMidnight(call.now);
}

void CountZuduZoredeStamina(CloudCall& call, int stamina) {
  if (stamina <= 0 || !PlayableBoard(call.now)) return;
  JoinZuduZorede(call);
  ZuduZoredeEventInfo& record = *call.user()->CurZuduZoredeEvent;
  if (record.TokenPerStamina <= 0) return;
  // The day turns over with the first stamina counted at or after the stored midnight; the next
  // one is taken from `now`, so idle days are skipped at once.
  if (call.now >= record.DailyTokenLimitRefreshDate) {
    record.DailyGainedToken = 0;
    record.DailyTokenLimitRefreshDate = NextMidnight(call.now);
  }
  // Stamina past the day's limit earns nothing, then or later.
  for (int left = stamina; left > 0;) {
    // A limit of 0 or less means no limit.
    if (record.DailyTokenLimit > 0 && record.DailyGainedToken >= record.DailyTokenLimit) return;
    const int needed = record.RemainStaminaForGetToken();
    const int spent = std::min(left, needed);
    record.SpentStamina += spent;
    left -= spent;
    // Stamina short of a token stays in SpentStamina: with 4 needed and 3 left, the 3 are kept and
    // no token is given.
    if (spent < needed) return;
    ++record.GainedTokenByStamina;
    ++record.DailyGainedToken;
    ++record.Token;
  }
}

int DiceSteps(int first, int second) { return (first + second) * (first == second ? 2 : 1); }

BoardRoll MoveOnBoard(const List<Ref<MasterZuduZoredeTile>>& tiles, int fromIdx, int steps) {
  BoardRoll roll;
  if (tiles.Empty()) return roll;
  // The clamp needs at least one tile, so the empty board has returned before it.
  int place = std::clamp(fromIdx, 0, tiles.Count() - 1);
  roll.tileHistory.Add(tiles[place]->ID);
  place = Walk(tiles, place, steps, true, roll);
  Land(tiles, place, true, roll);
  // The cap ends tiles that push at each other: Forward 2 on place 4 and Backward 2 on place 6
  // give 6, 4, 6 and stop.
  for (int push = 0; push < kMostPushes; ++push) {
    const MasterZuduZoredeTile& tile = *tiles[place];
    const bool forward = tile.Type == "Forward";
    if ((!forward && tile.Type != "Backward") || tile.Value <= 0) break;
    place = Walk(tiles, place, tile.Value, forward, roll);
    Land(tiles, place, forward, roll);
  }
  return roll;
}
