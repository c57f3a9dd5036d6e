// A live match, on one player's screen: the nexus and inhibitors this player attacks, the strikes on the nexus, and
// monsters passing to the opponent and arriving from them. The live match screen, this screen's father, shows the
// queues and turns that join the two screens.
#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/battle_user.h"
#include "battle/model/game_message.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/scene/routine_rows.h"
#include "battle/view/scene/view_links.h"
#include "battle/view/widgets/card_viewer.h"
#include "battle/view/widgets/monster_skill_view.h"
#include "battle/view/widgets/monster_viewer.h"
#include "battle/view/widgets/move_effect.h"
#include "battle/view/widgets/user_info_viewer.h"
#include "core/services/delayed_actions.h"
#include "core/services/node_util.h"
#include "platform/scene/clock.h"
#include "platform/scene/tween.h"
#include "platform/widgets/label.h"
#include "ui/framework/characters/sprite_animation.h"

namespace {

// Plays a live match on one player's board and tells the surrounding screen what both sides need
// to know. One table goes by message type; the second goes by component type and leads to the
// nexus and inhibitor rules, which then branch on the rule's state: start, update or end. The end
// of the nexus is a fixed chain in which each stage is awaited before the next. Since these
// routines pause often, they test their handles again after a wait, as a view may have gone in the
// meantime.
const RoutineRows rows{
    {MessageType::PvPDamageNexus, &GameView::PvPDamageNexus},
    {MessageType::PvPMerge, &GameView::PvPMerge},
    {MessageType::PvPMonPass, &GameView::PvPMonPass},
    {MessageType::PvPMonArrive, &GameView::PvPMonArrive},
    {MessageType::PvPMonArriveTooMany, &GameView::PvPMonArriveTooMany},
    {MessageType::OnMyTurn, &GameView::OnMyTurn},
    {MessageType::OnOpponentDie, &GameView::OnOpponentDie},
};

const RoutineRows rules{
    {ComponentType::PvPNexus, &GameView::PvPNexus},
    {ComponentType::PvPInhibitor, &GameView::PvPInhibitor},
};

constexpr float kStrikeShake = 0.03f;
constexpr float kFallShake = 0.08f;
const Vec3 kNexusLabelPos{0, 175, 0};

Ref<ExtraComponent> RuleOf(const Ref<GameMessage>& message) {
  return message->Get<Ref<ExtraComponent>>("ExtraComponent");
}

// A break effect where the broken object stands, beside it.
void SpawnBreak(const Handle<Node>& effect, const Handle<Node>& at) {
  if (!effect || !at) return;
  // The copy becomes a sibling of the broken object, not its child: that object is switched off
  // later and would hide the effect with it.
  const Handle<Node> copy = Instantiate(effect, at->Parent());
  copy->SetWorldPosition(at->WorldPosition());
  copy->SetActive(true);
}

void ShowNexusLabel(const Handle<Label>& label, const Handle<SpriteAnimation>& nexus) {
  if (!label) return;
  label->GetNode()->SetActive(true);
  if (nexus) {
    // The parent comes first because the label's position is measured from the nexus. With no
    // nexus the label is shown where it already hangs.
    label->GetNode()->SetParent(nexus->GetNode());
    label->GetNode()->SetLocalPosition(kNexusLabelPos);
  }
}

// Each pop-up is closed once, from a copy: closing may change the map. A closed one is gone, so no later message of
// its box is sent to it.
void CloseChildPopups(GameView& view) {
  const List<int> boxes = view.childPopups.Keys();
  for (const int box : boxes) {
    if (const Handle<InGamePopupView> popup = view.childPopups.GetOr(box)) ViewLinks::ClosePopupView(popup);
    view.childPopups.Remove(box);
  }
}

// Every monster still standing shakes, dies and fades with the nexus, one after another.
Routine FadeStandingMonsters(GameView& view) {
  // The monsters are gathered before the first wait, so changes to the map during the pauses can't
  // upset the loop. Inactive or already dead ones are left out.
  List<Handle<MonsterViewer>> standing;
  for (const auto& [id, monster] : view.monsterMap) {
    if (monster && monster->GetNode()->IsActive() && !monster->dead) standing.Add(monster);
  }
  for (const Handle<MonsterViewer>& monster : standing) {
    if (!monster) continue;
    monster->StartShake();
    co_await Seconds(0.05f);
    // The view may disappear during the pause after the shake, so it needs this second test.
    if (!monster) continue;
    if (monster->animViewer) {
      monster->animViewer->PlayDieSound();
      monster->animViewer->Die(1);
    }
    monster->FadeItems(1);
    if (monster->monsterForAnim) Tween::Alpha(monster->monsterForAnim, 0, 1);
    // The clean-up runs a second later, when this routine may be over. The lambda therefore holds
    // its own copy of the handle and tests it.
    view.StartRoutine(ClientUtil::DelayAction(1.0f, [monster] {
      if (!monster) return;
      monster->RemoveAllDynamicResource();
      if (monster->monsterForAnim) monster->monsterForAnim->SetActive(false);
    }));
    // Once set, the monster no longer counts as standing and takes no further turn.
    monster->dead = true;
  }
  // With three monsters the fading takes 3 x 0.05 + 0.5 = 0.65 seconds, less than the one-second
  // clean-up, which so finishes during the next stage. With none standing there is no wait at all.
  if (!standing.Empty()) {
    if (view.userInfo) {
      view.userInfo->UpdateHPWarning();
      if (view.userInfo->monsterSkillView) view.userInfo->monsterSkillView->Apply(false);
    }
    co_await Seconds(0.5f);
  }
}

// The inhibitors still up break one after another.
Routine BreakInhibitors(GameView& view) {
  List<Handle<SpriteAnimation>> inhibitors;
  for (const auto& [index, inhibitor] : view.inhibitorObjs) {
    // An inhibitor that broke earlier has been switched off and is not broken twice.
    if (inhibitor && inhibitor->GetNode()->IsActive()) inhibitors.Add(inhibitor);
  }
  for (const Handle<SpriteAnimation>& inhibitor : inhibitors) {
    if (!inhibitor) continue;
    inhibitor->PlayAnimation("break");
    SpawnBreak(view.inhibitorDestroyEff, inhibitor->GetNode());
    view.StartRoutine(ClientUtil::DelayAction(1.0f, [inhibitor] {
      if (inhibitor) inhibitor->GetNode()->SetActive(false);
    }));
    co_await Seconds(0.05f);
  }
  // Two inhibitors take 0.6 seconds here, and each is hidden one second after its own break,
  // possibly while the nexus is already falling.
  if (!inhibitors.Empty()) co_await Seconds(0.5f);
}

// The nexus breaks with the camera shaking, and is gone.
Routine FallNexus(GameView& view) {
  if (view.nexusHP) view.nexusHP->GetNode()->SetActive(false);
  if (view.nexusObj) {
    view.nexusObj->PlayIdle("break");
    SpawnBreak(view.nexusDestroyEff, view.nexusObj->GetNode());
  }
  for (float remaining = view.nexusShakeDuration; remaining > 0; remaining -= FrameClock::Delta()) {
    view.Send(EPopupMsg::ShakeCamera, {kStrikeShake});
    co_await Seconds(view.nexusShakeTerm);
  }
  // The closing, stronger shake is sent even when the shake duration is zero or the nexus object
  // is missing.
  view.Send(EPopupMsg::ShakeCamera, {kFallShake});
  if (view.nexusObj) view.nexusObj->GetNode()->SetActive(false);
  co_await Seconds(0.6f);
}

}  // namespace

// ---- The nexus and the inhibitors ----

Routine GameView::PvPNexus(Ref<GameMessage> message) {
  const Ref<ExtraComponent> rule = RuleOf(message);
  // Start and update return from inside the switch; only the end breaks out of it and reaches the
  // fall below.
  switch (rule->GetState()) {
    case UpdateState::Start:
      CreateNexus();
      if (message->GetBool("ShowHPWhenStart")) {
        ShowNexusLabel(nexusHP, nexusObj);
        if (nexusHP) nexusHP->SetText(std::to_string(message->Param1));
      }
      co_return;
    case UpdateState::Updated:
      if (nexusHP) {
        // The label may have stayed hidden at the start, so the first update with a positive rule
        // value brings it up. The rule's Param1 decides whether it shows, the message's Param1 is
        // the number written.
        if (!nexusHP->GetNode()->IsActive() && rule->Param1 > 0) ShowNexusLabel(nexusHP, nexusObj);
        nexusHP->SetText(std::to_string(message->Param1));
      }
      co_return;
    case UpdateState::End: break;
  }

  // The nexus falls. Pop-ups go first, then every monster still standing and the inhibitors still up.
  CloseChildPopups(*this);
  // The awaits set the order: monsters, inhibitors, nexus. Starting these together would let the
  // nexus vanish while monsters are still fading.
  co_await FadeStandingMonsters(*this);
  co_await BreakInhibitors(*this);
  co_await FallNexus(*this);
}

Routine GameView::PvPInhibitor(Ref<GameMessage> message) {
  const Ref<ExtraComponent> rule = RuleOf(message);
  // The rule's first parameter is the inhibitor's index, used both to create it and to find it
  // again at its end.
  const int index = ToInt32(rule->Param1);
  switch (rule->GetState()) {
    case UpdateState::Start: CreateInhibitor(index); break;
    case UpdateState::Updated: break;
    case UpdateState::End: {
      const Handle<SpriteAnimation> inhibitor = inhibitorObjs.GetOr(index);
      if (!inhibitor) co_return;
      inhibitor->PlayAnimation("break");
      SpawnBreak(inhibitorDestroyEff, inhibitor->GetNode());
      // The break animation gets a full second before the object is hidden, and the handle is
      // tested again afterwards.
      co_await Seconds(1);
      if (inhibitor) inhibitor->GetNode()->SetActive(false);
      co_await Seconds(0.45f);
      break;
    }
  }
}

// ---- Strikes on the nexus ----

namespace {

// The cards strike one after another, half a flight apart; the routine ends as the last strike lands.
Routine StrikeNexus(Handle<GameView> view, List<int> cardIDs) {
  // Kept from card to card: one whose strike has no MoveEffect waits by the previous flight, or
  // not at all if there was none.
  float flight = 0;
  for (const int id : cardIDs) {
    if (!view) co_return;
    const Handle<CardViewer> card = view->cardMap.GetOr(id);
    // A card no longer on the board is passed over without using up a wait.
    if (!card) continue;
    card->PlayAnimation("skill");
    view->AddEffect("ParticleEffect/PvP_CardEff", card->GetNode(), 1, card->GetNode());
    if (view->nexusAtkPrefab) {
      const Handle<Node> copy = Instantiate(view->nexusAtkPrefab, card->GetNode());
      ClientUtil::InitTransform(copy);
      copy->SetActive(true);
      if (const Handle<MoveEffect> strike = copy->Get<MoveEffect>()) {
        strike->SetGameView(view.As<BattleBoard>());
        // Without a nexus the strike gets an empty target and pivot.
        const Handle<Node> nexus = view->nexusObj ? view->nexusObj->GetNode() : Handle<Node>();
        strike->target = nexus;
        strike->particlePivot = nexus;
        // The finish callback may come after the view is gone, so it checks its own handle before
        // shaking the camera.
        strike->onFinish = [view] {
          if (view) view->Send(EPopupMsg::ShakeCamera, {kStrikeShake});
        };
        flight = strike->effectMoveDuration;
      }
    }
    co_await Seconds(flight * 0.5f);
  }
  co_await Seconds(flight * 0.5f);
}

}  // namespace

Routine GameView::PvPDamageNexus(Ref<GameMessage> message) {
  co_await StrikeNexus(Handle<GameView>(this), message->Get<List<int>>("CardIDs"));
}

Routine GameView::PvPDamageTest() {
  if (!nexusObj) co_return;
  List<int> field;
  // Empty places on the field are dropped, and the remaining cards strike just as they would for a
  // message.
  for (const int id : master->battleStatus->field) {
    if (id != kNoCard) field.Add(id);
  }
  co_await StrikeNexus(Handle<GameView>(this), field);
}

// Plays the fall of the nexus alone, leaving monsters, inhibitors and pop-ups as they are, and
// sets it up again in its standing pose after a second.
Routine GameView::NexusEndTest() {
  if (!nexusObj) co_return;
  nexusObj->PlayIdle("break");
  SpawnBreak(nexusDestroyEff, nexusObj->GetNode());
  for (float remaining = nexusShakeDuration; remaining > 0; remaining -= FrameClock::Delta()) {
    Send(EPopupMsg::ShakeCamera, {0.01f});
    co_await Seconds(nexusShakeTerm);
  }
  if (nexusObj) nexusObj->GetNode()->SetActive(false);
  Send(EPopupMsg::ShakeCamera, {kFallShake});
  co_await Seconds(1);
  if (!nexusObj) co_return;
  nexusObj->GetNode()->SetActive(true);
  nexusObj->PlayIdle("stand");
}

// ---- Monsters between the two boards ----

Routine GameView::PvPMonPass(Ref<GameMessage> message) {
  const auto info = message->Get<Ref<MonsterInfo>>("MonsterInfo");
  const Handle<MonsterViewer> monster = monsterMap.GetOr(info->ID);
  // With no view on this board there is no node to hand over, so nothing is sent.
  if (!monster) co_return;
  if (message->Param1 > 0) monster->OverKill();
  Send(EPopupMsg::PvPMonPass, {info, monster->GetNode()});
}

Routine GameView::PvPMonArrive(Ref<GameMessage> message) {
  // The middle of the gap the monster enters: half a slot out at either end of the row.
  const Vec3 before = GetMonsterPos(message->Param1 - 1, message->Param2);
  const Vec3 after = GetMonsterPos(message->Param1, message->Param2);
  Send(EPopupMsg::PvPMonArrive, {monsterPos, (before + after) * 0.5f});
  co_await Seconds(0.3f);
}

Routine GameView::PvPMonArriveTooMany(Ref<GameMessage> message) {
  // Sends the position of the slot itself, not the middle of a gap as an ordinary arrival does.
  Send(EPopupMsg::PvPMonArriveTooMuch, {monsterPos, GetMonsterPos(message->Param1, message->Param2)});
  co_await Seconds(0.3f);
  if (const Handle<MonsterViewer> chosen = monsterMap.GetOr(message->TargetMonID)) {
    AddEffect(chosen->GetNode(), "ParticleEffect/PvP_MonLvUpEff", 1);
  }
  // The merge, or the chosen monster's death and the arrival, are played here and not again by the message loop.
  List<RoutineHandle> besides;
  // Walks a copy of the list, so a change to the message's children during the waits can't disturb
  // the loop.
  for (const Ref<GameMessage>& child : List<Ref<GameMessage>>(message->children)) {
    if (!child) continue;
    // Children that can run side by side start 0.1 seconds apart and are collected; any other
    // child is awaited before the next begins.
    if (IsParallelizable(child)) {
      besides.Add(StartRoutine(HandleMessage(child)));
      co_await Seconds(0.1f);
    } else {
      co_await StartRoutine(HandleMessage(child));
    }
  }
  // The collected routines must end before the list is cleared and this message counts as played.
  for (const RoutineHandle& running : besides) co_await running;
  message->children.Clear();
}

Routine GameView::PvPMerge(Ref<GameMessage> message) {
  const auto info = message->Get<Ref<MonsterInfo>>("MonsterInfo");
  if (const Handle<MonsterViewer> monster = monsterMap.GetOr(info->ID)) {
    // The new data goes in first, so the refreshes that follow work with the merged monster and
    // not the former one.
    monster->SetMonsterInfo(info);
    monster->UpdateInfo(false);
    monster->UpdateExtraInfo();
    monster->UpdateAtb();
    monster->UpdateScale();
    monster->UpdateShieldIcon();
  }
  // Runs by ID even when the monster has no view here, as do the skill refresh and the wait.
  UpdateTaunt(info->ID, true, 0.2f);
  if (userInfo && userInfo->monsterSkillView) userInfo->monsterSkillView->Apply(false);
  co_await Seconds(0.35f);
}

// ---- Turns ----

Routine GameView::OnMyTurn(Ref<GameMessage> message) {
  // The father gets this view together with the user's ID, so it can tell which of the screens
  // sent the turn message. The one-second wait holds back what follows here.
  SendToFather(EPopupMsg::PvPTurnPassed, {Handle<GameView>(this), master->User()->objectId});
  co_await Seconds(1);
}

Routine GameView::OnOpponentDie(Ref<GameMessage> message) {
  // The ID sent is that of this screen's own user, not of the opponent who died.
  SendToFather(EPopupMsg::PvPOpponentDie, {master->User()->objectId});
  co_await Seconds(1);
}
