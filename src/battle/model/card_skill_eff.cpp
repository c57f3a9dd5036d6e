/*
 * Turns each configured step of a skill's show into a message for the view. A step's own fields
 * are const while it plays, so what varies comes from the skill: its caster, the cards and
 * monsters it affected, and its extra parameters. The affected lists are read at the moment Play
 * runs, so they must be filled by then. The one thing written besides the new message is the game
 * master's record of illustrations already shown.
 */
#include "battle/model/card_skill_eff.h"

#include "battle/engine/game_master.h"
#include "battle/model/game_message.h"
#include "battle/model/skill.h"

namespace {

Ref<GameMessage> CasterMessage(GameMaster& master, MessageType type, const Ref<Skill>& skill) {
  return master.NewMessage(type)->Card(skill->CasterCardID);
}

}  // namespace

Ref<GameMessage> CSE_WaitTime::Play(GameMaster& master, const Ref<Skill>&) const {
  return master.NewMessage(MessageType::WaitTime)->Set("Time", Time);
}

Ref<GameMessage> CSE_ToastMsg::Play(GameMaster& master, const Ref<Skill>&) const {
  return master.NewMessage(MessageType::ShowToast)->Set("Message", LocalKey);
}

Ref<GameMessage> CSE_ChangeSaturation::Play(GameMaster& master, const Ref<Skill>& skill) const {
  return CasterMessage(master, MessageType::ChangeSaturation, skill)
      ->Set("SaturationStart", Start)
      ->Set("SaturationEnd", End)
      ->Set("Duration", Duration);
}

Ref<GameMessage> CSE_ShowIllustration::Play(GameMaster& master, const Ref<Skill>& skill) const {
  // The skill's UID is recorded on the first call, so a later step for the same skill returns
  // nothing until that record is cleared, even if it carries a different override picture.
  if (master.activatedIllustration.Contains(skill->GetUID())) return nullptr;
  master.activatedIllustration.Add(skill->GetUID());
  auto message = CasterMessage(master, MessageType::ShowIllustrationEff, skill);
  if (OverrideIllustInfo) message->Set("IllustrationInfo", OverrideIllustInfo);
  return message;
}

Ref<GameMessage> CSE_Motion::Play(GameMaster& master, const Ref<Skill>& skill) const {
  return CasterMessage(master, MessageType::PlayCardMotion, skill)->Set("Motion", Motion);
}

Ref<GameMessage> CSE_Particle::Play(GameMaster& master, const Ref<Skill>& skill) const {
  auto message = CasterMessage(master, MessageType::MakeCardSkillParticle, skill);
  // The name comes from a virtual call, which lets CSE_AtbParticle change the particle while
  // sharing the scale and target handling here.
  message->Set("Particle", "ParticleEffect/" + GetParticleName(skill));
  if (OverideScale > 0) message->Set("OverideScale", OverideScale);

  // The first three target names are resolved into a kind plus a list of IDs; any other value goes
  // to the view as it stands, without IDs.
  if (Target == "EffectedCards") return message->Set("Target", "Cards")->Set("TargetIDs", skill->affectedCardIds);
  if (Target == "TargetEnemies") return message->Set("Target", "Monsters")->Set("TargetIDs", skill->affectedMonsterIds);
  if (Target == "FirstTargetEnemy") {
    return message->Set("Target", "Monsters")->Set("TargetIDs", skill->affectedMonsterIds.Take(1));
  }
  return message->Set("Target", Target);
}

std::string CSE_Particle::GetParticleName(const Ref<Skill>&) const { return Particle; }

std::string CSE_AtbParticle::GetParticleName(const Ref<Skill>& skill) const {
  const int element = skill->ExtraParams.GetOr("ParticleAtb", -1).To<int>();
  // The list order fixes the numbering: 0 is Fire, 1 is Water, 2 is Earth. A missing parameter
  // becomes -1, which has no entry, so the plain Particle is used, as it is for 3 and above.
  return List<std::string>{Fire, Water, Earth}.GetOr(element, Particle);
}

Ref<GameMessage> CSE_MoveToCard::Play(GameMaster& master, const Ref<Skill>& skill) const {
  return master.NewMessage(MessageType::MoveToCard)
      ->Set("MoveCardIDs", MoveCard == "EffectedCards" ? skill->affectedCardIds : List<int>())
      ->Set("TargetCardID", skill->CasterCardID);
}

Ref<GameMessage> CSE_Highlight::Play(GameMaster& master, const Ref<Skill>& skill) const {
  return CasterMessage(master, MessageType::Highlight, skill);
}

Ref<GameMessage> CSE_UnHighlight::Play(GameMaster& master, const Ref<Skill>& skill) const {
  return CasterMessage(master, MessageType::UnHighlight, skill);
}

Ref<GameMessage> CSE_ShowCardParts::Play(GameMaster& master, const Ref<Skill>& skill) const {
  return CasterMessage(master, MessageType::ShowCardParts, skill)->Set("PartsName", PartsName)->Set("Show", Show);
}
