/*
 * Orders the diary by giving each quest a tuple of scores and sorting the tuples from largest to
 * smallest, so that an earlier field outweighs all the later ones.
 */
#include "data/player/quest_order.h"

#include "data/master/master_records.h"
#include "data/master/master_table.h"
#include "data/player/quest_records.h"

void SortQuestList(List<Ref<UserQuestInfo>>& quests, int memberships) {
  quests.SortByDescending([memberships](const Ref<UserQuestInfo>& quest) {
    const Ref<MasterQuest> master = quest->GetMasterQuest();
    // A quest without a master row has true in the first field and so goes above the others,
    // finished ones included.
    if (!master) return std::tuple(true, false, 0, 0, 0.0f, 0, 0, 0);
    // Testing for the finished case first caps progress at 1 and keeps a Repeat of 0 out of the
    // division.
    const float progress = quest->Count >= master->Repeat ? 1 : static_cast<float>(quest->Count) / master->Repeat;
    const int kind = master->CustomTypeScore != -1
                         ? master->CustomTypeScore
                         : GetQuestTypeScore(master->Type, quest->MembershipCount, memberships);
    const Ref<GeneralReward> reward = master->Rewards.GetOr(0, New<GeneralReward>());
    return std::tuple(false, progress == 1, kind, quest->MembershipCount, progress,
                      GetRewardTypeScore(reward->RewardType, reward->RewardValue), reward->RewardValue, -master->ID);
  });
}

int GetQuestTypeScore(const std::string& type, int neededMemberships, int memberships) {
  // Daily gives 86, weekly 84, daily out of reach 82 and weekly out of reach 81, so quests that
  // lack memberships sink below both reachable kinds.
  const bool outOfReach = neededMemberships > 1 && neededMemberships > memberships;
  if (type == "Daily") return outOfReach ? 82 : 86;
  if (type == "Weekly") return outOfReach ? 81 : 84;
  static const Map<std::string, int> scores{{"Event", 1000}, {"Main", 500}, {"Sub", 400}, {"Guide", 300}};
  return scores.GetOr(type);
}

int GetRewardTypeScore(const std::string& rewardType, int rewardValue) {
  constexpr int kLegendTier = 3;
  // A RandomCard's value is the tier itself, while a Card's value is an id whose tier must be
  // looked up.
  if (rewardType == "RandomCard") return rewardValue == kLegendTier ? 200 : 0;
  if (rewardType == "Card") {
    const Ref<MasterCard> card = MasterTable::Instance().MasterCard.GetOr(rewardValue);
    return card && card->Tier == kLegendTier ? 199 : 0;
  }
  static const Map<std::string, int> scores{{"Cash", 100},     {"FireGem", -90},  {"WaterGem", -90},
                                            {"EarthGem", -90}, {"SuperGem", -90}, {"Gold", -100}};
  return scores.GetOr(rewardType);
}
