#pragma once

#include "base/base.h"

struct MasterQuest;
struct SceneCharInfo;
struct UserInfo;

// A group of quests that an event's pop-up shows as one row.
struct QuestLinkInfo : Object {
  std::string Title;
  int QuestID = -1;
  bool HideWhenFinished = false;
  List<int> QuestIDs;
  List<std::string> Link;  // where the row's button leads

  bool IsTargetQuest(int MasterQuestID) const;
  List<Ref<MasterQuest>> GetTargetQuests() const;
};

// The pop-up and hub button of a dungeon event.
struct DungeonEventPopupInfo : Object {
  List<Ref<QuestLinkInfo>> QuestLinkInfos;
  std::string PopTitle;
  std::string PopSubTitle;
  std::string PopDesc;
  std::string PopInfo;
  std::string PopImg;
  std::string ButtonImg;
  std::string ButtonText;
  std::string ShowCardBtnColor;
  std::string ShopDesc;
  std::string TokenDesc;
  std::string PopupName;
  List<std::string> OpenDungeonLink;
  List<Ref<SceneCharInfo>> CharInfos;
  Dict ShopTabNames;

  List<Ref<MasterQuest>> GetAllTargetQuests() const;
  int RewardableQuestCnt(const Ref<UserInfo>& user) const;  // counts groups, not quests
  bool ExistRewardableQuest(const Ref<UserInfo>& user) const;
};
