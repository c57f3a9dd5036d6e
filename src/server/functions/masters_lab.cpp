#include "battle/engine/game_master.h"
#include "battle/engine/mode_engines.h"
#include "battle/model/battle_model.h"
#include "battle/model/battle_seed.h"
#include "battle/model/card_info.h"
#include "battle/rules/artifacts/artifact.h"
#include "core/record_copy.h"
#include "data/master/general_reward.h"
#include "data/master/master_masters_lab.h"
#include "data/player/battle_setting.h"
#include "server/calls/cloud_call.h"
#include "server/calls/deed_witness.h"
#include "server/calls/mode_battle.h"
#include "server/calls/wallet.h"

// The masters lab: a ladder of levels, one battle each. The stamina is paid at the start; a win records the level,
// pays it, and starts the lab's remodelling, a cool-down before the next level that Cash or a lab coffee cuts short.

namespace {

constexpr const char* kMode = "MastersLab";
constexpr int kSecondsPerHour = 3600;

Ref<GameMaster> MakeLabEngine(const Dict& seed) {
  return New<GMLab>(GameMaster::GenerateBattleStatus(Util::RecordFrom<BattleSeed>(seed)));
}

DateTime CoolDownEnd(const UserInfo& user, const MasterMastersLab& level) {
  return user.MastersLabClearTime + TimeSpan::FromHours(level.Cooltime);
}

List<Ref<GeneralReward>> Present(const List<Ref<GeneralReward>>& rewards) {
  return rewards.Where([](const Ref<GeneralReward>& reward) { return bool(reward); });
}

// The price of cutting the remodelling short: the level's whole price for a whole cool-down, less as it runs out.
int MastersLabResetPrice(const UserInfo& user, const MasterMastersLab& level, DateTime now) {
  const double left = (CoolDownEnd(user, level) - now).TotalSeconds();
  if (left <= 0 || level.Cooltime <= 0) return 0;
  return static_cast<int>(std::ceil(static_cast<float>(left / (level.Cooltime * kSecondsPerHour)) *
                                    static_cast<float>(level.CooltimeInitPrice)));
}

}  // namespace

CLOUD_FUNCTION(MastersLabStart) {
  const Ref<UserInfo> user = call.user();
  const Ref<MasterMastersLab> level = user->GetCurrentMastersLab();
  call.Require(level && level->Enabled, "DUNGEON_LOCKED");
  call.Require(CoolDownEnd(*user, *level) <= call.now, "LAB_IS_REMODELING");
  BattlePlan plan{.mod = kMode,
                  .modID = level->ID,
                  .deckIndex = call.params.Int("BattleSettingIndex"),
                  .makeEngine = MakeLabEngine};
  // The engine draws the run's stages from the seed, by the level's rows. Every deck fights at the standard stats
  // that the menu shows.
  plan.seedFields.Set("UseStandardStat", true);
  Charge(call, "Stamina", level->Stamina);
  StartModeBattle(call, plan, AfterWin::NoPick);
}

CLOUD_FUNCTION(InitMastersLabCooltime) {
  const Ref<UserInfo> user = call.user();
  const Ref<MasterMastersLab> level = user->GetCurrentMastersLab();
  call.Require(level != nullptr, "DUNGEON_LOCKED");
  const int price = MastersLabResetPrice(*user, *level, call.now);
  call.Require(price > 0, "LAB_NOT_REMODELING");
  const std::string type = call.params.Text("Type");
  if (type == "Cash") {
    Charge(call, "Cash", price);
  } else if (type == "LabCoffee") {
    Charge(call, "LabCoffee", 1);
  } else {
    Parameters::Refuse("Type", "Cash or LabCoffee");
  }
  user->MastersLabClearTime = call.now - TimeSpan::FromHours(level->Cooltime);
}

// A win records the level and starts the remodelling; it pays the player experience for the stamina, card experience
// to the deck's cards, the level's clear rewards and, the first time, its first-clear rewards.
CLOUD_FUNCTION(MastersLabEnd) {
  const FinishedBattle battle = FinishBattle(call, kMode, MakeLabEngine);
  const Ref<UserInfo> user = call.user();
  // The artifacts taken in the battle, won or lost, are found for good: the lab's list shows them from then on.
  if (battle.end && battle.end->User) {
    for (const auto& artifact : battle.end->User->Artifacts) AddToBitSet(user->ArtifactHistory, artifact->MasterID);
  }
  if (!battle.won) return;
  const Ref<MasterMastersLab> level = MasterTable::Instance().MasterMastersLab[battle.started.ModID()];
  List<int>& records = user->ModClearRecord->MastersLab;
  const bool first = records.GetOr(level->ID, -1) != 1;
  while (records.Count() <= level->ID) records.Add(-1);
  records[level->ID] = 1;
  user->MastersLabClearTime = call.now;

  AddUserExp(*user, level->Stamina);
  List<Ref<CardInfo>> cards;
  for (const auto& card : battle.origin->User->cardinfos) {
    if (const Ref<CardInfo> owned = user->GetCardInfo(card->CardInfoID)) cards.Add(owned);
  }
  TrainCards(call, cards, level->CardExp);
  List<Value> rewards;
  if (level->Gold > 0) rewards.Add(Grant(call, GeneralReward("Gold", level->Gold), "BasicReward"));
  if (first) rewards.AddRange(Grant(call, Present(level->FirstClearRewards), "FirstClearReward"));
  rewards.AddRange(Grant(call, Present(level->ClearRewards), "ClearReward"));
  call.reply.Set("CardExp", level->CardExp);
  call.reply.Set("Rewards", rewards);

  // The clear is news for the friends: the battle to watch again, and the artifacts that won it.
  Dict told = ReplayOf(call, battle);
  List<int> artifacts;
  if (battle.end->User) {
    for (const auto& artifact : battle.end->User->Artifacts) artifacts.Add(artifact->MasterID);
  }
  told.Set("Artifacts", artifacts);
  PostDeedToFeed(call, "MastersLabClear:" + battle.started.seed["objectId"].AsText(), "MastersLabClear", ToJson(told));
}
