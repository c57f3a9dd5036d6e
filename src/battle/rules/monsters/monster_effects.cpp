/*
 * Turns the presentation steps of a monster skill into battle messages. Each Play has the cast
 * emit one message for the caster, then writes the step's own fields onto it under string keys.
 * Apart from those messages, the battle is touched only by the random draw that picks a speech
 * line.
 */
#include "battle/rules/monsters/monster_effects.h"

#include "battle/engine/game_master.h"
#include "battle/model/game_message.h"
#include "battle/rules/monsters/skill_cast.h"

void MonsterEffParticle::Play(const SkillCast& cast) const {
  const Ref<GameMessage> message = cast.EmitFor(cast.caster, MessageType::AddParticle);
  message->Set("Particle", Particle)->Set("Delay", Delay)->Set("PreDelay", PreDelay);
  // An empty Pivot or OverrideParent is left out altogether, so a reader has to test for the key
  // and not for an empty string.
  if (!Pivot.empty()) message->Set("Pivot", Pivot);
  if (!OverrideParent.empty()) message->Set("OverrideParent", OverrideParent);
  message->Set("OffSetX", OffSetX)->Set("OffSetY", OffSetY);
}

void MonsterPartsScaleTween::Play(const SkillCast& cast) const {
  const Ref<GameMessage> message = cast.EmitFor(cast.caster, MessageType::MonsterPartsScaleTween);
  message->Set("PartsName", PartsName)->Set("Duration", Duration)->Set("Delay", Delay)->Set("Scale", Scale);
  // The message always carries an ease type, even when master data names none.
  message->Set("EaseType", EaseType.empty() ? "linear" : EaseType);
}

void MonsterEffIllustration::Play(const SkillCast& cast) const {
  const Ref<GameMessage> message = cast.EmitFor(cast.caster, MessageType::ShowMonsterIllustrationEff);
  message->Set("Image", Image)->Set("Scale", Scale)->Set("Width", Width)->Set("Height", Height);
  message->Set("PosX", PosX)->Set("PosY", PosY)->Set("Delay", Delay)->Set("PreDelay", PreDelay);
}

void MonsterItemEffParticle::Play(const SkillCast& cast) const {
  const Ref<GameMessage> message = cast.EmitFor(cast.caster, MessageType::AddParticle);
  // MonsterEffParticle sends the same message type; the item id is the key that only this one
  // sets.
  message->Set("MonsterItemID", cast.monsterItemId)->Set("Particle", Particle);
  message->Set("Delay", Delay)->Set("PreDelay", PreDelay);
}

void MonsterPlayAnimation::Play(const SkillCast& cast) const {
  const Ref<GameMessage> message = cast.EmitFor(cast.caster, MessageType::MonsterPlayAnimation);
  message->Set("ClipName", ClipName)->Set("Delay", Delay);
  if (!NextIdleClipName.empty()) message->Set("NextIdleClipName", NextIdleClipName);
}

void MonsterTalk::Play(const SkillCast& cast) const {
  // Always draws, even for one line: replays count on it.
  const int pick = cast.master.RandomRange(0, Talks.Count() + 1);
  const Ref<GameMessage> message = cast.EmitFor(cast.caster, MessageType::MonsterTalk);
  // Draw 0 is Talk and draw n is Talks[n - 1]: with two entries in Talks, the draws 0, 1 and 2
  // cover all three lines.
  message->Set("Talk", pick == 0 ? Talk : Talks[pick - 1]);
  message->Set("Duration", Duration)->Set("Scale", Scale)->Set("PosX", PosX)->Set("PosY", PosY);
}

void HideMonster::Play(const SkillCast& cast) const { cast.EmitFor(cast.caster, MessageType::HideMonster); }
