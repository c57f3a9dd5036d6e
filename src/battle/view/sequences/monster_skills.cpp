// Monsters using their skills: the older kind chosen by a type, with its speech, motion, toast, effect and finish; and
// the steps of the newer skills, each one message: a toast, a line of speech, a clip, a new idle clip, body parts
// shown, hidden or scaled.
#include "battle/engine/game_master.h"
#include "battle/model/game_message.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/rules/monsters/monster_skill.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/scene/routine_rows.h"
#include "battle/view/widgets/monster_viewer.h"
#include "core/local_text.h"
#include "data/master/master_monster_skill.h"
#include "data/master/master_table.h"
#include "platform/render/renderers.h"
#include "platform/scene/easing.h"
#include "platform/scene/tween.h"
#include "ui/framework/characters/sprite_animation.h"
#include "ui/widgets/boxes/talk_balloon.h"

namespace {

constexpr float kToastHeight = 250;
constexpr float kSkillEffectSeconds = 2.5f;
constexpr float kPartFadeSeconds = 0.5f;
constexpr float kTauntSpeed = 0.2f;

bool Names(const std::string& text) { return !text.empty() && text != "None"; }

bool IsRetreat(SkillType type) {
  return type == SkillType::Retreat || type == SkillType::RetreatToNextStage || type == SkillType::RetreatAll;
}

// A balloon holds the battle while it is on the board; it goes by itself.
bool Shown(const Handle<TalkBalloon>& balloon) { return balloon && balloon->GetNode()->IsActive(); }

// Every other monster of "Others" that is still in play takes its new record and shows the buff.
void BuffOthers(GameView& view, int userID, const Ref<GameMessage>& message, SkillType buff, bool shield) {
  for (const Ref<MonsterInfo> other : message->Get<List<Ref<MonsterInfo>>>("Others")) {
    if (!other || other->treated || other->ID == userID) continue;
    const Handle<MonsterViewer> shown = view.monsterMap.GetOr(other->ID);
    if (!shown) continue;
    shown->SetMonsterInfo(other);
    shown->UpdateInfo(false);
    if (shield) shown->UpdateShieldIcon();
    shown->MakeBuffEffect(buff);
  }
}

// The monster's own motion for the skill: a first clip and the one it goes on to, or a single clip.
void PlaySkillMotion(const Handle<MonsterViewer>& view, const MasterMonsterSkill& skill) {
  const List<std::string> clips = Text::Split(skill.Motion, ',');
  const Handle<SpriteAnimation> figure = view->animViewer;
  if (figure && clips.Count() >= 2) figure->PlayAnimationThen(clips[0], clips[1]);
  if (figure && clips.Count() == 1) figure->PlayAnimation(clips[0]);
  view->RemoveChargeEff();
}

void BurstSkillParticle(GameView& screen, const Handle<MonsterViewer>& view, const MasterMonsterSkill& skill,
                        SkillType type) {
  if (const Handle<Node> effect = screen.AddEffect(view->particlePivot, skill.Particle, 1)) {
    // The smoke of a retreat stays where the monster stood.
    if (IsRetreat(type)) effect->SetParent(screen.GetNode(), Keep::WorldPose);
    DestroyAfter(effect, kSkillEffectSeconds);
  }
}

bool ActsOnOthers(SkillType type) {
  return type == SkillType::HealOthers || type == SkillType::FuryOthers || type == SkillType::IncreaseDefOthers;
}

// What a skill on the monster itself shows once it has landed.
void ShowSkillOnItself(GameView& screen, int id, const Handle<MonsterViewer>& view, const MasterMonsterSkill& skill,
                       SkillType type, bool stunned) {
  switch (type) {
    case SkillType::Taunt:
      if (view->animViewer && view->animViewer->HasAnim("skill")) {
        view->animViewer->PlayAnimation("skill");
      } else if (view->animViewer) {
        view->animViewer->PlayAttackSound();
      }
      screen.UpdateTaunt(id, true, kTauntSpeed);
      break;
    case SkillType::BackOff: screen.UpdateTaunt(id, true, kTauntSpeed); break;
    case SkillType::Fury:
      screen.AddStringEffect(view->GetNode(), "IncreaseAtk", 0.2f,
                             screen.GetStringEffectValue("CODE_AP", skill.Param1, skill.Param2));
      break;
    case SkillType::IncreaseDef:
      screen.AddStringEffect(view->GetNode(), "IncreaseDef", 0.2f,
                             screen.GetStringEffectValue("LABEL_DEFENCE", skill.Param1, skill.Param2));
      break;
    case SkillType::Haste: view->UpdateTTAGauge(); break;
    case SkillType::FuryRepeat:
      if (stunned || view->currentTurnToAtk < view->Monster()->TurnToAtk) {
        view->MakeBuffEffect(SkillType::FuryRepeat);
        screen.AddStringEffect(view->GetNode(), "IncreaseAtkDouble", 0);
      }
      break;
    case SkillType::CycleAtb:
    case SkillType::ChangeAtbRandom: view->UpdateAtb(); break;
    default: break;
  }
}

Routine MonsterSkill(GameView& screen, Ref<GameMessage> message) {
  const int id = message->TargetMonID;
  const Handle<MonsterViewer> view = screen.monsterMap.GetOr(id);
  if (!view) co_return;
  const bool refreshed = message->Has("MonsterInfo");
  // A skill that answers a hit before it lands is recorded before the hit, yet plays below it: the view already holds
  // the hit's later record, which takes in what the skill did, and must not roll its hit points back.
  if (refreshed) {
    const auto record = message->Get<Ref<MonsterInfo>>("MonsterInfo");
    if (record->HitCount >= view->Monster()->HitCount) view->SetMonsterInfo(record);
  }
  const bool stunned = view->Monster()->HasDebuff(DebuffType::Stun) > 0;
  const Ref<MasterMonsterSkill> skill = MasterTable::Instance().MasterMonsterSkill[message->Param1];
  const SkillType type = skill->getSkillType();
  const auto toast = [&] { screen.SendToFather(EPopupMsg::RequireToastMsg, {skill->GetName(), kToastHeight}); };

  // The wind-up: the monster speaks, moves, names its skill and bursts its particle.
  if (Names(skill->Talk)) {
    const Handle<TalkBalloon> balloon = screen.AddTalk(view->GetNode(), {skill->Talk}, -1, 0.9f, 10, 50);
    while (Shown(balloon)) co_await NextFrame();
  }
  if (Names(skill->Motion)) PlaySkillMotion(view, *skill);
  if (skill->ShowToast) {
    toast();
    co_await Seconds(0.5f);
  }
  if (Names(skill->Particle)) BurstSkillParticle(screen, view, *skill, type);
  co_await Seconds(skill->Delay);
  if (refreshed) view->UpdateInfo(false);

  // The skill lands.
  if (!ActsOnOthers(type)) {
    ShowSkillOnItself(screen, id, view, *skill, type, stunned);
    co_return;
  }
  co_await Seconds(0.5f);
  toast();
  if (type == SkillType::FuryOthers) BuffOthers(screen, id, message, SkillType::Fury, false);
  if (type == SkillType::IncreaseDefOthers) BuffOthers(screen, id, message, SkillType::IncreaseDef, true);
}

Routine MonsterSkillToast(GameView& screen, Ref<GameMessage> message) {
  const auto skill = message->Get<Ref<::MonsterSkill>>("MonsterSkill");
  screen.SendToFather(EPopupMsg::RequireToastMsg, {skill->GetName(), kToastHeight});
  co_return;
}

Routine MonsterTalk(GameView& screen, Ref<GameMessage> message) {
  const Handle<MonsterViewer> view = screen.monsterMap[message->TargetMonID];
  const std::string talk = message->GetString("Talk", "");
  if (talk.empty()) co_return;
  const Handle<TalkBalloon> balloon =
      screen.AddTalk(view->GetNode(), {talk}, message->GetFloat("Duration"), message->GetFloat("Scale"),
                     message->GetFloat("PosX"), message->GetFloat("PosY"));
  while (Shown(balloon)) co_await NextFrame();
}

Routine MonsterPlayAnimation(GameView& screen, Ref<GameMessage> message) {
  const Handle<MonsterViewer> view = screen.monsterMap[message->TargetMonID];
  if (message->Has("ClipName") && view->animViewer) {
    view->animViewer->PlayAnimation(message->GetString("ClipName"), false, message->GetString("NextIdleClipName", ""));
  }
  if (message->Has("Delay")) co_await Seconds(message->GetFloat("Delay"));
}

Routine ChangeMonsterIdleAnim(GameView& screen, Ref<GameMessage> message) {
  const Handle<MonsterViewer> view = screen.monsterMap[message->TargetMonID];
  const std::string idle = message->GetString("IdleName");
  if (message->Has("Particle")) screen.AddEffect(view->GetNode(), message->GetString("Particle"), 1);
  if (view->animViewer) view->animViewer->PlayIdle(idle);
  co_await Seconds(0.1f);
}

Routine SetActiveMonAniParts(GameView& screen, Ref<GameMessage> message) {
  const Handle<MonsterViewer> view = screen.monsterMap[message->TargetMonID];
  const auto parts = message->Get<List<std::string>>("PartsList");
  const int limit = message->GetInt("LimitIndex");
  const bool active = message->GetBool("Active");
  if (!view->animViewer) co_return;
  const Handle<Node> figure = view->animViewer->GetNode();
  for (int i = 0; i < parts.Count(); ++i) {
    const Handle<Node> part = figure->Find(parts[i]);
    if (!part) continue;
    const bool wanted = i < limit ? active : !active;
    if (part->IsActive() == wanted) continue;
    if (!wanted) {
      for (const Handle<SpriteRenderer> renderer : part->GetAllInChildren<SpriteRenderer>()) {
        renderer->SetAlpha(1);
        Tween::Alpha(renderer, 0, kPartFadeSeconds);
      }
    }
    screen.After(kPartFadeSeconds, [part, wanted] {
      if (!part) return;
      part->SetActive(wanted);
      // A part that faded out on an earlier hiding comes back opaque.
      if (!wanted) return;
      for (const Handle<SpriteRenderer> renderer : part->GetAllInChildren<SpriteRenderer>(Search::WithInactive)) {
        renderer->SetAlpha(1);
      }
    });
  }
  co_return;
}

Routine MonsterPartsScaleTween(GameView& screen, Ref<GameMessage> message) {
  const Handle<MonsterViewer> view = screen.monsterMap[message->TargetMonID];
  const float scale = message->GetFloat("Scale");
  const std::string path = message->GetString("PartsName");
  // A name outside the easing set moves at an even pace.
  const Ease ease = EaseByName(message->GetString("EaseType", "linear")).value_or(Ease::Linear);
  const Handle<Node> part = view->animViewer ? view->animViewer->GetNode()->Find(path) : Handle<Node>();
  if (!part) co_return;
  Tween::Scale(part, Vec3{scale, scale, scale}, message->GetFloat("Duration")).Eased(ease);
  co_await Seconds(message->GetFloat("Delay"));
}

const RoutineRows rows{
    {MessageType::MonsterSkill, &GameView::Play<&MonsterSkill>},
    {MessageType::MonsterSkillToast, &GameView::Play<&MonsterSkillToast>},
    {MessageType::MonsterTalk, &GameView::Play<&MonsterTalk>},
    {MessageType::MonsterPlayAnimation, &GameView::Play<&MonsterPlayAnimation>},
    {MessageType::ChangeMonsterIdleAnim, &GameView::Play<&ChangeMonsterIdleAnim>},
    {MessageType::SetActiveMonAniParts, &GameView::Play<&SetActiveMonAniParts>},
    {MessageType::MonsterPartsScaleTween, &GameView::Play<&MonsterPartsScaleTween>},
};

}  // namespace
