#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/model/battle_seed.h"
#include "battle/model/card_info.h"
#include "core/bit_set.h"
#include "core/record_copy.h"
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_story_dungeon.h"
#include "data/master/master_table.h"
#include "server/calls/cloud_call.h"
#include "server/calls/mode_battle.h"
#include "server/calls/wallet.h"

// The story books. Each stage is played with the preset deck of its row; the server deals the seed, so that it can
// replay the log, and pays a stage's first clear once, however often it is won. A book's shop sells its cards, and
// owning all of them earns the book's collection reward once.

namespace {

constexpr const char* kMode = "StoryDungeon";
// The reward of the trick lesson is paid as the clear of this stage, and only once: by the lesson's claim, which has
// no battle, or by a won battle of the stage, whichever comes first.
constexpr int kTrickTutorialStage = 42;
constexpr std::string_view kFreeCurrencies[] = {"Time", "None"};

Ref<GameMaster> MakeStoryEngine(const Dict& seed) {
  return New<GameMaster>(GameMaster::GenerateStoryDungeonBattleStatus(Util::RecordFrom<BattleSeed>(seed)));
}

bool IsCleared(const UserInfo& user, int stageID) {
  return Util::ConvertBitArray(user.StoryDungeonHistory).Contains(stageID);
}

List<Ref<MasterStoryDungeonDungeon>> StagesOf(const MasterStoryDungeon& book) {
  return MasterTable::Instance().MasterStoryDungeonDungeon.Where(
      [&](const Ref<MasterStoryDungeonDungeon>& stage) { return stage->DungeonID == book.ID; });
}

bool TrickTutorialPaid(const UserInfo& user) {
  return user.CheckStoryCollectRewardTakeHistory(kTrickTutorialStage) || IsCleared(user, kTrickTutorialStage);
}

List<Ref<GeneralReward>> Present(const List<Ref<GeneralReward>>& rewards) {
  return rewards.Where([](const Ref<GeneralReward>& reward) { return bool(reward); });
}

void PayTrickTutorial(CloudCall& call) {
  const Ref<UserInfo> user = call.user();
  const Ref<MasterStoryDungeonDungeon> stage =
      MasterTable::Instance().MasterStoryDungeonDungeon.GetOr(kTrickTutorialStage);
  call.Require(stage != nullptr, "INVALID_BATTLE_INFO");
  call.Require(!TrickTutorialPaid(*user), "ALREADY_FINISHED");
  AddToBitSet(user->StoryCollectRewardTakeHistory, kTrickTutorialStage);
  call.reply.Set("Rewards", Grant(call, Present(stage->FirstClearRewards), "FirstClearReward"));
}

}  // namespace

// A book's stages are played in order: a stage opens once every stage before it in its book is cleared.
CLOUD_FUNCTION(StoryDungeonStart) {
  const Ref<UserInfo> user = call.user();
  const Ref<MasterStoryDungeonDungeon> stage =
      call.RowOf(MasterTable::Instance().MasterStoryDungeonDungeon, "StoryDungeonID");
  const Ref<MasterStoryDungeon> book = MasterTable::Instance().MasterStoryDungeon.GetOr(stage->DungeonID);
  call.Require(book && book->IsOpen(user), "DUNGEON_LOCKED");
  const List<Ref<MasterStoryDungeonDungeon>> stages = StagesOf(*book);
  const int place = stages.IndexOf(stage);
  for (int before = 0; before < place; ++before) call.Require(IsCleared(*user, stages[before]->ID), "DUNGEON_LOCKED");
  // The deck is the stage's own; the player's first one only fills the seed's record.
  BattlePlan plan{.mod = kMode, .modID = stage->ID, .deckIndex = 0, .makeEngine = MakeStoryEngine};
  StartModeBattle(call, plan, AfterWin::NoPick);
}

// A win that is the stage's first clear records it and pays its first-clear rewards; any other end pays nothing.
CLOUD_FUNCTION(StoryDungeonEnd) {
  const int stageID = call.params.Int("StoryDungeonID");
  const std::optional<OpenBattle> open = OpenBattle::Find(call);
  if (stageID == kTrickTutorialStage && !(open && open->Mod() == kMode && open->ModID() == stageID)) {
    PayTrickTutorial(call);
    return;
  }
  const FinishedBattle battle = FinishBattle(call, kMode, MakeStoryEngine);
  call.Require(battle.started.ModID() == stageID, "INVALID_BATTLE_INFO");
  const Ref<UserInfo> user = call.user();
  if (battle.won && !IsCleared(*user, stageID)) {
    const bool paidBefore = stageID == kTrickTutorialStage && TrickTutorialPaid(*user);
    AddToBitSet(user->StoryDungeonHistory, stageID);
    if (stageID == kTrickTutorialStage) AddToBitSet(user->StoryCollectRewardTakeHistory, stageID);
    const auto stage = MasterTable::Instance().MasterStoryDungeonDungeon[stageID];
    if (!paidBefore) call.reply.Set("Rewards", Grant(call, Present(stage->FirstClearRewards), "FirstClearReward"));
  }
}

// One purchase of each item, within the book's limit; an item bought before, or a hero owned already, is refused.
CLOUD_FUNCTION(BuyStoryShopItem) {
  const Ref<UserInfo> user = call.user();
  const Ref<MasterStoryDungeonShopItem> item = call.RowOf(MasterTable::Instance().MasterStoryDungeonShop, "ShopItemID");
  const Ref<MasterStoryDungeon> book = item->GetStoryDungeon();
  call.Require(book && book->IsOpen(user), "DUNGEON_LOCKED");
  const bool owned = item->ProductType == "Card" && user->allCards.Any([&](const Ref<CardInfo>& card) {
    return card->MasterCardID == item->ProductValue;
  });
  call.Require(!owned && !user->StoryShopPurchaseHistory.Contains(item->ID), "ALREADY_PURCHASED");
  call.Require(book->CanPurchase(user), "STORY_PURCHASE_LIMIT");
  if (std::ranges::find(kFreeCurrencies, item->CurrencyType) == std::end(kFreeCurrencies)) {
    Charge(call, item->CurrencyType, item->CurrencyAmount);
  }
  user->StoryShopPurchaseHistory.Add(item->ID);
  // A free good that is counted rather than named pays a player of more than one membership many times over, as the
  // shop shows it.
  static constexpr std::string_view kNamedGoods[] = {"RuneGacha", "RandomRuneByRange", "Rune", "Card"};
  const bool counted = std::ranges::find(kNamedGoods, item->ProductType) == std::end(kNamedGoods);
  const int times = item->CurrencyType == "None" && counted && user->IsDoubleMember(call.now)
                        ? std::max(1, MasterTable::Const()->ShopMultiplierByAd)
                        : 1;
  call.reply.Set(
      "Rewards",
      Grant(call, List<Ref<GeneralReward>>{New<GeneralReward>(item->ProductType, item->ProductValue * times)}));
}

CLOUD_FUNCTION(ReqAllCollectReward) {
  const Ref<UserInfo> user = call.user();
  const Ref<MasterStoryDungeon> book = call.RowOf(MasterTable::Instance().MasterStoryDungeon, "DungeonID");
  call.Require(!book->TrainingBook && book->AllCollect(user), "NOT_ALL_COLLECTED");
  // A claim of the taken reward is refused with the player as they stand, so that the shop page that the refusal
  // refreshes shows the reward taken.
  if (user->CheckStoryCollectRewardTakeHistory(book->ID)) call.Decline("ALREADY_TAKEN");
  AddToBitSet(user->StoryCollectRewardTakeHistory, book->ID);
  call.reply.Set("Rewards", Grant(call, Present(book->AllCollectRewards)));
}
