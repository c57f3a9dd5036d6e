#pragma once

#include "battle/rules/monsters/monster_skill.h"

// Monster skill extensions that meddle with the player's cards.

// Slips new cards into the deck or the used pile.
struct MSCreateCard : MonsterSkillExtension {
  bool ToDeck = false;
  bool UseOrigin = false;  // keep the master card's element and job
  int CardCount = 1;
  int CardMID = 0;
  List<int> SkillIDs;

  void Do(const SkillCast& cast) override;
  std::string GetDesc(const std::string& desc) const override;
};

// Destroys cards for the rest of the battle.
struct MSDestroyCard : MonsterSkillExtension {
  std::string Target;  // "Killer", "Field" or "Hand"

  void Do(const SkillCast& cast) override;
};

// Moves cards from the top of the deck to the used pile, or back.
struct MSDeckToTrash : MonsterSkillExtension {
  bool IsForward = true;
  int CardCnt = 0;

  void Do(const SkillCast& cast) override;
  std::string GetDesc(const std::string& desc) const override;
};

// Discards cards without running their skills.
struct MSDiscardCards : MonsterSkillExtension {
  std::string TargetField;  // "Deck", "Field", "Hand" or "FieldHand"
  int DiscardCnt = 0;       // for the deck

  void Do(const SkillCast& cast) override;
};
