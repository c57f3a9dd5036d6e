#pragma once

#include "base/base.h"
#include "battle/model/enums.h"

struct BattleSnapShot;
struct MasterSkill;

// A skill handed to a card from outside.
struct ExtraSkill {
  int skillID = 0;
  int skillLevel = 0;
  int skillCost = 0;

  ExtraSkill(int id, int level, int cost);  // the level is capped at the skill's maximum

  Ref<MasterSkill> GetMasterSkill() const;
};

// What an owned card and a card in battle have in common: enough for combinations, previews and pre-battle skills.
struct ICardInfo {
  virtual ~ICardInfo() = default;

  virtual int GetID() const = 0;
  virtual int GetMasterCardID() const = 0;
  virtual void SetMasterCardID(int masterCardID) = 0;
  virtual bool GetIsTr() const = 0;
  virtual int GetTier() const = 0;
  virtual int GetSubTier() const = 0;

  virtual CardAttribute GetAtb() const = 0;  // without the buffs and skills of a battle
  virtual CardAttribute GetAtb(const Ref<BattleSnapShot>& battleStatus) const = 0;
  virtual Job GetJob() const = 0;
  virtual JobCategory GetClass() const = 0;

  virtual List<Ref<MasterSkill>> MasterSkills() const = 0;
  virtual int GetSkillLevel(int index) const = 0;
  virtual int GetBTSkillLevel(int index) const = 0;
  virtual void GiveSkill(const ExtraSkill& skill) = 0;

  virtual int GetCost() const = 0;
  virtual void SetCost(int cost) = 0;  // an owned card takes it as a change, a card in battle as its new cost
  virtual int GetOriginalCost() const = 0;

  // The stats the card brings into a battle, before anything that happens in it.
  virtual double GetATK() const = 0;
  virtual void SetATK(double value) = 0;
  virtual double GetRCV() const = 0;
  virtual void SetRCV(double value) = 0;
  virtual int GetHTH() const = 0;
  virtual void SetHTH(int value) = 0;
  virtual double BaseATK() const = 0;
  virtual double BaseRCV() const = 0;
  virtual int BaseHTH() const = 0;
  virtual double GetCriticalRatio() const = 0;
  virtual void SetCriticalRatio(double value) = 0;
  virtual double GetCriticalChance() const = 0;
  virtual void SetCriticalChance(double value) = 0;
  virtual double GetBaseLeech() const = 0;
  virtual void SetBaseLeech(double value) = 0;

  virtual void SetOkayToBeInHand(bool value) = 0;
  virtual double GetCharImgScale() const = 0;
  virtual void SetCharImgScale(double value) = 0;
  virtual int SnowManWeight() const = 0;  // in kilograms; only cards of the type "Snowman" have one
};

template <class Card>
List<Ref<ICardInfo>> AsICardInfos(const List<Ref<Card>>& cards) {
  return cards.Select([](const Ref<Card>& card) { return Ref<ICardInfo>(card); });
}

// An effect that can be worked into cards before a battle starts.
struct IPreApplySkill {
  virtual ~IPreApplySkill() = default;

  virtual double GetParam1() const = 0;
  virtual double GetParam2() const = 0;
  virtual Value GetExtraParam(const std::string& name) const = 0;
  virtual std::string GetMagic() const = 0;
  virtual int GetCost() const = 0;
};
