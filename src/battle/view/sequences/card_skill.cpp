// A card's skill on the board: its opening steps, the caster lifted to the middle, its name as a toast, its particles
// where it names them, the new stats of the cards it changed, the caster's motion, then what the skill did, with the
// attacks it causes running side by side, and at last the caster put back and the closing steps.
#include "base/text.h"
#include "battle/engine/game_master.h"
#include "battle/model/game_message.h"
#include "battle/model/skill.h"
#include "battle/view/scene/board_support.h"
#include "battle/view/scene/routine_rows.h"
#include "battle/view/sequences/sequence_links.h"
#include "battle/view/sequences/strike_support.h"
#include "battle/view/widgets/card_control_center.h"
#include "battle/view/widgets/card_place.h"
#include "data/master/master_skill.h"
#include "data/master/master_table.h"
#include "ui/framework/popup_msg.h"
#include "ui/widgets/runes/rune_board.h"

namespace {

const RoutineRows rows{
    {MessageType::CardSkill, &GameView::CardSkill},
};

constexpr float kToastHeight = 250;
constexpr float kDeckFade = 0.25f;

bool IsWaitTimed(const std::string& timing) {
  return timing == "Wait" || timing == "WaitAfterCombi" || timing == "AfterUpdateCombinationFinished";
}

// The first child of that type, taken out of the list.
Ref<GameMessage> TakeFirst(GameMessage& message, MessageType type) {
  for (int i = 0; i < message.children.Count(); ++i) {
    const Ref<GameMessage> child = message.children[i];
    if (child && child->Type == type) {
      message.children.RemoveAt(i);
      return child;
    }
  }
  return nullptr;
}

std::string Filled(const std::string& format, const Handle<CardViewer>& card) {
  return Format(format, EnumName(card->currentAtb));
}

// The card of the first field slot, which a particle on the deck would cover.
Handle<CardViewer> FirstFieldCard(const GameView& view) {
  if (!view.ccc || view.ccc->fields.Empty() || !view.ccc->fields[0]) return nullptr;
  return view.ccc->fields[0]->realCard;
}

// The particles of the skill, each at the place its pivot word names. Returns the field card that a particle on the
// deck has faded, if any.
Handle<CardViewer> ShowParticles(GameView& view, const Ref<GameMessage>& message, const Skill& skill,
                                 const Handle<CardViewer>& caster) {
  Handle<CardViewer> faded;
  const List<std::string> particles = Text::Split(skill.Particle, ',');
  const List<std::string> pivots = Text::Split(skill.ParticlePivot, ',');
  for (int i = 0; i < particles.Count(); ++i) {
    if (i >= pivots.Count())
      throw IndexError(Format("the particle {0} of skill {1} has no pivot", i, skill.masterSkillID));
    const std::string& format = particles[i];
    const std::string& pivot = pivots[i];
    if (pivot == "TargetEnemies" || pivot == "DontPlayOnSkillActivate") continue;
    if (pivot == "EffectedCards" || pivot == "TargetCards") {
      const List<int> ids = pivot == "EffectedCards" ? skill.affectedCardIds : message->Get<List<int>>("TargetCards");
      for (const int id : ids) {
        const Handle<CardViewer> card = SequenceLinks::CardOf(view, id);
        view.AddEffect(card->GetNode(), Filled(format, card), 1);
      }
      continue;
    }
    if (pivot == "FirstTargetEnemy") {
      if (!skill.affectedMonsterIds.Empty()) {
        const Handle<MonsterViewer> monster = SequenceLinks::MonsterOf(view, skill.affectedMonsterIds.First());
        view.AddEffect(monster->particlePivot, Filled(format, caster), 1);
      }
      continue;
    }
    Handle<Node> place = caster->GetNode();
    if (pivot == "EnemyField") {
      place = view.monsterAttackPos;
    } else if (pivot == "Deck") {
      place = view.deckEffPos;
      if (const Handle<CardViewer> covered = FirstFieldCard(view)) {
        covered->ChangeAlpha(kDeckFade, 0.1f, true);
        faded = covered;
      }
    } else if (pivot == "Used") {
      place = view.usedPos;
    } else if (pivot == "RuneBoard") {
      place = view.runeBoard && view.runeBoard->IsActiveInScene() ? view.runeBoard->GetNode() : view.artifactBagBtn;
    }
    view.AddEffect(place, Filled(format, caster), strike::BoardScale(view, caster));
  }
  return faded;
}

// What the skill did, in order; the attacks that may run side by side start 0.1 s apart and are waited for at the end.
Routine PlayResults(GameView& view, Ref<GameMessage> message) {
  List<RoutineHandle> running;
  List<Ref<GameMessage>> collected;
  for (int i = 0; i < message->children.Count(); ++i) {
    const Ref<GameMessage> child = message->children[i];
    if (!child) continue;
    if (child->Type == MessageType::CardAttackReady && view.IsParallelizable(child)) {
      if (child->Has("NonParallelChildren") && child->GetBool("NonParallelChildren")) {
        // Its blows wait their turn after the moves. Taken before it starts, since a start runs at once up to the
        // first wait: a card that needs no flight would play them at once.
        collected.AddRange(child->children);
        child->children.Clear();
      }
      running.Add(view.StartRoutine(view.HandleMessage(child)));
      co_await Seconds(0.1f);
      continue;
    }
    co_await view.Act(collected);
    collected.Clear();
    co_await view.HandleMessage(child);
  }
  for (const RoutineHandle& each : running) co_await each;
  message->children.Clear();
  co_await view.Act(collected);
}

}  // namespace

Routine GameView::CardSkill(Ref<GameMessage> message) {
  const auto skill = message->Get<Ref<Skill>>("Skill");
  const Ref<GameMessage> preEffect = TakeFirst(*message, MessageType::PreEff);
  const Ref<GameMessage> postEffect = TakeFirst(*message, MessageType::PostEff);

  // A skill that waits for its moment is shown once in a tree.
  if (IsWaitTimed(skill->ActivateTiming)) {
    const int uid = skill->GetUID();
    if (activatedWaitSkillList2.Contains(uid)) co_return;
    activatedWaitSkillList2.Add(uid);
    if (activatedWaitSkillList.Contains(uid)) co_return;
    activatedWaitSkillList.Add(uid);
  }
  if (preEffect) co_await HandleMessage(preEffect);

  const auto& masterSkills = MasterTable::Instance().MasterSkill;
  const int skillID = skill->masterSkillID;
  const Ref<MasterSkill> masterSkill =
      skillID >= 0 && skillID < masterSkills.Count() ? masterSkills[skillID] : Ref<MasterSkill>();
  const Handle<CardViewer> caster = SequenceLinks::CardOf(*this, message->CardID);
  if (masterSkill && masterSkill->Highlight && !strike::IsLifted(*this, caster)) {
    const int order = message->GetInt("HighlightOrder", 0);
    const int depth = std::max(order + FOCUSED_CARD_DEPTH, caster->panelDepth());
    co_await strike::Lift(*this, caster, GetNewPosByOrder(order, ""), depth);
  }

  if ((SequenceLinks::Names(skill->Particle) || SequenceLinks::Names(skill->Motion)) &&
      SequenceLinks::Names(skill->Name)) {
    SendToFather(EPopupMsg::RequireToastMsg, {Value(ClientUtil::GetLocalStr(skill->Name)), Value(kToastHeight)});
  }
  Handle<CardViewer> faded;
  if (SequenceLinks::Names(skill->Particle)) faded = ShowParticles(*this, message, *skill, caster);
  ApplyStatMap(message);
  if (SequenceLinks::Names(skill->Motion)) {
    co_await Seconds(skill->MotionStartDelay);
    if (caster) caster->PlayAnimation(skill->Motion, true);
  }
  if (skill->WaitTime > 0) co_await Seconds(skill->WaitTime);
  if (message->Has("Delay")) co_await Seconds(message->GetFloat("Delay"));

  co_await PlayResults(*this, message);

  if (masterSkill && masterSkill->Unhighlight && caster && strike::IsLifted(*this, caster)) {
    co_await strike::PutBack(*this, caster, message->CardID);
  }
  if (faded) faded->ChangeAlpha(1, 0.1f, true);
  if (postEffect) co_await HandleMessage(postEffect);
}
