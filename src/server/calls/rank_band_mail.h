#pragma once

#include "base/base.h"

class CloudCall;
struct MasterRankRewardData;

// Once a ranking has settled, the band that holds the caller's rank pays by mail: its rewards and its title. The bands
// are tried in the order that the reward lists show them. The note `paidNote` keeps the rankings paid by their id, so
// that each pays once, also to a player it found unranked.
void MailRankBandOnce(CloudCall& call, const std::string& paidNote, int rankingID, const std::string& board,
                      List<Ref<MasterRankRewardData>> bands, const std::string& mailTitle,
                      const std::string& mailMessage);
