#pragma once

#include "battle/model/card_interface.h"
#include "battle/model/cc_clonable.h"

struct IllustrationInfo;
struct MasterCard;
struct MasterCardSkin;
struct TrSkill;
struct UserInfo;

// A deck has one slot for each pair of element and class job: slot = element * JOB_COUNT + job.
inline constexpr int JOB_COUNT = 9;
inline constexpr int DECK_SLOT_COUNT = 3 * JOB_COUNT;
inline constexpr int MYTH_TIER = 4;

// A card's attack, recovery and health (indexes 0 to 2) by where they come from. Everything reads 0 until `init`.
struct CardStat : Object {
  static constexpr int COUNT = 3;

  bool init = false;
  List<int> baseStat = {0, 0, 0};  // level and grade
  List<int> plusStat = {0, 0, 0};
  List<int> skillStat = {0, 0, 0};
  List<int> btStat = {0, 0, 0};  // breakthrough
  List<int> teamBonus = {0, 0, 0};

  int GetBaseStat(int index) const;
  int GetBTStat(int index) const;
  int GetTotalStatWithoutSkillStat(int index) const;
  int GetExtraStat(int index) const;
  int GetStat(int index) const;
  int GetTotalStat(int index) const { return GetStat(index); }
  int GetTotalStat(StatType type) const { return GetStat(static_cast<int>(type)); }
  void SetStat(int index, int value);  // makes up the difference in skillStat
};

// The part of a card that the server stores. "Tr" is transcendence, "BT" breakthrough.
struct CardInfoBase : CCClonable {
  static constexpr int LOCKED_TR_SLOT = -99;

  int MasterCardID = 0;
  int ID = 0;  // negative for a card that is not the player's own
  std::string objectId;
  int TrLevel = 0;
  int TrGrade = -1;
  bool IsTr = false;
  bool ShowTRSkin = true;
  Ref<struct TrSkill> TrSkill;  // slot 0
  int Exp = 0;
  int CurrentExp = 0;
  int Level = 0;
  int TrExp = 0;
  int TrCurrentExp = 0;
  int BTExp = 0;
  int BTCurrentExp = 0;
  int Grade = 0;
  int SkillLevel1 = 0;
  int SkillLevel2 = 0;
  int SkillLevel3 = 0;
  int Plus = 0;
  int BTLevel = 0;
  int BTAddLevel = 0;
  int BTDecCost = 0;
  int BTSkill1Lv = 0;
  int BTSkill2Lv = 0;
  int RepresentTRSlotIdx = -1;
  List<Ref<struct TrSkill>> TRSkills;  // slots 1 and up
  List<int> TRSkillSlotStates;
  int SkinID = 0;
  int Extra1 = 0;           // depends on the card's type: a snowman's weight
  std::string JobOverride;  // replaces the job of a borrowed card
  std::string AtbOverride;
  bool isGuildUserCard = false;

  Ref<struct TrSkill> GetTrSkill(int slot) const;  // empty for an empty slot
  int GetTrSkillIdx(int masterSkillID) const;      // 0 when no slot grants the skill
  bool TrSlotIsLocked(int slot) const;
  int NextLockedTrSlot() const;   // the one that unlocking opens: the first marked locked, else the one past the list
  int GetWildTrSkillIdx() const;  // -1 for none
};

// A hero card of a collection, and the source of every card that enters a battle.
// Element, job, skills and stats are valid after UpdateBasicInfo.
struct CardInfo : CardInfoBase, ICardInfo {
  enum class StatReviseType { None, Normal, Standard };
  using ExtraSkill = ::ExtraSkill;

  static constexpr int NOT_OWNED_ID = -9999;
  static constexpr int SKILL_COUNT = 3;  // from the master card; transcendence adds a fourth
  // What every card counts as in the modes that even out the players' growth.
  static constexpr int STANDARD_LEVEL = 99;
  static constexpr int STANDARD_GRADE = 5;

  int LastEnchantCount = 0;
  bool BatchExtractLock = false;
  DateTime LastEnchantDate;
  int TrMulliganCnt = 0;
  int TRSkillGuaranteeCount = 0;
  List<Ref<struct TrSkill>> TrSkillCandidates;
  List<int> AutoTargetTRSkillIDs;
  int GuaranteeSkillID = -1;
  double CharImgScale = 1.0;
  Ref<CardStat> cardStat = New<CardStat>();  // a clone shares it until ResetStat
  bool IsMockCard = false;
  List<int> skillCosts = {0, 0};  // the active transcendence skill's cost, and the change made by SetCost
  int HeroPiece = 0;
  List<int> skillIDs;
  List<int> skillLVs;
  int cardTier = 0;  // of a card without a master row
  bool OkayToBeInHand = true;
  DateTime createdAt;
  double CriticalRatio = 2.0;
  double CriticalChance = 0;
  double BaseLeech = 0;
  CardAttribute atb = CardAttribute::Fire;
  Job job = Job::Knight;
  int AtkCnt = 0;
  int RcvCnt = 0;

  CardInfo();
  explicit CardInfo(const Ref<CardInfoBase>& stored);

  // A card for display, or for a battle with a preset deck. A level or grade of -1 means the highest.
  static Ref<CardInfo> CreateMockCardInfo(int cardID, int masterCardID, int level = -1, int grade = -1,
                                          bool maxSkill = true, bool isTr = false, int skinID = 0,
                                          int minSkillLevel = -1, bool showTRSkin = true);

  // Preparation.
  void UpdateBasicInfo(int trSkillIdx = 0, bool isBanned = false);
  void SetSkills(int trSkillIdx);
  void Clear();      // drops what a battle set-up added
  void ResetStat();  // forgets the computed stats, and stops sharing them with a clone
  void SetReviseType(StatReviseType type) { reviseType = type; }
  int GetCurTrSkillIdx() const { return curTrSkillIdx; }

  // While a card has a deck slot, GetJob, GetClass and GetAtb() answer with the slot's.
  void SetTempCardIndex(int slot) { cardIndex = slot; }
  void ClearTempCardIndex() { cardIndex = -1; }

  // These follow the transcended form when the card has it.
  int level() const;
  void SetLevel(int value);
  int grade() const;
  void SetGrade(int value);
  int currentExp() const;
  void SetCurrentExp(int value);
  int maxLevel() const;

  // Identity.
  Ref<MasterCard> GetMasterCard() const;
  int tier() const;
  int subTier() const;
  JobCategory jobCatagory() const { return GetJobCategory(job); }
  static JobCategory GetJobCategory(Job job);
  static JobCategory GetJobCategory(const std::string& jobName);
  bool IsAtbWildCard() const;
  bool IsJobWildCard() const;
  bool IsJobCaregoryWild() const;
  bool IsWildCard() const;
  bool IsFriendCard() const;
  int GetExtraCost() const;
  int GetAtkCnt() const;
  int GetRcvCnt() const;

  // Stats: the totals as last computed, and each source worked out afresh.
  int attack() const;
  int recover() const;
  int health() const;
  int GetStat(StatType type) const;
  int GetBaseStat(StatType type) const;
  int GetPlusStat(StatType type) const;
  int GetBTStat(StatType type) const;
  // The team bonus: each stat's share of cards of the same job and element, up to the card's own base stat.
  void CalcTeamBonus(const Ref<UserInfo>& user);
  // The same for a copy of one of `user`'s own cards that a record brought (a reply, a room's or a seed's copy of the
  // player), so that it reads as the card menu shows the hero. A card of no such number is left as it came.
  void CalcTeamBonusIfOwnedBy(const Ref<UserInfo>& user);
  bool CanBeTeamMate() const;
  int TeamMateShare(StatType type) const;

  // Skills.
  List<Ref<MasterSkill>> GetMasterSkills(bool checkLevel) const;
  int GetSkillReqGrade(int index) const;
  bool IsSkillUpgradable(int index) const;
  int GetTransformableMasterCardId() const;  // -1 for a card that does not transform

  // Experience.
  double growthRatio() const;
  double growthBase() const;
  double growthCalcVal() const;
  int GetAccExp(double level) const;  // needed in total to complete the level
  int GetReqExp(double level) const;  // needed within the level
  int exp() const;
  int GetLevelFromExp(double totalExp) const;
  bool MaxUpgrade() const;
  void AdjustFriendCardLevel(const Ref<UserInfo>& user);

  // Breakthrough.
  int GetAccBTExp(int addLevel) const;
  int GetReqBTExp(int addLevel) const;
  int btExp() const;
  int GetBTAddLevelFromExp(double totalExp) const;
  bool CanBTAddLevelUp() const;
  bool CanAnyBTSkillLevelUp() const;
  int GetReqHeroPiece() const;
  int GetHeroPieceCnt(const Ref<UserInfo>& user) const;
  bool CanBTUpgrade(const Ref<UserInfo>& user) const;
  Ref<MasterCard> GetShareCard() const;
  Ref<CardInfo> GetShareCardInfo(const Ref<UserInfo>& user) const;

  // Myth enchants.
  int GetEnchantMythPrice() const;  // today by the server's clock
  int GetEnchantMythPrice(DateTime now) const;
  bool IsShowFreeMythEnchantNoti() const;

  // Decks and lists.
  bool CheckInvalidCardIndex(int slot) const;             // true when the card may not sit in the slot
  int CompareCardInfo(const Ref<CardInfo>& other) const;  // negative: this card comes first

  // Texts and pictures.
  static std::string GetColoredCharacterName(const std::string& name, int tier);
  std::string GetCharacterName() const;
  std::string GetName() const;
  std::string GetJobText() const;
  std::string GetJobCategoryText() const;
  std::string GetTierString() const;
  std::string GetBTStatus(int btLevel, bool applyDiffColor) const;
  std::string GetCardFrameSpriteName() const;
  std::string GetHeroPieceSpriteName() const;
  static Ref<MasterCardSkin> GetCardSkin(int masterCardID, int skinID);
  static Ref<IllustrationInfo> GetIllustrationInfo(const Ref<MasterCard>& masterCard, int skinID);
  Ref<IllustrationInfo> GetIllustrationInfo() const;
  static std::string GetCardImageString(const Ref<MasterCard>& masterCard, bool transcended, int skinID);
  static std::string GetCardImageString(const Ref<MasterCard>& masterCard, const Ref<CardInfo>& card, int skinID);
  std::string GetCardImageString() const;

  // ICardInfo.
  int GetID() const override { return ID; }
  int GetMasterCardID() const override { return MasterCardID; }
  void SetMasterCardID(int masterCardID) override { MasterCardID = masterCardID; }
  bool GetIsTr() const override { return IsTr; }
  int GetTier() const override { return tier(); }
  int GetSubTier() const override { return subTier(); }
  CardAttribute GetAtb() const override;
  CardAttribute GetAtb(const Ref<BattleSnapShot>&) const override { return atb; }
  Job GetJob() const override;
  JobCategory GetClass() const override;
  List<Ref<MasterSkill>> MasterSkills() const override;
  int GetSkillLevel(int index) const override;  // -1 beyond the card's skills
  int GetBTSkillLevel(int index) const override;
  void GiveSkill(const ExtraSkill& skill) override;
  int GetCost() const override;
  void SetCost(int change) override;
  int GetOriginalCost() const override;
  double GetATK() const override { return attack(); }
  void SetATK(double value) override;
  double GetRCV() const override { return recover(); }
  void SetRCV(double value) override;
  int GetHTH() const override { return health(); }
  void SetHTH(int value) override;
  double BaseATK() const override;
  double BaseRCV() const override;
  int BaseHTH() const override;
  double GetCriticalRatio() const override { return CriticalRatio; }
  void SetCriticalRatio(double value) override { CriticalRatio = value; }
  double GetCriticalChance() const override { return CriticalChance; }
  void SetCriticalChance(double value) override { CriticalChance = value; }
  double GetBaseLeech() const override { return BaseLeech; }
  void SetBaseLeech(double value) override { BaseLeech = value; }
  void SetOkayToBeInHand(bool value) override { OkayToBeInHand = value; }
  double GetCharImgScale() const override { return CharImgScale; }
  void SetCharImgScale(double value) override { CharImgScale = value; }
  int SnowManWeight() const override { return Extra1; }

 private:
  int SkillLevelAllowedByGrade(int index) const;

  int cardIndex = -1;  // the deck slot while a battle is being set up
  StatReviseType reviseType = StatReviseType::None;
  int curTrSkillIdx = 0;
};

// The weight that goes in front of a snowman's name, such as "2.5kt".
std::string FormatSnowmanWeight(int kilograms);
