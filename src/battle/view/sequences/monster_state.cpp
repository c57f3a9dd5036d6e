// What happens to a monster between its actions: it dies, takes a debuff, counts down its life, heals, changes its
// stats or its looks, regenerates, gains or loses a body item, or is hidden.
#include "base/numbers.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/cc_clonable.h"
#include "battle/model/game_message.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/rules/monsters/monster_skill.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/scene/routine_rows.h"
#include "battle/view/widgets/monster_item.h"
#include "battle/view/widgets/monster_skill_view.h"
#include "battle/view/widgets/monster_viewer.h"
#include "battle/view/widgets/user_info_viewer.h"
#include "core/services/node_util.h"
#include "platform/scene/tween.h"
#include "platform/widgets/label.h"
#include "ui/framework/characters/character_manager.h"
#include "ui/framework/characters/sprite_animation.h"

namespace {

constexpr float kDeathFade = 1;
// Goes where AddNumEffect takes a damage type; being negative, it cannot be mistaken for an
// attribute, which are 0 to 2.
constexpr int kHealKind = -2;
constexpr float kForcedTauntSpeed = 0.35f;
constexpr float kTauntSpeed = 0.2f;

// Does nothing while the user panel or its skill view does not exist.
void RefreshSkillPanel(const GameView& view) {
  if (view.userInfo && view.userInfo->monsterSkillView) view.userInfo->monsterSkillView->Apply(false);
}

// Events count the true values, before the comfort ratio scaled them down for the board.
int Counted(const GameView& view, double value) { return ToInt32(view.master->battleStatus->ComfortRatio * value); }

// Starts the death and returns without waiting for the fade, so later messages play while the
// monster is still vanishing. Removal from the map and destruction happen in the delayed step.
Routine MonsterDead(GameView& screen, Ref<GameMessage> message) {
  const int id = message->TargetMonID;
  const Handle<MonsterViewer> view = screen.monsterMap[id];
  // A repeated death message for the same view only refreshes the skill panel; the fade, the
  // removal and the quest events happen once.
  if (!view->dead) {
    // Only the presence of these keys counts: the engine writes them false as well.
    const float fade = message->Has("Immediately") ? 0 : kDeathFade;
    if (view->animViewer) view->animViewer->Die(fade);
    view->FadeItems(kDeathFade);
    Tween::Alpha(view->GetNode(), 0, fade);
    // Runs after the fade, when the view may already be gone, hence the check on the captured
    // handle. The map entry is compared with this view before removal because the ID may have been
    // taken over in the meantime.
    screen.After(fade, [&screen, id, view] {
      if (!view) return;
      view->RemoveAllDynamicResource();
      view->GetNode()->SetActive(false);
      // A monster that came back under this id meanwhile keeps its place.
      if (screen.monsterMap.GetOr(id) == view) screen.monsterMap.Remove(id);
      // The figure hangs below the monster's node, so it must be handed back to the manager before
      // that node is destroyed, or it would be destroyed with it.
      if (view->animViewer) CharacterManager::Instance()->TakeBack(view->animViewer);
      // The first-target mark rides on its monster; it must not go down with it.
      if (screen.firstTargetMark && screen.firstTargetMark->Parent() == view->GetNode()) {
        screen.firstTargetMark->SetParent(screen.uiRoot);
        screen.firstTargetMark->SetActive(false);
      }
      Destroy(view->GetNode());
    });
    // Set at once and not after the fade, so that a second death message arriving within that
    // second is already recognised. The HP warning is updated after it and sees the monster as
    // dead.
    view->dead = true;
    if (screen.userInfo) screen.userInfo->UpdateHPWarning();
    // Kills by the monster itself or by another monster raise no event. A monster with Regen
    // raises two: the general kill and its own.
    if (!message->Has("Suicide") && !message->Has("DiedByMonster")) {
      screen.OnEvent("KillMonster", 1, 1, view->MakeMonsterConditionStr());
      const Ref<MonsterInfo> monster = view->Monster();
      if (monster->HasSkill(SkillType::Regen))
        screen.OnEvent("KillRegenMonster", 1, 1, ToText(monster->MasterMonsterID));
    }
  }
  RefreshSkillPanel(screen);
  co_return;
}

Routine MonsterDebuffed(GameView& screen, Ref<GameMessage> message) {
  const int id = message->GetInt("MonID");
  const Handle<MonsterViewer> view = screen.monsterMap[id];
  // The record is taken even when UpdateNow is false; then nothing is redrawn here and only the
  // two events at the end follow.
  view->SetMonsterInfo(message->Get<Ref<MonsterInfo>>("MonsterInfo"));
  if (message->GetBool("UpdateNow")) {
    view->UpdateInfo(false);
    const bool forced = message->GetBool("ForceTaunt");
    view->UpdateDebuffEff();
    if (message->Has("AttackParticle")) {
      // A forced taunt moves the monster forward; its effect stays behind where it was struck.
      const Handle<Node> parent = forced && view->moveForTaunt ? view->moveForTaunt->Parent() : view->particlePivot;
      screen.AddEffect(view->particlePivot, parent, message->GetString("AttackParticle"), 1);
      if (message->Has("DelayAfterAttackParticle")) co_await Seconds(message->GetFloat("DelayAfterAttackParticle"));
    }
    if (forced) {
      // The flinch comes first and the move 0.05 seconds later, so the monster is seen being
      // struck before it is pulled forward. With a particle delay of 0.5, the move starts after
      // 0.5 + 0.2 + 0.05 = 0.75 seconds.
      co_await Seconds(0.2f);
      if (view->animViewer && view->animViewer->HasAnim("damage")) view->animViewer->PlayAnimation("damage");
      co_await Seconds(0.05f);
      screen.UpdateTaunt(id, true, kForcedTauntSpeed);
      // Brings the figure back to standing, since the flinch above was started without a clip to
      // follow it.
      if (view->animViewer) view->animViewer->PlayAnimation("stand", true);
    } else {
      screen.UpdateTaunt(id, true, kTauntSpeed);
    }
  }
  // Both events are raised whatever UpdateNow says, but after any pauses above. The value passes
  // through text, so its stored type does not matter: a DecAtk of 40 at a ComfortRatio of 10 is
  // counted as 400.
  screen.OnEvent("DecAtk", Counted(screen, Text::ParseInt(ToText(message->Get("DecAtk")))), 0, "");
  screen.OnEvent("DecDef", Counted(screen, Text::ParseInt(ToText(message->Get("DecDef")))), 0, "");
}

Routine MonsterLifeChanged(GameView& screen, Ref<GameMessage> message) {
  const Handle<Label> life = screen.monsterMap[message->TargetMonID]->lifeTime;
  life->SetText(ToText(message->Param1));
  // Any count other than zero ends here, without holding up the battle.
  if (message->Param1 != 0) co_return;
  // Its last turn: the count blinks white and red, and stays red.
  for (int i = 0; i < 10; ++i) {
    // Even steps are white and odd ones red, so the tenth, with i = 9, leaves it red. The blinking
    // takes 10 * 0.05 = 0.5 seconds, and with the pause after it 0.75.
    life->SetColor(i % 2 == 0 ? Color{1, 1, 1, 1} : Color{1, 0, 0, 1});
    co_await Seconds(0.05f);
  }
  co_await Seconds(0.25f);
}

Routine MonsterRecoverHP(GameView& screen, Ref<GameMessage> message) {
  const Handle<MonsterViewer> view = screen.monsterMap[message->TargetMonID];
  // Started without waiting, so the number rolls while the record and the bars below are already
  // being updated.
  screen.StartRoutine(screen.AddNumEffect(view->GetNode(), message->GetInt64("Recover"),
                                          message->GetInt64("RealRecover"), 0, false, kHealKind, Vec3{0, 0, 0}));
  view->SetMonsterInfo(message->Get<Ref<MonsterInfo>>("MonsterInfo"));
  view->UpdateInfo(false);
  if (message->Has("SkillType")) view->MakeBuffEffect(message->Get<SkillType>("SkillType"));
  co_return;
}

// Changes single values in the record that the view already holds, instead of replacing it as
// SetMonsterInfo does. A key that the message lacks leaves its value as it was.
Routine MonsterStatChanged(GameView& screen, Ref<GameMessage> message) {
  const double ratio = message->GetDouble("Ratio", 0);
  const auto fixed = static_cast<double>(message->GetInt64("Fixed", 0));
  // With neither a ratio nor a fixed amount there is no change to announce: the values are set,
  // but no text rises from the monster.
  const bool plain = ratio == 0 && fixed == 0;
  const Handle<MonsterViewer> view = screen.monsterMap[message->TargetMonID];
  const Ref<MonsterInfo> shown = view->Monster();
  float delay = 0.2f;

  if (message->Has("Attack")) {
    shown->attack = Text::ParseInt64(ToText(message->Get("Attack")));
    if (!plain) {
      screen.AddStringEffect(view->GetNode(), "IncreaseAtk", delay,
                             screen.GetStringEffectValue("CODE_AP", ratio, fixed));
      // Keeps the two texts apart when attack and health change together: the attack text comes at
      // 0.2 seconds and the health text at 0.6. Health alone comes at 0.2.
      delay = 0.6f;
    }
  }
  if (message->Has("Health")) {
    shown->health = message->GetInt64("Health");
    if (!plain)
      screen.AddStringEffect(view->GetNode(), "IncreaseHP", delay,
                             screen.GetStringEffectValue("LABEL_MAX_HP", ratio, fixed));
  }
  if (message->Has("AttackDelta")) shown->AttackDelta = message->GetDouble("AttackDelta");
  if (message->Has("HealthDelta")) shown->HealthDelta = message->GetDouble("HealthDelta");
  // The current hit points and the turns left are kept by the view itself, while the other values
  // belong to the record.
  if (message->Has("CurrentHP")) view->currentHP = message->GetInt64("CurrentHP");
  // Must come before TurnToAtk, whose branch redraws the gauge, so that the redraw finds both
  // numbers up to date.
  if (message->Has("CurrentTurnToAtk")) view->currentTurnToAtk = message->GetInt("CurrentTurnToAtk");
  if (message->Has("TurnToAtk")) {
    shown->TurnToAtk = message->GetInt("TurnToAtk");
    view->UpdateTTAGauge();
  }
  if (message->Has("Defence")) shown->defence = message->GetInt("Defence");
  if (message->Has("DamageGaugeValue")) shown->damageGaugeValue = message->GetInt64("DamageGaugeValue");
  if (message->Has("DodgeCount")) shown->dodgeCount = message->GetInt("DodgeCount");
  // One redraw after all the fields are set, so no half-changed state is drawn.
  view->UpdateInfo(true);
  co_return;
}

Routine MonsterTransform(GameView& screen, Ref<GameMessage> message) {
  const Handle<MonsterViewer> view = screen.monsterMap[message->TargetMonID];
  const std::string img = message->GetString("Img");
  view->Monster()->Img = img;
  const Handle<SpriteAnimation> old = view->animViewer;
  // The new figure is made before the old one is touched, so a failure can still leave the old one
  // in place.
  const Handle<SpriteAnimation> figure = CharacterManager::Instance()->CreateCharacter(img, false);
  if (!figure) {
    // A look that the game lacks leaves the monster as it was.
    Log::Warning("A monster turned into {0}, which has no figure", img);
    co_return;
  }
  // Taken from the old figure while it still exists, so that the new one is drawn at the same
  // level among the other monsters.
  if (old) figure->SetSort(old->minSortOrder);
  const Handle<Node> node = figure->GetNode();
  node->SetLayerWithChildren(view->GetNode()->Layer());
  figure->PlayIdle("stand");
  node->SetParent(view->imageRoot);
  // The reset has to follow SetParent: it places the figure at the origin of imageRoot, not of
  // whatever parent it had before.
  ClientUtil::InitTransform(node);
  // The old figure is spent, not pooled: it may carry the transformation's traces.
  if (old) Destroy(old->GetNode());
  // UpdateAtb comes after this assignment, so that it works with the new figure and not the
  // destroyed one.
  view->animViewer = figure;
  view->UpdateAtb();
  co_return;
}

// The monster is found by the ID inside the carried record; TargetMonID is not used here.
Routine Regen(GameView& screen, Ref<GameMessage> message) {
  const auto monster = message->Get<Ref<MonsterInfo>>("MonsterInfo");
  const Handle<MonsterViewer> view = screen.monsterMap[monster->ID];
  view->SetMonsterInfo(monster);
  view->UpdateInfo(false);
  screen.UpdateTurnText(-1);
  co_return;
}

Routine AddMonsterItem(GameView& screen, Ref<GameMessage> message) {
  const Handle<MonsterViewer> view = screen.monsterMap[message->TargetMonID];
  // The clone separates the view from the message's item, so later changes to one do not reach the
  // other. The same clone goes into the record's list and to the item on screen.
  const auto item = Clone(message->Get<Ref<MonsterItemInfo>>("ItemInfo"));
  view->Monster()->MonsterItems.Add(item);
  // AddItem can come back empty, and then there is no start animation to play.
  if (const Handle<MonsterItem> made = view->AddItem(item)) made->PlayStartAnim();
  co_return;
}

Routine RemoveMonsterItem(GameView& screen, Ref<GameMessage> message) {
  const Handle<MonsterViewer> view = screen.monsterMap[message->TargetMonID];
  const int itemID = message->GetInt("ItemID");
  // A reference, so the removal below changes the monster's own record and not a copy.
  List<Ref<MonsterItemInfo>>& items = view->Monster()->MonsterItems;
  // Empty entries are passed over and the first match is taken; the index is negative when the
  // record has no such item. The view is told to remove the item in either case.
  const int index = items.FindIndex([itemID](const Ref<MonsterItemInfo>& item) { return item && item->ID == itemID; });
  if (index >= 0) items.RemoveAt(index);
  view->RemoveItem(itemID);
  co_return;
}

// Only the node is switched off; the monster stays in monsterMap with its record. ForceDamage
// relies on this: it still finds the hidden monster and updates its record without showing a hit.
Routine HideMonster(GameView& screen, Ref<GameMessage> message) {
  screen.monsterMap[message->TargetMonID]->GetNode()->SetActive(false);
  co_return;
}

const RoutineRows rows{
    {MessageType::MonsterDead, &GameView::Play<&MonsterDead>},
    {MessageType::MonsterDebuffed, &GameView::Play<&MonsterDebuffed>},
    {MessageType::MonsterLifeChanged, &GameView::Play<&MonsterLifeChanged>},
    {MessageType::MonsterRecoverHP, &GameView::Play<&MonsterRecoverHP>},
    {MessageType::MonsterStatChanged, &GameView::Play<&MonsterStatChanged>},
    {MessageType::MonsterTransform, &GameView::Play<&MonsterTransform>},
    {MessageType::Regen, &GameView::Play<&Regen>},
    {MessageType::AddMonsterItem, &GameView::Play<&AddMonsterItem>},
    {MessageType::RemoveMonsterItem, &GameView::Play<&RemoveMonsterItem>},
    {MessageType::HideMonster, &GameView::Play<&HideMonster>},
};

}  // namespace
