#pragma once

#include "base/base.h"
#include "core/json_binding.h"

struct CardGachaShop;
struct CashChargeShop;
struct CharacterData;
struct ConstValue;
struct EnchantEvent;
struct EquipGacha;
struct EvolveCondition;
struct FriendCardEvent;
struct GachaBonus;
struct GachaChance;
struct GachaTable;
struct GuildBattleConstValue;
struct GuildBattleTime;
struct GuildDonate;
struct GuildFuncPermission;
struct HapticTuple;
struct MapInfo;
struct MasterAbyssCrack;
struct MasterAbyssCrackBossLevel;
struct MasterAbyssCrackDungeon;
struct MasterAbyssCrackQuest;
struct MasterAbyssCrackRankReward;
struct MasterAchievement;
struct MasterArena;
struct MasterArenaGrade;
struct MasterArenaStage;
struct MasterAttendance;
struct MasterCard;
struct MasterCardBack;
struct MasterCardCombination;
struct MasterCardGroup;
struct MasterCardGrowthPass;
struct MasterCardSkin;
struct MasterChargeProduct;
struct MasterConditionalPackageShopItem;
struct MasterCorridor;
struct MasterCorridorMonster;
struct MasterCorridorMonsterSkill;
struct MasterCorridorRankReward;
struct MasterDailyShopItem;
struct MasterDayProgressEvent;
struct MasterDayProgressQuest;
struct MasterDungeonEvent;
struct MasterDungeonEventDungeon;
struct MasterDungeonEventStage;
struct MasterDust;
struct MasterEquipment;
struct MasterEquipmentAdditionalAbility;
struct MasterEquipmentAdditionalAbilityChance;
struct MasterEquipmentAdditionalAbilityPrice;
struct MasterEquipmentEnchantScroll;
struct MasterEventAttendance;
struct MasterEventDungeonTicketShop;
struct MasterEventShop;
struct MasterFreeExpeditionReward;
struct MasterGuideQuest;
struct MasterGuild;
struct MasterGuildBattleArtifact;
struct MasterGuildBattleSeason;
struct MasterGuildBattleSeasonReward;
struct MasterGuildBattleStage;
struct MasterGuildBattleTile;
struct MasterGuildMark;
struct MasterGuildPvPReward;
struct MasterGuildQuest;
struct MasterGuildQuestReward;
struct MasterGuildShop;
struct MasterGuildShopItem;
struct MasterGuildSkill;
struct MasterGuildSupply;
struct MasterHardOutpost;
struct MasterIAPItem;
struct MasterInhibitor;
struct MasterInvasion;
struct MasterInvasionRankReward;
struct MasterInvasionScoreReward;
struct MasterLabArtifact;
struct MasterLegendArena;
struct MasterLegendArenaStage;
struct MasterLevelUpPackShopItem;
struct MasterLoadingTip;
struct MasterLvUPPackageReward;
struct MasterMastersLab;
struct MasterMastersLabStage;
struct MasterMembershipItem;
struct MasterMileageShopItem;
struct MasterMine;
struct MasterMineStage;
struct MasterMonster;
struct MasterMonsterDungeon;
struct MasterMonsterDungeonDungeon;
struct MasterMonsterGroup;
struct MasterMonsterItem;
struct MasterMonsterSkill;
struct MasterMonthlyShopItem;
struct MasterNewUserPresent;
struct MasterNewUserPresentType;
struct MasterNpcToken;
struct MasterOneTimeShopItem;
struct MasterOutpost;
struct MasterOutpostBuff;
struct MasterOutpostDungeon;
struct MasterPvPInhibitorDestroyReward;
struct MasterPvPRankTier;
struct MasterQuest;
struct MasterRaid;
struct MasterRaidPass;
struct MasterRaidPassReward;
struct MasterRaidPassScore;
struct MasterRaidRankReward;
struct MasterRaidSeason;
struct MasterRandomBox;
struct MasterRank;
struct MasterRedDragon;
struct MasterRewardSelectBox;
struct MasterRune;
struct MasterRuneCombination;
struct MasterRuneCompose;
struct MasterSeasonPass;
struct MasterSeasonPassPremium;
struct MasterSeasonPassQuest;
struct MasterSeasonPassShopItem;
struct MasterSeasonPassShopLine;
struct MasterSelectionGachaExtraInfo;
struct MasterSkill;
struct MasterSocialEvent;
struct MasterSocialEventGoal;
struct MasterStoryDungeon;
struct MasterStoryDungeonDungeon;
struct MasterStoryDungeonShopItem;
struct MasterStoryDungeonStage;
struct MasterTR;
struct MasterTimeLimitShopItem;
struct MasterTokenShop;
struct MasterTokenShopProduct;
struct MasterTokenShopSlot;
struct MasterTrainingDungeon;
struct MasterTrialTower;
struct MasterTrialTowerBuff;
struct MasterTrialTowerDebuff;
struct MasterTrialTowerRankReward;
struct MasterTrialTowerReward;
struct MasterTrialTowerStage;
struct MasterUISkin;
struct MasterUISkinSet;
struct MasterUserLevel;
struct MasterUserTitle;
struct MasterWeeklyShopItem;
struct MasterWorldMapToken;
struct MasterZuduZorede;
struct MasterZuduZoredeTile;
struct MonsterDropRewards;
struct OpenCondition;
struct PvPArenaReward;
struct PvPArenaRewardBox;
struct RankColorInfo;
struct RuneGacha;
struct ShopBanner;
struct TimeLimitShopGroup;
struct TutorialStep;
struct UrlInfo;

// All static game data: one list of records per table, named as in the downloaded package.
//
// Main thread only. A table is replaced whole, never edited, and a row that someone holds outlives the replacement.
// In a table marked "by ID" the row at position i has ID i, so readers index it; the others are searched. Disabled rows
// are kept: readers skip them.
struct MasterTable : Object {
  static MasterTable& Instance();

  // The global tunables. Read them when they are needed: a new package replaces the record.
  static Ref<struct ConstValue> Const();

  // In the order in which the version request lists them.
  List<Ref<struct ConstValue>> ConstValue;
  List<Ref<struct MasterCard>> MasterCard;  // by ID
  List<Ref<struct MasterCardGroup>> MasterCardGroup;
  List<Ref<struct MasterCardSkin>> MasterCardSkin;  // by ID
  List<Ref<struct MasterInhibitor>> MasterInhibitor;
  List<Ref<struct MasterInhibitor>> MasterArenaInhibitor;
  List<Ref<struct MasterInhibitor>> MasterGBInhibitor;
  List<Ref<struct MasterRune>> MasterRune;  // by ID
  List<Ref<struct MasterEquipment>> MasterEquipment;
  List<Ref<struct MasterEquipmentAdditionalAbility>> MasterEquipmentAdditionalAbility;
  List<Ref<struct MasterEquipmentEnchantScroll>> MasterEquipmentEnchantScroll;
  List<Ref<struct MasterGuildSkill>> MasterGuildSkill;  // by ID
  List<Ref<struct MasterRuneCombination>> MasterRuneCombination;
  List<Ref<struct MasterMonster>> MasterMonster;            // by ID
  List<Ref<struct MasterMonsterSkill>> MasterMonsterSkill;  // by ID
  List<Ref<struct MasterLabArtifact>> MasterLabArtifact;    // by ID
  List<Ref<struct MasterRaid>> MasterRaid;                  // by ID
  List<Ref<struct EvolveCondition>> EvolveCondition;        // by ID
  List<Ref<struct MasterWorldMapToken>> MasterWorldMapToken;
  List<Ref<struct MasterHardOutpost>> MasterHardOutpost;
  List<Ref<struct MasterOutpost>> MasterOutpost;                              // by ID
  List<Ref<struct MasterOutpostBuff>> MasterOutpostBuff;                      // by ID
  List<Ref<struct MasterOutpostDungeon>> MasterOutpostDungeon;                // by ID
  List<Ref<struct MasterMonsterDungeon>> MasterMonsterDungeon;                // by ID
  List<Ref<struct MasterMonsterDungeonDungeon>> MasterMonsterDungeonDungeon;  // by ID
  List<Ref<struct MasterArena>> MasterArena;                                  // by ID
  List<Ref<MasterArenaStage>> ArenaStage;
  List<Ref<struct MasterArenaGrade>> MasterArenaGrade;  // by ID
  List<Ref<MasterLoadingTip>> LoadingTip;
  List<Ref<struct MasterLvUPPackageReward>> MasterLvUPPackageReward;
  List<Ref<MasterCardCombination>> MasterMastery;
  List<Ref<struct EnchantEvent>> EnchantEvent;
  List<Ref<struct MasterAchievement>> MasterAchievement;
  List<Ref<struct MasterSkill>> MasterSkill;  // by ID
  List<Ref<struct GachaChance>> GachaChance;
  List<Ref<struct GachaTable>> GachaTable;  // by ID
  List<Ref<struct GachaBonus>> GachaBonus;
  List<Ref<struct OpenCondition>> OpenCondition;  // by ID
  List<Ref<struct MasterMineStage>> MasterMineStage;
  List<Ref<struct MasterMine>> MasterMine;  // by ID
  List<Ref<struct MasterUserLevel>> MasterUserLevel;
  List<Ref<struct MasterQuest>> MasterQuest;  // by ID
  List<Ref<struct MasterSeasonPassQuest>> MasterSeasonPassQuest;
  List<Ref<struct MasterRank>> MasterRank;  // by ID
  List<Ref<MasterNewUserPresent>> NewUserPresent;
  List<Ref<struct MasterRedDragon>> MasterRedDragon;  // by ID
  List<Ref<struct MasterMonsterGroup>> MasterMonsterGroup;
  List<Ref<struct MasterDust>> MasterDust;  // by ID
  List<Ref<struct FriendCardEvent>> FriendCardEvent;
  List<Ref<struct MasterTR>> MasterTR;  // by ID
  List<Ref<struct MasterLegendArena>> MasterLegendArena;
  List<Ref<MasterLegendArenaStage>> LegendArenaStage;
  List<Ref<struct MasterStoryDungeon>> MasterStoryDungeon;                // by ID
  List<Ref<struct MasterStoryDungeonDungeon>> MasterStoryDungeonDungeon;  // by ID
  List<Ref<struct MasterStoryDungeonStage>> MasterStoryDungeonStage;
  List<Ref<MasterStoryDungeonShopItem>> MasterStoryDungeonShop;
  List<Ref<struct MasterMastersLab>> MasterMastersLab;  // by ID
  List<Ref<struct MasterMastersLabStage>> MasterMastersLabStage;
  List<Ref<struct MasterMonsterItem>> MasterMonsterItem;
  List<Ref<struct MasterDungeonEvent>> MasterDungeonEvent;                // by ID
  List<Ref<struct MasterDungeonEventDungeon>> MasterDungeonEventDungeon;  // by ID
  List<Ref<struct MasterDungeonEventStage>> MasterDungeonEventStage;      // by ID
  List<Ref<struct MasterEventAttendance>> MasterEventAttendance;
  List<Ref<struct MasterTrialTower>> MasterTrialTower;  // by ID
  List<Ref<struct MasterTrialTowerStage>> MasterTrialTowerStage;
  List<Ref<struct MasterTrialTowerDebuff>> MasterTrialTowerDebuff;
  List<Ref<struct MasterTrialTowerBuff>> MasterTrialTowerBuff;
  List<Ref<struct MasterTrainingDungeon>> MasterTrainingDungeon;  // by ID
  List<Ref<struct MasterRandomBox>> MasterRandomBox;
  List<Ref<struct MasterGuildBattleTile>> MasterGuildBattleTile;
  List<Ref<struct MasterGuildBattleArtifact>> MasterGuildBattleArtifact;  // by ID
  List<Ref<MasterGuildBattleStage>> MasterGuildBattleStages;
  List<Ref<struct MasterAbyssCrack>> MasterAbyssCrack;
  List<Ref<struct MasterAbyssCrackBossLevel>> MasterAbyssCrackBossLevel;
  List<Ref<struct MasterAbyssCrackQuest>> MasterAbyssCrackQuest;
  List<Ref<struct MasterAbyssCrackDungeon>> MasterAbyssCrackDungeon;  // by ID
  List<Ref<struct MasterCorridor>> MasterCorridor;
  List<Ref<struct MasterCorridorMonster>> MasterCorridorMonster;
  List<Ref<struct MasterCorridorMonsterSkill>> MasterCorridorMonsterSkill;
  List<Ref<struct MasterGuideQuest>> MasterGuideQuest;
  List<Ref<struct GuildBattleConstValue>> GuildBattleConstValue;
  List<Ref<struct MasterInvasion>> MasterInvasion;
  List<Ref<struct MasterGuildBattleSeason>> MasterGuildBattleSeason;
  List<Ref<CharacterData>> Character;  // by ID
  List<Ref<struct MasterNpcToken>> MasterNpcToken;
  List<Ref<struct MasterRaidSeason>> MasterRaidSeason;
  List<Ref<HapticTuple>> HapticTuples;
  List<Ref<MasterUISkin>> UISkin;                     // by ID
  List<Ref<MasterUISkinSet>> UISkinSet;               // by ID
  List<Ref<struct MasterCardBack>> MasterCardBack;    // by ID
  List<Ref<struct MasterEventShop>> MasterEventShop;  // by ID
  List<Ref<struct MapInfo>> MapInfo;
  List<Ref<struct MonsterDropRewards>> MonsterDropRewards;
  List<Ref<struct MasterChargeProduct>> MasterChargeProduct;
  List<Ref<struct MasterRuneCompose>> MasterRuneCompose;
  List<Ref<struct RankColorInfo>> RankColorInfo;
  List<Ref<struct CashChargeShop>> CashChargeShop;   // by ID
  List<Ref<MasterTimeLimitShopItem>> TimeLimitShop;  // by ID
  List<Ref<MasterConditionalPackageShopItem>> ConditionalPackageShop;
  List<Ref<MasterOneTimeShopItem>> OneTimeShop;  // by ID
  List<Ref<MasterSeasonPassShopItem>> MasterSeasonPassShop;
  List<Ref<struct MasterSeasonPassShopLine>> MasterSeasonPassShopLine;
  List<Ref<MasterWeeklyShopItem>> WeeklyShop;  // by ID
  List<Ref<MasterMonthlyShopItem>> MonthlyShop;
  List<Ref<MasterDailyShopItem>> DailyShop;  // by ID
  List<Ref<MasterMembershipItem>> MembershipShop;
  List<Ref<MasterLevelUpPackShopItem>> LevelUpPackShop;
  List<Ref<MasterMileageShopItem>> MileageShop;
  List<Ref<struct MasterUserTitle>> MasterUserTitle;
  List<Ref<struct ShopBanner>> ShopBanner;
  List<Ref<struct MasterSocialEvent>> MasterSocialEvent;
  List<Ref<struct MasterSocialEventGoal>> MasterSocialEventGoal;
  List<Ref<struct TutorialStep>> TutorialStep;
  List<Ref<MasterNewUserPresentType>> NewUserPresentType;
  List<Ref<struct MasterPvPRankTier>> MasterPvPRankTier;
  List<Ref<MasterPvPInhibitorDestroyReward>> PvPInhibitorDestroyReward;
  List<Ref<struct PvPArenaReward>> PvPArenaReward;
  List<Ref<struct PvPArenaRewardBox>> PvPArenaRewardBox;
  List<Ref<struct MasterGuild>> MasterGuild;
  List<Ref<struct MasterGuildSupply>> MasterGuildSupply;
  List<Ref<struct MasterGuildMark>> MasterGuildMark;
  List<Ref<struct MasterGuildQuest>> MasterGuildQuest;
  List<Ref<struct MasterGuildQuestReward>> MasterGuildQuestReward;
  List<Ref<struct TimeLimitShopGroup>> TimeLimitShopGroup;
  List<Ref<struct GuildFuncPermission>> GuildFuncPermission;
  List<Ref<struct GuildDonate>> GuildDonate;
  List<Ref<struct MasterSeasonPass>> MasterSeasonPass;
  List<Ref<struct MasterSeasonPassPremium>> MasterSeasonPassPremium;
  List<Ref<struct CardGachaShop>> CardGachaShop;  // by ID
  List<Ref<struct EquipGacha>> EquipGacha;        // by ID
  List<Ref<struct RuneGacha>> RuneGacha;          // by ID
  List<Ref<struct MasterTrialTowerReward>> MasterTrialTowerReward;
  List<Ref<struct MasterTrialTowerRankReward>> MasterTrialTowerRankReward;
  List<Ref<struct MasterAttendance>> MasterAttendance;
  List<Ref<struct MasterEventDungeonTicketShop>> MasterEventDungeonTicketShop;
  List<Ref<struct MasterDayProgressEvent>> MasterDayProgressEvent;  // by ID
  List<Ref<struct MasterDayProgressQuest>> MasterDayProgressQuest;  // by ID
  List<Ref<struct GuildBattleTime>> GuildBattleTime;                // by ID
  List<Ref<struct MasterGuildPvPReward>> MasterGuildPvPReward;
  List<Ref<struct MasterGuildBattleSeasonReward>> MasterGuildBattleSeasonReward;
  List<Ref<struct MasterGuildShop>> MasterGuildShop;
  List<Ref<struct MasterGuildShopItem>> MasterGuildShopItem;
  List<Ref<struct MasterAbyssCrackRankReward>> MasterAbyssCrackRankReward;
  List<Ref<struct MasterCorridorRankReward>> MasterCorridorRankReward;
  List<Ref<struct MasterRaidRankReward>> MasterRaidRankReward;
  List<Ref<struct MasterZuduZorede>> MasterZuduZorede;
  List<Ref<struct MasterZuduZoredeTile>> MasterZuduZoredeTile;
  List<Ref<struct MasterSelectionGachaExtraInfo>> MasterSelectionGachaExtraInfo;
  List<Ref<struct MasterCardGrowthPass>> MasterCardGrowthPass;
  List<Ref<struct MasterTokenShop>> MasterTokenShop;          // by ID
  List<Ref<struct MasterTokenShopSlot>> MasterTokenShopSlot;  // by ID
  List<Ref<struct MasterTokenShopProduct>> MasterTokenShopProduct;
  List<Ref<struct MasterFreeExpeditionReward>> MasterFreeExpeditionReward;
  List<Ref<struct MasterRaidPass>> MasterRaidPass;
  List<Ref<struct MasterRaidPassReward>> MasterRaidPassReward;
  List<Ref<struct MasterRaidPassScore>> MasterRaidPassScore;
  List<Ref<struct MasterEquipmentAdditionalAbilityChance>> MasterEquipmentAdditionalAbilityChance;
  List<Ref<struct MasterEquipmentAdditionalAbilityPrice>> MasterEquipmentAdditionalAbilityPrice;
  List<Ref<struct MasterRewardSelectBox>> MasterRewardSelectBox;  // by ID
  List<Ref<struct MasterInvasionRankReward>> MasterInvasionRankReward;
  List<Ref<struct MasterInvasionScoreReward>> MasterInvasionScoreReward;

  Map<std::string, std::string> version;  // table name to the version it was last applied with
  std::optional<std::string> TimeStamp;   // of the last package that carried one; battles and rooms send it along

  // Every purchasable record, rebuilt by DataCaching.
  List<Ref<MasterIAPItem>> AllIAPItems;

  // Back to the state of a fresh install.
  void Reset();

  // The body of the version request: what we hold, so that the server sends only what changed.
  Dict getVersionData() const;

  // Starts applying the packages cached on the device, one after another, and returns; `onFinish` runs on the main
  // thread once they are applied. The client, which alone sees the device's files, installs the load.
  void InitFromLocalData(Callback onFinish);
  static void InstallCacheLoad(std::function<void(Callback)> load);

  // Decodes and applies a package on the calling thread; true when a table was replaced. See MasterPackage for doing
  // the heavy half on a worker.
  bool UpdateTableFromJson(const Value& json);
  bool UpdateTableFromJson(const std::string& tableName, std::string_view json, const std::optional<std::string>& ver,
                           bool forceUpdate = false);
  // The typed reader on one table's rows, or on one row. The update reads by the field's type, known only at run time.
  template <class T>
  static List<Ref<T>> convertList(std::string_view json) {
    return Util::DeserializeJson<List<Ref<T>>>(json);
  }
  template <class T>
  static Ref<T> convert(std::string_view json) {
    return Util::DeserializeJson<T>(json);
  }

  Ref<struct MasterMineStage> GetMasterMineStage(int dungeonID, int regenCount) const;
  int GetSkillEnchantPrice(int skillLevel, int tier) const;
  int GetDoubleEnchantGemCnt(int grade, bool isTr) const;
  Value GetGBConstValue(const std::string& key) const;  // none for an unknown key
  std::string GetMarketUrl() const;
  Ref<UrlInfo> CommunityInfo() const;
  // The link for the current language, else the "Default" one, else nothing.
  static Ref<UrlInfo> CurrentCommunityInfo(const List<Ref<UrlInfo>>& links);

  // Rebuilds the purchasable catalogue; due after every server update.
  void DataCaching();
  List<std::string> GetAllMarketID() const;
  Ref<MasterIAPItem> GetIAPItem(const std::string& marketItemID, bool showLog = true) const;

 private:
  Map<std::string, Ref<MasterIAPItem>> IAPItems;  // the enabled items by market id
};

// The first row that passes the test, or nothing.
template <class Row, class Test>
Ref<Row> FindRow(const List<Ref<Row>>& table, Test test) {
  for (const auto& row : table) {
    if (test(*row)) return row;
  }
  return nullptr;
}

// The rows that pass the test, in table order.
template <class Row, class Test>
List<Ref<Row>> RowsWhere(const List<Ref<Row>>& table, Test test) {
  List<Ref<Row>> rows;
  for (const auto& row : table) {
    if (test(*row)) rows.Add(row);
  }
  return rows;
}

template <class Row>
Ref<Row> FindByID(const List<Ref<Row>>& table, int id) {
  return FindRow(table, [id](const Row& row) { return row.ID == id; });
}

template <class Row>
Ref<Row> RequireByID(const List<Ref<Row>>& table, int id) {
  if (const Ref<Row> row = FindByID(table, id)) return row;
  throw KeyError(Format("no {0} has the ID {1}", reflection::NameOf<Row>(), id));
}

// In table order, not in the order of `ids`.
template <class Row>
List<Ref<Row>> RowsWithIDs(const List<Ref<Row>>& table, const List<int>& ids) {
  return RowsWhere(table, [&ids](const Row& row) { return ids.Contains(row.ID); });
}
