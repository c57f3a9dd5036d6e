// Artifacts found during a battle, which join the artifact panel behind the bag button, and two card magics with a
// presentation of their own: a blessing that strengthens a card in place, and marks that send an effect flying from the
// caster to each target.
#include "base/text.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/card_info_in_battle.h"
#include "battle/model/game_message.h"
#include "battle/model/skill.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/widgets/artifact_panel.h"
#include "battle/view/widgets/card_viewer.h"
#include "battle/view/widgets/move_effect.h"
#include "battle/view/widgets/widget_support.h"
#include "data/master/master_artifact.h"
#include "data/master/master_table.h"
#include "platform/scene/tween.h"
#include "ui/widgets/runes/rune_board.h"

namespace {

const GameView::RoutineRows rows{
    {MessageType::AddArtifact, &GameView::AddArtifact},
    {MessageType::AddArtifactByRune, &GameView::AddArtifactByRune},
    {MessageType::UseArtifactBag, &GameView::UseArtifactBag},
    {MessageType::OdinBless, &GameView::OdinBless},
    {MessageType::Rapunzel, &GameView::Rapunzel},
};

// Lab artifacts are found by their id, which is their place in the table.
Ref<MasterLabArtifact> LabArtifact(int id) { return MasterTable::Instance().MasterLabArtifact.GetOr(id); }

bool IsSet(const std::string& effect) { return !effect.empty() && !Text::EqualsIgnoreCase(effect, "none"); }

}  // namespace

Routine GameView::AddArtifact(Ref<GameMessage> message) {
  const Ref<MasterLabArtifact> artifact = LabArtifact(message->GetInt("AddedArtifactID"));
  if (artifact && artifactPanel) {
    const Vec3 from = artifactBagBtn ? artifactBagBtn->WorldPosition() : Vec3{};
    artifactPanel->AddArtifact(artifact, from, master->battleStatus->ComfortRatio);
  }
  co_await NextFrame();
}

Routine GameView::AddArtifactByRune(Ref<GameMessage> message) {
  if (!LabArtifact(message->Param1)) co_return;
  // The rune board turns into the bag.
  if (runeBoard && changeArtifactBoardEff) {
    const Handle<Node> board = runeBoard->GetNode();
    const Handle<Node> effect = Instantiate(changeArtifactBoardEff, board);
    ClientUtil::InitTransform(effect);
    effect->SetActive(true);
    effect->SetParent(board->Parent());
  }
  co_await Seconds(1.2f);
  if (runeBoard) runeBoard->GetNode()->SetActive(false);
  if (artifactBagBtn) {
    artifactBagBtn->SetLocalScale(0.5f);
    Tween::Scale(artifactBagBtn, 1, 0.4f).Eased(Ease::OutSine);
    artifactBagBtn->SetLocalEuler({0, 0, 240});
    Tween::RotateBy(artifactBagBtn, {0, 0, -240}, 0.4f).Eased(Ease::OutSine);  // back the way it turned
  }
  if (!master->Replaying) SendToFather(EPopupMsg::AddQuestCount, {"UseArtifactByRune", "", 1});
}

Routine GameView::UseArtifactBag(Ref<GameMessage> message) {
  if (artifactBagBtn) artifactBagBtn->SetActive(true);
  co_return;
}

Routine GameView::OdinBless(Ref<GameMessage> message) {
  co_await Seconds(0.15f);
  const auto card = message->Get<Ref<CardInfoInBattle>>("BuffedCard");
  if (const Handle<CardViewer> view = cardMap.GetOr(card->ID)) {
    AddEffect(view->GetNode(), "ParticleEffect/OdinWarrior", 1);
    // The view keeps its own copy, so the routines after this one never touch the message's.
    view->ApplyCardInfoInBattle(*master, Clone(card), CardViewer::StatAniType::GoToBetter, -1);
  }
  co_await Seconds(0.25f);
}

Routine GameView::Rapunzel(Ref<GameMessage> message) {
  const auto targets = message->Get<List<int>>("TargetCards");
  const auto skill = message->Get<Ref<Skill>>("Skill");
  const Handle<CardViewer> caster = cardMap.GetOr(skill->CasterCardID);

  // The marks: the skill's particle that is pinned to its targets.
  const List<std::string> particles = Text::Split(skill->Particle, ',');
  const int pinned = Text::Split(skill->ParticlePivot, ',').IndexOf("TargetCards");
  if (pinned >= 0) {
    for (const int id : targets) {
      const Handle<CardViewer> target = cardMap.GetOr(id);
      if (target && pinned < particles.Count()) AddEffect(target->GetNode(), particles[pinned], 1);
    }
    co_await Seconds(delayForLockOn);
  }

  // Then one flight from the caster to each target.
  float flight = 0;
  if (IsSet(skill->AttackParticle) && caster) {
    for (const int id : targets) {
      const Handle<Node> shot = AddEffect(caster->GetNode(), skill->AttackParticle, 1);
      if (!shot) continue;
      const Handle<MoveEffect> mover = shot->Get<MoveEffect>();
      const Handle<CardViewer> target = cardMap.GetOr(id);
      if (!mover || !target) continue;
      mover->SetGameView(Handle<GameView>(this).As<BattleBoard>());
      mover->target = target->GetNode();
      mover->particlePivot = target->GetNode();
      flight = mover->effectMoveDuration;
    }
  }
  if (flight > 0) co_await Seconds(flight);
}
