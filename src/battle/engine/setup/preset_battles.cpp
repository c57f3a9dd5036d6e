// The starting state of a battle whose deck comes from master data: the arenas, training and story dungeons.

#include "battle/engine/setup/setup_steps.h"
#include "battle/model/battle_seed.h"
#include "data/master/master_arena.h"
#include "data/master/master_story_dungeon.h"
#include "data/master/master_table.h"
#include "data/master/master_training_dungeon.h"
#include "data/player/user_info.h"

using namespace BattleSetup;

namespace {

// Marks a value that a training or story row leaves open. An open seed is then supplied by the
// caller, and open HP values stay as DealPresetDeck left them.
constexpr int kNotSet = -1;

// The cards are numbered from 0 in the order given.
List<Ref<CardInfo>> MakePresetDeck(const List<int>& masterCardIDs, int level, int grade, bool maxSkill,
                                   const List<Ref<CardSkinInfo>>& skins = {}) {
  List<Ref<CardInfo>> deck;
  for (const int masterCardID : masterCardIDs) {
    // Skins are matched by master card, so every copy of a card in the preset wears the same one;
    // a card without a match gets skin 0.
    const auto skin = skins.Find([=](const Ref<CardSkinInfo>& chosen) { return chosen->MasterCardID == masterCardID; });
    // The id is the deck's size before the card is added, so a preset of 30, 30, 12 gets the ids
    // 0, 1, 2 and two copies of one card stay distinct.
    deck.Add(CardInfo::CreateMockCardInfo(deck.Count(), masterCardID, level, grade, maxSkill, /*isTr=*/false,
                                          skin ? skin->SkinID : 0));
  }
  return deck;
}

// Hands the deck to the player, who must be otherwise complete, and lays out the empty field and hand.
void DealPresetDeck(BattleSnapShot& state, const List<Ref<CardInfo>>& deck) {
  BattleUser& player = *state.User;
  player.ApplyPreApplySkills(UserInfo::GetPreApplySkills(AsICardInfos(deck)), false);
  player.maxMP = kStartingMaxMana;
  for (const auto& source : deck) {
    auto card = New<CardInfoInBattle>(source);
    card->ApplyComfortRatio(state.ComfortRatio);
    // Copied from the player at this moment, so a mode with its own card back must set it before
    // dealing.
    card->Set(&CardInfoInBattle::CardBackID, player.CardBackID);
    player.AddCard(card);
    state.AddUsed(card->ID);
  }
  // Sets the HP from the player as it now stands. Ratios and mastery must therefore be in place
  // before the deal, and a mode that fixes its own HP must write it afterwards.
  SetStartingHP(player);
  NumberBuffs(state);
  AddEmptySlots(state);
}

// Everything of an arena run but its dungeon.
Ref<BattleSnapShot> BeginArenaRun(const BattleSeedArena& seed, const MasterArenaRules& arena) {
  auto state = New<BattleSnapShot>();
  state->Mod = seed.Mod;
  state->ModID = seed.ModID;
  state->BattleSeedID = seed.objectId;
  state->ComfortRatio = seed.ComfortRatio;
  state->isRedMoonDay = IsRedMoonDay(seed.createdAt);
  // Seeded before the callers generate the dungeon, since the generators are handed this state.
  state->InitRandomState(seed.seed);

  const auto player = state->User = New<BattleUser>();
  player->reservedRewards = seed.rewards;
  player->coinRewards = arena.CoinRewards;
  player->CardSkinInfos = seed.CardSkinInfos;
  player->MaxSwapChance = player->StartSwapChance = arena.MaxSwapChance;
  player->HandCount = arena.HandCount;
  player->UseRune = arena.UseRune;
  player->ApplyMasteryLevel(arena.MasteryLevel);
  // Added after ApplyMasteryLevel, on top of the ratio which that call leaves; the deal below then
  // sets the HP.
  player->MaxHPRatio += arena.MaxHPRatio;
  DealPresetDeck(*state, MakePresetDeck(arena.PresetDeck, arena.CardLevel, arena.CardGrade, arena.CardSkillLevelMax,
                                        seed.CardSkinInfos));

  // Records the level, grade and skill rule with which the deck was just built, beside the arena's
  // extra cards, so that the state itself carries them.
  DeckOverideInfo& deckRules = *state->DeckOverideInfo;
  deckRules.PresetDeck = arena.PresetDeck;
  deckRules.ExtraCardTier = arena.ExtraCardTier;
  deckRules.ExtraCardList = arena.ExtraCardList;
  deckRules.CardLevel = arena.CardLevel;
  deckRules.CardGrade = arena.CardGrade;
  deckRules.CardSkillLevelMax = arena.CardSkillLevelMax;
  return state;
}

// The scripted modes' generators read nothing of the player, so they are given none.
Ref<BattleSnapShot> BeginScriptedBattle(const std::string& mod, int modID, int seed, double comfortRatio) {
  auto state = New<BattleSnapShot>();
  state->Mod = mod;
  state->ModID = std::to_string(modID);
  state->ComfortRatio = comfortRatio;
  state->InitRandomState(seed);
  state->User = New<BattleUser>();
  state->User->UseRune = false;
  // Runs on a seeded state whose player is still blank. The modes fill in the player and deal the
  // deck only after this returns.
  state->DungeonInfo->GenerateDungeon(state, nullptr, seed);
  return state;
}

// A lesson's fixed deck and monsters; `unsetSeed` deals them when the row leaves its seed open.
Ref<BattleSnapShot> TrainingBattle(const Ref<MasterTrainingDungeon>& mtp, int unsetSeed) {
  // A seed in the row wins: 42 there gives 42 whatever the caller passes, while -1 gives
  // `unsetSeed`.
  const int seed = mtp->RandomSeed == kNotSet ? unsetSeed : mtp->RandomSeed;
  const Ref<BattleSnapShot> state = BeginScriptedBattle("TrainingDungeon", mtp->ID, seed, mtp->ComfortRatio);
  state->deckOrderOverride = mtp->DeckOrderOverride;

  BattleUser& player = *state->User;
  player.Nickname = "Nickname";
  player.CardBackID = 0;
  player.MaxMissChance = 0;
  player.HandCount = mtp->HandCount;
  player.ApplyMasteryLevel(mtp->MasteryLevel);
  DealPresetDeck(*state, MakePresetDeck(mtp->Cards, mtp->CardLevel, mtp->CardGrade, mtp->CardMaxSkill));
  // The deal has already set the HP, so the lesson's fixed values must be written after it or they
  // would be overwritten.
  if (mtp->MaxHP != kNotSet) player.maxHP = player.initHP = mtp->MaxHP;
  if (mtp->CurHP != kNotSet) player.currentHP = mtp->CurHP;
  player.MaxSwapChance = mtp->MaxSwapChance;
  player.StartSwapChance = player.CurrentSwapChance = mtp->CurSwapChance;
  return state;
}

}  // namespace

Ref<BattleSnapShot> GameMaster::GenerateArenaStatus(const Ref<BattleSeedArena>& bsa) {
  const auto arena = RequireByID(MasterTable::Instance().MasterArena, bsa->GetIntModID());
  const auto grade = RequireByID(MasterTable::Instance().MasterArenaGrade, bsa->GradeID);
  const Ref<BattleSnapShot> state = BeginArenaRun(*bsa, *arena);
  // The generator receives the state already seeded and with its deck dealt, and its result
  // replaces the state's DungeonInfo.
  state->DungeonInfo = DungeonInfo::GenerateArena(arena, grade, bsa->rewards, state);
  return state;
}

// Shares BeginArenaRun with the ordinary arena through the common rules type, but has no grade to
// look up.
Ref<BattleSnapShot> GameMaster::GenerateLegendArenaStatus(const Ref<BattleSeedArena>& bsa) {
  const auto arena = RequireByID(MasterTable::Instance().MasterLegendArena, bsa->GetIntModID());
  const Ref<BattleSnapShot> state = BeginArenaRun(*bsa, *arena);
  state->DungeonInfo = DungeonInfo::GenerateLegendArena(arena, bsa->rewards, state);
  return state;
}

Ref<BattleSnapShot> GameMaster::GenerateTrainingDungeonBattleStatus(int modID) {
  return GenerateTrainingDungeonBattleStatus(MasterTable::Instance().MasterTrainingDungeon[modID]);
}

Ref<BattleSnapShot> GameMaster::GenerateTrainingDungeonBattleStatus(const Ref<MasterTrainingDungeon>& mtp) {
  // The remainder of the clock's ticks within a second serves as the seed, which keeps it small
  // enough for an int. It matters only where the row leaves its seed open; such a lesson can then
  // differ from one start to the next.
  return TrainingBattle(mtp, WrapToInt32(DateTime::Now().ticks % TimeSpan::kSecond));
}

// Takes the open seed from the battle seed instead of the clock, so the same battle seed and row
// lead to the same seed again.
Ref<BattleSnapShot> GameMaster::GenerateTrainingDungeonBattleStatus(const Ref<BattleSeed>& bs) {
  const Ref<BattleSnapShot> state =
      TrainingBattle(RequireByID(MasterTable::Instance().MasterTrainingDungeon, bs->GetIntModID()), bs->seed);
  state->BattleSeedID = bs->objectId;
  return state;
}

Ref<BattleSnapShot> GameMaster::GenerateStoryDungeonBattleStatus(int dungeonID, int seed) {
  const Ref<MasterStoryDungeonDungeon> story = MasterTable::Instance().MasterStoryDungeonDungeon[dungeonID];
  const Ref<BattleSnapShot> state = BeginScriptedBattle("StoryDungeon", dungeonID, seed, 1.0);
  state->deckOrderOverride = story->DeckOrderOverride;

  BattleUser& player = *state->User;
  player.UISkinID = story->UISkinID;
  player.CardBackID = story->CardBackID;
  player.HandCount = story->HandCount;
  player.MaxSwapChance = player.StartSwapChance = story->MaxSwapChance;
  player.ApplyMasteryLevel(story->MasteryLevel);
  // Replaces the ratio that ApplyMasteryLevel left, where an arena adds to it. It has to stand
  // after that call and before the deal, which sets the HP.
  player.MaxHPRatio = story->MaxHPRatio;
  // A negative value in the row keeps the player's default, while 0 is a real setting.
  if (story->MaxMissChance >= 0) player.MaxMissChance = story->MaxMissChance;
  DealPresetDeck(*state,
                 MakePresetDeck(story->PresetDeck, story->CardLevel, story->CardGrade, story->CardSkillLevelMax));
  // Written after the deal, which would otherwise overwrite it with the full starting HP.
  if (story->CurHP != kNotSet) player.currentHP = story->CurHP;
  player.CurrentSwapChance = story->StartSwapChance;
  return state;
}

Ref<BattleSnapShot> GameMaster::GenerateStoryDungeonBattleStatus(const Ref<BattleSeed>& bs) {
  const auto story = RequireByID(MasterTable::Instance().MasterStoryDungeonDungeon, bs->GetIntModID());
  // The row's own seed is considered here because the overload called uses the seed it is given
  // and does not look at RandomSeed.
  const Ref<BattleSnapShot> state =
      GenerateStoryDungeonBattleStatus(story->ID, story->RandomSeed == kNotSet ? bs->seed : story->RandomSeed);
  state->BattleSeedID = bs->objectId;
  return state;
}

// Changes the current battleStatus in place. A key that is absent leaves its part of the state as
// it was.
void GameMaster::ApplyOverrideStatus(const Dict& overrideStatus) {
  BattleSnapShot& state = *battleStatus;
  if (const Value* turn = overrideStatus.Find("Turn")) state.turn = turn->To<int>();
  if (const Value* listed = overrideStatus.Find("RemoveCardSkill")) {
    const auto skillIDs = listed->To<List<int>>();
    // Reaches only the cards in the deck at this moment. It runs before the move to the used pile
    // below, so cards that are about to be moved lose the skills as well.
    for (const int cardID : state.deck) state.GetBCB(cardID)->RemoveSkills(skillIDs);
  }
  if (const Value* listed = overrideStatus.Find("ToUsedCardIDs")) {
    const auto masterCardIDs = listed->To<List<int>>();
    // Goes backwards because RemoveAt shifts the later cards down, and those have been visited
    // already. Moved cards land on the used pile in reverse: from a deck of 5, 6, 7 with 5 and 7
    // listed, 7 is added first, then 5.
    for (int i = state.deck.Count() - 1; i >= 0; --i) {
      if (masterCardIDs.Contains(state.GetBCB(state.deck[i])->MasterCardID)) state.used.Add(state.deck.RemoveAt(i));
    }
  }
  const List<CardCombinationType> types = EnumValues<CardCombinationType>();
  for (int i = 0; i < types.Count(); ++i) {
    // The key is the name of the combination type, and its position in the enum is the index
    // written, so BaseMultiplier must already have an entry there.
    if (const Value* multiplier = overrideStatus.Find(EnumName(types[i])))
      state.User->BaseMultiplier[i] = multiplier->To<double>();
  }
}
