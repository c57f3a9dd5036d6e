#include "core/json_binding.h"
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "data/master/master_card_combination.h"
#include "data/master/master_pvp.h"
#include "data/master/master_table.h"
#include "data/master/pvp_seasons.h"
#include "data/player/pvp_records.h"
#include "data/player/rank_records.h"
#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"
#include "server/calls/deck_rules.h"
#include "server/calls/guild_battles.h"
#include "server/calls/guild_store.h"
#include "server/calls/pvp_boards.h"
#include "server/calls/pvp_matches.h"
#include "server/calls/raid_pass_season.h"
#include "server/calls/state_reply.h"
#include "server/calls/wallet.h"
#include "server/game_service.h"
#include "server/players/player_records.h"
#include "server/rooms/guild_battle_match.h"
#include "server/rooms/room_tickets.h"

// A refused match counts towards the matchmaking penalty, which runs from the latest refusal.
CLOUD_FUNCTION(IgnorePvPMatching) {
  call.user()->PvPMatchIgnoreCnt += 1;
  call.user()->LastPvPMatchIgnoreDate = call.now;
}

// Where the live match that the player is seated in runs, and the seat's session, which takes it back; for a game
// that was started anew in the middle of a match. Without a live match, where the guild battle of the player's guild
// runs while it is on, with a pass for the guild's room; its rooms open with the first member who asks.
CLOUD_FUNCTION(GetPvPBattleAddress) {
  const ServiceOptions& options = call.service.options;
  call.Require(!options.roomAddress.empty() && options.liveSeatOf && options.roomTickets, "ROOMS_NOT_RUNNING");
  const std::string me = call.user()->objectId;
  const Dict seat = options.liveSeatOf(me);
  if (seat.Empty()) {
    const Ref<GuildInfo> guild = GuildStore(call).OfPlayer(me);
    call.Require(guild && guild->IsGuildUser(me), "PVP_NO_LIVE_MATCH");
    const Ref<GuildBattleMatchRecord> match = guild->GetMatchRecord();
    call.Require(match && call.now >= match->StartDate && call.now < match->EndDate && match->WinnerGuild.empty(),
                 "ERR_NO_GUILD_BATTLE_TIME");
    if (options.openGuildBattle) options.openGuildBattle(GuildBattleWeek::SetupOf(call, *match));
    call.reply.Set("address", options.roomAddress);
    call.reply.Set("scheme", "ws");
    call.reply.Set("ticket", options.roomTickets->Issue(me, guild->objectId, call.session().tokenHash));
    return;
  }
  call.reply.Set("address", options.roomAddress);
  call.reply.Set("scheme", "ws");
  for (const char* key : {"roomId", "sessionId", "mod"}) call.reply.Set(key, seat.GetOr(key));
}

// The rewards of the season that the player's record belongs to, once that season is settled: the tier's, and those of
// every goal of felled inhibitors that the record reached. Paid once; a second claim is refused.
CLOUD_FUNCTION(ReqPvPSeasonRewards) {
  const Ref<UserInfo> user = call.user();
  const Ref<PvPRankRecord> record = PvPMatches::OwnRecord(call);
  call.Require(record && record->Season >= 0, "PVP_NO_SEASON_RECORD");
  const Ref<PvPSeasonInfo> now = PvPSeasonInfo::At(call.now);
  const bool earlierSeason = record->Season < now->Season;
  const bool settled = record->Season == now->Season && SeasonStateAt(*now, call.now) == PvPSeasonState::WaitNextSeason;
  call.Require(earlierSeason || settled, "PVP_SEASON_NOT_SETTLED");
  call.Require(!record->RewardTaken, "PVP_REWARD_ALREADY_TAKEN");
  record->RewardTaken = true;
  const PvPMatches::SeasonRewards rewards = PvPMatches::RewardsOf(*record);
  if (!rewards.tier.Empty()) call.reply.Set("Rewards", Grant(call, rewards.tier));
  if (!rewards.inhibitors.Empty()) call.reply.Set("InhibiRewards", Grant(call, rewards.inhibitors));
  PvPBoard::Keep(call, *user);
}

// Where the live rooms are, and a short-lived ticket that lets this player into them. The rooms admit no one without.
CLOUD_FUNCTION(GetPvPLobbyAddress) {
  const ServiceOptions& options = call.service.options;
  call.Require(options.roomTickets && !options.roomAddress.empty(), "ROOMS_NOT_RUNNING");
  call.reply.Set("address", options.roomAddress);
  call.reply.Set("scheme", "ws");  // on this machine's loopback only
  // A member's pass also opens their guild's rooms, and no other guild's.
  const std::string me = call.user()->objectId;
  const Ref<GuildInfo> guild = GuildStore(call).OfPlayer(me);
  // The pass dies with the session that asked for it.
  call.reply.Set("ticket", options.roomTickets->Issue(me, guild && guild->IsGuildUser(me) ? guild->objectId : "",
                                                      call.session().tokenHash));
}

// A match that the player is still seated in is given up: the room counts it as a loss.
CLOUD_FUNCTION(ClearPvPInfo) {
  if (const auto& forfeit = call.service.options.forfeitLiveMatch) forfeit(call.user()->objectId);
  call.user()->PvPInfo = nullptr;
}

// The player's state as a whole, for a screen that shows it anew.
CLOUD_FUNCTION(FetchUserInfo) {
  JoinRunningRaidPass(call);  // the pass screen asks for the player's state when its pass ends
  AddWholeState(call.reply, *call.user());
}

// One ban slot takes a master card, or -1 to be empty. A card is banned once at most.
CLOUD_FUNCTION(SaveBannedCard) {
  const int slots = MasterTable::Const()->BanCardCnt;
  const int index = call.params.Index("BanIndex", slots);
  const int card = call.params.Int("BanCardMID");
  call.Require(card == -1 || FindByID(MasterTable::Instance().MasterCard, card) != nullptr, "INVALID_CARD");
  List<int>& bans = call.user()->BannedCardList;
  while (bans.Count() < slots) bans.Add(-1);
  while (bans.Count() > slots) bans.RemoveAt(bans.Count() - 1);
  call.Require(card == -1 || bans[index] == card || !bans.Contains(card), "ALREADY_BANNED_CARD");
  bans[index] = card;
}

CLOUD_FUNCTION(ResetBannedCard) {
  List<int>& bans = call.user()->BannedCardList;
  bans.Clear();
  for (int slot = 0; slot < MasterTable::Const()->BanCardCnt; ++slot) bans.Add(-1);
}

// The season's top rankers, and the caller's own rank ("MyRank", as text) among every player and bot of the season.
CLOUD_FUNCTION(GetPvPRankInfo) {
  const Ref<PvPSeasonInfo> season = PvPSeasonInfo::At(call.now);
  const Ranking board(call, PvPBoard::BoardName(season->Season));
  const int count = std::max(MasterTable::Const()->PvPTopRankerCount, 1);
  call.reply.Set("TopRankUserInfos",
                 board.Top(count).Select([](const RankEntry& entry) { return Value(PvPBoard::Shown(entry)); }));
  const int rank = board.RankOf(call.user()->objectId);
  call.reply.Set("MyRank", ToText(rank > 0 ? rank : kUnranked));
}

// The caller's record of the running season, begun when the season has turned, and their rank among every player and
// bot of it. The record becomes the player's own, which the new-season pop-up shows beside the last one's tier; the
// rewards of a last one never claimed go to the mailbox.
CLOUD_FUNCTION(ReqCurrentSeasonRecord) {
  const Ref<PvPSeasonInfo> season = PvPSeasonInfo::At(call.now);
  call.Require(SeasonStateAt(*season, call.now) == PvPSeasonState::DuringSeason, "PVP_SEASON_NOT_RUNNING");
  const Ref<UserInfo> user = call.user();
  const Ref<PvPRankRecord> record = PvPMatches::CurrentRecord(call);
  PvPBoard::Keep(call, *user);
  call.reply.Set("PvPRecord", Value(record.Get()));
  call.reply.Set("MyRank", ToText(Ranking(call, PvPBoard::BoardName(record->Season)).RankOf(user->objectId)));
}
