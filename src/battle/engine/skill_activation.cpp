// Which skills fire at a timing, in which order, and what is recorded of them.

#include "battle/engine/engine_support.h"
#include "battle/model/card_skill_eff.h"
#include "battle/model/endless_rule_error.h"
#include "battle/rules/artifacts/passive_artifacts.h"
#include "battle/rules/components/component_family.h"
#include "data/master/master_card.h"
#include "data/master/master_skill.h"

using namespace EngineSupport;

namespace {

// Activation keys are the master skill id plus this times the caster's id.
constexpr int kKeyStride = 100000;

bool KeyNamesSkill(int key, int masterSkillID) {
  return key > 0 ? key % kKeyStride == masterSkillID : (key - masterSkillID) % kKeyStride == 0;
}

Ref<Skill> BuildSlotSkill(const Ref<BattleSnapShot>& state, const Ref<MasterSkill>& row,
                          const Ref<CardInfoInBattle>& card, const SkillMetaData& slot) {
  return New<Skill>(state, row, card, slot.Level, slot.Copied, slot.BTSkillLevel);
}

// The draws are made at every timing, whether or not a sub-skill waits for it: replays count on it.
List<int> DrawSubSkills(GameMaster& engine, const MasterSkill& row, const SkillMetaData& slot) {
  List<int> kept = row.SubSkillIDs;
  if (row.CardMagic != "RandomSubSkill") return kept;
  while (row.GetParam1(slot.Level, slot.BTSkillLevel) < kept.Count()) {
    kept.RemoveAt(engine.RandomRange(0, kept.Count()));
  }
  return kept;
}

// The cards with a slot that may fire at a timing, asked of the battle's index again whenever a skill has changed a
// card or the list of cards since. The rest are passed over where they lie in a list of ids, never looked up.
class DueCards {
 public:
  DueCards(const GameMaster& engine, SkillTiming timing) : engine_(engine), timing_(timing) {}

  // The card of that id when it is due, or none.
  const Ref<CardInfoInBattle>* Find(int cardID) {
    if (cardID == EMPTY_ID) return nullptr;
    const std::vector<int>& due = Current();
    if (std::ranges::find(due, cardID) == due.end()) return nullptr;
    return &user_->FindCard(cardID);
  }
  bool None() { return Current().empty(); }

 private:
  const std::vector<int>& Current() {
    const BattleUser& user = *engine_.battleStatus->User;
    if (&user != user_ || SkillIndex::Epoch() != epoch_) {
      user_ = &user;
      epoch_ = SkillIndex::Epoch();
      due_ = &user.CardsDueAt(timing_);
    }
    return *due_;
  }

  const GameMaster& engine_;
  SkillTiming timing_;
  const BattleUser* user_ = nullptr;
  uint64_t epoch_ = 0;
  const std::vector<int>* due_ = nullptr;
};

// Builds each skill of a due card and hands it over before the next one is tested. Slots
// that are added meanwhile are visited too.
template <class Take>
void ForEachDueSkill(GameMaster& engine, const Ref<CardInfoInBattle>& card, std::string_view timing, Take take) {
  const auto& rows = MasterTable::Instance().MasterSkill;
  for (int i = 0; i < card->SkillMetaDatas.Count(); ++i) {
    CheckRound(i);
    const Ref<MasterSkill>& row = rows[card->SkillMetaDatas[i]->MasterSkillID];
    // The engine's hottest loop: nearly every slot waits for another timing.
    if (row->ActivateTiming != timing && row->SubSkillIDs.Empty()) continue;
    const Ref<SkillMetaData> slot = card->SkillMetaDatas[i];
    if (slot->Level < 1) continue;
    const auto offer = [&](const Ref<MasterSkill>& candidate) {
      if (engine.CheckActivateCondition(timing, candidate, card, slot->Copied)) {
        take(BuildSlotSkill(engine.battleStatus, candidate, card, *slot));
      }
    };
    offer(row);
    if (row->SubSkillIDs.Empty()) continue;
    for (int id : DrawSubSkills(engine, *row, *slot)) offer(rows[id]);
  }
}

void PlayEffects(GameMaster& engine, const List<Ref<CardSkillEff>>& effects, MessageType type, const Ref<Skill>& skill,
                 const Ref<GameMessage>& parent) {
  if (effects.Empty()) return;
  const auto show = parent->Add(engine, type);
  for (const auto& effect : effects) show->Add(effect->Play(engine, skill));
}

}  // namespace

void GameMaster::CardSkillActivate(int cardid, SkillTiming condition, const Ref<GameMessage>& gm) {
  if (cardid == EMPTY_ID) return;
  // One card is asked itself, which costs less than finding the timing: its own timings are as current as the index.
  const Ref<CardInfoInBattle>& due = battleStatus->User->FindCard(cardid);
  if (!due || !due->MayFireAt(condition)) return;
  const Ref<CardInfoInBattle> card = due;  // the skills may change the battle's list of cards
  ForEachDueSkill(*this, card, condition, [&](const Ref<Skill>& skill) { ActivateSkill(skill, gm); });
}

void GameMaster::EachCardSkillActivate(const List<int>& cardIds, SkillTiming condition, const Ref<GameMessage>& gm) {
  DueCards dueCards(*this, condition);
  if (dueCards.None()) return;
  for (int id : cardIds) {
    const Ref<CardInfoInBattle>* due = dueCards.Find(id);
    if (!due) continue;
    const Ref<CardInfoInBattle> card = *due;
    ForEachDueSkill(*this, card, condition, [&](const Ref<Skill>& skill) { ActivateSkill(skill, gm); });
  }
}

bool GameMaster::AnyCardDueAt(SkillTiming condition) const {
  return !battleStatus->User->CardsDueAt(condition).empty();
}

bool GameMaster::CardsSkillActivate(const List<int>& cardIds, SkillTiming condition, const Ref<GameMessage>& gm) {
  DueCards dueCards(*this, condition);
  if (dueCards.None()) return false;
  List<Ref<Skill>> pending;
  for (int id : cardIds) {
    const Ref<CardInfoInBattle>* due = dueCards.Find(id);
    if (!due) continue;
    const Ref<CardInfoInBattle> card = *due;
    ForEachDueSkill(*this, card, condition, [&](const Ref<Skill>& skill) {
      // These two decide which skills the later cards have, so they cannot wait.
      if (skill->CardMagic == "SecondLeader" || skill->CardMagic == "CopyCardSkill") {
        ActivateSkill(skill, gm);
      } else {
        pending.Add(skill);
      }
    });
  }
  pending.SortBy(&Skill::ActivateOrder);
  for (const auto& skill : pending) ActivateSkill(skill, gm);
  return true;
}

void GameMaster::CardSkillActivateWithEC(int cardID, SkillTiming activeTiming, const Ref<GameMessage>& gm) {
  CardSkillActivate(cardID, activeTiming, gm);
  for (const auto& rule :
       ComponentsOfType(battleStatus->DungeonInfo->ExtraComponents, ComponentType::RepeatSkillActive)) {
    rule.Cast<ECRepeatSkillActive>()->CardSkillActivate(*this, cardID, activeTiming, gm);
  }
}

bool GameMaster::ActivateSkill(const Ref<Skill>& skill, const Ref<GameMessage>& parentMessage) {
  const int masterID = skill->masterSkillID;
  const auto isThisSkill = [masterID](int key) { return KeyNamesSkill(key, masterID); };
  if (!skill->ReActivateInTurnWithoutCaster && activatedSkills.Any(isThisSkill)) return false;

  const DepthGuard guard(*this);
  // Skills that make cards with such skills multiply without ever nesting deeply.
  constexpr int kMostCards = 1000;
  if (battleStatus->User->cardinfos.Count() > kMostCards) throw EndlessRuleError("Skills make cards without end");
  const auto message = NewMessage(MessageType::CardSkill)->Card(skill->CasterCardID);
  bool applied = ApplyCardSkill(skill, message);
  applied |= ApplyUserMagic(skill, message);
  applied |= ApplyMonDebuff(skill, message);
  applied |= ApplyDungeonMagic(skill, message);
  if (!applied) {
    // A verb that fails on a later target leaves what it did to the earlier ones, monsters it summoned say. The
    // activation counts for nothing, but the screen must still hear of those: they go to the parent bare.
    for (const Ref<GameMessage>& done : message->children) parentMessage->Add(done);
    return false;
  }

  const int key = skill->GetUID();
  // The effects play on the clone too, so that they cannot touch the battle.
  const bool cloned = message->Shown() || !skill->PreEffs.Empty() || !skill->PostEffs.Empty();
  const Ref<Skill> shown = cloned ? Clone(skill) : nullptr;
  PlayEffects(*this, skill->PreEffs, MessageType::PreEff, shown, message);
  if (skill->childSkill) ActivateSkill(skill->childSkill, message);
  message->SetShown("Skill", [&] { return shown; });

  AddToSet(activatedSkills, key);
  activatedSkillInTurnCount.GetOrAdd(key) += 1;
  for (const auto& group : battleStatus->LimitSkillGroups) {
    if (group->SkillMIDs.Contains(masterID)) group->Count -= 1;
  }
  parentMessage->Add(message);
  PlayEffects(*this, skill->PostEffs, MessageType::PostEff, shown, message);
  for (const auto& group : battleStatus->LimitSkillInTurnGroups) group->UseSkill(masterID);
  return true;
}

List<int> GameMaster::GetActivatedSkills() const {
  return activatedSkills.Select([](int key) { return key % kKeyStride; });
}

Ref<GameMessage> GameMaster::ApplyCardBaseSkill() {
  const auto root = NewMessage();
  const auto state = battleStatus;
  List<int> ids = Concat(state->field, state->hand, state->used);
  ids.Add(state->myth);

  CardsSkillActivate(ids, "BeforeApplyPersistStat", root);
  const bool skillsInEffect = state->User->MayHoldSkillsInEffect();
  ResetEveryCardsStats(state, skillsInEffect);
  CardsSkillActivate(ids, "BeforeSkillCheck", root);

  const auto combination = root->Add(UpdateCombination());
  combination->Type = MessageType::NewCombinationInAttack;
  combination->Set("Field", state->field);
  const bool secondLeaders = state->User->MayHoldSkillsInEffect();  // the skills before may have given some
  // The waving flag is asked after once for the walk, not of every card; with no leader picked and no flag, no card
  // leads, and the walk is passed by. With neither the flag nor a second leader, the picked card alone leads.
  const bool flagged = state->User->HasArtifact<WavingFlag>();
  if (!flagged && !secondLeaders) {
    if (currentLeaderCardID != EMPTY_ID) CountPickedLeader();
  } else {
    for (const auto& card : state->User->cardinfos) {
      if (IsLeaderCard(*card, secondLeaders, flagged)) {
        state->leaderCardTypeInCurrentTurnCount.GetOrAdd(card->GetMasterCard()->Type) += 1;
      }
    }
  }

  for (const SkillTiming timing :
       {SkillTiming("OnUpdateCombination"), SkillTiming("BeforeAttackReady"), SkillTiming("BeforeAttackReady2")}) {
    CardsSkillActivate(ids, timing, root);
  }
  OnUserEvent(root, "BeforeAttackReady");
  return root;
}

List<Ref<Skill>> GameMaster::GetActivatableSkills(int leaderIndex) {
  List<int> ids = FieldAndHand();
  ids.Add(battleStatus->myth);
  currentLeaderCardID = leaderIndex == -1 ? EMPTY_ID : battleStatus->field[leaderIndex];

  // What has fired already does not hide a skill from the list.
  auto fired = std::exchange(activatedSkills, {});
  auto firedInTurn = std::exchange(activatedSkillInTurnCount, {});
  ScopeExit restore([&] {
    activatedSkills = std::move(fired);
    activatedSkillInTurnCount = std::move(firedInTurn);
    currentLeaderCardID = EMPTY_ID;
  });

  List<Ref<Skill>> result;
  for (const auto& card : CardsOf(*this, ids)) {
    for (const auto& slot : card->SkillMetaDatas) {
      if (slot->Level < 1) continue;
      const auto row = slot->GetMasterSkill();
      if (!CheckActivateCondition(row, card, slot->Copied)) continue;
      const auto skill = BuildSlotSkill(battleStatus, row, card, *slot);
      List<int> targets = GetTargetCards(battleStatus, skill);
      for (const auto& subRow : row->GetSubSkills()) {
        if (!CheckActivateCondition(subRow, card, slot->Copied)) continue;
        targets.AddRange(GetTargetCards(battleStatus, BuildSlotSkill(battleStatus, subRow, card, *slot)));
      }
      skill->affectedCardIds = targets.Distinct();
      result.Add(skill);
    }
  }
  return result;
}

void GameMaster::CountPickedLeader() {
  const auto state = battleStatus;
  const auto& cards = state->User->cardinfos;
  const auto& leader = state->User->FindCard(currentLeaderCardID);
  if (SkillIndex::ChecksAgainstWalk()) {
    // Ids are the zones' own, one card each: the walk would count no other.
    const int leaders = cards.Count([&](const auto& card) { return card->ID == currentLeaderCardID; });
    if (leaders != (leader ? 1 : 0)) {
      throw Error(Format("{0} cards bear the leader's id {1}", leaders, currentLeaderCardID));
    }
  }
  if (leader) state->leaderCardTypeInCurrentTurnCount.GetOrAdd(leader->GetMasterCard()->Type) += 1;
}

bool GameMaster::IsLeaderCard(const Ref<CardInfoInBattle>& cib, bool skillsInEffect) const {
  return IsLeaderCard(*cib, skillsInEffect, battleStatus->User->HasArtifact<WavingFlag>());
}

bool GameMaster::IsLeaderCard(const CardInfoInBattle& card, bool skillsInEffect, bool flagged) const {
  if (currentLeaderCardID != EMPTY_ID &&
      (currentLeaderCardID == card.ID || (skillsInEffect && card.HasSkill("SecondLeader")))) {
    return true;
  }
  return flagged && battleStatus->field[1] == card.ID;
}

Ref<Skill> GameMaster::GetDummySkill(int cardID, int skillID) const {
  const auto card = GetBCB(cardID);
  if (!card) return nullptr;
  const auto slot = card->SkillMetaDatas.Find([&](const auto& entry) { return entry->MasterSkillID == skillID; });
  if (!slot) return nullptr;
  // Building a skill takes an id, and looking must not.
  const auto copy = battleStatus->PreviewCopy();
  return New<Skill>(copy, slot->GetMasterSkill(), copy->GetBCB(cardID), slot->Level, false, slot->BTSkillLevel);
}

List<int> GameMaster::GetTargetCards(const Ref<BattleSnapShot>& state, const Ref<Skill>& skill) {
  const double param1 = skill->GetParam1(state);
  const double param2 = skill->GetParam2(state);
  return GetTargetCards(state, skill->getCaster(state), skill->masterSkillID, param1, param2, skill->CardTarget);
}

// An empty zone gives no card and draws nothing. An empty slot of the field can be picked.
List<int> GameMaster::GetTargetCards(const Ref<BattleSnapShot>& state, const Ref<MasterMonsterSkill>& mms) {
  const std::string& target = mms->Target;
  const auto oneOf = [&](const List<int>& zone) {
    return zone.Empty() ? List<int>() : List<int>{battleStatus->PickRandom(zone)};
  };
  if (target == "AllCards") return state->GetAllCardIDList();
  if (target == "AllHand") return state->hand;
  if (target == "AllField") return state->field;
  if (target == "InHand") return oneOf(state->hand);
  if (target == "InUsed") return oneOf(state->used);
  if (target == "InField") return oneOf(state->field);
  if (target == "InDeck") return oneOf(state->deck);
  return {};
}
