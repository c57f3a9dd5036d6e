#pragma once

#include "data/player/battle_setting.h"
#include "data/player/chat_info.h"
#include "data/player/event_records.h"
#include "data/player/expedition_records.h"
#include "data/player/guild_battle_records.h"
#include "data/player/guild_info.h"
#include "data/player/local_user_info.h"
#include "data/player/mode_records.h"
#include "data/player/noti_data.h"
#include "data/player/owned_items.h"
#include "data/player/pass_records.h"
#include "data/player/player_host.h"
#include "data/player/pvp_records.h"
#include "data/player/quest_records.h"
#include "data/player/rank_records.h"
#include "data/player/shop_records.h"
#include "data/player/user_base.h"
#include "data/player/user_mail.h"
#include "data/player/user_title.h"

enum class GachaType;
struct CardInfo;
struct EnchantEvent;
struct GachaShopPrice;
struct ICardInfo;
struct IPreApplySkill;
struct MasterMastersLab;
struct MasterNewUserPresent;
struct MasterOutpost;
struct MasterRuneCombination;
struct MasterSkill;
struct MasterStoryDungeon;
struct OpenCondition;
struct PackagePurchaseCooltime;
struct PackagePurchaseCountCooltime;
struct RankHistory;

// What the cards that a battle's seed leaves out of the collection add to the team bonus of a card of one job and
// element: each stat's sum over those that can be team mates, by the stat's number. A seed of the whole collection has
// none.
struct TeamMateStats : Object {
  int Job = 0;
  int Element = 0;
  List<int> Sums;

  // Counts the card in, as a battle's set-up has made it.
  void Add(const CardInfo& card);
};

// One player's whole state. The server owns it: the game only applies what replies carry, key by field name, so the
// names below are part of the protocol. Dates are on the server's clock, and a "bit set" is the Base64 text that
// Util::ConvertBitArray reads. The member functions live in user_info/, one file for each heading.
struct UserInfo : UserBase {
  // Account
  std::string backendUserObjectId;  // The login that owns this player.
  DateTime createdAt;
  std::string StaminaPostId;
  std::string LastBattleSeed;  // The battle to offer for resuming.
  Dict PushSettings;
  int64_t HalvickMemberID = 0;

  // Kept by the game, never by the server
  Dict rawData;  // The last whole user record, as received.
  bool initialized = false;
  List<Ref<UserMail>> mails;
  DateTime lastCheckedMail = DateTime(2000, 1, 1);
  Ref<LocalUserInfo> localInfo;   // Only the local player has one.
  Ref<struct NotiData> NotiData;  // Only the local player has one.
  bool reporting = false;         // A report of local progress is in flight.
  // Told after the player's own record from a reply has been laid over these fields; none by default.
  std::function<void(const Ref<UserInfo>&)> UserInfoUpdatedCallback;
  int achievementProgressStamp = 0;  // Raised each time a reply brings a new list of achievement progress.

  // Experience and stamina
  int CurrentExp = 0;  // Within the current level.
  int Stamina = 0;     // As of LastStaminaSpent; see CurStamina.
  DateTime LastStaminaSpent;
  int StaminaRechargeToday = 0;
  DateTime LastStaminaRecharge;
  DateTime LastStaminaRechargeAd;
  DateTime NextStaminaAvailable;
  int StaminaRechargeByAdCount = 0;

  // Currencies, tickets and consumables; GetCurrency reads them by name
  int Cash = 0;      // Premium currency that was given.
  int HardCash = 0;  // Premium currency that was paid for.
  int Gold = 0;
  int FriendPoint = 0;
  int LegendArenaTicket = 0;
  int LabCoffee = 0;
  int GuildPoint = 0;
  int FireGem = 0;
  int WaterGem = 0;
  int EarthGem = 0;
  int SuperGem = 0;
  int SoulStone = 0;
  int GainMileage = 0;
  int Mileage = 0;
  int DarkPiece = 0;
  int ArenaContentCoin = 0;
  int LabContentCoin = 0;
  int PvPContentCoin = 0;
  int TrialTowerContentCoin = 0;
  int GuildContentCoin = 0;
  int CardExp1 = 0;
  int CardExp2 = 0;
  int CardExp3 = 0;
  int CardExp4 = 0;
  int HeroEssence = 0;
  int MonsterEssence = 0;
  int EliteEssence = 0;
  int EventToken = 0;
  int ExtraSkillPoint = 0;
  int TRTicket = 0;
  int TREvolveTicket = 0;
  int PvPArenaTicket = 0;
  int DiaSummonTicket = 0;
  int MythSummonTicket = 0;
  int EquipmentTicket = 0;
  int RuneTicket = 0;
  int LegendTicket = 0;
  int SkipTicket = 0;
  int TRSkillTicket = 0;
  int EquipEnchantScroll0 = 0;
  int EquipEnchantScroll1 = 0;
  int EquipEnchantScroll2 = 0;
  int EquipEnchantScroll3 = 0;
  int EquipEnchantScroll4 = 0;
  int EquipEnchantScroll5 = 0;

  // Owned things
  List<Ref<CardInfo>> allCards;
  List<Ref<RuneInfo>> allRunes;
  List<Ref<EquipmentInfo>> allEquipItems;
  List<Ref<TeamMateStats>> LeftOutTeamMates;  // only in a battle's seed that carries the deck alone
  List<Ref<InventoryItem>> Inventory;
  List<Ref<UserCardPiece>> CardPieces;
  List<Ref<UserCardPiece>> TrPieces;
  int RuneInvenSize = 0;
  int RepresentCardID = 0;
  List<Ref<InvalidIndexCardInfo>> invalidIndexCardInfos;
  List<int> CardBackList;
  List<int> AdditionalCardBackList;
  List<int> UISkinList;
  List<int> AdditionalUISkinList;
  int CurUISkinID = 4;
  List<Ref<SkinItemInfo>> SkinItems;
  std::string CardSkinList;  // Bit set.
  List<Ref<TemporaryUserTitle>> TemporaryTitleList;

  // Collections and histories; the texts are bit sets
  std::string GainedTitleHistory;
  std::string CardCollection;
  std::string RuneCollection;
  std::string ArtifactHistory;
  std::string RuneTakeHistory;
  std::string EquipTakeHistory;
  std::string TRDetectHistory;
  List<int> CardGroupCollection;  // The step reached, by card group.
  List<int> RuneCombinationBookMark;
  List<std::string> EasterEggRewardHistory;  // One-time marks such as "MythCardTutorial".

  // Decks and battle preferences
  List<Ref<struct BattleSetting>> BattleSetting;
  int ComfortLevel = 1;
  List<int> BannedCardList;
  List<int> GuildSkillLevels;
  List<int> PreDefinedThreeCards;

  // Quests and achievements
  List<Ref<UserQuestInfo>> CurQuests;
  Ref<UserGuideQuestInfo> CurGuideQuest;
  List<Ref<SeasonPassQuestInfo>> CurSeasonPassQuests;
  std::string FinishedQuestHistory;       // Bit set.
  std::string FinishedGuideQuestHistory;  // Bit set.
  List<int64_t> AchievementProgress;      // By achievement id.
  Ref<DayProgressEventInfo> MythQuest;
  Ref<DayProgressEventInfo> JumpingQuest;

  // Game modes
  Ref<ModClearRecordList> ModClearRecord;
  Ref<ModStarRecordList> ModStarRecord;
  List<int> MineRecord;
  int LastWeeklyDungeonPlayedCount = 0;  // Mine entries on the day of LastWeeklyDungeonPlayed.
  DateTime LastWeeklyDungeonPlayed;
  List<Ref<DungeonEventInfo>> DungeonEvent;
  Ref<AbyssCrackInfo> CurAbyssCrack;
  List<Ref<AbyssCrackQuestInfo>> CurAbyssCrackQuests;
  Ref<AbyssCrackRankRecord> LastAbyssCrackRecord;
  Ref<struct TrialTowerInfo> TrialTowerInfo;
  Ref<TrialTowerRankRecord> LastTrialTowerSeasonRecord;
  Ref<CorridorDungeonInfo> CurCorridorDungeonInfo;
  Ref<InvasionInfo> CurInvasionInfo;
  int RedDragonID = 0;
  int64_t RedDragonHP = -1;
  int TakenRedDragonWeekGold = 0;
  Dict RaidClearHistory;        // Boss id to the levels cleared.
  Dict RaidClearRewardHistory;  // Boss id to the levels rewarded.
  Dict RaidOpenConditionRecord;
  int TakenRaidRankBoxCount = 0;
  std::string StoryDungeonHistory;  // Bit set.
  List<int> StoryShopPurchaseHistory;
  std::string StoryCollectRewardTakeHistory;  // Bit set.
  DateTime MastersLabClearTime;
  int LastArenaPlayedCount = 0;  // Entries on the day of LastArenaPlayedDate.
  DateTime LastArenaPlayedDate;
  int ArenaPlayedCount = 0;
  int LegendArenaPlayedCount = 0;
  int ChocoArenaClearCount = 0;
  int LastChocoArenaID = 0;
  DateTime SnowmanEnterInitDate;  // When SnowmanEnterCount starts again.
  int SnowmanEnterCount = 0;
  Ref<struct ExpeditionInfo> ExpeditionInfo;
  Ref<struct FreeExpeditionInfo> FreeExpeditionInfo;
  DateTime ExpeditionStartedAt;
  Ref<struct SkipInfo> SkipInfo;
  int LastFreeSkipCount = 0;     // Used on the day of LastFreeSkipDate.
  int LastAddFreeSkipCount = 0;  // Added by adverts that day.
  DateTime LastFreeSkipDate;
  int CashContinueTime = 0;  // Continues bought in the running battle.
  int FreeContinueTime = 0;
  std::string ArenaSave;

  // PvP
  Ref<struct PvPInfo> PvPInfo;
  int PvPWin = 0;
  int EloRating = 0;
  DateTime PvPEnterInitDate;
  int PvPEnterCount = 0;
  Ref<struct PvPArenaDeckInfo> PvPArenaDeckInfo;
  int LastPvPArenaCreateDeckCount = 0;
  DateTime LastPvPArenaCreateDeckDate;
  int PvPMatchIgnoreCnt = 0;
  DateTime LastPvPMatchIgnoreDate;
  List<Ref<struct RankHistory>> RankHistory;

  // Gacha
  int LegendGuaranteeCount = 0;
  int LegendAvoidOverlapCount = 0;
  int TargetLegendAvoidOverlapCount = 0;
  int EquipLegendGuaranteeCount = 0;
  int RuneLegendGuaranteeCount = 0;
  int LegendGuaranteeCountForPickup = 0;
  int PickupGuaranteeCount = 0;
  int PickupAvoidOverlapCount = 0;
  DateTime LastFreeGachaDate;
  DateTime LastFreeMythGachaDate;
  DateTime EquipFreeGachaDate;
  DateTime RuneFreeGachaDate;
  int CardFreeGachaCount = 0;
  int MythFreeGachaCount = 0;
  int EquipFreeGachaCount = 0;
  int RuneFreeGachaCount = 0;
  int MythGachaCounter = 0;
  Ref<UserEventGacha> EventGacha;
  List<Ref<SelectionGachaInfo>> SelectionGachaList;
  List<Ref<PremiumBenefitInfo>> PremiumBenefit;

  // Shops
  List<Ref<PackagePurchaseCooltime>> WeeklyShopHistory;
  List<Ref<PackagePurchaseCooltime>> MonthlyShopHistory;
  List<Ref<PackagePurchaseCooltime>> DailyShopHistory;
  List<Ref<PackagePurchaseCountCooltime>> ChargingStationHistory;
  List<int> TimeLimitShopHistory;
  List<int> ConditionalPackageShopHistory;
  List<int> OneTimeShopHistory;
  List<int> LevelUpPackShopHistory;
  List<int> CashChargeHistory;
  List<int> RaidPassUpgradeHistory;
  int LevelUpPackStep = 0;
  List<int> LevelUpPackRewardRecord;
  List<int> LevelUpPackFreeRewardRecord;
  int DiaOverChargeCount = 0;
  int FirstPurchaseRewardState = 0;  // 0 before the first purchase, 1 while its reward waits, more afterwards.
  int PaidCount = 0;
  List<Ref<ConditionalPackageInfo>> CurConditionalPackages;
  List<Ref<TokenShopInfo>> TokenShopInfos;
  Ref<EventShopInfo> CurEventShop;
  Ref<TradeShopInfo> TradeShop;
  Ref<PackManShopInfo> PackManShop;
  List<Ref<EventSetIDInfo>> ActivatedEventSetID;
  List<Ref<CardGrowthPassInfo>> CardGrowthPassInfos;
  List<int> CardGrowthPassUpgradeHistory;

  // Events, attendance and passes
  List<Ref<EnchantEvent>> OwnEvent;  // Events that run for this player alone.
  List<Ref<EventAttendanceInfo>> CurEventAttendanceList;
  List<Ref<CardCollectEventInfo>> CardCollectEventInfos;
  Ref<ZuduZoredeEventInfo> CurZuduZoredeEvent;
  Ref<struct DailyAttendanceInfo> DailyAttendanceInfo;
  DateTime LoginGiftTakenTime;
  int LastChainLogin = 0;  // The login chain before it last broke.
  int TotalLogin = 0;
  int SuperBoxCnt = 0;
  int CurrentSuperBoxProgress = 0;
  int NewUserPresentDay = 0;
  DateTime NewUserPresentTakenDate;
  int NewUserPresentTypeID = -1;
  Ref<SeasonPassInfo> CurSeasonPass;
  Ref<RaidPassInfo> CurRaidPassInfo;
  List<Ref<GeneralReward>> ReservedRewards;

  // Friends, guild and chat
  List<Ref<UserBase>> FriendInfos;
  Dict Memo;                                         // By friend.
  List<List<Value>> LastFriendUsedTime;              // Pairs of a friend and a time, as received.
  Map<std::string, DateTime> dicLastFriendUsedTime;  // The same, by friend.
  int DailyFriendDeleteCount = 0;
  List<List<Value>> FriendStmGiftCooltime;
  Ref<struct GuildInfo> GuildInfo;
  DateTime GuildLeaveTime;
  int LastGuildSupplySeed = 0;  // A supply waits while this differs from the guild's.
  DateTime LastGuildSupplyEndDate;
  Map<std::string, List<Ref<ChatInfo>>> chatInfos;  // By channel.
  List<Ref<BanUserInfo>> BanUsers;
  DateTime ChatSilence;  // When an imposed silence ends.

  UserInfo();
  void Init();

  // Belongings
  Ref<CardInfo> GetCardInfo(int cardID) const;  // None when the card is not owned.
  bool IsMyCard(const Ref<CardInfo>& card) const;
  // The cards that may stand in a deck slot, given the cards already placed.
  List<Ref<CardInfo>> GetCardsByIndex(int index, const List<int>& cardList) const;
  int GetCurrency(const std::string& name) const;
  int GetScrollCnt(int equipType) const;
  int GetResourceCount(const std::string& type, const Ref<CardInfo>& card) const;
  int GetTotalCardExp() const;
  Ref<RuneInfo> GetRuneInfo(const std::string& runeID) const;
  bool IsUsingRune(const std::string& runeID) const;
  bool IsEquipped(const std::string& runeID) const;
  void DeleteRune(const List<std::string>& runeIDs);
  // One entry for each id: none for a free slot or a piece that is gone.
  List<Ref<EquipmentInfo>> GetEquips(const List<std::string>& equipmentIDs) const;
  void DeleteEquipment(const List<std::string>& equipmentIDs);
  List<int> GetCardBackList(bool includeBuyable) const;
  List<int> GetUISkinList(bool includeBuyable) const;
  int GetUISkinItemCount(int skinID) const;

  // Replies
  // Fills a new player from the reply of "GameBoot", and throws when a required key is missing. Safe on a worker
  // thread while nothing else touches the player.
  void Apply(const Dict& bootReply);
  void ApplyUserInfo(const Dict& gameUser);
  void ApplyUserDiff(const Dict& reply);
  // The fields that the server's copy no longer has: a changed value would never say so, as a copied null is left out.
  void ClearFields(const Value& names);
  void ApplyUpdatedCard(const Ref<CardInfo>& card);
  // Adds a card that a reply brought, with the story dungeons that it opens.
  void ReceiveNewCard(const Dict& values);
  void AddNewCard(const Ref<CardInfo>& card);
  void AddNewRune(const Ref<RuneInfo>& rune);
  void AddNewEquipment(const Ref<EquipmentInfo>& equipment);
  void AddNewTemporaryTitle(const Ref<TemporaryUserTitle>& title);
  void AddNewTitle(int titleID);
  void AddNewCardBack(int cardBackID);
  void AddNewUISkin(int skinID);
  void AddNewOpenedStoryDungeon(int dungeonID);

  // Cloud calls
  bool IsLocalUser() const;
  // Calls are sent one at a time. The reply is applied to this player before the callback runs. Each call is a press
  // of its own, unless it names the press that it tries again: a screen that sends a call again after a failure gives
  // each try the id of the first (BackendProtocol::NewCallId), and the server answers a repeat as it answered the
  // first try.
  void CallCloudFunction(const std::string& functionName, const Dict& parameters = {}, CloudCallback callback = {},
                         const std::string& callId = {});
  void FinishGuildQuest();
  void GuildBattleSeasonEnd();
  void FetchMails(std::function<void(const List<Ref<UserMail>>&)> callback);

  // Local data
  void LoadNotiData();
  void SaveNotiData() const;
  void ClearOldNotiData();
  void InitLocalData();
  void ApplyLocalData();  // Progress that is not reported yet wins over the server's.
  void ReportLocalDataToServer();
  void ReportPushSettings();

  // Pre-apply skills
  Ref<MasterRuneCombination> GetRuneCombination(const List<std::string>& runeIDs) const;
  static Ref<MasterRuneCombination> GetRuneCombination(const List<Ref<RuneInfo>>& runes);
  List<Ref<PreApplySkill>> GetPreApplySkillFromRune(const List<Ref<RuneInfo>>& runes,
                                                    const List<Ref<ICardInfo>>& cards) const;
  List<Ref<PreApplySkill>> GetPreApplySkillsFromCollection(const List<Ref<ICardInfo>>& cards) const;
  static List<Ref<PreApplySkill>> GetPreApplySkills(const List<Ref<ICardInfo>>& startingCards);
  static bool CheckActiveCondition(const List<Ref<ICardInfo>>& startingCards, const Ref<ICardInfo>& caster,
                                   const Ref<MasterSkill>& skill);
  static bool CheckCondition(const List<Ref<ICardInfo>>& startingCards, const Ref<ICardInfo>& caster,
                             const std::string& condition, const List<double>& parameters);
  static List<Ref<ICardInfo>> GetTargetCardList(const std::string& target, const List<Ref<ICardInfo>>& startingCards);
  static List<Ref<ICardInfo>> GetTargetCards(const List<Ref<ICardInfo>>& startingCards, const Ref<ICardInfo>& caster,
                                             const Ref<MasterSkill>& skill);

  // Pre-apply effects. They add up, so clear the owned cards before applying a list to them.
  void ClearCachedCardInfo();
  static void ApplyPreApplySkills(const List<Ref<PreApplySkill>>& skills);
  static void ApplyPreApplySkillToCards(const Ref<IPreApplySkill>& skill, const List<Ref<ICardInfo>>& cards);
  static void ApplyPreApplySkillToCard(const Ref<IPreApplySkill>& skill, const Ref<ICardInfo>& card);

  // Limits
  int CurExp() const { return CurrentExp; }
  int64_t GetMaxExp() const;
  int GetMaxStamina() const;
  int CurMaxStamina() const { return GetMaxStamina(); }
  int CurStamina() const;
  int GetTotalCost() const;  // The cost allowance of the player's level.
  int GetFriendCardLevelBase() const;

  // Decks
  int GetTotalCost(int deckIndex);  // The allowance with the deck's bonuses.
  int CalcCurrentCost(const List<int>& cardIDs) const;
  static double GetOverCostStatRatio(int cost, int allowance);
  List<int> CalcTotalStats(const Ref<struct BattleSetting>& deck) const;  // Attack, health, recovery.
  List<int> GetGuildSkills(int deckIndex);  // One for each slot; pads the deck's own list with -1.
  int GetGuildSkillLevel(int guildSkillID) const;
  int GetRemainMasteryPoint(int deckIndex) const;
  int GetUsingMonsterCardCount(int deckIndex) const;
  int GetUsingDevilCardCount(int deckIndex) const;

  // Progress. A hard level of 0 is the normal difficulty.
  int GetModStarRecord(const std::string& mod, int modID) const;
  int GetModClearRecord(const std::string& mod, int modID) const;
  bool CheckOutpostClear(const Ref<MasterOutpost>& outpost) const;
  bool IsClearedOutpost(const Ref<MasterOutpost>& outpost, int hardLevel) const;
  int GetLastClearOutpostDungeonID(int hardLevel) const;
  int GetLastOutpostDungeon(int hardLevel) const;  // The next dungeon to play.
  int GetLastOutpostID(int hardLevel, bool checkPreHardLevel) const;
  int GetLastClearOutpostChapterNumber() const;
  int GetLastOutpostChapterNumber(int hardLevel) const;
  int GetClearChapterCount() const;
  bool CheckOpen(const std::string& gameMod) const;
  bool CheckOpen(const Ref<OpenCondition>& condition) const;
  bool UseDefaultTrickPoint() const;
  Ref<MasterMastersLab> GetCurrentMastersLab() const;
  int GetStoryDungeonClearCount(const Ref<MasterStoryDungeon>& dungeon) const;
  bool IsClearedRaidLevel(int bossID, int level) const;
  bool IsRewardedRaidLevel(int bossID, int level) const;
  int GetRaidMaxClearLevel(int bossID) const;
  int GetChocoArenaClearCount(int chapterID) const;
  int GetSnowmanEnterCount() const;

  // Histories
  static bool CheckBitArray(const std::string& history, int id);
  static List<int> GetHistory(const std::string& history);
  static int GetHistorySize(const std::string& history);
  List<int> GetArtifactHistory() const;
  List<int> GetRuneTakeHistory() const;
  bool CheckRuneHistory(int masterRuneID) const;
  bool CheckTRHistory(int masterSkillID) const;
  bool CheckUserTitleHistory(int titleID) const;
  bool CheckStoryCollectRewardTakeHistory(int dungeonID) const;

  // Waiting rewards
  int64_t GetAchieveProgress(int achievementID) const;
  void SetAchieveProgress(int achievementID, int64_t count);
  int RewardableQuestCount() const;
  int RewardableQuestCountInDiary() const;
  int GetFinishedSeasonPassQuestCnt() const;
  Ref<DayProgressEventInfo> GetDayProgressInfo(const std::string& type) const;
  List<Ref<MasterNewUserPresent>> GetNewUserPresentList() const;
  bool CheckNewUserPresent() const;
  int GetOldLevelUpPackStep() const;  // -1 unless a retired pack still has rewards to take.
  bool ExistCollectableRune() const;
  bool ExistCardCollectionReward() const;
  bool IsShowFreeMythEnchantNoti() const;
  bool IsShowCanEvolveNoti(int cardID) const;

  // Prices and daily allowances
  // Whether the player can pay; when not, they are told so.
  bool OnUsing(const std::string& currency, int amount, const ShortagePrompt& prompt = {});
  int GetArenaPrice() const;
  int GetContinuePrice(const std::string& currency, const std::string& gameMod, int modID, int hardLevel) const;
  List<Ref<GeneralReward>> GetGachaPrice(const Ref<GachaShopPrice>& item, GachaType type) const;
  static DateTime GetNextFreeGachaTime(DateTime lastFreeDraw);
  int GetRemainFreeGachaCount(const Ref<GachaShopPrice>& item, DateTime lastFreeDraw, int used) const;
  int GetRemainCardFreeGachaCount() const;
  int GetRemainMythFreeGachaCount() const;
  int GetRemainEquipFreeGachaCount() const;
  int GetRemainRuneFreeGachaCount() const;
  bool CanBuyFreeDailyShopItem() const;
  bool IsMaxOverChargeCount() const;
  int GetRemainFreeSkipCount() const;
  int GetTodayAdFreeSkipCount() const;
  DateTime GetPvPMatchPenaltyEndDate() const;

  // Company
  bool HasGuild() const;  // A pending request does not count.
  bool CheckGuildRole(const List<std::string>& roles) const;
  bool IsFriend(const std::string& userID) const;
};
