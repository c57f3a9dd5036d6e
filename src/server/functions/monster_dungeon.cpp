/*
 * Start checks that the boss's window is open and the battle is unlocked, then hands a plan to the
 * shared starred-battle code. End takes the finished battle back, finds its rows by the ID kept at
 * the start, and stops there unless it was won. A win first updates the star record, then pays,
 * then answers with the old, new and total stars.
 */
#include "battle/model/battle_model.h"
#include "battle/model/card_info.h"
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_monster_dungeon.h"
#include "data/master/monster_dungeon_rules.h"
#include "data/master/outpost_rules.h"
#include "server/accounts/secrets.h"
#include "server/calls/cloud_call.h"
#include "server/calls/mode_battle.h"
#include "server/calls/wallet.h"

// A monster dungeon is a short chain of battles around one boss, open in its window. Its battles are entered in
// order, keep stars as the campaign does, and a win pays experience, card experience to the pick, gold, pieces of the
// boss's card and the reward of three new stars.

namespace {

// Start, end and star records all use this key, so it must be the same in each.
constexpr const char* kMode = "MonsterDungeon";
constexpr int kMostStars = 3;

// Used for the player experience of a win: a battle of 10 stamina counts as 10, or 20 with the
// booster.
int Stamina(const MasterMonsterDungeonDungeon& battle, bool booster) { return battle.Stamina * (booster ? 2 : 1); }

}  // namespace

CLOUD_FUNCTION(MonsterDungeonStart) {
  const Ref<MasterMonsterDungeonDungeon> battle =
      call.RowOf(MasterTable::Instance().MasterMonsterDungeonDungeon, "DungeonID");
  const Ref<MasterMonsterDungeon> lair = MasterTable::Instance().MasterMonsterDungeon.GetOr(battle->MonsterDungeonID);
  const Ref<UserInfo> user = call.user();
  call.Require(lair && MonsterDungeonRules::IsListed(*lair) && MonsterDungeonRules::WindowOf(*lair, call.now).isOpen,
               "DUNGEON_CLOSED");
  call.Require(MonsterDungeonRules::IsBattleOpen(*user, *battle), "DUNGEON_LOCKED");
  const bool booster = call.params.Has("StaminaBooster") && call.params.Bool("StaminaBooster");
  if (booster) RequireBooster(call, user->GetModStarRecord(kMode, battle->ID));

  BattlePlan plan{.mod = kMode,
                  .modID = battle->ID,
                  .deckIndex = call.params.Index("BattleSettingIndex", user->BattleSetting.Count())};
  plan.SetStages(battle->Stage, battle->HealthDelta, battle->AttackDelta);
  StartStarredBattle(call, std::move(plan), battle->Stamina, booster);
}

CLOUD_FUNCTION(MonsterDungeonEnd) {
  const FinishedBattle finished = FinishBattle(call, kMode);
  if (!finished.won) return;

  const MasterTable& tables = MasterTable::Instance();
  const Ref<UserInfo> user = call.user();
  const Ref<MasterMonsterDungeonDungeon> battle = tables.MasterMonsterDungeonDungeon[finished.started.ModID()];
  const Ref<MasterMonsterDungeon> lair = tables.MasterMonsterDungeon[battle->MonsterDungeonID];
  // The booster is read from the notes kept with the started battle, not from the end call's
  // parameters.
  const bool booster = finished.started.notes.GetOr("Booster") == Value(true);

  const int stars = battle->GetStarCount(finished.end, ContinuesOf(finished));
  // The stars from before this win are needed below to tell whether the third star is new.
  const int oldStars = KeepBestRecords(*user, kMode, battle->ID, stars, finished.end->turn);

  AddUserExp(*user, Stamina(*battle, booster));
  const ThreeCardPick pick = PickThreeCards(call, *finished.origin, OutpostRules::PickSwapPrice(battle->Stamina));
  const double levelMultiplier = booster ? 2 : 1;
  List<Value> rewards;
  const int cardExp = PayBasics(call, rewards, pick, battle->CardExp, battle->Gold, levelMultiplier);
  if (!battle->RewardCardPiece.Empty() && battle->RewardPieceMax > 0) {
    // The lower bound never exceeds the maximum. With bounds 2 and 5 the draw is 2 plus 0 to 3;
    // with a minimum of 5 and a maximum of 3 it is always 3.
    const int low = std::min(battle->RewardPieceMin, battle->RewardPieceMax);
    const int pieces = low + Secrets::RandomBelow(std::max(battle->RewardPieceMax, low) - low + 1);
    if (pieces > 0) {
      rewards.Add(Grant(call, GeneralReward("CardPiece", pieces, battle->RewardCardPiece.First()), "CardPieceReward"));
    }
  }
  // Going from 2 stars to 3 pays this; winning again with 3 already on record does not.
  if (oldStars < kMostStars && stars >= kMostStars && battle->ThreeStarReward) {
    rewards.AddRange(GrantEach(call, *battle->ThreeStarReward, "ThreeStarReward"));
  }
  // Summed after the record is updated, so this win counts. A negative record counts as 0: 3, 2
  // and -1 make 5 of 9.
  const int totalStars = lair->Dungeons.Sum([&](int id) { return std::max(user->GetModStarRecord(kMode, id), 0); });

  AnswerStarredWin(call, {.cardExp = cardExp,
                          .multiplier = pick.multiplier,
                          .oldStars = oldStars,
                          .stars = std::max(oldStars, stars),
                          .totalStars = totalStars,
                          .mostTotalStars = kMostStars * lair->Dungeons.Count(),
                          .rewards = rewards});
}
