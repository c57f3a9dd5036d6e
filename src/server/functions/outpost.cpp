#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/card_info.h"
#include "battle/model/card_info_in_battle.h"
#include "battle/rules/monsters/monster_drop.h"
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_outpost.h"
#include "data/master/outpost_rules.h"
#include "server/calls/cloud_call.h"
#include "server/calls/deed_witness.h"
#include "server/calls/mode_battle.h"
#include "server/calls/wallet.h"
#include "server/players/player_records.h"

namespace {

constexpr const char* kMode = "Outpost";
constexpr int kMostStars = 3;

// A list of the entries, for the reply's "Rewards".
void Pay(CloudCall& call, List<Value>& entries, const List<Ref<GeneralReward>>& rewards, const char* label) {
  entries.AddRange(Grant(call, rewards.Where([](const Ref<GeneralReward>& reward) { return bool(reward); }), label));
}

// Every dungeon of the chapter has a star at the level of that record key.
bool ChapterIsClear(const UserInfo& user, const MasterOutpost& outpost, const std::string& key) {
  return outpost.Dungeons.All([&](int id) { return user.GetModStarRecord(key, id) >= 1; });
}

// The card pieces the monsters dropped and the player swept up are the player's.
void GrantTakenPieces(CloudCall& call, List<Value>& rewards, const FinishedBattle& battle) {
  for (const Ref<DroppedItem>& item : battle.end->takenItems) {
    if (item->Reward && !item->IsQuestItem) rewards.AddRange(GrantEach(call, *item->Reward));
  }
}

// The chapter's star rewards come a dungeon's count of stars apart: each that the win passed pays.
void PayStarSteps(CloudCall& call, List<Value>& rewards, const MasterOutpost& outpost, int oldChapterStars,
                  int chapterStars) {
  const int perStep = outpost.Dungeons.Count();
  for (int step = 0; step < outpost.StarRewards.Count(); ++step) {
    const int threshold = perStep * (step + 1);
    if (oldChapterStars < threshold && chapterStars >= threshold) {
      Pay(call, rewards, {outpost.StarRewards[step]}, "ChapterStarReward");
    }
  }
}

// Whether the field holds no combination yet and the lesson's swap makes one, as the first battle's lesson shows that
// swap with its finger on the first deal and waits for a combination.
bool TheLessonsSwapRaisesTheField(const GameMaster& dealt) {
  const Ref<BattleSnapShot> state = dealt.battleStatus;
  const double unswapped = state->currentMultiplier();
  const int hand = OutpostRules::kLessonSwapHand;
  const int field = OutpostRules::kLessonSwapField;
  if (unswapped > 1 || hand >= state->hand.Count() || field >= state->field.Count()) return false;
  const Ref<CardInfoInBattle> leaving = state->GetBCB(state->field[field]);
  if (!leaving || !leaving->OkayToBeInHand || !state->GetBCB(state->hand[hand])) return false;
  const Ref<GameMaster> tried = GameMaster::Preview(*state);
  tried->testfunc(hand, field);
  tried->UpdateCombination();
  return tried->battleStatus->currentMultiplier() > unswapped;
}

}  // namespace

CLOUD_FUNCTION(OutpostStart) {
  const Ref<MasterOutpostDungeon> dungeon = call.RowOf(MasterTable::Instance().MasterOutpostDungeon, "DungeonID");
  const int hardLevel = call.params.Index("HardLevel", OutpostRules::kHighestHardLevel + 1);
  const bool booster = call.params.Bool("StaminaBooster");
  const Ref<UserInfo> user = call.user();
  // Before the stamina and a friend's card, in the words that the entry screen shows.
  const int deck = call.params.Int("BattleSettingIndex");
  call.Require(user->BattleSetting.HasIndex(deck), "INVALID_DECK");
  call.Require(OutpostRules::IsReachable(*user, *dungeon, hardLevel), "DUNGEON_LOCKED");
  if (booster) RequireBooster(call, user->GetModStarRecord(OutpostRules::RecordKey(hardLevel), dungeon->ID));

  BattlePlan plan{.mod = kMode, .modID = dungeon->ID, .deckIndex = deck};
  plan.SetStages(dungeon->Stage, dungeon->HealthDelta, dungeon->AttackDelta);
  plan.battleInfo.Set("HardLevel", hardLevel);
  if (hardLevel == 0 && OutpostRules::HoldsFirstBattleLesson(*user, *dungeon))
    plan.firstDealServes = TheLessonsSwapRaisesTheField;
  StartStarredBattle(call, std::move(plan), OutpostRules::DungeonStamina(dungeon->ID, hardLevel), booster);
}

// A win pays the player experience for the stamina spent, card experience to the three cards of the pick, gold, the
// rewards of the stars and clears that are new, and the card pieces the battle took.
CLOUD_FUNCTION(OutpostEnd) {
  const FinishedBattle battle = FinishBattle(call, kMode);
  if (!battle.won) return;

  const MasterTable& tables = MasterTable::Instance();
  const Ref<UserInfo> user = call.user();
  const Ref<MasterOutpostDungeon> dungeon = tables.MasterOutpostDungeon[battle.started.ModID()];
  const Ref<MasterOutpost> outpost = tables.MasterOutpost[dungeon->OutpostID];
  const int hardLevel = battle.origin->HardLevel;
  const bool booster = battle.started.notes.GetOr("Booster") == Value(true);
  const std::string key = OutpostRules::RecordKey(hardLevel);

  const int stars = dungeon->GetStarCount(battle.end, ContinuesOf(battle));
  const int oldChapterStars = OutpostRules::ChapterStars(*user, *outpost, hardLevel);
  const bool chapterWasClear = oldChapterStars > 0 && ChapterIsClear(*user, *outpost, key);
  const PickLesson lesson =
      hardLevel == 0 && OutpostRules::HoldsPickLesson(*user, *dungeon) ? PickLesson::On : PickLesson::Off;
  const int oldStars = KeepBestRecords(*user, key, dungeon->ID, stars, battle.end->turn);

  const int stamina = OutpostRules::DungeonStamina(dungeon->ID, hardLevel) * (booster ? 2 : 1);
  AddUserExp(*user, stamina);
  const ThreeCardPick pick =
      PickThreeCards(call, *battle.origin, OutpostRules::CardPickFriendPoint(dungeon->ID, hardLevel), lesson);
  const double levelMultiplier = OutpostRules::RewardMultiplier(*dungeon, hardLevel) * (booster ? 2 : 1);
  List<Value> rewards;
  const int cardExp = PayBasics(call, rewards, pick, dungeon->CardExp, dungeon->Gold, levelMultiplier);
  if (oldStars < kMostStars && stars >= kMostStars) Pay(call, rewards, {dungeon->ThreeStarReward}, "ThreeStarReward");
  if (ChapterIsClear(*user, *outpost, key) && !chapterWasClear) {
    Pay(call, rewards, {outpost->ClearReward}, "ChapterClearReward");
    // The chapter that the next hard level asks for opens that level, which is news for the friends.
    const Ref<MasterHardOutpost> next = OutpostRules::HardLevelRow(hardLevel + 1);
    if (next && next->ReqOutpostID == outpost->ID) {
      PostDeedToFeed(call, Format("ToHardOutpost:{0}:{1}", user->objectId, next->HardLevel), "ToHardOutpost",
                     std::to_string(next->HardLevel));
    }
  }
  GrantTakenPieces(call, rewards, battle);
  const int chapterStars = OutpostRules::ChapterStars(*user, *outpost, hardLevel);
  PayStarSteps(call, rewards, *outpost, oldChapterStars, chapterStars);

  AnswerStarredWin(call, {.cardExp = cardExp,
                          .multiplier = pick.multiplier,
                          .oldStars = oldStars,
                          .stars = std::max(oldStars, stars),
                          .totalStars = chapterStars,
                          .mostTotalStars = kMostStars * outpost->Dungeons.Count(),
                          .rewards = rewards});
}
