/*
 * Turns the reply of a finished battle into the fields that a result screen reads. Apply resets
 * the record, walks the reply once and strikes the keys it took only after the loop, so a reply
 * that fails halfway keeps all its keys. Reward entries pass through MergeEnchantScrolls on the
 * way in, while card records become either new cards or references to the player's own.
 */
#include "data/player/reward_data.h"

#include "battle/model/card_info.h"
#include "core/radio_station.h"
#include "core/record_copy.h"
#include "data/player/user_info.h"

namespace {

// Grades run from 0 to 5; this sizes the counters and bounds both loops of the merge.
constexpr int kScrollGrades = 6;

std::string ScrollKey(int grade) { return "EquipEnchantScroll" + ToText(grade); }

// A card record is a stored object or a map of field names; none gives an empty card.
Ref<CardInfo> CardFrom(const Value& record) {
  Ref<CardInfo> card = New<CardInfo>();
  if (!record.IsNone()) Util::CopySameNameValues2(record, *card);
  return card;
}

}  // namespace

void RewardData::Reset() {
  CardExp = 0;
  cardExpMultiplier = 1;
  expCards.Clear();
  mulliganCards.Clear();
  levelUpCardList.Clear();
  resultCombinations = Value();
  extraRewards.Clear();
  droppedRewards.Clear();
}

void RewardData::Apply(Dict& data, const Ref<UserInfo>& user) {
  Reset();
  List<std::string> recognised;
  try {
    // Taken keys are only noted here, as removing them now would change the map under its own
    // iteration.
    for (const auto& [key, value] : data) {
      recognised.Add(key);
      if (key == "CardExp") {
        CardExp = value.To<int>();
      } else if (key == "OldStar") {
        OldStar = value.To<int>();
      } else if (key == "Star") {
        Star = value.To<int>();
      } else if (key == "TotalStar") {
        TotalStar = value.To<int>();
      } else if (key == "MaxTotalStar") {
        MaxTotalStar = value.To<int>();
      } else if (key == "CardExpMultiplier") {
        cardExpMultiplier = value.To<float>();
      } else if (key == "CardExpCombination") {
        resultCombinations = value;
      } else if (key == "Rewards") {
        extraRewards = MergeEnchantScrolls(value.AsList());
      } else if (key == "ExpUserCard") {
        for (const Value& record : value.AsList()) {
          const Ref<CardInfo> card = CardFrom(record);
          card->UpdateBasicInfo(0, false);
          // The player's own hero, with the share its team mates give it, as the card menu and the battle show it.
          card->CalcTeamBonusIfOwnedBy(user);
          expCards.Add(card);
          // Announced last, when the card already has its stats and team share.
          RadioStation::CardStatUpdated(card);
        }
      } else if (key == "MulliganCard") {
        for (const Value& record : value.AsList()) {
          // The temporary card serves only to read the ID, whichever shape the record has.
          const int id = CardFrom(record)->ID;
          const Ref<CardInfo> own = user->allCards.Find([id](const Ref<CardInfo>& card) { return card->ID == id; });
          // A card the player does not own has no place in the pick; leaving it out keeps the pick whole.
          if (own) mulliganCards.Add(own);
        }
      } else if (key == "LevelUpCard") {
        levelUpCardList = value.AsList().Select([](const Value& id) { return id.To<int>(); });
      } else if (key == "DroppedRewards") {
        for (const Value& entry : value.AsList()) {
          const Ref<DroppedReward> dropped = New<DroppedReward>();
          dropped->Entry = entry.AsMap();
          droppedRewards.Add(dropped);
        }
      } else {
        // The key was noted before it was compared, so it is still the last one; dropping it
        // leaves an unknown key in the reply.
        recognised.RemoveAt(recognised.Count() - 1);
      }
    }
  } catch (...) {
    // Clears the half-filled lists; star counts already read stay, because Reset does not touch
    // them.
    Reset();
    throw;
  }
  for (const std::string& key : recognised) data.Remove(key);
}

List<Value> RewardData::MergeEnchantScrolls(const List<Value>& rewards) {
  int scrolls[kScrollGrades] = {};
  List<Value> merged;
  for (const Value& entry : rewards) {
    const Dict& pairs = entry.AsMap();
    bool isScroll = false;
    for (int grade = 0; grade < kScrollGrades && !isScroll; ++grade) {
      if (!pairs.Contains(ScrollKey(grade))) continue;
      // The first grade found claims the entry, and only its amount is kept. Entries of 3 scrolls
      // of grade 2, 50 gold and 4 scrolls of grade 2 become 50 gold, then 7 scrolls of grade 2.
      scrolls[grade] += pairs[ScrollKey(grade)].To<int>();
      isScroll = true;
    }
    if (!isScroll) merged.Add(entry);
  }
  for (int grade = 0; grade < kScrollGrades; ++grade) {
    if (scrolls[grade] > 0) merged.Add(Dict{{ScrollKey(grade), scrolls[grade]}});
  }
  return merged;
}
