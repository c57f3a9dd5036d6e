#pragma once

#include "battle/model/cc_clonable.h"

struct MasterSkill;

// The skin a player chose for a master card.
struct CardSkinInfo : CCClonable {
  int MasterCardID = 0;
  int SkinID = 0;
};

// One skill slot of a card in battle: a skill the card knows, whether or not it is active.
struct SkillMetaData : CCClonable {
  using ClonedByCopy = SkillMetaData;  // every member is a public field

  int MasterSkillID = 0;
  int Level = 0;
  int BTSkillLevel = 0;
  bool Copied = false;  // taken over from another card

  SkillMetaData() = default;
  SkillMetaData(int masterSkillID, int level, int btSkillLevel);

  Ref<MasterSkill> GetMasterSkill() const;
};

// A magic of the player's own, with the timing at which it fires.
struct UserSkill : CCClonable {
  std::string ActivateTiming;
  std::string Magic;
  double Param1 = 0;
  double Param2 = 0;
};

// The deck rules of a battle that is not played with the player's own cards.
struct DeckOverideInfo : CCClonable {
  List<int> PresetDeck;
  List<int> ExtraCardTier;        // how many extra cards of tier 0, 1, 2 and 3
  List<List<int>> ExtraCardList;  // the candidates of each extra card, when they are given outright
  int CardLevel = 0;
  int CardGrade = 0;
  bool CardSkillLevelMax = false;

  int TotalCardCount() const;
  int GetNumOfExtraCard() const;
  int CalcTier(int extraCardIndex) const;
};

// A group of skills that may fire only so often in a turn.
struct LimitSkillGroupInfoBase : Object {
  List<int> SkillMIDs;
  int LimitCount = -1;     // -1: no limit
  int ShowDescCount = -1;  // the remaining uses are shown from this many down; -1: always
};

// A group with its uses in the current turn. Clones of a battle share it, so a trial attack spends real uses.
struct LimitSkillGroupInfo : LimitSkillGroupInfoBase {
  int ActiveCount = 0;

  LimitSkillGroupInfo() = default;
  explicit LimitSkillGroupInfo(const Ref<LimitSkillGroupInfoBase>& group);

  bool IsLimited(int masterSkillID) const;
  bool ShowDesc(int masterSkillID) const;
  void UseSkill(int masterSkillID);
  void Clear() { ActiveCount = 0; }
};

// A group of skills that may fire only so often in a battle. Two groups with the same skills stay two groups.
struct LimitSkillGroup : CCClonable {
  List<int> SkillMIDs;
  int Count = 0;

  LimitSkillGroup() = default;
  LimitSkillGroup(List<int> masterSkillIDs, int count);
};
