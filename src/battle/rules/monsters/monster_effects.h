#pragma once

#include "battle/rules/monsters/monster_skill.h"

// The presentation steps of monster skills. Class and field names are what master data writes; times are in seconds.

// A particle on the monster, or at a named pivot of the battle screen.
struct MonsterEffParticle : MonsterEff {
  std::string Particle;
  float Delay = 0;
  float PreDelay = 0;
  float OffSetX = 0;
  float OffSetY = 0;
  std::string Pivot;
  std::string OverrideParent;

  void Play(const SkillCast& cast) const override;
};

// Grows or shrinks one body part.
struct MonsterPartsScaleTween : MonsterEff {
  std::string PartsName;
  std::string EaseType;
  float Duration = 0;
  float Delay = 0;
  float Scale = 0;

  void Play(const SkillCast& cast) const override;
};

// A full-screen picture.
struct MonsterEffIllustration : MonsterEff {
  std::string Image;
  int Width = 0;
  int Height = 0;
  float Scale = 0;
  float PosX = 0;
  float PosY = 0;
  float Delay = 0;
  float PreDelay = 0;

  void Play(const SkillCast& cast) const override;
};

// A particle on the item whose skill is running.
struct MonsterItemEffParticle : MonsterEff {
  std::string Particle;
  float Delay = 0;
  float PreDelay = 0;

  void Play(const SkillCast& cast) const override;
};

// An animation clip of the monster.
struct MonsterPlayAnimation : MonsterEff {
  std::string ClipName;
  std::string NextIdleClipName;
  float Delay = 0;

  void Play(const SkillCast& cast) const override;
};

// A speech balloon with one line drawn from `Talk` and `Talks`.
struct MonsterTalk : MonsterEff {
  std::string Talk;
  List<std::string> Talks;
  float Duration = -1;
  float Scale = 0.9f;
  float PosX = 10;
  float PosY = 50;

  void Play(const SkillCast& cast) const override;
};

// The monster vanishes from view.
struct HideMonster : MonsterEff {
  void Play(const SkillCast& cast) const override;
};
