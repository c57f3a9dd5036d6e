#pragma once

#include "base/base.h"

struct CardInfo;
struct UserInfo;

// A reward that a full inventory turned away, as the reward list shows it: the tag is always "DroppedRewards".
struct DroppedReward : Object {
  std::string Tag = "DroppedRewards";
  Dict Entry;
};

// What one battle or one skipped dungeon brought the player, as the mode's end call replied. A result screen makes
// one, fills it with Apply and hands it to the reward list and the three-card pick; the list changes it as it shows it.
//
// A reward entry is a map that names one reward by its key, whose value is the amount or the identifier, beside
// descriptive keys such as "Name", "Extra" or "OverlapCnt".
struct RewardData : Object {
  float cardExpMultiplier = 1;  // of card experience and the basic rewards
  int CardExp = 0;              // that each card of the deck gained
  int OldStar = 0;              // of the played stage, before and after
  int Star = 0;
  int TotalStar = 0;                  // of the stage's chapter, after
  int MaxTotalStar = 0;               // 0 outside star chapters
  List<Ref<CardInfo>> expCards;       // new records, as the server sent them
  List<Ref<CardInfo>> mulliganCards;  // the player's own cards, not copies
  List<int> levelUpCardList;
  Value resultCombinations;                 // kept as sent
  List<Value> extraRewards;                 // entries in the server's order, enchant scrolls merged at the end
  List<Ref<DroppedReward>> droppedRewards;  // first in, first out

  RewardData() = default;

  // Keeps the star counts.
  void Reset();
  // Fills the record from the reply and removes the keys that it took, so that "GameUser" and the unknown ones stay
  // for the caller. A value of the wrong shape throws FormatError or CastError, and the record is left reset.
  void Apply(Dict& data, const Ref<UserInfo>& user);

  // The stars of the chapter before the battle.
  int StartingTotalStar() const { return TotalStar - (Star - OldStar); }
  bool GainedChapterStars() const { return MaxTotalStar > 0 && OldStar < Star; }

  // Equipment enchant scrolls of one grade become one entry after all others, in grade order.
  static List<Value> MergeEnchantScrolls(const List<Value>& rewards);
};
