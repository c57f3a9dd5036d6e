/*
 * Scores picked cards by where they stood in the starting deck, not by the cards' own attribute or
 * job. StartingCards gives the list of ids, Multiplier turns each picked id into its index in that
 * list, and MultiplierOfPlaces reads attribute and job out of the index. Callers that already hold
 * places can skip the id lookup. Nothing is kept between calls.
 */
#include "battle/engine/three_card_pick.h"

#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "data/master/master_card_combination.h"

namespace ThreeCardPickRules {

List<int> StartingCards(const BattleSnapShot& origin) {
  const auto& cards = origin.User->cardinfos;
  List<int> ids;
  for (int index = 0; index < cards.Count() && index < kStartingCards; ++index) ids.Add(cards[index]->CardInfoID);
  return ids;
}

List<double> LimitedBaseMultiplier(const List<double>& baseMultiplier) {
  constexpr MasteryType kCombinationTypes[] = {MasteryType::Double,   MasteryType::Flush,      MasteryType::Triple,
                                               MasteryType::Straight, MasteryType::AllElement, MasteryType::Fire,
                                               MasteryType::Water,    MasteryType::Earth};
  constexpr int kHighestMastery = 10;
  constexpr double kNeutral = 1;  // a type without a base multiplier counts as an ordinary combination
  List<double> limited;
  // The result is ordered by kCombinationTypes while the input is read by the enum's number, so
  // reordering the array reorders the result.
  for (const MasteryType type : kCombinationTypes) {
    const double cap = BattleUser::MasteryValue(EnumName(type), kHighestMastery);
    limited.Add(std::min(baseMultiplier.GetOr(static_cast<int>(type), kNeutral), cap));
  }
  return limited;
}

float Multiplier(const List<double>& baseMultiplier, const List<int>& cardIDs, const List<int>& startingCards) {
  List<int> places;
  for (const int id : cardIDs) {
    const int place = startingCards.IndexOf(id);
    if (place < 0) return -1;
    places.Add(place);
  }
  return MultiplierOfPlaces(baseMultiplier, places);
}

float MultiplierOfPlaces(const List<double>& baseMultiplier, const List<int>& places) {
  constexpr int kJobs = 9;
  constexpr int kJobsInACategory = 3;
  List<GameMaster::CombinationSource> sources;
  // Place 14 gives attribute 14 / 9 = 1, job 14 % 9 = 5 and category 5 / 3 = 1. The casts check
  // nothing, so places are expected within 0 to 26.
  for (const int place : places) {
    sources.Add({.atb = static_cast<CardAttribute>(place / kJobs),
                 .job = static_cast<Job>(place % kJobs),
                 .jobCategory = static_cast<JobCategory>(place % kJobs / kJobsInACategory)});
  }
  return static_cast<float>(GameMaster::GetMultiplier(GameMaster::CalcCombination(sources, baseMultiplier, nullptr)));
}

}  // namespace ThreeCardPickRules
