#pragma once

#include "server/calls/season_board.h"

class CloudCall;
struct AbyssCrackInfo;
struct AbyssCrackRankRecord;
struct MasterAbyssCrack;
struct UserInfo;

// The abyss crack's season as the server keeps it for a player: the record that every abyss call works on, the
// entries that stamina earns, the season's quests and its ranking.

// The first season whose window holds `now`, or none.
Ref<MasterAbyssCrack> RunningAbyssCrack(DateTime now);

// Gives the caller the running season's record when theirs is of another season or none: the tokens left over from
// the last one are saved for the claim, the season's quests start, and so do its free entries. Nothing without a
// running season.
void JoinAbyssCrack(CloudCall& call);

// Counts stamina spent during the running season's floors towards its entries.
void CountAbyssCrackStamina(CloudCall& call, int stamina);

// Takes one entry: a ticket first, else one that stamina has earned. Refused with "SHORTAGE_ABYSSENTERTICKET".
void TakeAbyssCrackEntries(CloudCall& call, int count);

// Adds to the count of every running quest of the season that counts `checkType`.
void CountAbyssCrackQuests(UserInfo& user, const std::string& checkType, int64_t amount, DateTime now);

// The ranking of one season: every player's and bot's best battle, as the lists show it, with the battle that set it.
class AbyssCrackBoard : public SeasonBoard {
 public:
  AbyssCrackBoard(CloudCall& call, int season);

  static std::string BoardName(int season);
  static std::optional<RankEntry> FindRecord(CloudCall& call, const std::string& recordId);

  // The player's record of the season, or a new one of their profile that scores nothing yet.
  Ref<AbyssCrackRankRecord> RecordOf(const UserInfo& user) const;
  // Writes the record with the player's profile, and the battle that set its score when there is one.
  void Keep(const UserInfo& user, const Ref<AbyssCrackRankRecord>& record, const std::optional<Dict>& seed);
};
