#pragma once

#include "data/master/master_data.h"

struct ExtraComponent;
struct GeneralReward;
struct MasterCard;
struct MasterLoadingTip;
struct MasterSkill;
struct SceneCharInfo;
struct UserInfo;

// A book of the story library: battles with a fixed deck, and a small card shop.
struct MasterStoryDungeon : MasterData {
  std::string BookBG;
  std::string MainChar;
  std::string BookColor;  // "#RRGGBB"
  int Order = 0;
  int PurchaseLimit = 0;  // over the whole shop
  int ReqUserLevel = 0;
  int ReqChapterID = -1;  // a MasterOutpost ID, not a chapter number
  List<int> ReqCardIDs;   // owning one is enough
  List<Ref<GeneralReward>> AllCollectRewards;
  bool TrainingBook = false;

  bool IsOpen(const Ref<UserInfo>& user) const;
  Color GetBookColor() const;
  bool AllCollect(const Ref<UserInfo>& user) const;
  int GetRemainPurchaseCnt(const Ref<UserInfo>& user) const;
  bool CanPurchase(const Ref<UserInfo>& user) const;
  bool AllClear(const Ref<UserInfo>& user) const;
  bool IsFinished(const Ref<UserInfo>& user) const;
  bool RemainAllCollectReward(const Ref<UserInfo>& user) const;
};

// A tip shown after a lost story battle.
struct MasterStoryLoseTip : Object {
  int CardID = 0;
  int SkillID = -1;
  std::string Tip;

  Ref<MasterCard> GetMasterCard() const;
  Ref<MasterSkill> GetMasterSkill() const;
};

// A monster of a fixed story stage. Values above 0 replace the monster's own.
struct StoryDungeonMonsterInfo : Object {
  int ID = 0;
  int TurnToAtk = -1;
  int CurTurnToAtk = -1;
  int HP = -1;
  int Attack = -1;
  int Defence = -1;
  float Scale = -1;
  std::string Element;
  double AttackDelta = 1;
  double HealthDelta = 1;
};

// One battle of a book.
struct MasterStoryDungeonDungeon : MasterData {
  int DungeonID = 0;  // the book
  std::string Effect;
  std::string StartStory;
  std::string EndStory;
  std::string BGM;
  double MaxHPRatio = 0;
  int CurHP = -1;  // -1 keeps the computed value
  int StartSwapChance = 0;
  int MaxSwapChance = 0;
  int HandCount = 0;
  List<int> MasteryLevel;
  int UISkinID = 0;
  int CardBackID = 0;
  int CardLevel = 0;
  int CardGrade = 0;
  bool CardSkillLevelMax = false;
  List<int> PresetDeck;
  List<int> DeckOrderOverride;
  List<int> ExtraCardTier;
  List<int> ExtraCardList;
  int StageCount = 0;
  double StageAttackDelta = 0;
  double StageHealthDelta = 0;
  List<int> GlobalMonsterSkills;
  List<Ref<GeneralReward>> FirstClearRewards;
  List<Ref<MasterStoryLoseTip>> LoseTip;
  List<Ref<ExtraComponent>> ExtraComponents;
  List<List<Ref<StoryDungeonMonsterInfo>>> Monsters;  // fixed stages; when empty, StageCount stages are drawn
  int RandomSeed = -1;
  float MaxMissChance = -1;  // applies from 0
  std::string Goal;
  std::string DescTitle;
  bool FinalDungeon = false;
  List<Ref<SceneCharInfo>> SceneChars;
  List<int> LoadingTipIDs;
  List<int> HighlightCards;

  std::string GetName() const override;
  std::string GetDungeonName() const;
  List<Ref<MasterLoadingTip>> GetLoadingTips() const;
  int GetTurnLimit() const;  // -1 for none
};

// A stage that a story battle may draw.
struct MasterStoryDungeonStage : MasterData {
  int DungeonDungeonID = 0;
  int ForceStage = 0;  // the stage it is reserved for; -1 for any
  List<int> Monsters;
  double AttackDelta = 0;
  double HealthDelta = 0;
};

// An item of a book's shop. The "Card" items make up the book's collection.
struct MasterStoryDungeonShopItem : MasterData {
  int DungeonID = 0;
  std::string ProductType;
  int ProductValue = 0;
  std::string CurrencyType;
  int CurrencyAmount = 0;
  int Slot = 0;

  Ref<MasterStoryDungeon> GetStoryDungeon() const;
};
