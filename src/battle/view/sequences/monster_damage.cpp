// A hit on a monster that no card's own attack clip shows: mass and area hits, splash, skills, poison, rules and
// monsters hurting monsters. The monster flinches, a hit particle sized by the attribute relation bursts, the number
// rolls, a leech heals the player, and the battle events that quests count are raised.
#include "battle/engine/game_master.h"
#include "battle/model/game_message.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/view/scene/board_support.h"
#include "battle/view/scene/routine_rows.h"
#include "battle/view/sequences/sequence_links.h"
#include "battle/view/widgets/user_info_viewer.h"
#include "ui/framework/counters/count.h"

namespace {

const RoutineRows rows{
    {MessageType::ForceDamage, &GameView::ForceDamage},
};

constexpr int kPoison = 4;

bool IsAttribute(int damageType) { return damageType >= 0 && damageType <= 2; }

const char* HitSize(int relation) { return relation == 2 ? "Small" : relation == 1 ? "Big" : "Mid"; }

// Whether the bar is still rolling towards an earlier hit.
bool IsMoving(const Handle<Gauge>& bar) { return bar && bar->mMax != 0 && bar->mTarget / bar->mMax != bar->mValue; }

// What a hit message says in numbers, read before anything else of it.
struct HitNumbers {
  int cardID;
  int damageType;
  int64_t leech;
  int64_t damage;
  int64_t attack;
};

// The hit as the player sees it on the monster: "Miss", or the hit particle with the rolling number, and the
// card's leech healing the player.
void ShowHit(GameView& view, const Handle<MonsterViewer>& monster, const GameMessage& message, const HitNumbers& hit,
             bool dodged, Vec3 offset) {
  const auto [cardID, damageType, leech, damage, attack] = hit;
  const CardAttribute monsterAtb = monster->Monster()->GetAtb();
  const Handle<Node> monsterNode = monster->GetNode();
  if (dodged) {
    view.AddStringEffect(monsterNode, "Miss", 0, "");
  } else if (damage != 0 || attack != 0) {
    if (const Handle<CardViewer> card = view.cardMap.GetOr(cardID)) {
      const int relation = IsAttribute(damageType)
                               ? GameMaster::GetRelationBetweenAtb(static_cast<CardAttribute>(damageType), monsterAtb)
                               : 0;
      const std::string particle = message.Has("HitParticle") ? message.GetString("HitParticle")
                                                              : Format("ParticleEffect/{0}Hit{1}",
                                                                       EnumName(card->currentAtb), HitSize(relation));
      if (const Handle<Node> effect = view.AddEffect(monsterNode, view.monsterPos, particle, 1)) {
        effect->SetLocalPosition(effect->LocalPosition() + offset);
      }
      view.StartRoutine(view.AddNumEffect(monsterNode, attack, damage, relation, false, damageType, offset));
      if (leech > 0) {
        view.AddNumEffect(card->frontSide, leech, 0, true, BattleBoard::kHealNumber);
        view.userInfo->StartRoutine(view.userInfo->OnRecover(leech));
        const int v = ToInt32(view.master->battleStatus->ComfortRatio * static_cast<double>(leech));
        view.OnEvent("AccLeech", v, v, "");
      }
    } else if (IsAttribute(damageType)) {
      view.AddNumEffect(monsterNode, damage,
                        GameMaster::GetRelationBetweenAtb(static_cast<CardAttribute>(damageType), monsterAtb), false,
                        damageType);
    } else {
      view.AddNumEffect(monsterNode, -damage, 0, false, damageType);
    }
  }
}

// The monster's view takes the record and the debuffs that the hit left it with.
void TakeMonsterRecord(const Handle<MonsterViewer>& monster, const GameMessage& message, bool carriesRecord) {
  if (carriesRecord) monster->SetMonsterInfo(message.Get<Ref<MonsterInfo>>("MonsterInfo"));
  if (message.Has("MonsterDebuffs") && !message.Get("MonsterDebuffs").IsNone()) {
    monster->Monster()->debuffs = message.Get<List<Ref<MonsterDebuff>>>("MonsterDebuffs");
  }
  monster->UpdateDebuffEff();
}

// The battle events that quests count: the damage as the player's comfort weighs it, and what the monster has left.
void RaiseHitEvents(GameView& view, const Handle<MonsterViewer>& monster, int64_t damage) {
  const int64_t d = ToInt64(view.master->battleStatus->ComfortRatio * static_cast<double>(damage));
  view.OnEvent("AtkDamage", d, 1, ToText(d));
  const int64_t remain = monster ? monster->currentHP : 0;
  view.OnEvent("MonsterRemainHP", remain, remain, "");
}

}  // namespace

Routine GameView::ForceDamage(Ref<GameMessage> message) {
  // Braces read the numbers in order.
  const HitNumbers hit{message->CardID, message->GetInt("DamageType"), message->GetInt64("Leech"),
                       message->GetInt64("Damage"), message->GetInt64("Attack")};
  const Handle<MonsterViewer> monster = monsterMap.GetOr(message->TargetMonID);
  if (!monster) co_return;
  const bool carriesRecord = message->Has("MonsterInfo") && !message->Get("MonsterInfo").IsNone();
  if (!monster->IsActiveInScene()) {
    // A hidden monster still takes the hit. Nothing of it shows, but its view keeps the hit points it is left with.
    if (carriesRecord) monster->SetMonsterInfo(message->Get<Ref<MonsterInfo>>("MonsterInfo"));
    co_return;
  }
  if (!message->Has("DamagedByCard")) throw KeyError("a hit says not whether a card dealt it");
  const bool byCard = message->GetBool("DamagedByCard");
  const bool dodged = message->GetBool("IsDodge");
  // Only its presence counts: the engine may write it false.
  const bool byMonster = message->Has("DamagedByMonster");

  float pause = 0;
  if (!byCard && hit.damageType == kPoison) pause = 0.5f;
  if (message->Has("AttackParticle")) {
    AddEffect(monster->particlePivot, message->GetString("AttackParticle"), 1);
    pause = 0.2f;
    if (message->Has("DelayAfterAttackParticle")) co_await Seconds(message->GetFloat("DelayAfterAttackParticle"));
  }
  if (message->Has("ExtraParticle")) AddEffect(monster->particlePivot, message->GetString("ExtraParticle"), 1);

  // Hits in quick succession spread out so that their numbers do not cover each other.
  Vec3 offset{0, 0, 0};
  if (IsMoving(monster->hpBar)) {
    const Vec2 spot = board::RandomInsideUnitCircle();
    offset = {25 * spot.x, 25 * spot.y, 0};
  }
  if (message->Has("WaitTime")) pause = message->GetFloat("WaitTime");

  const std::string dmgMotion = message->GetString("DmgMotion", "");
  const std::string motion = SequenceLinks::Names(dmgMotion) ? dmgMotion : "damage";
  const bool force = message->GetBool("ForcePlayDmgMotion");
  if (!dodged) monster->StartRoutine(monster->OnDamaged(hit.damage, hit.damageType, motion, force, byMonster));

  TakeMonsterRecord(monster, *message, carriesRecord);

  ShowHit(*this, monster, *message, hit, dodged, offset);

  if (message->Has("AbsorbCasterIDs")) {
    const auto casters = message->Get<List<int>>("AbsorbCasterIDs");
    const auto amounts = message->Get<List<int64_t>>("AbsorbAmount");
    if (casters.Count() == amounts.Count()) {
      for (const int64_t amount : amounts) {
        AddEffect(monster->moveForTaunt, Handle<Node>(), "ParticleEffect/PoisonAbsorbEff", 1);
        co_await Seconds(0.5f);
        co_await AddNumEffect(userInfo->hpBar->GetNode(), amount, amount, 0, false, kHealNumber, Vec3{0, 0, 0});
        co_await userInfo->OnRecover(amount);
      }
    }
  }

  if (!byMonster) RaiseHitEvents(*this, monster, hit.damage);
  if (pause > 0) co_await Seconds(pause);
}

Routine GameView::TraceNumEffect(Handle<Node> numEffect, Handle<Node> target) {
  if (!numEffect) co_return;
  const Handle<Node> dummy = Node::Create("Dummy", numEffect->Parent());
  ClientUtil::InitTransform(dummy);
  numEffect->SetParent(dummy);
  ClientUtil::InitTransform(numEffect);
  while (numEffect) {
    // A target that goes first leaves the number where it last stood.
    if (target) dummy->SetWorldPosition(target->WorldPosition());
    co_await NextFrame();
  }
  Destroy(dummy);
}
