#pragma once

#include "battle/model/card_records.h"

struct AdditionalSkillInfo;
struct BattleUser;
struct CardCombinationInfo;
struct CardInfoInBattle;
struct DroppedItem;
struct DungeonInfo;
struct InGamePopupBox;
struct MonsterInfo;
struct SimpleRNG;
struct UserAction;

// An empty slot of the field or the hand, and "no card" wherever a card id is expected.
inline constexpr int EMPTY_ID = -99;
inline constexpr int FIELD_SIZE = 3;

// Switches for testing a battle by hand; never present in normal play.
struct CheatComponent : CCClonable {
  bool OneTouchKill = false;
  bool Immortal = false;
};

// The whole state of one battle. The engine keeps the starting state and plays on a clone of it.
struct BattleSnapShot : CCClonable {
  enum class eState { Invalid, Idle, PopupWaiting, Initialized, GameOver };

  // The kills of one turn.
  struct KillLog : CCClonable {
    // The kills of one card's attack.
    struct KillLogInner : CCClonable {
      int cardId = 0;
      List<int> monsterIds;
    };

    List<Ref<KillLogInner>> logs;

    void AddKillLog(int cardID, int monsterID);
  };

  double ComfortRatio = 1.0;  // cards' and monsters' stats are both divided by it, to keep the numbers readable
  bool StaminaBooster = false;
  List<Ref<MonsterInfo>> PvpReservedMonsters;  // sent by the opponent and waiting to enter
  Ref<BattleUser> User;
  Ref<struct DungeonInfo> DungeonInfo;
  Ref<struct DeckOverideInfo> DeckOverideInfo;
  List<int> BannedCardList;
  int cardIndexToClone = 10000;   // the id of the next card made during the battle
  int extraIDGenerator = 100000;  // the id of the next thing of any other kind
  int firstTargetID = -1;
  double CardSkillTurnRatio = 1.0;
  double UserHealRaito = 1.0;
  double DungeonAtkDelta = -1.0;
  double DungeonHthDelta = -1.0;
  std::string DefualtMonsterShader;
  List<Ref<LimitSkillGroup>> LimitSkillGroups;
  List<Ref<LimitSkillGroupInfo>> LimitSkillInTurnGroups;
  Map<std::string, int> leaderCardTypeInGameCount;
  Map<std::string, int> leaderCardTypeInPassedTurnCount;
  Map<std::string, int> leaderCardTypeInCurrentTurnCount;
  bool AllMonsterRandomTTA = false;
  int baseUseSwapChanceCnt = 1;
  List<Ref<CardInfoInBattle>> hidden;  // cards as they were before a transformation
  List<Ref<CardInfoInBattle>> seal;
  bool Clear = false;  // won
  bool Started = false;
  bool FirstShuffled = false;
  bool isRedMoonDay = false;
  bool Initialized = false;
  bool AppearedMyth = false;
  List<List<Ref<CardCombinationInfo>>> comboHistory;  // one entry for each attack, oldest first
  List<Ref<CardCombinationInfo>> combos;
  List<Ref<AdditionalSkillInfo>> AdditionalSkillInfos;

  // The zones hold card ids.
  int myth = EMPTY_ID;
  List<int> deck;  // the last entry is the top
  List<int> used;
  List<int> field;
  List<int> hand;
  List<int> deckFlipped;

  List<Ref<DroppedItem>> droppedItems;
  List<Ref<DroppedItem>> takenItems;
  Dict cardInfoChanges;  // by "cardID:field"
  List<Ref<KillLog>> killLog;
  int redDragonID = 0;
  Ref<SimpleRNG> random;
  int64_t totalMonDamageInBattle = 0;
  int64_t TotalHeal = 0;
  int64_t Score = 0;
  int turn = -1;
  int seed = 0;
  int continueCnt = 0;
  List<Ref<UserAction>> userActions;
  List<int> deckOrderOverride;  // positions in the used pile that the next shuffle puts in a fixed order
  Ref<CheatComponent> cheatComponent;
  List<Ref<InGamePopupBox>> reservedPopupBoxes;
  Ref<InGamePopupBox> currentPopupBox;
  bool IsOver = false;
  bool IsFullStaminaWhenStart = false;
  std::string Mod;
  std::string ModID;
  std::string SubID;
  int HardLevel = 0;
  int RaidLevel = 0;
  int EventID = 0;
  std::string BattleSeedID;
  int oldTurn = -1;  // in a live match, the turn at which the player's own turn last began
  List<int> AdditionalMonsterListByQuest;

  BattleSnapShot();

  // A copy for the screen to ask questions of. Unlike a clone it shares nothing that can change, so whatever is done
  // to it, the battle stays what a replay of its log would make it.
  Ref<BattleSnapShot> PreviewCopy() const;
  // Asks ahead for the lines that a move reads first: the zones, the player's record and indexes, the cards of the
  // field and the hand, the current stage's monsters and the dungeon's rules (WarmLines). It changes nothing.
  void Warm() const;
  // Equal for equal states, in every run and on every device.
  uint64_t Digest() const;
  // The path and the two values of the first field that differs; empty for equal states.
  std::string FirstDifference(const Ref<BattleSnapShot>& other) const;

  eState GetState() const;
  int GetNextID() { return extraIDGenerator++; }
  int GetIntModID() const;  // -1 when the text is not a number
  int GetIntSubID() const;
  List<std::string> MakeDungeonParam() const;
  // Pairs groups with counts, as far as both lists go.
  void AddLimitSkillGroups(const List<List<int>>& groups, const List<int>& counts);

  // Draws. Each takes exactly one step of the generator, whatever its arguments.
  void InitRandomState(int newSeed);
  int RandomRange(int min, int max);  // max itself never comes
  double RandomValue();               // 0 <= value < 1
  // Up to `count` different values below max. Draws once for every candidate.
  List<int> RandomRangeDiffNums(int min, int max, int count);
  void ShuffleList(List<int>& cardIDs);
  template <class T>
  T PickRandom(const List<T>& candidates) {
    return candidates[RandomRange(0, candidates.Count())];
  }

  // Cards and zones. A card that is gone or destroyed joins no zone.
  Ref<CardInfoInBattle> GetBCB(int cardID) const;  // empty when there is no such card
  List<int> GetAllCardIDList() const;
  void AddUsed(int cardID);
  void AddDeck(int cardID);
  void InsertDeck(int index, int cardID);
  void RemoveDeck(int cardID);

  int GetUseSwapChanceUseage() const;  // what one swap costs
  bool CanUseSwapChance() const;
  double GetCardSkillTurnRatio() const;
  double currentMultiplier() const;
  // The multiplier without the combinations of one skill ("SkillID") or one master card ("CasterMasterID").
  double GetMultiplierExceptSomething(std::string_view fieldName, int value) const;

  Map<std::string, int> GetTakenItemDictionary(bool onlyQuestItems) const;

  // The kill log. Without `allTime` only the current turn is searched.
  void AddNewSheet(int cardID);
  void AddKillLog(int cardID, int monsterID);
  List<int> GetLastKillMonIds(int cardID, bool allTime) const;
  int GetLastKillMonId(int cardID, bool allTime) const;  // -1 for none
  List<int> GetKillMonIdsInTurn(int cardID) const;
  int GetKillerCard(int monsterID) const;  // EMPTY_ID for none
};

// The summary of a battle's last state that the server compares with its own replay.
struct LastStatusStat : Object {
  double maxHP = 0;
  List<Ref<CardInfoInBattle>> cardInfos;
  double sumOfCardAtk = 0;
  double sumOfCardRcv = 0;
  double sumOfCardHth = 0;

  // One line for each total that differs; empty when they agree.
  std::string MakeDiffStr(const Ref<LastStatusStat>& other, const std::string& thisTag,
                          const std::string& otherTag) const;
};
