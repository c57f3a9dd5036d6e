#include "data/master/general_reward.h"
#include "data/master/master_level_up_pack.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"
#include "server/calls/wallet.h"

// The rewards of the level-up packs. Every row of a pack has a free part that any player takes once the level (or
// the cleared chapter) reaches the row's condition, and a paid part for the buyers of the pack, whose purchase only a
// verified store receipt records. Each part is taken once; a second claim of it is refused.

namespace {

Ref<MasterLevelUpPackShopItem> PackOfStep(int step) {
  return MasterTable::Instance().LevelUpPackShop.Find(
      [&](const Ref<MasterLevelUpPackShopItem>& pack) { return pack && pack->Step == step; });
}

// Takes one part of a row, or refuses it; the reward is added to `rewards`.
void TakePart(CloudCall& call, const MasterLevelUpPackShopItem& pack, const MasterLvUPPackageReward& row, bool free,
              List<Ref<GeneralReward>>& rewards) {
  UserInfo& user = *call.user();
  call.Require(row.CanTakeReward(call.user(), ShareRow(&pack), free), "ERROR_ALREADY_TAKEN");
  (free ? user.LevelUpPackFreeRewardRecord : user.LevelUpPackRewardRecord).Add(row.ID);
  rewards.AddRange(free ? row.FreeReward : row.Reward);
}

}  // namespace

// The claim of one part ("RewardID" with "PackID", the paid part unless "FreeTake"), of every part that can be taken
// now ("AllTake"), or, by the offer of an earlier pack, the paid part of the row "ID".
CLOUD_FUNCTION(ReqGappaLvUpReward) {
  const MasterTable& master = MasterTable::Instance();
  List<Ref<GeneralReward>> rewards;
  if (call.params.Has("ID")) {
    const Ref<MasterLvUPPackageReward> row = call.RowOf(master.MasterLvUPPackageReward, "ID");
    const Ref<MasterLevelUpPackShopItem> pack = PackOfStep(row->Step);
    call.Require(pack != nullptr, "SHOP_ITEM_NOT_FOUND");
    TakePart(call, *pack, *row, false, rewards);
  } else {
    const Ref<MasterLevelUpPackShopItem> pack = call.RowOf(master.LevelUpPackShop, "PackID");
    if (call.params.Has("AllTake") && call.params.Bool("AllTake")) {
      for (const Ref<MasterLvUPPackageReward>& row : pack->GetPackageRewards()) {
        for (const bool free : {true, false}) {
          const bool has = !(free ? row->FreeReward : row->Reward).Empty();
          if (has && row->CanTakeReward(call.user(), pack, free)) TakePart(call, *pack, *row, free, rewards);
        }
      }
      call.Require(!rewards.Empty(), "ERROR_ALREADY_TAKEN");
    } else {
      const Ref<MasterLvUPPackageReward> row = call.RowOf(master.MasterLvUPPackageReward, "RewardID");
      call.Require(row->Step == pack->Step, "SHOP_ITEM_NOT_FOUND");
      TakePart(call, *pack, *row, call.params.Has("FreeTake") && call.params.Bool("FreeTake"), rewards);
    }
  }
  call.reply.Set("Rewards", Grant(call, rewards, "LevelUpPack"));
}
