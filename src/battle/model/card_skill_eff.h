#pragma once

#include "base/base.h"

struct GameMaster;
struct GameMessage;
struct IllustrationInfo;
struct Skill;

// One step of the show that the view plays before or after a skill's effect. Master data names the class in "Type".
struct CardSkillEff : Object {
  // Empty when there is nothing to show.
  virtual Ref<GameMessage> Play(GameMaster& master, const Ref<Skill>& skill) const = 0;
};

struct CSE_WaitTime : CardSkillEff {
  float Time = 0;  // seconds

  Ref<GameMessage> Play(GameMaster& master, const Ref<Skill>& skill) const override;
};

struct CSE_ToastMsg : CardSkillEff {
  std::string LocalKey;

  Ref<GameMessage> Play(GameMaster& master, const Ref<Skill>& skill) const override;
};

// Fades the colour of the whole screen.
struct CSE_ChangeSaturation : CardSkillEff {
  float Start = 0;
  float End = 0;
  float Duration = 0;

  Ref<GameMessage> Play(GameMaster& master, const Ref<Skill>& skill) const override;
};

// Shows the caster's illustration, at most once an action for each skill.
struct CSE_ShowIllustration : CardSkillEff {
  Ref<IllustrationInfo> OverrideIllustInfo;

  Ref<GameMessage> Play(GameMaster& master, const Ref<Skill>& skill) const override;
};

struct CSE_Motion : CardSkillEff {
  std::string Motion;

  Ref<GameMessage> Play(GameMaster& master, const Ref<Skill>& skill) const override;
};

struct CSE_Particle : CardSkillEff {
  std::string Particle;
  std::string Target;
  float OverideScale = 0;  // used when above 0

  Ref<GameMessage> Play(GameMaster& master, const Ref<Skill>& skill) const override;
  virtual std::string GetParticleName(const Ref<Skill>& skill) const;
};

// A particle chosen by the element in the skill's extra parameter "ParticleAtb".
struct CSE_AtbParticle : CSE_Particle {
  std::string Fire;
  std::string Water;
  std::string Earth;

  std::string GetParticleName(const Ref<Skill>& skill) const override;
};

// Draws cards towards the caster.
struct CSE_MoveToCard : CardSkillEff {
  std::string MoveCard;
  std::string MoveTarget;

  Ref<GameMessage> Play(GameMaster& master, const Ref<Skill>& skill) const override;
};

struct CSE_Highlight : CardSkillEff {
  Ref<GameMessage> Play(GameMaster& master, const Ref<Skill>& skill) const override;
};

struct CSE_UnHighlight : CardSkillEff {
  Ref<GameMessage> Play(GameMaster& master, const Ref<Skill>& skill) const override;
};

// Shows or hides a named part of the caster's picture.
struct CSE_ShowCardParts : CardSkillEff {
  bool Show = false;
  std::string PartsName;

  Ref<GameMessage> Play(GameMaster& master, const Ref<Skill>& skill) const override;
};
