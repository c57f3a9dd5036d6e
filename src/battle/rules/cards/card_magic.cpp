#include "battle/rules/cards/card_magic.h"

#include "battle/rules/cards/card_vocabulary.h"
#include "data/master/master_skill.h"

namespace {

const CardMagicWords& AllWords() {
  static const CardMagicWords words = [] {
    CardMagicWords all;
    for (auto family :
         {StatWords, IdentityWords, AttackWords, MovementWords, CreationWords, SkillWords, PresentationWords}) {
      for (const auto& [word, effect] : family()) all.Add(word, effect);
    }
    return all;
  }();
  return words;
}

CardMagicWord FindWord(const std::string& magic) {
  if (const CardMagicWord* exact = AllWords().Find(magic)) return *exact;
  for (const auto& [word, effect] : AllWords().Items()) {
    if (word.ends_with('*') && magic.starts_with(std::string_view(word).substr(0, word.size() - 1))) return effect;
  }
  return nullptr;
}

// A skill's flags among its extra parameters, as `Skill::GetBooleanExtraParam` reads them: the owner's slots that
// override the skill's parameters are found once, on the first question, for all the questions of one lifetime.
class ExtraFlags {
 public:
  ExtraFlags(const Skill& skill, const Ref<BattleSnapShot>& state) : skill_(skill), state_(state) {}

  bool operator()(std::string_view key) {
    if (!gathered_) Gather();
    const Value* found = skill_.ExtraParams.Find(key);
    for (const Dict* overriding : overrides_) {
      if (const Value* replacement = overriding->Find(key)) found = replacement;
    }
    return found && found->As<bool>();
  }

 private:
  void Gather() {
    gathered_ = true;
    const auto owner = skill_.getOwner(state_);
    if (!owner) return;
    const auto& table = MasterTable::Instance().MasterSkill;
    for (const Ref<SkillMetaData>& slot : owner->SkillMetaDatas.Items()) {
      const MasterSkill& row = *table[slot->MasterSkillID];
      if (row.CardMagic != "OverrideExtraParam" || row.ExtraParams["TargetSkillID"].To<int>() != skill_.masterSkillID)
        continue;
      overrides_.Add(&row.ExtraParams);
    }
  }

  const Skill& skill_;
  const Ref<BattleSnapShot>& state_;
  bool gathered_ = false;
  List<const Dict*> overrides_;  // in the order of the owner's slots: the last to name a parameter wins
};

// Set on the skill itself, so the caller's object keeps them too.
void MarkLifetime(Skill& skill, const Ref<BattleSnapShot>& state) {
  ExtraFlags flag(skill, state);
  const auto named = [&](std::string_view marker) { return Text::Contains(skill.CardMagic, marker); };
  const auto asked = [&](std::string_view marker) { return named(marker) || flag(marker); };
  if (named("Persist") || flag("Permanent")) skill.permanent = true;
  if (named("WhileNextAppear")) skill.whileNextAppear = skill.permanent = true;
  if (named("UntilUsed")) skill.untilUsed = skill.permanent = true;
  if (asked("UntilAttackFinish")) {
    skill.untilAttackFinish = skill.permanent = true;
  } else if (asked("UntilAtk")) {
    skill.untilAttack = skill.permanent = true;
  }
  if (asked("UntilNextTurn")) skill.untilNextTurn = skill.permanent = true;
}

// The modifier of a frozen parameter, pooled so that the copy's own clones copy no text.
const SharedText kFrozen = SharedText::Pooled("Done");

// Every timed effect on a card is stored this way: a copy of the skill, with its parameters frozen.
Ref<Skill> AttachCopy(const Ref<Skill>& skill, const Ref<CardInfoInBattle>& card, const Ref<BattleSnapShot>& state) {
  const Ref<Skill> copy = Clone(skill);
  copy->OwnerCardID = card->ID;
  copy->ID = state->GetNextID();
  copy->Param2 = skill->GetParam2(state);
  copy->Param1 = skill->GetParam1(state);
  copy->Param1Mod = copy->Param2Mod = kFrozen;
  state->User->GiveSkillInEffect(*card, copy);
  return copy;
}

}  // namespace

List<std::string> CardVocabulary::CardMagics() { return AllWords().Keys(); }

Ref<GameMessage> CardMagicStep::ForceAttack(int cardID, bool useMultiplier, bool ignoreDie) const {
  master.AddForceAttackCardId(cardID);
  return master.CardAttack(cardID, useMultiplier, ignoreDie);
}

bool GameMaster::ApplyCardSkill(const Ref<Skill>& skill, const Ref<GameMessage>& m) {
  if (skill->CardMagic == "None") return false;
  const List<int> targets = GetTargetCards(battleStatus, skill);
  if (targets.Empty()) return false;
  skill->affectedCardIds = targets;

  // The spirit bomb itself joins its caster's skills, before the walk and again after it.
  const bool spiritBomb = skill->CardMagic == "SpiritBomb";
  if (spiritBomb) battleStatus->User->GiveSkillInEffect(*skill->getCaster(battleStatus), skill);

  const CardMagicWord word = FindWord(skill->CardMagic);
  const auto isSameSkill = [&](const Ref<Skill>& held) { return held->masterSkillID == skill->masterSkillID; };
  bool applied = spiritBomb;
  for (int index = 0; index < targets.Count(); ++index) {
    const Ref<CardInfoInBattle> target = GetBCB(targets[index]);
    if (!target || (!skill->ReactivateOnActivated && target->skills->Any(isSameSkill))) continue;
    MarkLifetime(*skill, battleStatus);
    const Ref<Skill> attached = AttachCopy(skill, target, battleStatus);
    if (spiritBomb) skill->childrenCardMagics.Add(attached->ID);

    const WordResult result =
        word ? word({*this, skill, m, target, attached, index, targets.Count(), applied}) : WordResult::Done;
    if (result == WordResult::Failed) return false;
    applied |= result == WordResult::Done;
  }

  if (spiritBomb) {
    battleStatus->User->GiveSkillInEffect(*skill->getCaster(battleStatus), skill);
    skill->affectedCardIds.Add(skill->CasterCardID);
  }
  AttachStatMap(m, skill->affectedCardIds);
  return applied;
}
