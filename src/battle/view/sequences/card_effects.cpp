// The small steps that dress the board while skills, rules and artifacts act: particles at named places, effects fixed
// to a part of a card's figure, motions and parts of the figure, cards gathered onto another card, and a card's image,
// saturation, tier, colour, job, figure scale, stats and skills.
#include "base/text.h"
#include "battle/model/card_info_in_battle.h"
#include "battle/model/game_message.h"
#include "battle/view/scene/board_support.h"
#include "battle/view/scene/routine_rows.h"
#include "battle/view/sequences/sequence_links.h"
#include "battle/view/widgets/monster_viewer.h"
#include "data/master/master_card.h"
#include "data/master/master_skill.h"
#include "data/master/master_table.h"
#include "ui/framework/characters/sprite_animation.h"
#include "ui/framework/counters/count.h"

namespace {

// Each row ties a message type to a member routine that looks up its card or place, changes the
// view and mostly ends at once; only AddParticle and ChangeSaturation hold the sequence for a
// time. RollbackColor has no row, because SingleAttack starts it directly.
const RoutineRows rows{
    {MessageType::AddParticle, &GameView::AddParticle},
    {MessageType::MakeCardSkillParticle, &GameView::MakeCardSkillParticle},
    {MessageType::AttachEffToCard, &GameView::AttachEffToCard},
    {MessageType::DetachEffFromCard, &GameView::DetachEffFromCard},
    {MessageType::PlayCardMotion, &GameView::PlayCardMotion},
    {MessageType::ShowCardParts, &GameView::ShowCardParts},
    {MessageType::MoveToCard, &GameView::MoveToCard},
    {MessageType::ChangeCardImage, &GameView::ChangeCardImage},
    {MessageType::ChangeSaturation, &GameView::ChangeSaturation},
    {MessageType::ChangeTier, &GameView::ChangeTier},
    {MessageType::ChangeAtb, &GameView::ChangeAtb},
    {MessageType::ChangeCardAtb, &GameView::ChangeCardAtb},
    {MessageType::ChangeJob, &GameView::ChangeJob},
    {MessageType::ScaleCharImg, &GameView::ScaleCharImg},
    {MessageType::UpdateCardStat, &GameView::UpdateCardStat},
    {MessageType::GiveCardSkill, &GameView::GiveCardSkill},
    {MessageType::ClearFieldSlotEffects, &GameView::ClearFieldSlotEffects},
};

// A card without a figure gives an empty handle, so callers test the result before searching in
// it.
Handle<Node> FigureOf(const Handle<CardViewer>& card) {
  return card->charAni ? card->charAni->GetNode() : Handle<Node>();
}

// What follows the last "/" of a resource path: the name an attached effect goes by.
std::string LastSegment(const std::string& path) {
  // "ParticleEffect/CloneDestroyEff" becomes "CloneDestroyEff"; a name without a slash comes back
  // whole.
  const List<std::string> pieces = Text::Split(path, '/');
  return pieces.Empty() ? path : pieces.Last();
}

}  // namespace

Routine GameView::AddParticle(Ref<GameMessage> message) {
  // Both delays count even when no particle is named or its place is gone, so such a message still
  // works as a plain pause.
  if (message->Has("PreDelay")) co_await Seconds(message->GetFloat("PreDelay"));
  if (message->Has("Particle")) {
    const std::string particle = message->GetString("Particle");
    Handle<Node> effect;
    // A named pivot wins over the target monster. With OverrideParent the effect still appears at
    // the pivot but hangs from the other node.
    if (message->Has("Pivot")) {
      const Handle<Node> target = GetPivot(message->GetString("Pivot"));
      const Handle<Node> parent =
          message->Has("OverrideParent") ? GetPivot(message->GetString("OverrideParent")) : target;
      effect = AddEffect(target, parent, particle, 1);
    } else if (const Handle<MonsterViewer> monster = monsterMap.GetOr(message->TargetMonID)) {
      Handle<Node> target = monster->particlePivot;
      if (message->Has("MonsterItemID")) {
        // An item that cannot be found leaves the monster's own pivot as the target.
        if (const Handle<Node> item = monster->GetItemObject(message->GetInt("MonsterItemID"))) target = item;
      }
      effect = AddEffect(target, particle, 1);
    }
    // The effect stays empty when there is neither a pivot nor a living monster view. The offset
    // is added to the position AddEffect gave, and a missing axis counts as zero.
    if (effect) {
      const Vec3 offset{message->GetFloat("OffSetX", 0.f), message->GetFloat("OffSetY", 0.f), 0};
      effect->SetLocalPosition(effect->LocalPosition() + offset);
    }
  }
  if (message->Has("Delay")) co_await Seconds(message->GetFloat("Delay"));
}

Routine GameView::MakeCardSkillParticle(Ref<GameMessage> message) {
  MakeParticle(message);
  // Nothing is awaited, but the co_return is what makes the function a coroutine and so gives it a
  // Routine to return.
  co_return;
}

Routine GameView::AttachEffToCard(Ref<GameMessage> message) {
  const Handle<CardViewer> card = SequenceLinks::CardOf(*this, message->CardID);
  const std::string parts = message->GetString("PartsName", "");
  const std::string effectName = message->GetString("Effect");
  Handle<Node> target;
  if (!parts.empty() && FigureOf(card)) target = FigureOf(card)->Find(parts);
  // The card's own node takes the effect when no part is named, when the card has no figure, or
  // when the figure lacks that part.
  if (!target) target = card->GetNode();
  // Named after its resource, so that the effect can be found again to take it off.
  if (const Handle<Node> effect = AddEffect(target, effectName, 1)) effect->SetName(LastSegment(effectName));
  co_return;
}

Routine GameView::DetachEffFromCard(Ref<GameMessage> message) {
  const Handle<CardViewer> card = SequenceLinks::CardOf(*this, message->CardID);
  const std::string path = message->GetString("EffectPath", "");
  if (path.empty()) co_return;
  // The path is first followed down from the figure, which reaches an effect on a part if the path
  // includes the parts above it. Otherwise the last segment is compared with the card's direct
  // children, where AttachEffToCard puts an effect that has no part.
  Handle<Node> found = FigureOf(card) ? FigureOf(card)->Find(path) : Handle<Node>();
  if (!found) {
    const std::string name = LastSegment(path);
    for (const Handle<Node> child : card->GetNode()->Children()) {
      if (child->Name() == name) {
        // The search stops at the first match, so of two effects with the same name one message
        // takes off one.
        found = child;
        break;
      }
    }
  }
  if (found) Destroy(found);
}

Routine GameView::PlayCardMotion(Ref<GameMessage> message) {
  SequenceLinks::CardOf(*this, message->CardID)->PlayAnimation(message->GetString("Motion"), true);
  co_return;
}

// A missing figure or part is passed over without an error, as not every figure need have the
// part.
Routine GameView::ShowCardParts(Ref<GameMessage> message) {
  const Handle<CardViewer> card = SequenceLinks::CardOf(*this, message->CardID);
  const std::string parts = message->GetString("PartsName");
  const bool show = message->GetBool("Show");
  if (const Handle<Node> figure = FigureOf(card)) {
    if (const Handle<Node> part = figure->Find(parts)) part->SetActive(show);
  }
  co_return;
}

Routine GameView::MoveToCard(Ref<GameMessage> message) {
  const Handle<CardViewer> target = SequenceLinks::CardOf(*this, message->GetInt("TargetCardID"));
  for (const int id : message->Get<List<int>>("MoveCardIDs")) {
    const Handle<CardViewer> moved = SequenceLinks::CardOf(*this, id);
    // The moves are started one after another without waiting, so the cards fly together and the
    // routine ends while they are still on their way. All of them get the target's panel depth.
    MoveCard(moved, target->GetNode(), {0, 0, 0}, target->panelDepth(), 10, [moved] {
      // The callback holds its own handle and tests it, because the card may be gone by the time
      // the move ends.
      if (moved) moved->OffAllPositionTween();
    });
  }
  co_return;
}

Routine GameView::ChangeCardImage(Ref<GameMessage> message) {
  const Handle<CardViewer> card = SequenceLinks::CardOf(*this, message->CardID);
  const std::string image =
      message->Has("CardImageName") ? message->GetString("CardImageName") : card->cib()->GetCardImageString();
  // The scale comes from the message, else from the card's master data, else it is 1. An image
  // named without a scale is therefore shown at the scale of the card's own master entry.
  float scale = 1;
  if (message->Has("ImageScale")) {
    scale = message->GetFloat("ImageScale");
  } else if (const Ref<MasterCard> master = card->cib()->GetMasterCard()) {
    scale = master->ImageScale;
  }
  card->SetCardImage(image, scale);
  if (card->charAni) card->charAni->PlayIdle("stand");
  co_return;
}

Routine GameView::ChangeSaturation(Ref<GameMessage> message) {
  const Handle<CardViewer> card = SequenceLinks::CardOf(*this, message->CardID);
  const float duration = message->GetFloat("Duration");
  if (card->charAni) {
    card->charAni->SetSaturationColor(Color{1, 1, 1, 1});
    card->charAni->TweenSaturation(message->GetFloat("SaturationStart"), message->GetFloat("SaturationEnd"), duration);
  }
  // The duration is waited out even for a card without a figure, so the messages that follow keep
  // their timing.
  co_await Seconds(duration);
}

Routine GameView::ChangeTier(Ref<GameMessage> message) {
  const Handle<CardViewer> card = SequenceLinks::CardOf(*this, message->CardID);
  // The message brings a whole record, not just a tier. It must be in place before UpdateTier,
  // which is given no tier of its own.
  card->SetCib(message->Get<Ref<CardInfoInBattle>>("CardInfo"));
  card->UpdateTier();
  co_return;
}

Routine GameView::ChangeAtb(Ref<GameMessage> message) {
  SequenceLinks::CardOf(*this, message->CardID)->UpdateColor(message->Get<CardAttribute>("Atb"));
  co_return;
}

// It hands back the routine of ChangeAtb and is no coroutine itself, so both message types behave
// alike.
Routine GameView::ChangeCardAtb(Ref<GameMessage> message) { return ChangeAtb(message); }

Routine GameView::ChangeJob(Ref<GameMessage> message) {
  const Handle<CardViewer> card = SequenceLinks::CardOf(*this, message->CardID);
  const Job job = message->Get<Job>("Job");
  // The test comes before UpdateJob, while currentJob is still the old job. A message that repeats
  // the current job shows no particle, though the update still runs.
  if (job != card->currentJob && message->Has("ChangeParticle")) {
    AddEffect(card->GetNode(), "ParticleEffect/" + message->GetString("ChangeParticle"), 1);
  }
  card->UpdateJob(job);
  co_return;
}

// SingleAttack starts this without awaiting it, so it runs beside the messages that follow,
// checking once a frame. It takes the handle by value and tests it again after each frame, since
// the card may be destroyed meanwhile; a card with no front side gets its colour back at once.
Routine GameView::RollbackColor(Handle<CardViewer> card, int atb) {
  // The colour it attacked with stays while its face shows.
  while (card && card->frontSide && card->frontSide->IsActive()) co_await NextFrame();
  if (card) card->UpdateColor(static_cast<CardAttribute>(atb));
}

Routine GameView::ScaleCharImg(Ref<GameMessage> message) {
  SequenceLinks::CardOf(*this, message->CardID)->SetCharScale(static_cast<float>(message->GetDouble("Param1")));
  co_return;
}

Routine GameView::UpdateCardAtk(Ref<GameMessage> message) {
  // A card that has no view is skipped quietly, as in GiveCardSkill.
  if (const Handle<CardViewer> card = cardMap.GetOr(message->CardID)) {
    if (card->attack) card->attack->SetGauge(message->Param1, message->Param1, true);
  }
  co_return;
}

Routine GameView::UpdateCardStat(Ref<GameMessage> message) {
  ApplyStatMap(message);
  co_return;
}

Routine GameView::GiveCardSkill(Ref<GameMessage> message) {
  const Handle<CardViewer> card = cardMap.GetOr(message->GetInt("CardID"));
  if (!card) co_return;
  // The skill goes into the view's own record first, and the frame is refreshed after it so that
  // it is drawn from the record with the new skill.
  card->cib()->GiveSKill(message->GetInt("SkillID"), message->GetInt("SkillLevel"), -1,
                         message->GetInt("BTSkillLevel"));
  card->UpdateFrame();
}

// The message carries nothing that is read here: the clearing is for the whole field, not for
// single slots as in ShadowAttack.
Routine GameView::ClearFieldSlotEffects(Ref<GameMessage> message) {
  _clearFieldSlotEffects();
  co_return;
}
