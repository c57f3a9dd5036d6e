// Cards and skills that come into being during a battle.

#include "battle/engine/engine_support.h"
#include "battle/model/battle_seed.h"
#include "battle/rules/components/stat_components.h"
#include "data/master/master_skill.h"
#include "data/player/user_info.h"

using namespace EngineSupport;

namespace {

// The new ID comes from the battle's cardIndexToClone counter, which CreateCardDuringBattle draws
// on too, so copies and created cards don't collide. The copy is a full clone, so it starts with
// whatever the source has gathered so far.
Ref<CardInfoInBattle> AddCopyOfCard(BattleSnapShot& state, const Ref<CardInfoInBattle>& source) {
  const auto copy = Clone(source);
  copy->Set(&CardInfoInBattle::ID, state.cardIndexToClone++);
  // The cloned skills still name the source card as their owner, so they are pointed at the copy
  // once its ID is set.
  for (const auto& skill : copy->skills) skill->OwnerCardID = copy->ID;
  state.User->AddCard(copy);
  return copy;
}

}  // namespace

Ref<CardInfoInBattle> GameMaster::CreateCardDuringBattle(int masterCardID, int level, int grade, bool isTr) {
  const auto user = User();
  // The number is taken once and used for both the mock info and the battle card. With the counter
  // at 57 the card becomes 57 and the next one 58.
  const int cardID = battleStatus->cardIndexToClone++;
  const auto info = CardInfo::CreateMockCardInfo(cardID, masterCardID, level, grade, true, isTr);
  // Equipment works on the info, so it has to come before the battle card is built from it.
  user->ApplyEquipAbilities(info);

  const auto card = New<CardInfoInBattle>(info);
  // Skills handed out for the whole battle also reach cards made later, at level 1, either to all
  // or by master card ID.
  for (const auto& extra : battleStatus->AdditionalSkillInfos) {
    if (extra->ToAll || extra->TargetCards.Contains(card->MasterCardID)) card->GiveSKill(extra->MasterSkillID, 1);
  }
  card->ApplyComfortRatio(battleStatus->ComfortRatio);
  card->Set(&CardInfoInBattle::CardBackID, user->CardBackID);
  card->Set(&CardInfoInBattle::ID, cardID);
  user->AddCard(card);
  return card;
}

void GameMaster::ApplyPreApplySkillsInBattle(const List<Ref<CardInfoInBattle>>& oldCards,
                                             const List<Ref<CardInfoInBattle>>& addedCards,
                                             const Ref<GameMessage>& parent) {
  const auto all = Concat(oldCards, addedCards);
  const List<int> addedIDs = addedCards.Select(&CardInfoInBattle::ID);
  // Both skill lists are gathered before any stat is touched. Comparing the skills of the old deck
  // with those of the whole deck shows what the added cards bring.
  const auto oldSkills = UserInfo::GetPreApplySkills(AsICardInfos(oldCards));
  const auto newSkills = UserInfo::GetPreApplySkills(AsICardInfos(all));

  // Pre-battle skills speak in unscaled numbers, so the comfort ratio is taken off while they work.
  User()->CardStatsChanged();
  const double comfort = battleStatus->ComfortRatio;
  for (const auto& card : all) {
    card->Set(&CardInfoInBattle::AtkOrigin, card->AtkOrigin * comfort);
    card->Set(&CardInfoInBattle::RcvOrigin, card->RcvOrigin * comfort);
    card->Set(&CardInfoInBattle::HthOrigin, ToInt32(RoundHalfAway(comfort * card->HthOrigin)));
  }
  for (const auto& skill : newSkills) {
    const auto applied = oldSkills.Find([&](const auto& old) {
      return old->Caster == skill->Caster && old->CausedMasterSkillID == skill->CausedMasterSkillID;
    });
    // Old targets already had this skill, so only the new ones stay. If it reached A and B before
    // and now reaches A, B and C, only C gets it.
    if (applied) skill->targetCards.RemoveAll([&](const auto& card) { return applied->targetCards.Contains(card); });
    UserInfo::ApplyPreApplySkillToCards(skill, skill->targetCards);
  }
  for (int id : addedIDs) {
    CardSkillActivate(id, "OnGameStart", parent);
    // Cards that join before the first shuffle skip the two shuffle events here.
    if (!battleStatus->FirstShuffled) continue;
    CardSkillActivate(id, "FirstBeforeShuffle", parent);
    CardSkillActivate(id, "OnFirstShuffle", parent);
  }
  // Back to scaled numbers, rounded half away from zero. With a comfort ratio of 4, an attack of
  // 50 works as 200; a skill adding 30 makes it 230, which returns as 58.
  for (const auto& card : all) {
    card->Set(&CardInfoInBattle::AtkOrigin, RoundHalfAway(card->AtkOrigin / comfort));
    card->Set(&CardInfoInBattle::RcvOrigin, RoundHalfAway(card->RcvOrigin / comfort));
    card->Set(&CardInfoInBattle::HthOrigin, ToInt32(RoundHalfAway(card->HthOrigin / comfort)));
  }
}

void GameMaster::ApplyCreateInBattleCardStat(const Ref<CardInfoInBattle>& card) {
  User()->CardStatsChanged();
  const auto& rules = battleStatus->DungeonInfo->ExtraComponents;
  for (const auto& rule : ComponentsOfType(rules, ComponentType::IncreaseStatCreateInBattle)) {
    rule.Cast<ECIncreaseStatCreateInBattle>()->ApplyIncreaseStat(card);
  }
}

void GameMaster::GiveCardSkill(const Ref<CardInfoInBattle>& ci, int skillID, int skillLevel,
                               const Ref<GameMessage>& parent, int btSkillLv) {
  // A skill already held is left as it is, even when the new level is higher. Without a parent the
  // skill is still given, but no message tells of it.
  if (!ci || ci->GetSkills().Any([skillID](const auto& row) { return row->ID == skillID; })) return;
  ci->GiveSKill(skillID, skillLevel, -1, btSkillLv);
  if (!parent) return;
  parent->Add(*this, MessageType::GiveCardSkill)
      ->Set("CardID", ci->ID)
      ->Set("SkillID", skillID)
      ->Set("SkillLevel", skillLevel)
      ->Set("BTSkillLevel", btSkillLv);
}

Ref<GameMessage> GameMaster::CloneCard(const Ref<CardInfoInBattle>& source, Ref<CardInfoInBattle>& clone) {
  const auto message = NewMessage(MessageType::CloneCard)->Set("SourceID", source->ID)->Set("Multiplier", 1.0);
  clone = AddCopyOfCard(*battleStatus, source);
  return message;
}

Ref<CardInfoInBattle> GameMaster::CloneCard2(const Ref<CardInfoInBattle>& source, const Ref<Skill>& skill) {
  const auto clone = AddCopyOfCard(*battleStatus, source);
  clone->Set(&CardInfoInBattle::ClonedBy, skill->masterSkillID);
  clone->Set(&CardInfoInBattle::ClonedIn, battleStatus->turn);
  // The source may itself be a clone, so the value copied from it is cleared before the skill's
  // own parameter is read.
  clone->Set(&CardInfoInBattle::AdditionalSkillWhenCloned, 0);
  if (const Value* given = skill->ExtraParams.Find("GiveSkillID")) {
    clone->Set(&CardInfoInBattle::AdditionalSkillWhenCloned, given->To<int>());
    clone->RemoveSkill(clone->AdditionalSkillWhenCloned);  // the caller gives it, and it must not be there twice
  }
  return clone;
}

Ref<GameMessage> GameMaster::KillClones(int cloneSkillID) {
  const auto message = NewMessage();
  // A cloneSkillID of -1 takes all clones; any other takes just those made by that skill through
  // CloneCard2.
  const auto clones = User()->cardinfos.Where([cloneSkillID](const auto& card) {
    return card->IsCloneCard() && (cloneSkillID == -1 || card->ClonedBy == cloneSkillID);
  });
  bool handEmptied = false;
  for (const auto& clone : clones) {
    // The hand is checked before the kill, while the clone can still be found there. The hand is
    // then dealt once after the last kill, not once per clone.
    handEmptied |= battleStatus->hand.Contains(clone->ID);
    message->Add(KillCard(clone->ID, nullptr));
  }
  if (handEmptied) message->Add(GiveHand());
  return message;
}
