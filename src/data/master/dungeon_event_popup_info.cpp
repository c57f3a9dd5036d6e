/*
 * Resolves a pop-up's quest groups to master quests and counts the groups that hold a rewardable
 * quest of the user's; both go through IsTargetQuest.
 */
#include "data/master/dungeon_event_popup_info.h"

#include "data/master/master_quest.h"
#include "data/master/record_helpers.h"
#include "data/player/user_info.h"

bool QuestLinkInfo::IsTargetQuest(int MasterQuestID) const {
  return MasterQuestID == QuestID || QuestIDs.Contains(MasterQuestID);
}

List<Ref<MasterQuest>> QuestLinkInfo::GetTargetQuests() const {
  return RowsWhere(Tables().MasterQuest, [this](const MasterQuest& quest) { return IsTargetQuest(quest.ID); });
}

// Keeps group order and drops no duplicates: a quest matched by two groups is listed twice.
List<Ref<MasterQuest>> DungeonEventPopupInfo::GetAllTargetQuests() const {
  List<Ref<MasterQuest>> quests;
  for (const auto& group : QuestLinkInfos) quests.AddRange(group->GetTargetQuests());
  return quests;
}

// Two rewardable quests in one group count 1; one quest matched by two groups counts 2.
int DungeonEventPopupInfo::RewardableQuestCnt(const Ref<UserInfo>& user) const {
  return QuestLinkInfos.Count([&](const Ref<QuestLinkInfo>& group) {
    return user->CurQuests.Any([&](const Ref<UserQuestInfo>& quest) {
      return group->IsTargetQuest(quest->MasterQuestID) && quest->IsRewardable(user);
    });
  });
}

bool DungeonEventPopupInfo::ExistRewardableQuest(const Ref<UserInfo>& user) const {
  return RewardableQuestCnt(user) > 0;
}
