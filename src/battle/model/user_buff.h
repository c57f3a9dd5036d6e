#pragma once

#include "battle/model/cc_clonable.h"
#include "battle/model/enums.h"

struct BattleSnapShot;
struct MasterMonsterSkill;
struct PreApplySkill;
struct Skill;

// A lasting effect on the player's side, good or bad: a shield, a raise for the cards, a monster's silence.
struct UserBuff : CCClonable {
  using BuffType = ::BuffType;
  using ClonedByCopy = UserBuff;  // every member is a public field

  int ID = 0;
  BuffType buffType = BuffType::NONE;
  CardAttribute atb = CardAttribute::Fire;  // the caster's
  int lifeTime = 0;                         // turns; -1 never runs out
  double value = 0;
  double maxValue = 0;
  std::string extraParam;  // depends on the kind: a combination name, a zone, a tier
  int ownerCardID = -1;
  int ownerCardMasterID = 0;
  int skillID = 0;
  std::string effectName;
  std::string name;
  bool showIcon = true;
  bool extandable = true;
  int tier = 0;
  bool permanent = false;  // from runes, equipment, the guild or a collection
  std::string iconNameOverride;
  bool fromEnemy = false;
  bool isInstantBuff = false;  // gone at the end of the action
  bool isDebuff = false;
  bool isHalfTurnBuff = false;  // gone at the end of the turn, whatever its life time

  UserBuff() = default;
  explicit UserBuff(const Ref<PreApplySkill>& skill);
  UserBuff(const Ref<BattleSnapShot>& battleStatus, const Ref<Skill>& skill);
  UserBuff(BuffType type, const Ref<MasterMonsterSkill>& monsterSkill, int id);

  // Sets kind, amount and life time from a magic word. An unknown word leaves the kind as it is.
  void Apply(const std::string& magic, double param1, double param2, int skillLevel, const std::string& extra);

  std::string GetName() const { return name; }
  std::string icon() const;  // empty for a kind without one
};
