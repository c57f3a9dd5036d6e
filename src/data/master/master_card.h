#pragma once

#include "battle/model/enums.h"
#include "data/master/master_data.h"

struct IllustrationInfo;
struct MasterDust;
struct MasterSkill;
struct MasterTitleInfo;
struct UserInfo;

// A hero card: its curves, skills and where it is offered.
struct MasterCard : MasterData {
  int Tier = 0;
  int Cost = 0;
  int Sort = 0;
  int SubTier = 0;
  std::string Element;  // a CardAttribute name
  std::string Job;      // a Job name
  std::string Type;
  int MaxLv = 0;
  int TotalExp = 0;
  double MinSTR = 0;  // strength at level 1; the ratios below turn strength into stats
  double TrMinSTR = 0;
  double AtkRatio = 0;
  double RcvRatio = 0;
  double HthRatioMin = 0;
  double HthRatioMax = 0;
  List<double> STR;  // strength at the level cap, by grade
  List<double> TrSTR;
  List<int> LvLimit;             // by grade
  List<int> EvolveConditions;    // EvolveCondition IDs, by grade
  List<int> TrEvolveConditions;  // by transcendence grade + 1
  List<int> BaseSkillLv;
  List<double> PlusStat;  // by StatType
  int Skill1 = 0;         // -1 for none
  int Skill2 = 0;
  int Skill3 = 0;
  int Skill1ReqGrade = 0;
  int Skill2ReqGrade = 0;
  int Skill3ReqGrade = 0;
  float ImageScale = 1;
  double GrowthRatio = 15;
  double GrowthBase = 0;
  double TrGrowthRatio = 15;
  double TrGrowthBase = 0;
  bool isEnabled = false;  // offered in lists, books and selectors
  bool ShowArena = false;
  bool KappasFriend = false;
  bool TRable = false;
  bool ShowEssence = false;
  bool OkayToBeInHand = true;
  bool ShowLegendArena = false;
  int CharacterID = 0;
  std::string SoundType;
  int MasterDustID = 0;
  int AtkCnt = 0;
  int RcvCnt = 0;

  // Breakthrough ("BT") and hero pieces.
  List<int> ReqBTLevelForDecCost;
  List<double> BTStat;
  int HeroPiece = 0;
  int HeroPieceShareCardID = 0;  // below 0 for none
  int MaxBTLevel = 0;
  int BaseReqHeroPiece = 0;
  int AddLevelPerBTLevel = 0;
  int BTAddLevelBaseExp = 0;
  int BTAddLevelIncExp = 0;
  int BTAddValue = 0;
  int BTCostUpgradePrice = 0;
  double BTLogBase = 0;
  double IncReqHeroPiece = 0;
  double BTMultiplier = 0;
  double BaseSkill1ReqHeroPiece = 0;
  double IncSkill1ReqHeroPiece = 0;
  double BaseSkill2ReqHeroPiece = 0;
  double IncSkill2ReqHeroPiece = 0;
  List<int> ReqBTLevelForSkill1;
  List<int> ReqBTLevelForSkill2;

  // How the card is obtained and shown.
  bool Craftable = false;
  bool Gachable = false;
  bool Collectable = false;
  int CraftFireGem = 0;
  int CraftWaterGem = 0;
  int CraftEarthGem = 0;
  int CraftSuperGem = 0;
  int PieceCount = 0;
  int TRTicketRatio = 0;
  bool ShowCardPieceBook = false;
  bool HeroPieceSynthesisEnable = false;
  Ref<IllustrationInfo> Illustration;
  Ref<MasterTitleInfo> TitleInfo;

  // 0 at level 1 and 1 at MaxLv; higher levels go on along the line.
  double GetGrowth(int level) const;
  int GetAttack(int level, int grade, bool Tr = false) const;
  int GetRecover(int level, int grade, bool Tr = false) const;
  int GetHealth(int level, int grade, bool Tr = false) const;
  int GetPlusStat(StatType statType, int plus) const;
  int GetBTStat(StatType statType, int btAddLevel) const;
  int GetMaxLv(int grade) const;

  List<Ref<MasterSkill>> GetSkills(int grade) const;  // those unlocked at the grade
  List<Ref<MasterSkill>> GetSkills() const;
  int GetSkillUnlockGrade(int skillID) const;  // -1 for a skill of another card

  bool IsAtbWildCard() const;
  bool IsJobWildCard() const;
  bool IsWildCard() const;
  static std::string GetJobCategory(const std::string& job);

  Ref<MasterCard> GetShareCard() const;
  // Without a user these mean the player who is logged in.
  std::string GetHeroPieceName(const Ref<UserInfo>& user = nullptr) const;
  std::string GetHeroPieceTooltip(const Ref<UserInfo>& user = nullptr) const;
  std::string GetCardPieceTooltip() const;
  static std::string GetHeroPieceSpriteName(int tier, int subTier);
  std::string HeroPieceSpriteName() const;
  Ref<MasterDust> GetMasterDust() const;

  std::string GetName() const override;  // in the tier's colour
  std::string GetTierString() const;

  bool IsMonsterSound() const;
  std::string GetSoundPath(const std::string& format, int num) const;
  std::string GetSoundPath(const std::string& format, int min, int max) const;
  std::string PickSound() const;
  std::string AttackSound() const;
  std::string SkillSound() const;
};

// The materials that one evolution step costs.
struct EvolveCondition : MasterData {
  int EarthGem = 0;
  int FireGem = 0;
  int WaterGem = 0;
  int SuperGem = 0;
  int Plus = 0;
  int TrPiece = 0;

  int Get(const std::string& type) const;  // unaffordable for any other material
};
