// The player's cards attacking: a card flown into the attack row out of turn, a single blow played by the card's attack
// clip, mass attacks and explosions, a projectile bouncing from monster to monster, and shadow strikes from the field
// slots. The hits of mass and area attacks are the damage messages that follow each of them.
#include "base/json.h"
#include "battle/engine/game_master.h"
#include "battle/model/card_combination_info.h"
#include "battle/model/card_info_in_battle.h"
#include "battle/model/game_message.h"
#include "battle/model/skill.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/view/scene/board_support.h"
#include "battle/view/scene/routine_rows.h"
#include "battle/view/sequences/sequence_links.h"
#include "battle/view/sequences/strike_support.h"
#include "battle/view/widgets/card_animator.h"
#include "battle/view/widgets/card_place.h"
#include "battle/view/widgets/move_effect.h"
#include "core/services/game_settings.h"
#include "data/master/master_skill.h"
#include "data/master/master_table.h"
#include "platform/scene/clip.h"
#include "ui/framework/counters/count.h"

namespace {

const RoutineRows rows{
    {MessageType::CardAttackReady, &GameView::CardAttackReady}, {MessageType::SingleAttack, &GameView::SingleAttack},
    {MessageType::MassAttack, &GameView::MassAttack},           {MessageType::Explosion, &GameView::Explosion},
    {MessageType::BounceAttack, &GameView::BounceAttack},       {MessageType::ShadowAppear, &GameView::ShadowAppear},
    {MessageType::ShadowAttack, &GameView::ShadowAttack},
};

constexpr float kAttackRowStrength = 12.5f;
constexpr float kStayStrength = 9999;

Ref<MasterSkill> SkillOf(int id) {
  const auto& skills = MasterTable::Instance().MasterSkill;
  if (id < 0 || id >= skills.Count() || !skills[id]) throw KeyError(Format("no skill {0}", id));
  return skills[id];
}

bool IsRun(const Ref<CardCombinationInfo>& combination) {
  return combination &&
         (combination->Type == CardCombinationType::Straight || combination->Type == CardCombinationType::Triple);
}

// The blow grows with the combinations on the field: a run or three of a kind hits hardest.
std::string AttackClip(const List<Ref<CardCombinationInfo>>& combinations) {
  if (combinations.Empty()) return "Attack1";
  const bool run = combinations.Any(IsRun);
  if (combinations.Count() == 1) return run ? "Attack3" : "Attack2";
  return run ? "Attack4" : "Attack2";
}

// The figure's swing: that of its job, unless a skill of the card gives it another.
std::string AttackMotion(const CardViewer& card) {
  std::string motion = "cardATK_" + std::string(EnumName(card.cib()->GetJobCategory()));
  std::string replaced;
  for (const Ref<Skill> skill : *card.cib()->skills) {
    if (!skill || skill->CardMagic != "ChangeAtkAnim") continue;
    replaced = skill->ExtraParams.Contains("AtkAnimName") ? ToText(skill->ExtraParams["AtkAnimName"]) : std::string();
  }
  return SequenceLinks::Names(replaced) ? replaced : motion;
}

// A new colour for the attack; true if it changed.
Routine Recolour(Handle<CardViewer> card, CardAttribute atb, Ref<bool> changed) {
  *changed = atb != card->currentAtb;
  if (!*changed) co_return;
  co_await Seconds(0.1f);
  card->UpdateColor(atb);
}

// A card that leaves the deck pile lets the ones above it down into its place.
void CloseDeckGap(const Handle<Node>& deck, const Handle<Node>& leaving) {
  const int index = leaving->SiblingIndex();
  for (int i = deck->ChildCount() - 1; i > index; --i) {
    deck->Child(i)->SetLocalPosition(deck->Child(i - 1)->LocalPosition());
  }
}

// What a blow deals, as its message says.
struct Blow {
  int64_t leech;
  int64_t damage;
  int64_t attack;
};

// The card keeps its own copy of the skills the blow carries; the engine goes on changing its list.
void TakeAttackSkills(CardViewer& card, const GameMessage& message) {
  const Value& skills = message.Get("Skills");
  card.cib()->SetSkillsInEffect(skills.IsNone() ? NewSkillsInEffect()
                                                : NewSkillsInEffect(skills.As<List<Ref<Skill>>>()));
}

// The card's animator learns the blow it is to show: the target, the numbers, the splash and where both stand.
Handle<CardAnimator> AimAnimator(GameView& view, const Handle<CardViewer>& card, const Handle<MonsterViewer>& monster,
                                 const GameMessage& message, const Blow& blow, CardAttribute atb, bool crit,
                                 bool splash) {
  const Handle<CardAnimator> animator = card->Get<CardAnimator>();
  animator->targetMonster = monster;
  animator->damage = blow.damage;
  animator->attack = blow.attack;
  animator->damageAtb = static_cast<int>(atb);
  animator->crit = crit;
  animator->splash = splash;
  animator->leech = blow.leech;
  animator->splashEff = message.Has("OverrideSplashEff")
                            ? message.GetString("OverrideSplashEff")
                            : Format("ParticleEffect/{0}MassAtk", EnumName(card->currentAtb));
  animator->gv = Handle<GameView>(&view).As<BattleBoard>();
  animator->origin = card->GetNode()->WorldPosition();
  animator->hitTargetPos = monster->GetNode()->WorldPosition();
  animator->isDodge = message.GetBool("IsDodge");
  animator->animating = true;
  return animator;
}

// The battle events that quests count, the amounts as the player's comfort weighs them.
void RaiseBlowEvents(GameView& view, const Blow& blow, const Handle<MonsterViewer>& monster) {
  const double comfort = view.master->battleStatus->ComfortRatio;
  view.OnEvent("AtkCount", 1, 1, "");
  if (blow.leech > 0) {
    const int v = ToInt32(comfort * static_cast<double>(blow.leech));
    view.OnEvent("AccLeech", v, v, "");
  }
  if (blow.damage > 0) {
    const int64_t d = ToInt64(comfort * static_cast<double>(blow.damage));
    view.OnEvent("AtkDamage", d, 1, ToText(d));
    view.OnEvent("AccAtkDamage", d, d, "");
  }
  const int64_t remain = monster ? monster->currentHP : 0;
  view.OnEvent("MonsterRemainHP", remain, remain, "");
}

// The markers of the field slots that a shadow strike leaves out go before it strikes.
void RemoveMarkersOutside(GameView& view, const List<int>& slots) {
  for (const int slot : List(view.fieldSlotEffUsingCount.Keys())) {
    if (slots.Contains(slot) || !view.FieldSlotEffects.Contains(slot)) continue;
    board::SetShown(view.FieldSlotEffects[slot], false);
    view.FieldSlotEffects.Remove(slot);
    view.fieldSlotEffUsingCount.Set(slot, 0);
  }
}

// A strike at the slot uses its marker up once; the last use takes it away.
void UseMarker(GameView& view, int slot) {
  if (!view.fieldSlotEffUsingCount.Contains(slot)) return;
  int& count = view.fieldSlotEffUsingCount.GetOrAdd(slot);
  count -= 1;
  if (count < 1 && view.FieldSlotEffects.Contains(slot)) {
    board::SetShown(view.FieldSlotEffects[slot], false);
    view.FieldSlotEffects.Remove(slot);
  }
}

}  // namespace

Routine GameView::CardAttackReady(Ref<GameMessage> message) {
  const Handle<CardViewer> card = cardMap.GetOr(message->CardID);
  if (!card) {
    Log::Error("Card instance 가 없다{0}", ToJson(Value(message)));
    co_return;
  }
  const Handle<Node> node = card->GetNode();
  if (strike::IsLifted(*this, card) || !message->Has("AtkOrder")) co_return;
  if (deckPos && node->Parent() == deckPos) CloseDeckGap(deckPos, node);

  const int order = message->GetInt("AtkOrder");
  card->FrontFlip(false, 0.15f, 0.08f);
  const int depth = std::max(170 - order, card->panelDepth());
  MoveCard(card, attackPos, GetNewPosByOrder(order, message->GetString("PosType", "")), depth, kAttackRowStrength);
  Tween::Scale(node, 1.2f, 0.15f).Delay(0.08f);
  co_await Seconds(0.15f);
  card->SetSortingOrder(depth);
  card->OffAllPositionTween();
  Spring::Cancel(node);
  co_await Seconds(0.5f);
}

Routine GameView::SingleAttack(Ref<GameMessage> message) {
  // Braces read the numbers in order.
  const Blow blow{message->GetInt64("Leech"), message->GetInt64("Damage"), message->GetInt64("Attack")};
  const double cardAttack = message->GetDouble("CardAttack");
  const double cardRecover = message->GetDouble("CardRecover");
  const bool crit = message->Crit;
  if (!message->Has("Splash")) throw KeyError("a blow says not whether it splashes");
  const bool splash = message->GetBool("Splash");
  const Handle<CardViewer> card = SequenceLinks::CardOf(*this, message->CardID);
  const int oldDepth = card->panelDepth();
  const CardAttribute oldAtb = card->currentAtb;
  const auto newAtb = message->Get<CardAttribute>("Atb");
  TakeAttackSkills(*card, *message);

  const auto recoloured = New<bool>(false);
  co_await Recolour(card, newAtb, recoloured);
  if (card->attack) card->attack->SetTargetValue(ToInt32(cardAttack));
  if (card->recover) card->recover->SetTargetValue(ToInt32(cardRecover));

  // A monster's rules may kill the target between the aim and the blow, and once its death has been shown there is
  // nothing left to strike at: the card keeps its place, and the blow still counts.
  const Handle<MonsterViewer> monster = monsterMap.GetOr(message->TargetMonID);
  if (monster) {
    // The swing, then the clip that shows the blow through the animator and lets go of the card at its end.
    card->SetSortingOrder(std::max(ATTACK_DEPTH, card->panelDepth()));
    const Handle<CardAnimator> animator = AimAnimator(*this, card, monster, *message, blow, newAtb, crit, splash);
    const Handle<ClipPlayer> clips = card->Get<ClipPlayer>();
    clips->SetEnabled(true);
    clips->Stop();

    const std::string clip = AttackClip(currentCombo);
    card->PlayAnimation(AttackMotion(*card), true);
    co_await Seconds((2 - GameSettings::GameSpeed) * 0.25f);

    clips->Rewind();
    clips->Play(clip);
    if (monster && message->Has("MonsterDebuffs") && !message->Get("MonsterDebuffs").IsNone()) {
      monster->Monster()->debuffs = message->Get<List<Ref<MonsterDebuff>>>("MonsterDebuffs");
    }
    co_await Seconds(clips->Length(clip));
  }

  RaiseBlowEvents(*this, blow, monster);
  if (!card) co_return;
  card->SetSortingOrder(oldDepth);
  if (*recoloured) StartRoutine(RollbackColor(card, static_cast<int>(oldAtb)));
}

Routine GameView::MassAttack(Ref<GameMessage> message) {
  const auto atb = message->Get<CardAttribute>("Atb");
  const auto causes = message->Get<List<int>>("ActivatorSkill");
  const Handle<CardViewer> card = SequenceLinks::CardOf(*this, message->CardID);
  co_await Recolour(card, atb, New<bool>(false));

  bool shown = false;
  for (const int id : causes) {
    if (AddEffect(monsterAttackPos, SkillOf(id)->AttackParticle, 1)) shown = true;
  }
  OnEvent("AtkCount", 1, 1, "");
  if (!shown) AddEffect(card->GetNode(), monsterPos, Format("ParticleEffect/{0}MassAtk", EnumName(atb)), 0.9f);
  co_await Seconds(0.2f);
}

Routine GameView::Explosion(Ref<GameMessage> message) {
  const auto atb = message->Get<CardAttribute>("Atb");
  const Handle<CardViewer> card = SequenceLinks::CardOf(*this, message->CardID);
  co_await Recolour(card, atb, New<bool>(false));
  AddEffect(card->GetNode(), Format("ParticleEffect/{0}MassAtk", EnumName(atb)), 1);
  co_await Seconds(0.2f);
}

Routine GameView::ShadowAppear(Ref<GameMessage> message) {
  const auto slots = message->Get<List<int>>("TargetField");
  const Ref<MasterSkill> skill = SkillOf(message->GetInt("MasterSkillID"));
  for (const int slot : slots) {
    if (FieldSlotEffects.Contains(slot)) {
      fieldSlotEffUsingCount.GetOrAdd(slot) += 1;
      continue;
    }
    FieldSlotEffects.Set(slot, AddEffect(fieldPlaces[slot]->GetNode(), skill->AttackParticle, 1));
    fieldSlotEffUsingCount.Set(slot, 1);
  }
  co_await NextFrame();
}

Routine GameView::ShadowAttack(Ref<GameMessage> message) {
  const Handle<CardViewer> card = SequenceLinks::CardOf(*this, message->CardID);
  const Value& slotValue = message->Get("TargetField");
  if (slotValue.IsNone()) throw NullError("a shadow strike names no field slots");
  const auto slots = slotValue.As<List<int>>();
  const Ref<MasterSkill> skill = SkillOf(message->GetInt("MasterSkillID"));
  const int usedDepth = message->GetInt("Depth");
  const List<Ref<GameMessage>> strikes = message->children.Where(
      [](const Ref<GameMessage>& child) { return child && child->Type == MessageType::CardAttackReady; });
  const Handle<Node> node = card->GetNode();

  node->SetParent(attackPos);
  ClientUtil::InitTransform(node);
  card->FrontFlip(true, 0, 0);
  card->ChangeAlpha(0, 0, true);

  RemoveMarkersOutside(*this, slots);
  co_await Seconds(0.2f);

  for (int i = 0; i < slots.Count(); ++i) {
    const int slot = slots[i];
    card->OffAllPositionTween();
    Spring::Cancel(node);
    co_await Seconds(0.05f);
    node->SetWorldPosition(fieldPlaces[slot]->GetNode()->WorldPosition());
    MoveCard(card, attackPos, node->LocalPosition(), ATTACK_DEPTH, kStayStrength);
    co_await Seconds(0.05f);
    UseMarker(*this, slot);
    card->ChangeAlpha(1, 0.4f, true);
    co_await Seconds(0.6f);
    AddEffect(node, skill->AttackParticle, 1);
    co_await HandleMessage(strikes[i]);
    card->ChangeAlpha(0, 0.2f, true);
    co_await Seconds(0.2f);
  }

  // The strikes have played: the message loop must not play them again.
  message->children = message->children.Where([&](const Ref<GameMessage>& child) { return !strikes.Contains(child); });
  card->ChangeAlpha(0, 0, true);
  card->OffAllPositionTween();
  co_await Seconds(0.05f);
  if (usedDepth < 0) {
    // It struck from outside the used pile, and the engine keeps it there: it goes back, not onto the pile.
    card->ChangeAlpha(1, 0, true);
    co_await strike::PutBack(*this, card, message->CardID);
    co_return;
  }
  MoveCard(card, usedPos, {0, 0, 0}, usedDepth + USED_BASE_DEPTH, kStayStrength);
  co_await Seconds(0.2f);
  card->BackFlip(0, false, 0, 0);
  card->ChangeAlpha(1, 0, true);
}

Routine GameView::BounceAttack(Ref<GameMessage> message) {
  const Handle<CardViewer> card = SequenceLinks::CardOf(*this, message->CardID);
  float speed = message->GetFloat("AttackParticleSpeed");
  const Handle<Node> projectile =
      AddEffect(card->GetNode(), "ParticleEffect/" + message->GetString("AttackParticle"), 1);
  if (!projectile) throw KeyError(Format("no projectile {0}", message->GetString("AttackParticle")));
  const Handle<MoveEffect> flight = projectile->Get<MoveEffect>();
  if (!flight) throw KeyError(Format("the projectile {0} cannot fly", message->GetString("AttackParticle")));
  flight->SetGameView(Handle<GameView>(this).As<BattleBoard>());
  // It goes from monster to monster, and only this routine puts it away.
  flight->customDestroy = true;

  for (const Ref<GameMessage> hop : List(message->children)) {
    if (!hop || hop->Type != MessageType::ForceDamage) break;
    // Each hop flies faster than the one before.
    speed *= 1.1f;
    if (flight) flight->moveSpeed = speed;
    message->children.Remove(hop);
    // A monster that has died and left the board is no place to fly to; its hit shows nothing either.
    const Handle<MonsterViewer> monster = monsterMap.GetOr(hop->TargetMonID);
    if (flight && monster) {
      flight->target = monster->particlePivot;
      flight->particlePivot = monster->particlePivot;
      const auto arrived = New<bool>(false);
      flight->onFinish = [arrived] { *arrived = true; };
      flight->MoveStart();
      co_await Until([arrived, flight] { return *arrived || !flight; });
    }
    co_await HandleMessage(hop);
  }
  if (projectile) Destroy(projectile);
}
