#pragma once

#include "battle/model/card_interface.h"

struct ExtraAbility;
struct GameMaster;
struct GameMessage;
struct MasterRuneCombination;

// A passive effect worked out before the battle starts: a card's "BeforeBattleStart" skill, or an ability of runes,
// equipment, the guild or a collection. Clones of a battle share it.
struct PreApplySkill : Object, IPreApplySkill {
  using ESkillFrom = ::ESkillFrom;

  int CausedMasterSkillID = -1;  // -1 for an ability
  std::string IconFullName;
  std::string Name;
  int level = 0;
  std::string Magic;
  std::string ExtraParam;
  double Param1 = 0;
  double Param2 = 0;
  std::string Param1Mod;
  std::string Param2Mod;
  std::string ActivateTiming;  // of a user skill that runs during the battle
  std::string ActivateEff;
  List<Ref<ICardInfo>> targetCards;    // [no-digest]
  List<Ref<ICardInfo>> startingCards;  // [no-digest]
  Ref<ICardInfo> Caster;               // [no-digest]
  bool UserSkill = false;              // acts on the player's side instead of on cards
  int Tier = 0;
  bool ShowIcon = false;
  int ActivateOrder = 0;
  ESkillFrom From = ESkillFrom::Normal;
  std::string Target;

  PreApplySkill() = default;
  PreApplySkill(const Ref<MasterSkill>& msi, int level, const Ref<ICardInfo>& card, int btAddSkillLv);
  PreApplySkill(const Ref<ExtraAbility>& abil, int level, const Ref<MasterRuneCombination>& combination);
  PreApplySkill(const Ref<ExtraAbility>& abil, double level, std::string name, ESkillFrom from);

  std::string GetName() const { return Name; }
  double GetParam1() const override;
  double GetParam2() const override;
  Value GetExtraParam(const std::string& name) const override;
  std::string GetMagic() const override { return Magic; }
  int GetCost() const override { return 0; }
  double GetParam(double value, const std::string& mod) const;

  // The caster's other skills that raise this one, and the slot and levels at which it holds one of them.
  List<Ref<MasterSkill>> GetIncreaseParamSkills() const;
  int GetSkillIndex(const Ref<MasterSkill>& targetMS) const;
  int GetSkillLevel(const Ref<MasterSkill>& targetMS) const;
  int GetBTAddSkillLevel(const Ref<MasterSkill>& targetMS) const;

  // Runs the skill as a user magic.
  Ref<GameMessage> Do(GameMaster& master);
};
