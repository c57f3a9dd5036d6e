// The monsters' part of a turn: they enter, step forward, strike the player or count down, and take the first-target
// mark; and a card's skill that strikes chosen monsters.
#include "base/numbers.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/game_message.h"
#include "battle/model/skill.h"
#include "battle/model/stage_info.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/scene/routine_rows.h"
#include "battle/view/widgets/monster_skill_view.h"
#include "battle/view/widgets/monster_viewer.h"
#include "battle/view/widgets/move_effect.h"
#include "battle/view/widgets/user_info_viewer.h"
#include "core/local_text.h"
#include "core/services/node_util.h"
#include "data/master/master_monster.h"
#include "platform/render/renderers.h"
#include "ui/framework/characters/sprite_animation.h"

namespace {

// Plays the monsters' share of a turn as routines that wait out their own animation. The table
// ties three message types to routines here; the ready, strike, no-attack and countdown routines
// are not in it and are reached by direct call. monsterReady brings a monster forward and leaves
// it there, so a strike, a no-attack turn or a countdown has to follow and put it back. They share
// monsterMap, where views are looked up by monster ID, and firstTargetMark, whose parent node
// records which monster is marked.
const RoutineRows rows{
    {MessageType::MonsterAppear, &GameView::MonsterAppear},
    {MessageType::MonTargetAttack, &GameView::MonTargetAttack},
    {MessageType::SetFirstTarget, &GameView::SetFirstTarget},
};

constexpr float kStepStrength = 20;
constexpr float kStepForward = -30;  // along the image's own depth, toward the viewer
constexpr float kShadowLift = 2;
constexpr float kLunge = -120;      // down the screen, toward the player's side
constexpr int kActingOrder = 1000;  // over the resting monsters, from where the battle screen stands
constexpr float kToastHeight = 300;

// The engine lets a monster that fell earlier in the same turn take its turn all the same. Its view is then dead, or
// already gone: its death takes it off the board a moment later.
bool NeverAttacks(const Handle<MonsterViewer>& view) { return !view || view->Monster()->TurnToAtk < 1 || view->dead; }

// The mark keeps no record of its monster other than its parent, which SetFirstTarget sets. While
// it is parked under uiRoot the answer is false for every monster.
bool MarksThisView(const Handle<Node>& mark, const Handle<MonsterViewer>& view) {
  return mark && view && mark->Parent() == view->GetNode();
}

// The image and its shadow go back to their rest, and the monster to its usual place in the drawing order.
void StepBack(GameView& board, const Handle<MonsterViewer>& view, const Handle<Node>& mark) {
  // Callers wait before coming here, and the view may vanish during that wait, so an empty handle
  // is accepted.
  if (!view) return;
  // The image rests at its own stored offset, while the shadow rests at zero; using zero for both
  // would shift the image.
  board.MoveTransformLocally(view->imageRoot, view->orignalMonsterImageOffset, kStepStrength);
  if (view->shadow) board.MoveTransformLocally(view->shadow->GetNode(), Vec3{0, 0, 0}, kStepStrength);
  if (MarksThisView(mark, view)) {
    mark->SetActive(true);
    ClientUtil::InitTransform(mark);
  }
  // Leaving out kActingOrder is what takes the monster down from its raised place.
  if (view->animViewer) view->animViewer->SetSort(board.SortRaise());
}

}  // namespace

Routine GameView::MonsterAppear(Ref<GameMessage> message) {
  const auto monster = message->Get<Ref<MonsterInfo>>("MonsterInfo");
  const Handle<MonsterViewer> view = CreateMonster(monster);
  const Handle<Node> node = view->GetNode();
  node->SetActive(true);
  node->SetParent(monsterPos);
  ClientUtil::InitTransform(node);
  // The slot depends on both the index and the number of monsters on the stage. It is set after
  // the node has its parent and a fresh transform, because a local position counts from the
  // parent.
  node->SetLocalPosition(GetMonsterPos(message->GetInt("Index"), totalMonsterCntOnStage));
  // The entrance is started and not awaited, so the routine ends at once and whatever follows may
  // overlap it.
  AnimateMonsterAppear(view, monsterPos, monsterAppearAnim, monster->GetMasterMonster()->AppearByDrop);
  if (userInfo && userInfo->monsterSkillView) userInfo->monsterSkillView->Apply(false);
  co_return;
}

// Takes 0.4 seconds in all, with the sound halfway, or no time when the monster can't act. The
// raised order, the forward step and the hidden mark all outlast the routine.
Routine GameView::monsterReady(int monsterID, bool toAttack) {
  const Handle<MonsterViewer> view = monsterMap.GetOr(monsterID);
  if (NeverAttacks(view)) co_return;
  const Handle<Node> image = view->imageRoot;
  MoveMonster(image, image, {0, 0, kStepForward}, kStepStrength);
  if (view->shadow) {
    const Handle<Node> shadow = view->shadow->GetNode();
    MoveMonster(shadow, shadow, {0, 0, kShadowLift}, kStepStrength);
  }
  if (MarksThisView(firstTargetMark, view)) firstTargetMark->SetActive(false);
  if (view->animViewer) view->animViewer->SetSort(SortRaise() + kActingOrder);
  co_await Seconds(0.2f);
  // The view is tested again because it may have left the board during the wait.
  if (view && view->animViewer) {
    if (toAttack) {
      view->animViewer->PlayAttackSound();
    } else {
      view->animViewer->PlayPickSound();
    }
  }
  co_await Seconds(0.2f);
}

Routine GameView::MonsterAttackAction(Ref<GameMessage> message) {
  // A message carried inside the blow is played to its end before anything of the blow itself
  // shows.
  if (message->Has("OnAttackMessage")) co_await HandleMessage(message->Get<Ref<GameMessage>>("OnAttackMessage"));
  const int64_t realDamage = message->GetInt64("RealDamage");
  const int64_t attack = message->GetInt64("Attack");
  const bool missed = message->GetBool("Missed") || message->GetBool("Dodge");
  // The blow lands whether or not the monster is still on the board (it may have fallen earlier in the turn): only
  // its lunge needs its view.
  const Handle<MonsterViewer> view = monsterMap.GetOr(message->GetInt("MonID"));

  if (view) MoveTransformLocally(view->imageRoot, Vec3{0, kLunge, 0}, kStepStrength);
  co_await Seconds(0.1f);
  // Runs before the miss is tested, so the shield display is refreshed for a missed blow too.
  userInfo->UpdateUserShieldInfo();
  if (missed) {
    AddStringEffect(myInfoPos, "Miss", 0);
  } else if (attack > 0) {
    // Tells the number effect how the real damage compares with the attack: for an attack of 100,
    // real damage of 60 gives 2, 130 gives 1 and 100 gives 0.
    const int relation = realDamage < attack ? 2 : realDamage > attack ? 1 : 0;
    // Number and gauge are both started without waiting, so they run while the monster draws back.
    StartRoutine(AddNumEffect(myInfoPos, attack, realDamage, relation, false, message->GetInt("Atb"), Vec3{0, 0, 0}));
    userInfo->StartRoutine(
        userInfo->OnDamaged(message->GetInt64("NewHP"), message->GetInt64("NewMaxHP"), message->GetInt64("NewShield")));
    // The reported damage is scaled by the battle's ratio: 300 real damage at a ratio of 0.5 is
    // reported as 150.
    const int counted = ToInt32(master->battleStatus->ComfortRatio * static_cast<double>(realDamage));
    OnEvent("AccUserDamaged", counted, counted, "");
  }

  if (view) {
    MoveTransformLocally(view->imageRoot, view->orignalMonsterImageOffset, kStepStrength);
    if (view->shadow) MoveTransformLocally(view->shadow->GetNode(), Vec3{0, 0, 0}, kStepStrength);
    view->InitTurnToAtk();
  }
  // Death is decided by the hit points in the message, not by this blow's damage, so it is checked
  // after a miss as well. Both branches take 0.25 seconds, which keeps the length of a strike the
  // same whether or not the player falls.
  if (message->GetInt64("NewHP") <= 0) {
    co_await Seconds(0.05f);
    UserDead();
    co_await Seconds(0.2f);
  } else {
    co_await Seconds(0.25f);
  }
  // Mark and drawing order are restored only after the wait, so the monster stays on top while it
  // moves back.
  if (MarksThisView(firstTargetMark, view)) {
    firstTargetMark->SetActive(true);
    ClientUtil::InitTransform(firstTargetMark);
  }
  if (view && view->animViewer) view->animViewer->SetSort(SortRaise());
}

// Unlike a strike, this has no effect on the player, so without a living view there is nothing to
// show and it ends early. The nested message is played even then.
Routine GameView::MonsterNoAttackAction(Ref<GameMessage> message) {
  if (message->Has("OnAttackMessage")) co_await HandleMessage(message->Get<Ref<GameMessage>>("OnAttackMessage"));
  const Handle<MonsterViewer> view = monsterMap.GetOr(message->GetInt("MonID"));
  if (NeverAttacks(view)) co_return;
  co_await Seconds(0.25f);
  if (view) view->InitTurnToAtk();
  StepBack(*this, view, firstTargetMark);
}

Routine GameView::monsterTurnAction(int monsterID, int turnsToAttack) {
  const Handle<MonsterViewer> view = monsterMap.GetOr(monsterID);
  if (NeverAttacks(view)) co_return;
  // The count is stored before UpdateStat so that the refresh can show the new value.
  view->currentTurnToAtk = turnsToAttack;
  view->UpdateStat(false);
  co_await Seconds(0.25f);
  StepBack(*this, view, firstTargetMark);
}

Routine GameView::MonTargetAttack(Ref<GameMessage> message) {
  const auto atb = static_cast<CardAttribute>(message->GetInt("Atb"));
  const auto targets = message->Get<List<int>>("TargetMonsters");
  const auto skill = message->Get<Ref<Skill>>("Skill");
  const bool pause = message->GetBool("UseDealy");
  const Handle<CardViewer> card = cardMap[message->CardID];

  // The short wait and the recolouring happen only when the attack's attribute differs from the
  // card's current one.
  if (atb != card->currentAtb) {
    co_await Seconds(0.1f);
    card->UpdateColor(atb);
  }

  // The lock-on: the effect listed against "TargetEnemies" marks each target.
  const List<std::string> particles = Text::Split(skill->Particle, ',');
  // Particle and ParticlePivot are comma lists matched by position. With particles "a,b" and
  // pivots "x,TargetEnemies" the index is 1, so "b" marks the targets. Without that pivot the
  // index is negative, and both the marks and their delay are skipped.
  const int lockOn = Text::Split(skill->ParticlePivot, ',').IndexOf("TargetEnemies");
  if (lockOn >= 0) {
    for (const int id : targets) {
      const Handle<MonsterViewer> target = monsterMap[id];
      // When the particle list is shorter than the pivot list no mark is added, but the lock-on
      // delay still passes.
      if (lockOn < particles.Count()) AddEffect(target->GetNode(), particles[lockOn], 1);
    }
    co_await Seconds(delayForLockOn);
  }

  if (skill->AttackParticle.empty() || skill->AttackParticle == "None") co_return;
  // Holds the flight time of the latest moving effect and stays 0 if none moves, in which case the
  // final wait is dropped.
  float flight = 0;
  for (const int id : targets) {
    const Handle<MonsterViewer> target = monsterMap[id];
    // Effects are created at the card. One with a MoveEffect is given the target and travels
    // there; one without is placed on the target straight away.
    if (const Handle<Node> effect = AddEffect(card->GetNode(), skill->AttackParticle, 1)) {
      if (const Handle<MoveEffect> mover = effect->Get<MoveEffect>()) {
        mover->SetGameView(Handle<BattleBoard>(this));
        mover->target = target->GetNode();
        mover->particlePivot = target->particlePivot;
        flight = mover->effectMoveDuration;
      } else {
        effect->SetWorldPosition(target->GetNode()->WorldPosition());
      }
    }
    // Spaces out the launches: with three targets the loop takes 0.3 seconds, and the last flight
    // is awaited after that.
    if (pause) co_await Seconds(0.1f);
  }
  if (flight > 0) co_await Seconds(flight);
}

Routine GameView::SetFirstTarget(Ref<GameMessage> message) {
  if (message->TargetMonID == kNoTarget) {
    // Moving the mark off the monster, and not just hiding it, keeps a later StepBack from showing
    // it again.
    firstTargetMark->SetParent(uiRoot);
    firstTargetMark->SetActive(false);
    co_return;
  }
  const Handle<MonsterViewer> view = monsterMap[message->TargetMonID];
  firstTargetMark->SetParent(view->GetNode());
  ClientUtil::InitTransform(firstTargetMark);
  firstTargetMark->SetActive(true);

  const Ref<StageInfo> stage = master->CurrentStage();
  // Without a stage the highest order counts as Normal.
  const TargetOrder highest = stage ? stage->GetMaxTargetOrder() : TargetOrder::Normal;
  // The mark is already placed by now: choosing a monster of lower order is not refused, the toast
  // only tells the player that others are attacked first.
  if (view->Monster()->GetTargetOrder() < highest) {
    const char* key = highest == TargetOrder::Taunt ? "TAUNT_MON_ATK_FIRST" : "NORMAL_MON_ATK_FIRST";
    SendToFather(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr(key), kToastHeight});
  }
  OnEvent("SetFirstTarget", 0, 0, "");
}
