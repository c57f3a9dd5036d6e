// The starting state of a battle that is fought with the player's own cards, from the server's seed.

#include "battle/engine/guild_battle_artifact.h"
#include "battle/engine/setup/setup_steps.h"
#include "battle/model/battle_seed.h"
#include "core/record_copy.h"
#include "data/master/const_value.h"
#include "data/master/master_artifact.h"
#include "data/master/master_card.h"
#include "data/master/master_corridor.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"

using namespace BattleSetup;

namespace {

// The steps of such a set-up. They change the seed's cards and deck, so they work on a copy: a resumed battle and the
// server's replay must start from the very same seed.
class SeededSetup {
 public:
  // A seed that nothing else holds is worked on as it is; any other is copied first.
  explicit SeededSetup(const Ref<BattleSeed>& original, bool copy = true)
      : seed(copy ? CopyGraph(*original, &ClassOf<MasterData>()).Cast<BattleSeed>() : original),
        state(Clone(seed->battleInfo)),
        useRune(!state->User || state->User->UseRune) {
    state->Mod = seed->Mod;
    state->ModID = seed->ModID;
    state->SubID = seed->SubID;
    state->EventID = seed->EventID;
    state->BattleSeedID = seed->objectId;
    state->isRedMoonDay = IsRedMoonDay(seed->createdAt);
    state->redDragonID = seed->userInfo->RedDragonID;
    if (seed->BannedCardList) state->BannedCardList.AddRange(seed->BannedCardList->Distinct());
    state->LimitSkillInTurnGroups = MasterTable::Const()->DefaultLimitSkillGroupInTurnInfos.Select(
        [](const Ref<LimitSkillGroupInfoBase>& group) { return New<LimitSkillGroupInfo>(group); });
    if (seed->UseStandardStat || seed->UseReviseStat) EvenOutGrowth();
  }

  // With a dungeon seed, the dungeon depends on that alone and the battle's draws start afresh after it.
  void GenerateDungeon() {
    const bool hasDungeonSeed = seed->DungeonSeed >= 0;
    state->InitRandomState(hasDungeonSeed ? seed->DungeonSeed : seed->seed);
    state->DungeonInfo->currentStage = -1;
    state->DungeonInfo->GenerateDungeon(state, seed->userInfo, seed->seed);
    if (hasDungeonSeed) state->InitRandomState(seed->seed);
  }

  void BanCards() {
    for (const int masterCardID : state->BannedCardList) {
      const auto card = state->User->cardinfos.Find(
          [masterCardID](const Ref<CardInfoInBattle>& candidate) { return candidate->MasterCardID == masterCardID; });
      if (!card) continue;
      card->Set(&CardInfoInBattle::IsBanned, true);
      card->ResetBaseStat();
      card->RemoveAllSkills();
    }
  }

  // Every card starts on the used pile, from which the first shuffle makes the deck.
  void PileUpCards(bool giveSkillsToAll) {
    for (const auto& card : state->User->cardinfos) {
      RestoreGrade(*card);
      for (const auto& gift : seed->AdditionalSkillInfos) {
        const bool receives = (giveSkillsToAll && gift->ToAll) || gift->TargetCards.Contains(card->MasterCardID);
        if (receives) card->GiveSKill(gift->MasterSkillID, 1);
      }
      state->AddUsed(card->ID);
    }
  }

  Ref<BattleSnapShot> Finish(int64_t extraHP) {
    SetStartingHP(*state->User, extraHP);
    NumberBuffs(*state);
    AddEmptySlots(*state);
    if (seed->NoRune) state->User->UseRune = false;  // what the runes gave before the battle stays
    GuildBattleArtifact::EquipBeforeBattle(state, seed->GuildBattleArtifacts);
    Util::Copy2(seed->OverrideBattleUser, state->User);
    return state;
  }

  const Ref<BattleSeed> seed;
  const Ref<BattleSnapShot> state;
  const bool useRune;

 private:
  void EvenOutGrowth() {
    for (const auto& card : seed->userInfo->allCards) {
      if (!ownGrades_.Contains(card->ID)) ownGrades_.Add(card->ID, card->Grade);
      card->Level = CardInfo::STANDARD_LEVEL;
      card->Grade = CardInfo::STANDARD_GRADE;
      if (seed->UseStandardStat) card->IsTr = false;
    }
  }

  // The evened-out grade was only for the stats. A card that the player does not own has none to go back to.
  void RestoreGrade(CardInfoInBattle& card) const {
    if (!(seed->UseReviseStat && card.IsTr))
      card.Set(&CardInfoInBattle::Grade, ownGrades_.GetOr(card.CardInfoID, card.Grade));
  }

  Map<int, int> ownGrades_;  // by card id; empty unless growth was evened out
};

}  // namespace

Ref<BattleSnapShot> GameMaster::GenerateBattleStatus(const Ref<BattleSeed>& bs) {
  return GenerateBattleStatus(bs, true);
}

Ref<BattleSnapShot> GameMaster::GenerateBattleStatusOfOwnSeed(const Ref<BattleSeed>& bs) {
  return GenerateBattleStatus(bs, false);
}

Ref<BattleSnapShot> GameMaster::GenerateBattleStatus(const Ref<BattleSeed>& bs, bool copySeed) {
  SeededSetup setup(bs, copySeed);
  const BattleSeed& seed = *setup.seed;
  BattleSnapShot& state = *setup.state;
  const Ref<ConstValue> tunables = MasterTable::Const();
  state.AddLimitSkillGroups(tunables->DefaultLimitSkillGroupList, tunables->DefaultLimitSkillCnts);
  state.User =
      CreateBattleUser(seed.userInfo, seed.battleSetting, seed.AdditionalCards, state.ComfortRatio, setup.useRune,
                       /*initCardBasicInfo=*/true, seed.UseTeamBonus, seed.UseOverCostRatio, std::nullopt,
                       seed.UseAllGuildSkills, seed.IncreaseCardStatRatio, seed.BannedCardList.value_or(List<int>()));
  setup.GenerateDungeon();
  setup.BanCards();
  // The battle keeps copies of its own, also of an empty list: a later change to the seed must not reach into it.
  if (!state.User->cardinfos.Empty()) {
    state.AdditionalSkillInfos = seed.AdditionalSkillInfos.Select(
        [](const Ref<AdditionalSkillInfo>& gift) { return New<AdditionalSkillInfo>(*gift); });
  }
  setup.PileUpCards(/*giveSkillsToAll=*/true);
  return setup.Finish(seed.AdditionalUserHP);
}

Ref<BattleSnapShot> GameMaster::GenerateRedDragonBattleStatus(const Ref<BattleSeed>& bs) {
  const Ref<BattleSnapShot> state = GenerateBattleStatus(bs);
  const int devils = bs->battleSetting->CardList.Count([&bs](int cardID) {
    const Ref<CardInfo> card = bs->userInfo->GetCardInfo(cardID);
    return card && card->GetMasterCard()->Type == "Devil";
  });
  if (devils == 0) return state;

  const List<double> bonusByCount = MasterTable::Const()->RedDragonBuff;
  auto buff = New<UserBuff>();
  buff->buffType = BuffType::IncreaseAttackKappasFriendRatio;
  buff->lifeTime = -1;
  buff->value = bonusByCount[std::min(devils, bonusByCount.Count()) - 1];
  state->User->userBuffList.Add(buff);
  return state;
}

Ref<BattleSnapShot> GameMaster::GenerateCorridorDungeonBattleStatus(const Ref<BattleSeed>& bs) {
  const auto corridor = RequireByID(MasterTable::Instance().MasterCorridor, bs->GetIntModID());
  SeededSetup setup(bs);
  const BattleSeed& seed = *setup.seed;
  BattleSnapShot& state = *setup.state;
  state.User = CreateCorridorBattleUser(corridor, seed.userInfo, seed.battleSetting, state.cardIndexToClone,
                                        seed.AdditionalCards, state.ComfortRatio, setup.useRune,
                                        /*initCardBasicInfo=*/true, seed.UseTeamBonus, seed.UseOverCostRatio,
                                        std::nullopt, seed.UseAllGuildSkills, seed.IncreaseCardStatRatio);
  setup.GenerateDungeon();
  // A seed that brings a list, even an empty one, bans by the whole list, the template's bans included.
  if (seed.BannedCardList) setup.BanCards();
  setup.PileUpCards(/*giveSkillsToAll=*/false);
  return setup.Finish(/*extraHP=*/0);
}
