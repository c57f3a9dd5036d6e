/*
 * Carries out battle components that act over turns or in answer to events: damage over time,
 * raised cards, counter-attacks, debuffs on monsters, buffs for the player and repeated skills.
 * Several read their settings from Params first and then act in their start, turn, event or end
 * handlers. Event handlers compare the event with the configured timing and hang their results
 * under the message they were given. Turn and end handlers mostly build on the message of the base
 * class, where null means there is nothing to add to. What a start handler sets up, such as a
 * hidden card or a debuff, the matching end handler undoes.
 */
#include "battle/rules/components/combat_components.h"

#include "battle/model/battle_model.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/rules/rule_steps.h"
#include "core/util.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"

namespace {

// Deals Param2 as forced damage to each monster on a list taken before the first hit. Targets is
// filled from that same list, so a monster that falls to the blast is still named.
void BlastAllMonsters(GameMaster& master, const ExtraComponent& source, int cardID, const Ref<GameMessage>& message) {
  const auto element = source.Params["AttackAtb"].To<CardAttribute>();
  const List<Ref<MonsterInfo>> targets = master.UntreatedMonsters();
  for (const auto& target : targets) {
    message->Add(master.DamageDeal(cardID, target, ToInt64(source.Param2), element, 0, "ForceDamage", true));
  }
  message->Set("Targets", IdsOf(targets));
}

// Copies the listed parameters under their own names and leaves out those the component lacks.
void PassOn(const Dict& params, std::initializer_list<const char*> keys, const Ref<GameMessage>& message) {
  for (const char* key : keys) {
    if (params.Contains(key)) message->Set(MessageKey(std::string_view(key)), params[key]);
  }
}

double HitPointRatio(const GameMaster& master) {
  // The cast comes before the division, which would otherwise cut the fraction off: 300 of 400
  // gives 0.75 and not 0.
  return static_cast<double>(master.User()->currentHP) / master.User()->maxHP;
}

// Adds up the poison values on the stage's monsters. Without a stage there is no measure, and the
// base value stays; a stage without poison measures 0, which turns the product into 0.
std::optional<double> TotalPoison(const GameMaster& master) {
  const Ref<StageInfo> stage = master.CurrentStage();
  if (!stage) return std::nullopt;
  return stage->Monsters.Sum(
      [](const Ref<MonsterInfo>& mi) { return mi->DebuffsOf(DebuffType::Poison).Sum(&MonsterDebuff::value); });
}

// Looks for forced damage in the message or its children. A hit that isn't poison, or no hit,
// measures 0 rather than nothing, so a value that depends on it becomes 0 too.
double PoisonDamageIn(const Ref<GameMessage>& parent) {
  const Ref<GameMessage> hit = SelfOrChild(parent, MessageType::ForceDamage);
  return hit && hit->Get(RuleValue::DamageType) == POISON_DAMAGE_TYPE ? static_cast<double>(hit->Get(RuleValue::Damage))
                                                                      : 0;
}

// What a modifier word measures; nothing leaves the base value as it is.
std::optional<double> Measure(const GameMaster& master, std::string_view modifier, const Ref<GameMessage>& parent) {
  if (modifier == "COMBO_POINT") return master.battleStatus->currentMultiplier();
  if (modifier == "REMAINING_HP_RATIO") return HitPointRatio(master);
  if (modifier == "REMAINING_HP_RATIO_INV") return 1 - HitPointRatio(master);
  if (modifier == "TOTAL_POISON") return TotalPoison(master);
  if (modifier == "POISON_DAMAGE") return PoisonDamageIn(parent);
  return std::nullopt;
}

}  // namespace

Ref<GameMessage> ECGas::OnProceedTurn(GameMaster& master, std::string_view timing) {
  if (ActTiming != timing) return nullptr;
  // Counted down before the filter is checked, so the gas runs out on time even while a filter
  // blocks its damage.
  --LifeTime;
  const Ref<StageInfo> stage = master.CurrentStage();
  const bool filtered = stage && HasComponent(stage->ExtraComponents, ComponentType::GasFilter);
  if (filtered || master.battleStatus->DungeonInfo->IsClear()) return nullptr;
  return master.DamageUserByEvent(master.GetGasDamage());
}

Ref<GameMessage> ECAllEnemyDamageOnTime::OnProceedTurn(GameMaster& master, std::string_view timing) {
  const Ref<GameMessage> update = ExtraComponent::OnProceedTurn(master, timing);
  // Strikes once the time has run out. LifeTime is read after the base class has handled the turn,
  // and ECDamageAll, by contrast, strikes on each turn that yields an update.
  if (update && LifeTime < 1) BlastAllMonsters(master, *this, CasterCardID(), update);
  return update;
}

Ref<GameMessage> ECDamageAll::OnProceedTurn(GameMaster& master, std::string_view timing) {
  const Ref<GameMessage> update = ExtraComponent::OnProceedTurn(master, timing);
  if (update) BlastAllMonsters(master, *this, CasterCardID(), update);
  return update;
}

Ref<GameMessage> ECFullMoon::OnEnd(GameMaster& master, std::string_view timing) {
  const Ref<GameMessage> message = ExtraComponent::OnEnd(master, timing);
  // Sent when the base class reports an end, so that the slot effects go together with the
  // component.
  if (message) message->Add(master, MessageType::ClearFieldSlotEffects);
  return message;
}

// ---- Raising the dead ----

void ECRaiseDead::ReadParams() {
  EventTiming = Params["EventTiming"].ToString();
  CreateCardID = Params["CreateCardID"].As<int>();
  SetStat = Params["SetStat"].ToString();
  CreateParticle = Params["CreateParticle"].ToString();
  CreateCardGoTo = Params["CreateCardGoTo"].ToString();
  ParticleDelay = Params.GetOr("ParticleDelay", 0).To<float>();
}

// Creates Param1 cards when a monster dies. It needs both the caster and a death message, in the
// parent or its children, since the cards take their stats from the one and their place of origin
// from the other.
void ECRaiseDead::OnEvent(GameMaster& master, const Ref<GameMessage>& parent, std::string_view event) {
  if (event != EventTiming) return;
  const Ref<CardInfoInBattle> caster = master.GetBCB(CasterCardID());
  const Ref<GameMessage> death = SelfOrChild(parent, MessageType::MonsterDead);
  if (!caster || !death) return;

  if (!Util::IsNullOrEmptyOrNone(CreateParticle)) {
    const Ref<GameMessage> particle = parent->Add(master, MessageType::AddParticle)->Target(death->TargetMonID);
    particle->Set("Particle", CreateParticle)->Set("Delay", ParticleDelay);
  }
  const Ref<GameMessage> ready = master.NewMessage(MessageType::CreateCardReady);
  List<Ref<CardInfoInBattle>> raised;
  for (int i = 0; i < Param1; ++i) {
    raised.Add(RaiseCard(master, caster));
    const Ref<GameMessage> made = ready->Add(master, MessageType::MakeCardFromMonster);
    made->Set("MonsterID", death->TargetMonID)->Set("MakerID", caster->ID);
    AnnounceNewCard(made, raised.Last(), i, ToInt32(Param1));
  }
  // The cards are dealt together after the loop, so their creation messages come first under the
  // ready message.
  DealNewCards(master, raised, CreateCardGoTo == "ToDeck", ready);
  parent->Add(ready);
}

// Makes one card and gives it Param2 times the caster's attack, recovery or both, without
// temporary magic. SetStat is searched for the two names, so a text holding both sets both. A
// caster with 1200 attack and Param2 = 0.5 gives 600.
Ref<CardInfoInBattle> ECRaiseDead::RaiseCard(GameMaster& master, const Ref<CardInfoInBattle>& caster) const {
  const auto card = CreateFullyGrownCard(master, FindByID(MasterTable::Instance().MasterCard, CreateCardID));
  master.User()->CardStatsChanged();
  if (Text::Contains(SetStat, "Atk")) {
    card->Set(&CardInfoInBattle::AtkOrigin, ToInt32(caster->GetAtkWithoutTempMagic(master.battleStatus) * Param2));
    // The current value follows the origin, so the card starts with the new attack and not with
    // that of its row.
    card->Set(&CardInfoInBattle::AtkCurrent, card->AtkOrigin);
  }
  if (Text::Contains(SetStat, "Rcv")) {
    card->Set(&CardInfoInBattle::RcvOrigin, ToInt32(caster->GetRcvWithoutTempMagic(master.battleStatus) * Param2));
    card->Set(&CardInfoInBattle::RcvCurrent, card->RcvOrigin);
  }
  master.ApplyCreateInBattleCardStat(card);
  return card;
}

// ---- Counter-attacks ----

void ECCounterAtk::ReadParams() {
  EventTiming = Params["EventTiming"].ToString();
  CardGoToAfterEnd = Params["CardGoToAfterEnd"].ToString();
  AtkEff = Params.GetOr("AtkEff").ToString();
  WaitBeforeHide = Params.GetOr("WaitBeforeHide", 0).To<float>();
  WaitAfterUnhide = Params.GetOr("WaitAfterUnhide", 0).To<float>();
  DelayAfterAtkEff = Params.GetOr("DelayAfterAtkEff", 0).To<float>();
  // The card leaves its place at the start unless this is switched off.
  RemoveCardBeforeCounter = Params.GetOr("RemoveCardBeforeCounter", true).To<bool>();
}

Ref<GameMessage> ECCounterAtk::OnStart(GameMaster& master) {
  const Ref<GameMessage> message = ExtraComponent::OnStart(master);
  const Ref<CardInfoInBattle> card = master.GetBCB(CasterCardID());
  if (!card) return message;

  // Taken out while the component lasts; OnEnd puts the card away again. If the caster is gone,
  // the plain start message goes back instead.
  if (RemoveCardBeforeCounter) master.RemoveCard(card->ID);
  if (Params.Contains("HidePivot")) {
    const Ref<GameMessage> hide = message->Add(master, MessageType::HideCard)->Card(card->ID);
    hide->Set("Pivot", Params["HidePivot"])->Set("WaitBeforeHide", WaitBeforeHide);
    PassOn(Params, {"HideMotion", "HideEff"}, hide);
  }
  return message;
}

// Strikes back at the monster whose attack is in the message. With AtkEff set this is a fixed hit
// of Param2; without it the card makes a full attack of its own.
void ECCounterAtk::OnEvent(GameMaster& master, const Ref<GameMessage>& parent, std::string_view event) {
  if (event != EventTiming) return;
  const Ref<CardInfoInBattle> card = master.GetBCB(CasterCardID());
  const Ref<GameMessage> attack = SelfOrChild(parent, MessageType::MonsterAttack);
  if (!card || !attack) return;
  const int64_t attackerID = attack->Get(RuleValue::MonID);
  const Ref<MonsterInfo> attacker =
      master.UntreatedMonsters().Find([attackerID](const Ref<MonsterInfo>& mi) { return mi->ID == attackerID; });
  // A monster no longer in the list can't be countered.
  if (!attacker) return;

  if (!AtkEff.empty()) {
    parent->Add(master.DamageDeal(card->ID, attacker, ToInt64(Param2), card->GetAtb(master.battleStatus), 0,
                                  "ForceDamage", true, AtkEff, DelayAfterAtkEff));
    return;
  }
  // The attack goes to the first target, so the attacker takes that place for the moment and the
  // player's own choice is kept for later.
  const int playersTarget = std::exchange(master.battleStatus->firstTargetID, attackerID);
  master.RemoveCard(card->ID);
  master.AddForceAttackCardId(card->ID);
  // Param2 replaces the card's current attack for this blow, and must be set before CardAttack.
  card->Set(&CardInfoInBattle::AtkCurrent, Param2);
  master.User()->CardStatsChanged();
  parent->Add(master.CardAttack(card->ID, false, false));
  // Without this, later attacks would still go to the countered monster instead of the player's
  // choice.
  master.battleStatus->firstTargetID = playersTarget;
}

Ref<GameMessage> ECCounterAtk::OnEnd(GameMaster& master, std::string_view timing) {
  const Ref<GameMessage> message = ExtraComponent::OnEnd(master, timing);
  if (!message) return nullptr;
  const Ref<CardInfoInBattle> card = master.GetBCB(CasterCardID());
  if (!card) return message;

  // The messages that stow the card hang under the unhide message if there is one, and otherwise
  // under the end message. Unhiding needs both pivots, where it starts and where it goes.
  Ref<GameMessage> parent = message;
  if (Params.Contains("HidePivot") && Params.Contains("UnhidePivot")) {
    parent = message->Add(master, MessageType::UnhideCard)->Card(card->ID);
    parent->Set("SrcPivot", Params["HidePivot"])->Set("DestPivot", Params["UnhidePivot"]);
    parent->Set("WaitAfterUnhide", WaitAfterUnhide);
    PassOn(Params, {"UnhideMotion", "UnhideEff"}, parent);
  }
  parent->Add(StowCard(master, card, CardGoToAfterEnd == "ToDeck"));
  return message;
}

// ---- Debuffs on every monster ----

Ref<GameMessage> ECActivateMonDebuff::OnStart(GameMaster& master) {
  // A name that doesn't parse leaves the debuff type as it was.
  DebuffType = TryParseEnum<::DebuffType>(Params["DebuffType"].ToString()).value_or(DebuffType);
  const Ref<GameMessage> message = ExtraComponent::OnStart(master);
  if (Params.Contains("UpdateDebuffDelay")) {
    message->Add(master, MessageType::WaitTime)->Set("Time", Params["UpdateDebuffDelay"].As<float>());
  }

  // The debuffs get a copy of the parameters, and this is how the end finds them again.
  Params.Set("ActivatedBy", IDInBattle);
  // Goes once over the monsters living at the start, and each gets its own debuff and its own
  // update message.
  for (const auto& monster : LivingMonsters(master)) {
    monster->ActivateDebuff(master.battleStatus, LifeTime, Param2, DebuffType, Params);
    message->Add(MakeDebuffsMessage(master, monster));
  }
  return message;
}

Ref<GameMessage> ECActivateMonDebuff::OnEnd(GameMaster& master, std::string_view timing) {
  const Ref<GameMessage> message = ExtraComponent::OnEnd(master, timing);
  if (!message) return nullptr;

  // Matches by this component's ID, so a debuff of the same type from another source stays.
  const auto isOurs = [&](const Ref<MonsterDebuff>& debuff) {
    return debuff->Params.GetOr("ActivatedBy") == IDInBattle;
  };
  for (const auto& monster : LivingMonsters(master)) {
    // One debuff is taken from each monster, as one was given at the start. Monsters without it
    // are passed over.
    const int index = monster->debuffs.FindIndex(isOurs);
    if (index < 0) continue;
    // The debuff is off the list before Deactivate runs, and the update after it shows the list
    // without it.
    monster->debuffs.RemoveAt(index)->Deactivate(monster, master, message);
    message->Add(MakeDebuffsMessage(master, monster));
  }
  return message;
}

// ---- Buffs and repeats ----

void ECGiveUserBuff::ReadParams() {
  EventTiming = Params["EventTiming"].ToString();
  BuffType = Params["BuffType"].ToString();
  ExtraParam = Params.GetOr("ExtraParam").ToString();
  Param1Mod = Params.GetOr("Param1Mod").ToString();
  Param2Mod = Params.GetOr("Param2Mod").ToString();
  Param1Max = Params.GetOr("Param1Max", 0).To<double>();
  Param2Max = Params.GetOr("Param2Max", 0).To<double>();
  ShowIcon = Params.GetOr("ShowIcon", true).To<bool>();
}

// Turns and amount are measured when the event arrives, from the battle and the event's own
// message. If either comes out as 0, no buff is given.
void ECGiveUserBuff::OnEvent(GameMaster& master, const Ref<GameMessage>& parent, std::string_view event) {
  if (event != EventTiming) return;
  const double turns = GetParam1(master, parent);
  const double amount = GetParam2(master, parent);
  if (turns == 0 || amount == 0) return;

  const auto buff = New<UserBuff>();
  buff->Apply(BuffType, turns, amount, 0, ExtraParam);
  buff->showIcon = ShowIcon;
  parent->Add(master.ApplyUserBuff(buff, true));
}

double ECGiveUserBuff::GetParam1(GameMaster& master, const Ref<GameMessage>& parent) const {
  return GetParam(master, Param1, Param1Mod, Param1Max, parent);
}

double ECGiveUserBuff::GetParam2(GameMaster& master, const Ref<GameMessage>& parent) const {
  return GetParam(master, Param2, Param2Mod, Param2Max, parent);
}

// Multiplies the base by what the modifier measures, up to a maximum. Base 2 with a measure of 5
// gives 6 under a maximum of 3, and 10 under a maximum of 0, which means no cap. Without a measure
// the base comes back unchanged.
double ECGiveUserBuff::GetParam(GameMaster& master, double base, const std::string& modifier, double max,
                                const Ref<GameMessage>& parent) {
  const std::optional<double> measure = Measure(master, modifier, parent);
  if (!measure) return base;
  if (max == 0) return base * *measure;
  // The cap shrinks as the ratio grows: a maximum of 10 at a ratio of 2 becomes 5. This comes
  // after the test for 0, so an uncapped value stays uncapped.
  if (Skill::IsComfortRatioMaxCP(modifier)) max /= master.battleStatus->ComfortRatio;
  return base * std::min(*measure, max);
}

void ECRepeatSkillActive::ReadParams() { ActiveTimingList = Text::Split(Params["ActiveTimingList"].ToString(), ','); }

void ECRepeatSkillActive::CardSkillActivate(GameMaster& master, int cardID, SkillTiming timing,
                                            const Ref<GameMessage>& message) const {
  // The timing must equal an entry of the comma-separated list exactly; a part of a name doesn't
  // match.
  if (!ActiveTimingList.Any([&](const std::string& each) { return each == timing.Text(); })) return;
  // Sets the card's skills off Param2 times at the same timing, with the results in the same
  // message. A Param2 of 0 does nothing.
  for (int i = 0; i < Param2; ++i) master.CardSkillActivate(cardID, timing, message);
}
