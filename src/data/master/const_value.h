#pragma once

#include "core/server_date_time.h"
#include "data/master/master_data.h"

struct LimitSkillGroupInfoBase;
struct PackageInnerItem;
struct TitleSceneInfo;

// A link for one language, or for "Default".
struct UrlInfo : Object {
  std::string Language;
  std::string Url;
  std::string UrlScheme;  // an app link, tried before Url
  std::string UrlSchemeIOS;
  std::string BtnName;
};

// Pacing of the free expedition.
struct FreeExpeditionData : Object {
  int MinRewardMinutes = 0;
  int MaxRewardMinutes = 0;  // rewards stop growing here
  int UpdateRewardMinutes = 0;
  int NotiActiveMinutes = 0;
  float FriendPointRatio = 0;
};

// An item that gives a card experience.
struct CardExpItemInfo : Object {
  std::string Type;  // its name as a currency
  int Exp = 0;
  int Tier = 0;
};

// The global tunables, which the server can change without a new client. There is one row: MasterTable::Const().
struct ConstValue : MasterData {
  int ArenaPriceBase = 0;  // the second run of a day; the first is free
  int ArenaPriceInc = 0;
  int FriendDisableDays = 0;
  int FriendUseCooltime = 0;
  int BaseMaxFriendCount = 0;
  int IncMaxFriendCountLevel = 0;  // player levels per additional friend slot
  int MaxFriendDeleteCount = 0;
  int MaxFriendPoint = 0;
  int MaxGuildPoint = 0;
  int MaxDiaOverChargeCount = 0;
  int StaminaRechargeAd = 0;
  int MaxLegendArenaTicket = 0;
  int MaxPvPArenaTicket = 0;
  int DungeonEventTicketAmountChargeByAd = 0;

  // Draws until a guarantee applies.
  int LegendGuarenteeStandard = 0;
  int LegendGuarenteeStandardForPickup = 0;
  int PickupGuarenteeStandard = 0;
  int MaxPickupAvoidOverlapCount = 0;
  int EquipLegendGuaranteeStandard = 0;
  int RuneLegendGuaranteeStandard = 0;
  int TRSkillGuaranteeStandard = 0;

  // Whether, and by how much, plus levels lower a card's cost.
  bool PlusToCost = false;
  double PlusToCostLegendRatio = 0;
  double PlusToCostHeroRatio = 0;
  int ReqDiaCntToBox = 0;

  // Rune inventory.
  int RuneInvenDefaultSize = 0;
  int RuneInvenAddingSize = 0;
  int RuneInvenExpandPrice = 0;
  int RuneInvenExpandMaxPrice = 0;
  int GachaBroadcastGap = 0;
  double TeamBonusRatio = 0;  // 0 or less turns team bonuses off
  List<double> SkillEnchantPriceRatioByTier;
  List<double> PSLogBase;  // the plus-stat curve, by tier
  List<double> PSAddValue;
  double PSMultiplier = 0;
  List<int> DoubleEnchantGemCntByGrade;
  List<int> TrDoubleEnchantGemCntByGrade;
  int MaxUserLevel = 0;
  int MineGoldPerDrop = 0;
  int NormalGoldPerDrop = 0;

  // Store pages.
  std::string AndroidMarketURL;
  std::string SteamMarketURL;
  std::string AndroidMarketPremiumURL;
  std::string AndroidMarketPremiumURL2;
  std::string AndroidMarketPremiumURL3;
  std::string AppleMarketURL;
  std::string XsollaMarketURL;
  std::string TapTapMarketURL;

  // Recharges, continues and redraws.
  int StaminaRechargeCount = 0;
  int StaminaRechargePrice = 0;
  int MineResurrectionGold = 0;
  int DungeonResultMulliganPrice = 0;
  int DungeonResultMulliganAdCount = 0;  // swaps of a battle result's pick after an advert, a server day
  double StaminaRechargePriceInc = 0;
  double ResurrectionGoldRatio = 0;  // of the stage's gold
  double MineGasDamageRatio = 0;
  double DungeonResultMulliganPriceRatio = 0;

  // Friends, runes, raids and side dungeons.
  int MaxExtraFriendSlot = 0;
  int ExtraFriendSlotPriceRatio = 0;
  int MaxExtraFriendSlotPrice = 0;
  int FriendReuseAdCount = 0;  // resting helpers taken again after an advert, a server day
  int RandomRuneLevelRange = 0;
  int GetRaidListDelay = 0;
  int GetRaidDetailDelay = 0;
  int RaidFriendListRefreshMin = 0;
  int RaidMaxAdditionalCardCount = 0;
  int MaxSoulStone = 0;
  int MaxDarkPiece = 0;
  int RaidPickRewardRank = 0;
  int DefaultDarkPieceStandard = 0;
  List<int> ComposeRunePriceFactor;
  List<int> TRSkillGuaranteeScore;
  int ComposeRuneAddReqLevel = 0;
  int ChocoElixirExp = 0;
  int MinBrokenChainLogin = 0;
  List<double> RedDragonBuff;
  int RedDragonMonsterCount = 0;
  int RedDragonDevilCount = 0;
  int NicknameChangePrice = 0;
  int SnowmanFreeEnterCount = 0;
  int SnowmanAdEnterCount = 0;
  int SnowmanFreeEnterPrice = 0;
  int SnowmanEnterPriceBase = 0;
  int SnowmanEnterPriceInc = 0;
  List<Map<std::string, double>> EquipLegendGuaranteeTierChance;
  List<Dict> TRSkillGuaranteeBonus;
  double StaminaRechargeByAdMaxCount = 0;
  int ShopMultiplierByAd = 0;
  int EquipmentMaxCount = 0;
  Dict GuildBattleZoomSetting;
  Dict HeroPieceSynthesisPrice;

  // Transcendence.
  int TRMulliganCnt = 0;
  int MaxAutoChangeTargetSkillCount = 0;
  List<int> TRMulliganPriceByTier;
  List<int> TRBasePriceByTier;
  List<int> TrCostByGrade;  // the last entry serves higher grades
  int FriendCardEventUseCoolTime = 0;

  // Battle.
  int BattleSpeedControlChapter = 0;
  int RedMoonDay = 0;  // day of the week
  int FriendCardLevelCount = 0;
  int FriendCardLevelAdd = 0;
  int ShuffleTrickCnt = 0;  // swap chances that a shuffle gives
  int StartTrickCnt = 5;
  int TurnManaCnt = 0;
  std::string IosPremiumIAPIdPrefix;
  float StaminaPerCash = 0;
  List<int> BattleSettingUnlockPrice;
  int MaxMasteryPoint = 0;

  // Rank seasons.
  int RankClaimRewardWaitTimeMinute = 0;
  int RankClaimRewardEndTimeMinute = 0;
  int RankDefaultMonsterID = 0;
  std::string RankDefaultImg;
  std::string ParamUrl;
  std::string ParamDynamicLink;
  std::string AppleAppStoreID;
  bool ShortDynamicLink = false;
  double ComboPackageNotiTime = 0;  // hours before a combo set ends that its reminder comes

  // PvP and guild-battle PvP.
  double PvPStatScoreRatioAtk = 0;
  double PvPStatScoreRatioRcv = 0;
  double PvPStatScoreRatioHth = 0;
  double PvPAttackDelta = 0;
  double PvPHealthDelta = 0;
  double PvPLevelUpIncDef = 0;
  double PvPLevelUpIncAtk = 0;
  double GBPvPAttackDelta = 0;
  double GBPvPHealthDelta = 0;
  double GBPvPLevelUpIncDef = 0;
  double GBPvPLevelUpIncAtk = 0;
  int LimitRaidRankBox = 0;
  int RedDragonWeekLimitGold = 0;
  List<int> GBPreSeasons;
  List<int> PvPMonsterAtkRating;
  List<int> PvPMonsterHthRating;
  List<int> PvPMonsterDefRating;
  List<std::string> PvPMonsterRatingStr;
  int GuildBattlePvPNexusHP = 0;
  int PvPArenaNexusHP = 0;
  int PvPNexusHP = 0;
  int PvPNextMonsterCandidateCnt = 0;
  int PvPNextMonsterMulliganCnt = 0;
  int GBHideCloudDist = 0;
  int GBPvPNextMonsterCandidateCnt = 0;
  int GBPvPNextMonsterMulliganCnt = 0;
  bool PvPOverKill = false;
  bool PvPNextMonsterMulliganEach = false;
  bool GBPvPNextMonsterMulliganEach = false;
  bool SkipConfirmGacha = false;
  bool PvpUseTeamBonus = false;
  int PvPArenaMaxWin = 0;
  int PvPArenaMaxLose = 0;
  int PvPArenaFreeCreateDeckCount = 0;
  int PvPArenaFreeRefreshCount = 0;
  int PvPArenaAdRefreshCount = 0;
  int PvPArenaDiscardRefreshCount = 0;
  int PvPArenaCreateDeckPrice = 0;
  int PvPArenaWeeklyStartLimit = 0;
  double PvPMonsterLifeMul = 0;
  double PvPMinMonsterLife = 0;  // 0 or less turns the limit off
  int PvPArenaInhiCnt = 0;
  int PvPInhiCnt = 0;
  int GBPvPInhiCnt = 0;
  double TodayMineBonusRatio = 0;
  double OpenRaidToFriendsRequireRatio = 0;
  Dict TypeWriterEffSpeed;

  // Guilds.
  int CreateGuildReqLv = 0;
  int CreateGuildGold = 0;
  int GuildNameChangePrice = 0;
  ServerDateTime PvPFirstSeasonBeginDate;
  int PvPInhiDestroyCntPerReward = 0;
  int PvPTopRankerCount = 0;
  int GuildJoinCooltimeSec = 0;
  int TrialTowerTopRankerCount = 0;
  int MaxGuildMemeberIncPrice = 0;
  int GuildAttendancePoint = 0;
  int GuildAttendanceMoney = 0;
  double GuildAttendanceAdRatio = 0;
  double FameDecRatio = 0;  // per day
  List<double> GuildQuestOverachieving;
  int InitLearnGuildSkillPricePerSP = 0;

  // Stat ratio of a deck over its cost limit, and its fall per 100% over.
  double BaseOverStatRatio = 0;
  double DecOverStatRatio = 0;
  double ExpeditionMaxRewardRatio = 0;
  double ExpeditionMinRewardRatio = 0;
  int BanCardCnt = 0;
  List<int> StartUserCards;
  int PackmanSellCnt = 0;
  int PackmanMaxRefreshCnt = 0;
  int PackmanRefreshPrice = 0;
  int PackmanStayMinutes = 0;      // how long the travelling merchant stays
  int PackmanAwayMinutes = 0;      // and how long after that it is away
  int TradeShopSellCnt = 0;        // goods of the trade shop's day
  int EventShopSellCnt = 0;        // goods of an event shop at a time
  int EventShopRefreshPerDay = 0;  // new goods this many times a server day, at even times from midnight
  int EventShopRefreshPrice = 0;   // event tokens for new goods at once
  int PremiumEndNotiPopState = 0;

  // Chat.
  int MaxChatBanCount = 0;
  int MaxChatReportCount = 0;  // reports that a player may send in a server day
  int MaxCachedChatCount = 0;
  float FastChatInc = 0;
  float FastChatLimit = 0;
  int FastChatSilenceSec = 0;
  int GuildSkillCount = 0;

  // Equipment and card growth.
  List<std::string> EquipmentTierColors;
  List<int> EnchantEquipPrice;
  List<int> EnchantEquipScroll;
  std::string CurTitleSceneType;
  double MythEnchantPriceBase = 0;
  double MythEnchantPriceInc = 0;
  double EnchantPriceRatio = 0;
  double BTLevelUpPriceRatio = 0;
  int BTOpenGrade = 0;
  Dict MythQuestNotice;
  List<float> SelectionGachaLegend;
  List<Ref<CardExpItemInfo>> CardExpItems;
  bool GBAllowWatchSinglePlay = false;
  int UpgradePassWarnDays = 0;
  int NewSkinNotiRemindHour = 0;
  int ShowAdRemovedToastDay = 0;
  int MineSkipRecord = 0;
  double TrialTowerCalcSeasonResultTime = 0;  // minutes
  int DailyAttendanceTypeID = 0;
  int SeasonPassPointPerStep = 0;  // points that raise the season pass by a step
  int MaxMythGachaCounter = 0;
  int StaminaRechargeTime = 0;  // seconds per point
  double PvPStartSwapChanceRatio = 0;
  double GBStartSwapChanceRatio = 0;
  double CardCollectionBuffValue = 0;
  double CardGroupCollectionBuffValue = 0;
  double RuneCollectionBuffValue = 0;
  int PvPAddLastPlayerStartSwapChance = 0;
  int CardGroupCollectionStepStar = 0;
  List<Ref<struct GeneralReward>> CardCollectionRewardByTier;     // what collecting a card pays, by its tier
  List<Ref<struct GeneralReward>> CardGroupCollectionStepReward;  // what each step of a card group pays
  int GBMinTotalContributionPoint = 0;
  int GBOneSeasonDuration = 0;
  int GBMinGuildMemberCnt = 0;
  int DefaultTrickPoint = 0;
  int MaxTrickPoint = 0;
  int ZuduZoredeMultiRollCount = 0;

  // Dungeon skips.
  int FreeSkipCount = 0;
  int AdFreeSkipCount = 0;
  int MaxSkipCountOnce = 0;
  int StaminaMembershipFreeSkipCount = 0;
  int RequireHeroPieceSynthesisCount = 0;
  int AttributionOutpostEventMaxChapter = 0;

  // Raids; M stands for minutes.
  int RaidBossM = 0;
  int TurnToGlobalRaidRemainM = 0;
  int TurnToGlobalRaidNotiM = 0;
  int MaxGlobalRaidPlayer = 0;
  int MaxShowGlobalRaidCnt = 0;
  List<int> AttributionOutpostEventRecordChapters;
  List<int> EquipmentAdditionalAbilitySlot;  // by tier
  Ref<struct FreeExpeditionData> FreeExpeditionData;
  List<int> TRSkillSlotPrice;
  List<int> DefaultLimitSkillCnts;
  List<List<int>> DefaultLimitSkillGroupList;
  List<double> TrGradePvPScores;
  List<Ref<LimitSkillGroupInfoBase>> DefaultLimitSkillGroupInTurnInfos;

  // Queries of the news feed and the mail box.
  std::string NewsFeedGraphQL;
  std::string FetchMyMailGraphQL;
  std::string StaminaReqNewsFeedGQL;
  List<Ref<PackageInnerItem>> FirstPurchaseReward;
  List<Ref<TitleSceneInfo>> TitleSceneInfos;
  List<std::string> FastTypeEffLanguages;
  float FastTypeEffSpeedRatio = 0;
  float AskReviewMultiplier = 0;
  List<Ref<UrlInfo>> CommunityInfo;
  std::string EmailPattern;
  std::string DiscordUrl;
  Dict GachaEffectChangeChance;
  int NewUserNoticeAppearDuration = 0;  // days
  Dict NewUserNotice;
  Dict NoticeForLegendFestival;
  Dict NoticeForLegendFestival2;
  Dict NoticeWeeklyPackOnePlusOne;
  List<std::string> AdServices;  // in the order they are tried
  Map<std::string, std::string> AdNetworkGameID;
  Map<std::string, List<std::string>> RewardedAdUnitIDs;
  std::string HelpdeskType;
  std::string HelpdeskEmail;
  List<Ref<UrlInfo>> FAQUrl;
  int GBNotiActionCountMinimum = 0;
  int GBPushMinimumAC = 0;
  int ComposeAllEquipMaxTier = 0;
  int GBObserveWaitTimeS = 0;
  double MaxDiaOverChargeAmountRatio = 0;
  double FirstPurchaseDiaAmountRatio = 0;
  bool ShowSocialCongratAllBtn = false;
  List<int> PvPMatchIgnorePenalty;  // minutes, by matches ignored
  List<std::string> RankMods;
  int MaxResumeFromBeginning = 0;

  List<std::string> GetAdUnitIDs(const std::string& DeviceType) const;
};
