#pragma once

#include "core/server_date_time.h"
#include "data/master/master_data.h"

struct GeneralReward;
struct MasterDayProgressQuest;
struct MaterMonsterDropInfo;
struct ShopUIInfo;
struct UserInfo;

// A quest: what to do, how often, and what it pays. The player's state holds only the count.
struct MasterQuest : MasterData {
  // A filter over monsters, and the battle's description of one. The defaults match anything.
  struct MonsterCondition : Object {
    int MasterMonsterID = -1;
    int ChapterNumber = -1;
    int MonsterDungeonID = -1;
    std::string GameMod = "None";
    std::string ModID = "None";
    std::string CardAtb = "None";  // the element that hit the monster last
    std::string MonsterAtb = "None";

    bool CheckCondition(const Ref<MonsterCondition>& param) const;
  };

  std::string Type;
  int CustomTypeScore = -1;  // -1 sorts by Type
  ServerDateTime BeginDate;
  ServerDateTime EndDate;
  ServerDateTime ExpireDate;  // caps the countdown
  List<int> PrevQuest;        // must all be finished first
  List<int> HideOnShowingQuestList;
  int ReqLevel = 0;
  int ReqHardLevel = 0;
  int ReqChapterNumber = 0;
  int CharacterID = 0;
  int Duration = 0;  // hours of countdown; 0 or less for none
  int QuestLevelUp = 0;
  int Repeat = 0;              // the target count
  bool CheckOnServer = false;  // the client never counts it
  std::string CheckType;
  std::string Condition;  // its form depends on CheckType
  std::string Toast;      // "None", "OnFinish" or "Every<n>%"; anything else toasts every change
  std::string ToastGroup;
  Ref<MaterMonsterDropInfo> DropInfo;
  List<Ref<GeneralReward>> Rewards;
  List<Ref<GeneralReward>> DoubleMembershipRewards;
  std::string StartType;
  std::string Group;  // quests of a group are steps of one chain
  std::string TitleColor;
  std::string TextColor;
  std::string GaugeColor;
  std::string Tooltip;
  std::string DescPrefix;
  std::string Title;
  float CharacterScale = 0;
  List<Ref<ShopUIInfo>> UIInfos;
  bool HideInDiary = false;
  bool Repeatable = false;

  Ref<MonsterCondition> GetMonsterCondition() const;

  virtual bool IsFinished(const Ref<UserInfo>& user) const;
  bool IsFinishedPrevQuests(const Ref<UserInfo>& user) const;

  bool CheckShowToast(int64_t prevCount, int64_t count) const;
  static bool CheckShowToast(const std::string& toast, int64_t repeat, int64_t prevCount, int64_t count);

  std::string GetDesc() const override;
  std::string GetDesc(const std::string& format) const;  // `format` is a text key
  std::string GetTooltip() const;
  static std::string GetModName(const std::string& gameMod, const std::string& modID);

  // Whether the quest can be advanced in a mode, one entry of it, or one dungeon of that; -1 asks about the whole.
  bool IsSuitable(const std::string& gameMod, int modID, int dungeonID) const;
  static bool IsSuitable(int checkMonsterID, int checkChapterNumber, int checkMonsterDungeonID,
                         const std::string& checkGameMod, const std::string& checkModID, const std::string& gameMod,
                         int modID, int dungeonID);
};

// A quest of the guide, which keeps its own history.
struct MasterGuideQuest : MasterQuest {
  double Order = -1;

  bool IsFinished(const Ref<UserInfo>& user) const override;
};

// A quest of a season pass.
struct MasterSeasonPassQuest : MasterQuest {
  int StartDelay = 0;
  std::string Link;
};

// A quest event that unlocks its quests day by day.
struct MasterDayProgressEvent : MasterData {
  std::string Type;  // the player has one event of each type
  int FinishedCheckQuestID = 0;
  int Group = 0;  // the edition
  ServerDateTime BeginDate;
  ServerDateTime EndDate;

  List<Ref<MasterDayProgressQuest>> GetAllQuests() const;
};

// A quest of a day-progress event.
struct MasterDayProgressQuest : MasterData {
  std::string EventType;
  std::string Type;  // "Day<n>" opens on the event's nth day
  int Repeat = 0;    // the target count
  int Score = 0;
  int Group = 0;
  std::string CheckType;
  std::string Condition;
  std::string Toast;
  List<Ref<GeneralReward>> Rewards;

  std::string GetDesc() const override;
  std::string GetDesc(const std::string& format) const;
  std::string Key() const;  // in the player's progress map
  bool CheckShowToast(int64_t prevCount, int64_t count) const;
};
