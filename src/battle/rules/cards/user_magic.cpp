// The part of a skill that acts on the player's side as a whole. A word is one of the verbs here, or names a buff.

#include "battle/engine/engine_support.h"
#include "battle/rules/cards/card_vocabulary.h"
#include "data/master/master_records.h"

using namespace EngineSupport;

namespace {

// One use of a skill on the player's side, handed to the verbs by constant reference. It borrows
// the master and lives for one ApplyUserMagic call. Its accessors look things up anew at each
// call, so a verb that changes the battle sees the change in the next P1 or P2.
struct Casting {
  GameMaster& master;
  Ref<Skill> skill;
  Ref<GameMessage> parent;

  Ref<BattleSnapShot> State() const { return master.battleStatus; }
  Ref<BattleUser> User() const { return master.User(); }
  double P1() const { return skill->GetParam1(State()); }
  double P2() const { return skill->GetParam2(State()); }
  // The flat P2 plus the share P1 of the given hit points: P1 = 0.1 and P2 = 50 on 2000 give 250.
  double ShareOf(int64_t hitPoints) const {
    const double flat = P2();
    return flat + P1() * hitPoints;
  }
  std::optional<Value> Extra(std::string_view key) const { return skill->FindExtraParam(State(), key); }

  // P1 is read anew before each round, since the rounds may change what it depends on.
  bool HasRound(int round) const {
    // Comes before the comparison, so the round that would end the loop passes through it as well.
    CheckRound(round);
    return round < P1();
  }
};
using C = const Casting&;

void DeckToTrash(C c) {
  for (int round = 0; c.HasRound(round); ++round) c.parent->Add(c.master.DeckToTrash());
}

// The targets are chosen once, before the first round. The loop ends at the last of them or after
// P1 rounds, whichever comes first.
void DeckTargetToTrash(C c) {
  const List<int> chosen = c.master.GetTargetCards(c.State(), c.skill);
  for (int round = 0; round < chosen.Count() && c.HasRound(round); ++round) {
    // An earlier round may have taken this card out of the deck. It is skipped, but still uses up
    // its round.
    if (!c.State()->deck.Contains(chosen[round])) continue;
    c.master.RemoveCard(chosen[round]);
    c.State()->AddDeck(chosen[round]);
    c.parent->Add(c.master.DeckToTrash(c.master.GetBCB(chosen[round])));
  }
}

void AllDeckToTrash(C c) { c.parent->Add(c.master.AllDeckToTrash()); }

void TrashToDeck(C c) { c.master.TrashToDeck(c.skill, c.parent); }

void FieldsToTrash(C c) {
  for (int slot = 0; slot < FIELD_SIZE; ++slot) {
    // The casting card stays where it is; the other slots are discarded one by one.
    if (c.State()->field[slot] != c.skill->CasterCardID) c.master.DiscardChain(slot, c.parent);
  }
}

void RemoveAllClones(C c) { c.parent->Add(c.master.KillClones(-1)); }

void RemoveOwnClones(C c) { c.parent->Add(c.master.KillClones(c.skill->masterSkillID)); }

void AddMana(C c) {
  constexpr float kPauseAfterLast = 0.8f;
  for (int round = 0; c.HasRound(round); ++round) {
    // The last round carries the pause and the others none: with P1 = 3 that is round 2.
    c.master.AddMana(c.parent, c.skill->OwnerCardID, GameMaster::NO_SOURCE,
                     round == ToInt32(c.P1()) - 1 ? kPauseAfterLast : 0);
  }
}

void AddSwapChance(C c) {
  const auto user = c.User();
  // Stops at the maximum, and each chance gained sends its own message. With 4 of 5 chances and P1
  // = 3, one round runs; at the maximum nothing is sent.
  for (int round = 0; round < c.P1() && user->CurrentSwapChance < user->MaxSwapChance; ++round) {
    ++user->CurrentSwapChance;
    c.parent->Add(c.master.CreateUpdateSwapChanceMsg());
  }
}

void UseSwapChance(C c) {
  // Fixed before the loop, because the skills set off below could change P1. The chances left are
  // checked again in each round for the same reason.
  const double count = c.P1();
  for (int round = 0; round < count && c.User()->CurrentSwapChance > 0; ++round) {
    // The count goes down first, so the message and the skills that react to it see what is left.
    // Their results gather in this message, which joins the parent afterwards.
    const auto message = c.master.NewMessage(MessageType::UseSwapChance)->Numbers(--c.User()->CurrentSwapChance);
    c.master.OnUserEvent(message, "UseSwapChance");
    c.master.CardsSkillActivate(c.master.FieldAndHand(), "UseSwapChance", message);
    c.parent->Add(message);
  }
}

void SetSwapChance(C c) {
  // Either key may be missing, and its value then stays as it was. The update is sent in any case.
  if (const Value* chances = c.skill->ExtraParams.Find("SwapChance")) c.User()->CurrentSwapChance = chances->To<int>();
  if (const Value* mana = c.skill->ExtraParams.Find("MaxMana")) c.User()->maxMP = mana->To<int>();
  c.parent->Add(c.master.CreateUpdateSwapChanceMsg());
}

void SetNoTrick(C c) {
  // With the maximum at 0 as well, AddSwapChance finds no room to add chances later.
  c.User()->MaxSwapChance = c.User()->CurrentSwapChance = 0;
  c.parent->Add(c.master, MessageType::SetNoTrick);
}

void HealByOwner(C c, double amount) {
  c.parent->Add(c.master.Heal(c.skill->getOwner(c.State()), ToInt64(amount), false));
}

void RecoverHP(C c) { HealByOwner(c, c.ShareOf(c.User()->maxHP)); }

// P2 caps the amount in P1: 500 with a limit of 300 heals 300.
void RecoverHPWithLimit(C c) {
  // Read on a line of its own so that P1 comes before P2, which the arguments of one call would
  // not ensure.
  const double amount = c.P1();
  HealByOwner(c, std::min(amount, c.P2()));
}

// Changes the hit points by a signed amount and reports the step from old to new. Diff is the
// change asked for, while NewHP is read back after it was applied.
void ChangeHP(C c, int64_t change) {
  const auto message =
      c.master.NewMessage(MessageType::ChangeHP)->Set("OldHP", c.User()->currentHP)->Set("Diff", change);
  message->Add(c.User()->Heal(c.master, change, false));
  const auto user = c.User();
  c.parent->Add(
      message->Set("NewHP", user->currentHP)->Set("NewShield", user->GetShieldValue())->Set("NewMaxHP", user->maxHP));
}

// The sign comes from the parameters: P1 = -0.5 and P2 = 0 at 800 hit points ask for a change of
// -400.
void ChangeHPByCurrentHP(C c) { ChangeHP(c, ToInt64(c.ShareOf(c.User()->currentHP))); }

// Pays a cost in hit points, and reports failure without touching them if the cost comes out
// negative. A cost of 0 counts as paid.
bool SpendHP(C c) {
  // Rounded up, so a fraction costs a whole point: P1 = 0.1 and P2 = 0 on a maximum of 1005 give
  // 100.5 and cost 101.
  const int64_t amount = ToInt64(std::ceil(c.ShareOf(c.User()->maxHP)));
  if (amount >= 0) ChangeHP(c, -amount);
  return amount >= 0;
}

// This shield gets none of the dungeon's shield bonuses.
void CurrentHPToShield(C c) {
  const Skill& skill = *c.skill;
  // Price and strength are both worked out before the hit points go down. At 1000 hit points, P1 =
  // 0.5 and P2 = 2 pay 500 for a shield of 1000.
  const int64_t paid = ToInt64(c.P1() * c.User()->currentHP);
  const int64_t strength = ToInt64(c.P2() * paid);
  ChangeHP(c, -paid);

  const auto caster = skill.getCaster(c.State());
  const auto shield = New<UserBuff>();
  shield->isInstantBuff = skill.ActivateTiming == "Wait" || skill.ActivateTiming == "WaitAfterCombi";
  shield->name = skill.Name;
  shield->ownerCardID = skill.CasterCardID;
  // The caster may be gone. The shield then gets -1 for its master ID and keeps its default
  // attribute.
  shield->ownerCardMasterID = caster ? caster->MasterCardID : -1;
  shield->skillID = skill.masterSkillID;
  shield->iconNameOverride = skill.IconFullName;
  if (caster) shield->atb = caster->GetAtb(c.State());
  shield->Apply("Shield", skill.ExtraParams.GetOr("ShieldLifeTime", 0).To<double>(), strength, skill.level, "");
  c.parent->Add(c.master.ApplyUserBuff(shield, false));
}

void ChangeMaxHP(C c) {
  const double share = c.P1();
  c.parent->Add(c.master.ChangeMaxHP(share, c.P2()));
}

// Gives back a share of the maximum lost earlier, as counted in cuttedHP. RecoverMaxHPWithHeal
// runs through here too and is told apart by its word.
void RecoverMaxHP(C c) {
  const auto user = c.User();
  const int64_t lost = user->cuttedHP;
  // Halves round away from zero: P1 = 0.5 of 301 lost gives 150.5 and so 151. A result below 1
  // ends the verb without a message.
  const int64_t regained = lost < 1 ? 0 : ToInt64(RoundHalfAway(c.P1() * lost));
  if (regained < 1) return;
  const auto message = c.parent->Add(c.master, MessageType::MaxHPChange)->Set("OldMax", user->maxHP);
  user->cuttedHP = std::max<int64_t>(0, lost - regained);
  user->maxHP += regained;
  message->Set("NewMax", user->maxHP)->Set("NewCurr", user->currentHP)->Set("Diff", lost);
  // The heal follows the raise of the maximum, so the regained points have room.
  if (Text::Contains(c.skill->UserMagic, "WithHeal"))
    c.parent->Add(c.master.Heal(c.skill->getCaster(c.State()), regained, false));
}

void Resurrect(C c) {
  const int casterID = c.skill->getCaster(c.State())->ID;
  const auto message = c.parent->Add(c.master, MessageType::ResurrectByCard)->Card(casterID)->Show("Skill", c.skill);
  message->Set("WaitNonGrayScaleTime", c.Extra("WaitNonGrayScaleTime").value_or(0).To<float>());
  if (const auto clip = c.Extra("PlayAnimation")) message->Set("PlayAnimation", clip->ToString());
  // Skills that answer to OnResurrect run under the announcement, before the player is brought
  // back.
  c.master.CardSkillActivate(casterID, "OnResurrect", message);
  c.parent->Add(c.master.Resurrect_(c.P1(), 0));
}

void AddArtifact(C c) {
  const auto row =
      MasterTable::Instance().MasterLabArtifact.Find([&](const auto& one) { return one->ID == c.skill->Param1; });
  if (!row) throw KeyError(Format("skill {0} names no artifact", c.skill->masterSkillID));
  c.parent->Add(c.master.AddArtifact(row));
}

void RemoveShield(C c) {
  c.User()->userBuffList.RemoveAll([](const Ref<UserBuff>& buff) { return buff->buffType == BuffType::Shield; });
}

// Gives a verb that can't fail the bool signature of the table. The verb is a template argument,
// so the result is still a plain function pointer.
template <void (*verb)(C)>
bool Always(C c) {
  verb(c);
  return true;
}

// Looked up by the whole word; a word not found here goes to ApplyBuffWord. SpendHP stands without
// the wrapper because it can fail.
const Map<std::string, bool (*)(C)> kVerbs{
    {"DeckToTrash", Always<DeckToTrash>},
    {"DeckTargetToTrash", Always<DeckTargetToTrash>},
    {"AllDeckToTrash", Always<AllDeckToTrash>},
    {"TrashToDeck", Always<TrashToDeck>},
    {"FieldsToTrash", Always<FieldsToTrash>},
    {"RemoveAllClonedCards", Always<RemoveAllClones>},
    {"RemoveAllClonedCardsFromThisSkill", Always<RemoveOwnClones>},
    {"AddMana", Always<AddMana>},
    {"AddSwapChance", Always<AddSwapChance>},
    {"UseSwapChance", Always<UseSwapChance>},
    {"SetSwapChance", Always<SetSwapChance>},
    {"SetNoTrick", Always<SetNoTrick>},
    {"RecoverHP", Always<RecoverHP>},
    {"RecoverHPWithLimit", Always<RecoverHPWithLimit>},
    {"ChangeHPByCurrentHP", Always<ChangeHPByCurrentHP>},
    {"SpendHP", SpendHP},
    {"CurrentHPToShield", Always<CurrentHPToShield>},
    {"MaxHPChange", Always<ChangeMaxHP>},
    {"RecoverMaxHP", Always<RecoverMaxHP>},
    {"RecoverMaxHPWithHeal", Always<RecoverMaxHP>},
    {"Resurrect", Always<Resurrect>},
    {"AddArtifact", Always<AddArtifact>},
    {"RemoveShield", Always<RemoveShield>},
};

// A buff worth 0 is not applied, and the word then counts as having done nothing.
bool Grant(C c, const Ref<UserBuff>& buff) {
  if (buff->value != 0) c.parent->Add(c.master.ApplyUserBuff(buff, false));
  return buff->value != 0;
}

// Adds P1 turns to a buff. Without a buff the update is still sent and the word still counts as
// done.
bool Prolong(C c, const Ref<UserBuff>& buff) {
  if (buff) buff->lifeTime += ToInt32(c.P1());
  c.parent->Add(c.master.UpdateUserBuff(false, false));
  return true;
}

// Stacks the value of one buff instead of adding a second. The first use creates it with
// Param2ModMax as its cap. Later uses add P2 up to that cap: 30 plus 10 under a cap of 35 gives
// 35, and the next use then fails.
bool Accumulate(C c, Ref<UserBuff> buff) {
  if (!buff) {
    buff = New<UserBuff>(c.State(), c.skill);
    buff->maxValue = c.skill->Param2ModMax;
    return Grant(c, buff);
  }
  if (buff->value == buff->maxValue) return false;
  buff->value = std::min(buff->maxValue, buff->value + c.P2());
  c.parent->Add(c.master.MakeUserBuffPacket());
  return true;
}

// Ends the first buff of the skill named by OverrideSkillID, or of this same skill if none is
// named, to make way for the new one.
void EndOverriddenBuff(C c) {
  const int skillID = c.Extra("OverrideSkillID").value_or(c.skill->masterSkillID).To<int>();
  const auto buff = c.User()->userBuffList.Find([&](const Ref<UserBuff>& held) { return held->skillID == skillID; });
  if (!buff) return;
  // Expires while the buff is still in the list; the removal follows, and the packet shows the
  // list without it.
  c.master.ExpireBuff(buff, c.parent);
  c.User()->userBuffList.Remove(buff);
  c.parent->Add(c.master.MakeUserBuffPacket());
}

bool ApplyBuffWord(C c) {
  const std::string& word = c.skill->UserMagic;
  const auto& buffs = c.User()->userBuffList;
  // The word carries a skill ID after a colon: IncreaseBuffTurn:120 prolongs the first buff found
  // from skill 120. The colon must be there, since the second part is read without a check.
  if (word.starts_with("IncreaseBuffTurn")) {
    const std::string skillID = Text::Split(word, ':')[1];
    return Prolong(c, buffs.Find([&](const Ref<UserBuff>& buff) { return ToText(buff->skillID) == skillID; }));
  }
  const auto own = buffs.Find(
      [&](const Ref<UserBuff>& buff) { return buff->skillID == c.skill->masterSkillID && buff->extandable; });
  // With no earlier buff to prolong, this falls through to Grant and creates one. OverrideBuff is
  // looked at only for words with neither of these two markers.
  if (Text::Contains(word, "Extandable")) {
    if (own) return Prolong(c, own);
  } else if (Text::Contains(word, "AddBuffValue")) {
    return Accumulate(c, own);
  } else if (c.skill->GetBooleanExtraParam(c.State(), "OverrideBuff")) {
    EndOverriddenBuff(c);
  }
  return Grant(c, New<UserBuff>(c.State(), c.skill));
}

}  // namespace

// IncreaseBuffTurn is added by hand, because ApplyBuffWord handles it and it has no entry among
// the verbs.
List<std::string> CardVocabulary::UserMagics() { return Concat(kVerbs.Keys(), List<std::string>{"IncreaseBuffTurn*"}); }

// Runs the skill's word on the player's side and returns whether it did anything. A word of None
// or one that fails gets no stat map.
bool GameMaster::ApplyUserMagic(const Ref<Skill>& skill, const Ref<GameMessage>& m) {
  if (skill->UserMagic == "None") return false;
  List<int> shown = battleStatus->field;  // as it was before the word acted
  if (!kVerbs.GetOr(skill->UserMagic, ApplyBuffWord)({*this, skill, m})) return false;
  // The hand is read after the word acted, unlike the field.
  if (skill->GetBooleanExtraParam(battleStatus, "UpdateHandCardStat")) shown.AddRange(battleStatus->hand);
  AttachStatMap(m, shown);
  return true;
}
