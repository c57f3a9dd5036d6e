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
#include "battle/view/scene/routine_rows.h"
#include "battle/view/widgets/artifact_panel.h"
#include "battle/view/widgets/card_viewer.h"
#include "battle/view/widgets/move_effect.h"
#include "battle/view/widgets/widget_support.h"
#include "data/master/master_artifact.h"
#include "data/master/master_table.h"
#include "platform/scene/tween.h"
#include "ui/widgets/runes/rune_board.h"

namespace {

// Lab artifacts are found by their id, which is their place in the table.
Ref<MasterLabArtifact> LabArtifact(int id) { return MasterTable::Instance().MasterLabArtifact.GetOr(id); }

bool IsSet(const std::string& effect) { return !effect.empty() && !Text::EqualsIgnoreCase(effect, "none"); }

Routine AddArtifact(GameView& screen, Ref<GameMessage> message) {
  const Ref<MasterLabArtifact> artifact = LabArtifact(message->GetInt("AddedArtifactID"));
  if (artifact && screen.artifactPanel) {
    const Vec3 from = screen.artifactBagBtn ? screen.artifactBagBtn->WorldPosition() : Vec3{};
    screen.artifactPanel->AddArtifact(artifact, from, screen.master->battleStatus->ComfortRatio);
  }
  co_await NextFrame();
}

Routine AddArtifactByRune(GameView& screen, Ref<GameMessage> message) {
  if (!LabArtifact(message->Param1)) co_return;
  // The rune board turns into the bag.
  if (screen.runeBoard && screen.changeArtifactBoardEff) {
    const Handle<Node> board = screen.runeBoard->GetNode();
    const Handle<Node> effect = Instantiate(screen.changeArtifactBoardEff, board);
    ClientUtil::InitTransform(effect);
    effect->SetActive(true);
    effect->SetParent(board->Parent());
  }
  co_await Seconds(1.2f);
  if (screen.runeBoard) screen.runeBoard->GetNode()->SetActive(false);
  if (screen.artifactBagBtn) {
    screen.artifactBagBtn->SetLocalScale(0.5f);
    Tween::Scale(screen.artifactBagBtn, 1, 0.4f).Eased(Ease::OutSine);
    screen.artifactBagBtn->SetLocalEuler({0, 0, 240});
    Tween::RotateBy(screen.artifactBagBtn, {0, 0, -240}, 0.4f).Eased(Ease::OutSine);  // back the way it turned
  }
  if (!screen.master->Replaying) screen.SendToFather(EPopupMsg::AddQuestCount, {"UseArtifactByRune", "", 1});
}

Routine UseArtifactBag(GameView& screen, Ref<GameMessage> message) {
  if (screen.artifactBagBtn) screen.artifactBagBtn->SetActive(true);
  co_return;
}

Routine OdinBless(GameView& screen, Ref<GameMessage> message) {
  co_await Seconds(0.15f);
  const auto card = message->Get<Ref<CardInfoInBattle>>("BuffedCard");
  if (const Handle<CardViewer> view = screen.cardMap.GetOr(card->ID)) {
    screen.AddEffect(view->GetNode(), "ParticleEffect/OdinWarrior", 1);
    // The view keeps its own copy, so the routines after this one never touch the message's.
    view->ApplyCardInfoInBattle(*screen.master, Clone(card), CardViewer::StatAniType::GoToBetter, -1);
  }
  co_await Seconds(0.25f);
}

Routine Rapunzel(GameView& screen, Ref<GameMessage> message) {
  const auto targets = message->Get<List<int>>("TargetCards");
  const auto skill = message->Get<Ref<Skill>>("Skill");
  const Handle<CardViewer> caster = screen.cardMap.GetOr(skill->CasterCardID);

  // The marks: the skill's particle that is pinned to its targets.
  const List<std::string> particles = Text::Split(skill->Particle, ',');
  const int pinned = Text::Split(skill->ParticlePivot, ',').IndexOf("TargetCards");
  if (pinned >= 0) {
    for (const int id : targets) {
      const Handle<CardViewer> target = screen.cardMap.GetOr(id);
      if (target && pinned < particles.Count()) screen.AddEffect(target->GetNode(), particles[pinned], 1);
    }
    co_await Seconds(screen.delayForLockOn);
  }

  // Then one flight from the caster to each target.
  float flight = 0;
  if (IsSet(skill->AttackParticle) && caster) {
    for (const int id : targets) {
      const Handle<Node> shot = screen.AddEffect(caster->GetNode(), skill->AttackParticle, 1);
      if (!shot) continue;
      const Handle<MoveEffect> mover = shot->Get<MoveEffect>();
      const Handle<CardViewer> target = screen.cardMap.GetOr(id);
      if (!mover || !target) continue;
      mover->SetGameView(Handle<GameView>(&screen).As<BattleBoard>());
      mover->target = target->GetNode();
      mover->particlePivot = target->GetNode();
      flight = mover->effectMoveDuration;
    }
  }
  if (flight > 0) co_await Seconds(flight);
}

const RoutineRows rows{
    {MessageType::AddArtifact, &GameView::Play<&AddArtifact>},
    {MessageType::AddArtifactByRune, &GameView::Play<&AddArtifactByRune>},
    {MessageType::UseArtifactBag, &GameView::Play<&UseArtifactBag>},
    {MessageType::OdinBless, &GameView::Play<&OdinBless>},
    {MessageType::Rapunzel, &GameView::Play<&Rapunzel>},
};

}  // namespace
