#pragma once

#include "battle/model/battle_snapshot.h"
#include "battle/model/enums.h"
#include "battle/model/message_type.h"
#include "battle/model/skill_timing.h"
#include "data/master/master_card_combination.h"
#include "data/master/master_monster_skill.h"

struct BattleSeed;
struct BattleSeedArena;
struct BattleSetting;
struct BattleUser;
struct CardCombinationInfo;
struct CardInfo;
struct CardInfoBase;
struct CardInfoInBattle;
struct ExtraComponent;
struct GameMessage;
struct ICardInfo;
struct LastStatusStat;
struct MasterCorridor;
struct MasterInhibitor;
struct MasterLabArtifact;
struct MasterSkill;
struct MasterTrainingDungeon;
struct MiddleManAction;
struct MonsterInfo;
struct Skill;
struct StageInfo;
struct UserAction;
struct UserBuff;
struct UserInfo;

// The deterministic battle engine: it takes one user action at a time and answers with a tree of messages for the
// view. Whatever must survive a clone, a save or a replay lives in the battle state; the engine keeps only scratch
// data. The server replays every battle, so the number and order of draws and id takes must never change.
//
// `battleStatus` is replaced in the middle of a call by time travel and by trial hits: do not hold on to the state or
// to one of its lists across a call that can fire skills.
struct GameMaster : Object {
  // Sent with every result and compared with the version of a live match's room.
  static constexpr const char* GMVersion = "3.5.49";
  static constexpr const char* actionCodeResurrect = "Resurrect";
  static constexpr int FIELD_SIZE = ::FIELD_SIZE;
  static constexpr int EMPTY_ID = ::EMPTY_ID;
  static constexpr int MAX_MONSTER_COUNT = 6;
  static constexpr int NO_SOURCE = std::numeric_limits<int>::min();  // mana that no card or no monster caused

  // How the view brings summoned monsters in.
  enum class SummonType { Copy, Magic, Call };

  // What the combination rules read of one card.
  struct CombinationSource {
    CardAttribute atb = CardAttribute::Fire;
    Job job = Job::Knight;
    JobCategory jobCategory = JobCategory::Sword;
  };

  // Three jobs and the combination they form.
  struct JobTriple {
    List<Job> jobs;
    CardCombinationType type;
  };

  Ref<BattleSnapShot> battleStatus;  // the working state
  Ref<BattleSnapShot> battleOrigin;  // the starting state; play never changes it, nor anything that it holds
  // A copy of `battleOrigin` that shares nothing with it. The working state is a clone of it, as is every state that
  // time travel makes, so what clones share and play changes (the monsters' patterns, the uses of limited skills) is
  // shared with this copy alone: the battle goes on as it always has, and its start is left for replays.
  Ref<BattleSnapShot> startOfPlay;
  float playTime = 0;
  int currentLeaderCardID = 0;  // EMPTY_ID when no card leads
  int lastTarget = -1;
  bool Replaying = false;
  bool InformalBattle = false;  // not saved for resuming

  // Scratch sets. They hold no repeats and keep their insertion order.
  List<int> attackedCardId;         // cards that hit in this action
  List<int> forceAttackCardId;      // cards that attack from outside the field in this action
  List<int> healedCardId;           // cards that healed in this action
  List<int> onAppliedCardID;        // cards coming into play right now, ascending
  List<int> curAttackedMonIDs;      // monsters reached by the current hit
  List<int> activatedSkills;        // activation keys of this action
  List<int> activatedIllustration;  // skill illustrations shown in this action

  Map<int, int> activatedSkillInTurnCount;  // activation key -> firings in this turn

  GameMaster();
  // Plays a clone of `origin`, which stays as it is: the patterns of monsters and the other records that clones share
  // are this engine's own.
  explicit GameMaster(const Ref<BattleSnapShot>& origin);
  // A throw-away engine for the screen's questions, on a copy of `battle` that shares nothing with it.
  static Ref<GameMaster> Preview(const BattleSnapShot& battle);
  // Back to the start, as an engine newly made from `battleOrigin` would stand: a live match replays from here.
  void RestartFromOrigin();
  ~GameMaster() override;

  // ---- Set-up ----
  // The Generate functions leave their seed as it is; the Create functions recompute the cards of the player.

  static Ref<BattleUser> CreateBattleUser(const Ref<UserInfo>& user, const Ref<BattleSetting>& setting,
                                          const List<Ref<CardInfoBase>>& extraCardInfos, double comfortRatio,
                                          bool useRune, bool initCardBasicInfo, bool useTeamBonus,
                                          bool useOverCostRatio, const std::optional<List<int>>& guildGuildSkillLevels,
                                          bool useAllGuildSkills, double increaseCardStatRatio,
                                          const List<int>& bannedList);
  static Ref<BattleUser> _CreateBattleUser(const Ref<UserInfo>& user, const List<Ref<CardInfo>>& usingCardInfos,
                                           const Ref<BattleSetting>& setting, double comfortRatio, bool useRune,
                                           bool useOverCostRatio, const std::optional<List<int>>& guildGuildSkillLevels,
                                           bool useAllGuildSkills, double increaseCardStatRatio);
  static Ref<BattleUser> CreateCorridorBattleUser(const Ref<MasterCorridor>& mcd, const Ref<UserInfo>& user,
                                                  const Ref<BattleSetting>& setting, int& cardIndexToClone,
                                                  const List<Ref<CardInfoBase>>& extraCardInfos, double comfortRatio,
                                                  bool useRune, bool initCardBasicInfo, bool useTeamBonus,
                                                  bool useOverCostRatio,
                                                  const std::optional<List<int>>& guildGuildSkillLevels,
                                                  bool useAllGuildSkills, double increaseCardStatRatio);
  static Ref<BattleSnapShot> GenerateBattleStatus(const Ref<BattleSeed>& bs);
  // The same, for a seed that nothing else holds or reads again, such as one just read: the battle is built from its
  // records as they are, without copying the player's collection first, and the seed is left changed.
  static Ref<BattleSnapShot> GenerateBattleStatusOfOwnSeed(const Ref<BattleSeed>& bs);
  static Ref<BattleSnapShot> GenerateRedDragonBattleStatus(const Ref<BattleSeed>& bs);
  static Ref<BattleSnapShot> GenerateCorridorDungeonBattleStatus(const Ref<BattleSeed>& bs);
  static Ref<BattleSnapShot> GenerateArenaStatus(const Ref<BattleSeedArena>& bsa);
  static Ref<BattleSnapShot> GenerateLegendArenaStatus(const Ref<BattleSeedArena>& bsa);
  static Ref<BattleSnapShot> GenerateTrainingDungeonBattleStatus(int modID);
  static Ref<BattleSnapShot> GenerateTrainingDungeonBattleStatus(const Ref<MasterTrainingDungeon>& mtp);
  // The lesson as the server dealt it: its row's own seed when it has one, else the battle seed's.
  static Ref<BattleSnapShot> GenerateTrainingDungeonBattleStatus(const Ref<BattleSeed>& bs);
  static Ref<BattleSnapShot> GenerateStoryDungeonBattleStatus(int dungeonID, int seed);
  // The stage as the server dealt it: its row's own seed when it has one, else the battle seed's.
  static Ref<BattleSnapShot> GenerateStoryDungeonBattleStatus(const Ref<BattleSeed>& bs);
  void ApplyOverrideStatus(const Dict& overrideStatus);

  // ---- Shorthands for the working state ----

  Ref<BattleUser> User() const;
  // The player as a screen is shown them now, for a message to carry: a clone, which shares with the last one shown
  // each card, buff and other record of its lists that reads as it did then. Nothing may write what it holds.
  Ref<BattleUser> ShownUser() const;
  // A card as a screen is shown it now, for a message to carry: the clone that the player last shown holds, where the
  // card still reads as it did then, else a new clone. Nothing may write it.
  Ref<CardInfoInBattle> ShownCard(const Ref<CardInfoInBattle>& card) const;
  bool IsUserAlive() const;
  Ref<CardInfoInBattle> GetBCB(int cardID) const;  // none for an unknown id
  Ref<StageInfo> CurrentStage() const;             // none before the first stage is entered
  // A copy of the current stage's monsters that are still in play, in stage order; empty without a stage.
  List<Ref<MonsterInfo>> UntreatedMonsters() const;
  // The ids of the monsters that are alive and in play: the "Order" that summon messages carry.
  List<int> GetMonsterOrder() const;
  List<int> FieldAndHand() const;  // empty slots included
  List<Ref<UserBuff>> BuffsOfType(BuffType type) const;
  Ref<GameMessage> NewMessage(MessageType type = MessageType::General) const;
  // A leaf of the tree that only the screen reads: nothing is added under it and no rule reads it back. Where no
  // screen watches, it is the engine's one reused message, which keeps nothing and which a parent leaves out.
  Ref<GameMessage> ScreenMessage(MessageType type) const;

  int RandomRange(int min, int max);
  double RandomValue();
  List<int> RandomRangeDiffNums(int min, int max, int cnt);
  void ShuffleList(List<int>& list);

  // ---- Actions ----

  // Applies and records one input. None means that it was refused and nothing changed. While the player is down it
  // takes only a continue, the end, or an answer to a box that waits for the fallen player (InGamePopupBox). Once the
  // battle is over every action it takes is answered with an empty message and recorded.
  virtual Ref<GameMessage> Action(const Ref<UserAction>& act);
  // Replays a saved log, dropping the messages, whose trees leave out what only a screen reads. Gives how many of its
  // actions were taken: one that the battle refuses is passed over, as it was refused in play. A relay from the other
  // engine is passed over too while the player is down, unless it is a continue or the end.
  int HandleActions(const List<Ref<UserAction>>& actions);
  // True while the messages that the engine makes are dropped unread: they then leave out what only a screen reads.
  bool Unwatched() const { return unwatched_; }
  // Makes the engine unwatched for good: one that no screen will ever watch, such as a live match's referee.
  void StayUnwatched() { unwatched_ = true; }
  // Makes the engine unwatched until the returned guard goes: `const auto quiet = engine.Unwatch();`
  auto Unwatch() {
    return ScopeExit([this, was = std::exchange(unwatched_, true)] { unwatched_ = was; });
  }
  // Applies and records what the referee of a live match relays from the other engine.
  Ref<GameMessage> MiddleManAction(const Ref<struct MiddleManAction>& act);
  Ref<GameMessage> OnIdleState(const Ref<UserAction>& act);
  Ref<GameMessage> OnEtcState(const Ref<UserAction>& act);
  // Brings the battle to its next resting point: refills, waiting skills, combinations, stage clear, death.
  void IdlePostProcess(const Ref<GameMessage>& gm);
  void BlockUserInput(const Ref<GameMessage>& gm, bool exceptFlipTop = false);
  void UnblockUserInput(const Ref<GameMessage>& gm);

  // ---- Verbs ----
  // Each answers with its root message, or with none to refuse; a refusal comes before any change of state.

  virtual Ref<GameMessage> GameStart(const Ref<UserAction>& act);
  Ref<GameMessage> GameResume(const Ref<UserAction>& act);
  virtual Ref<GameMessage> Attack(const Ref<UserAction>& act);
  virtual Ref<GameMessage> SetFirstTarget(const Ref<UserAction>& act);
  virtual Ref<GameMessage> PassMyTurn(const Ref<UserAction>& act);
  virtual Ref<GameMessage> OnMyTurn(const Ref<UserAction>& act);
  Ref<GameMessage> ActBattleEnd(const Ref<UserAction>& act);
  Ref<GameMessage> PvpAddMonster(const Ref<struct MiddleManAction>& act);  // only ever relayed
  Ref<GameMessage> Discard(const Ref<UserAction>& act);
  Ref<GameMessage> SwapCard(const Ref<UserAction>& act);
  Ref<GameMessage> SwapCardInField(const Ref<UserAction>& act);
  Ref<GameMessage> SwapCardInHand(const Ref<UserAction>& act);
  Ref<GameMessage> SuperSwap(const Ref<UserAction>& act);
  Ref<GameMessage> SuperDiscard(const Ref<UserAction>& act);
  Ref<GameMessage> ThreeDiscardTrick(const Ref<UserAction>& act);
  Ref<GameMessage> FlipTop(const Ref<UserAction>& act);
  Ref<GameMessage> AddHand(const Ref<UserAction>& act);
  Ref<GameMessage> ExtraCardMulligan(const Ref<UserAction>& act);
  Ref<GameMessage> PickExtraCard(const Ref<UserAction>& act);
  Ref<GameMessage> DropMythCardInHand(const Ref<UserAction>& act);
  Ref<GameMessage> DropMythCardInField(const Ref<UserAction>& act);
  Ref<GameMessage> Resurrect(const Ref<UserAction>& act);
  Ref<GameMessage> CheatUseCard(const Ref<UserAction>& act);

  virtual Ref<GameMessage> Resurrect_(double healRatio, float addTurnLimit);
  Ref<GameMessage> _AddHand();
  Ref<GameMessage> ShowToast(const std::string& text);

  // ---- Turns, stages and the end of the battle ----

  virtual Ref<GameMessage> ProceedTurn(bool monsterNoMove);
  void ExtraComponentProceedTurn(const Ref<GameMessage>& gm, std::string_view condition);
  virtual Ref<GameMessage> EnterStage();
  void ExtraComponentOnStageClear(const Ref<GameMessage>& parent);
  Ref<GameMessage> DropItem(const std::string& rewardType, int rewardValue, int extra, int monsterID, bool isQuestItem);
  Ref<GameMessage> SweepItems();
  Ref<GameMessage> BattleEnd(bool win);
  virtual Ref<GameMessage> UserDie();
  int64_t GetTotalDamage() const;
  Ref<LastStatusStat> GetLastStatusStat() const;
  double GetSumOfCardAtk() const;
  // The waves that a live match may offer now.
  virtual List<Ref<MasterInhibitor>> GetInhibitorList() const;

  // ---- Monsters ----

  void MonsterAction(const Ref<MonsterInfo>& mi, const Ref<GameMessage>& parent);
  virtual Ref<GameMessage> MonsterAttackAction(const Ref<MonsterInfo>& mi);
  void RollBackAttack(const Ref<MonsterInfo>& mi);
  void RollBackDefence(const Ref<MonsterInfo>& mi);
  void RollBackHelth(const Ref<MonsterInfo>& mi);
  // Rolls the drops tied to the event, then runs the monster's skills.
  virtual void OnMonsterEvent(const Ref<MonsterInfo>& mi, MonsterEvent cndt, const Ref<GameMessage>& parent);
  Ref<GameMessage> AddMonsters(const List<Ref<MonsterInfo>>& monsters, int insertPos);  // -1: random places
  void SummonByMonster(const Ref<GameMessage>& parent, const Ref<MonsterInfo>& summoner,
                       const Ref<MasterMonsterSkill>& skill, SummonType summonType);
  void SummonByMonster(const Ref<GameMessage>& parent, int summonerID, const List<int>& masterMonsterIDs, int skillID,
                       SummonType summonType, double healthDelta, double attackDelta, int atbOverride = -1);
  void OnMonsterSummoned(const Ref<StageInfo>& stage, int index, const Ref<MonsterInfo>& mi);
  Ref<GameMessage> SummonMonster(const Ref<Skill>& skill);  // none when there is no room
  Ref<GameMessage> SealMonster(const Ref<Skill>& skill, const Ref<MonsterInfo>& mi);
  void Regen(const Ref<MonsterInfo>& mi, const Ref<MasterMonsterSkill>& skill, const Ref<GameMessage>& parent);
  void SummonForMine(const Ref<MonsterInfo>& stone, const Ref<MasterMonsterSkill>& skill,
                     const Ref<GameMessage>& parent);
  void StatUpForMine(const Ref<MonsterInfo>& stone, const Ref<MasterMonsterSkill>& skill,
                     const Ref<GameMessage>& parent);
  static double CalcDelta(int64_t stageScore, int64_t targetScore);
  // These two search the parent and its direct children only.
  static Ref<GameMessage> GetDamageMsg(const Ref<GameMessage>& parent, int monsterID);
  static Ref<GameMessage> GetMonsterRecoverHPMsg(const Ref<GameMessage>& parent, int monsterID);
  Ref<GameMessage> GetUpdateMonActionMsg(const Ref<MonsterInfo>& mi);  // a ScreenMessage leaf

  // ---- Skill activation ----

  void CardSkillActivate(int cardid, SkillTiming condition, const Ref<GameMessage>& gm);
  // CardSkillActivate for each card in turn, each finishing before the next is tested.
  void EachCardSkillActivate(const List<int>& cardIds, SkillTiming condition, const Ref<GameMessage>& gm);
  // Tests the skills of all the cards first, then fires them by their ActivateOrder. False when no card had a slot
  // for the timing: then nothing was tested, drawn or changed.
  bool CardsSkillActivate(const List<int>& cardIds, SkillTiming condition, const Ref<GameMessage>& gm);
  // Whether any card has a slot for the timing: where none has, a list of cards built only to be asked is not built.
  bool AnyCardDueAt(SkillTiming condition) const;
  // As CardSkillActivate, with the repetitions that the dungeon's rules ask for.
  void CardSkillActivateWithEC(int cardID, SkillTiming activeTiming, const Ref<GameMessage>& gm);
  bool ActivateSkill(const Ref<Skill>& skill, const Ref<GameMessage>& parentMessage);
  bool CheckActivateCondition(std::string_view timing, const Ref<MasterSkill>& skill, const Ref<CardInfoInBattle>& fc,
                              bool copied);
  bool CheckActivateCondition(const Ref<MasterSkill>& skill, const Ref<CardInfoInBattle>& fc, bool copied);
  bool CheckCondition(const Ref<MasterSkill>& skill, const Ref<CardInfoInBattle>& fc, std::string_view condition,
                      const List<double>& cndtParam, bool copied);
  // The same with the word's test found already: FindConditionWord's answer for the condition, -1 when it names none.
  bool CheckCondition(int word, const Ref<MasterSkill>& skill, const Ref<CardInfoInBattle>& fc,
                      std::string_view condition, const List<double>& cndtParam, bool copied);
  static int FindConditionWord(std::string_view condition);
  bool IsCardExist(const List<int>& target, int masterID) const;
  List<int> GetActivatedSkills() const;
  Ref<UserAction> GetCurrentUserAction() const;
  // Hands a named moment to artifacts, dungeon and stage rules and monsters.
  void OnUserEvent(const Ref<GameMessage>& parent, std::string_view activeCondition);
  Ref<GameMessage> ApplyCardBaseSkill();
  // Draws and takes ids: only for an engine on a copy of the state.
  List<Ref<Skill>> GetActivatableSkills(int leaderIndex);
  // Without `skillsInEffect`, for a player whose cards hold none (BattleUser::MayHoldSkillsInEffect), the card's own
  // list is not asked for a second leader.
  bool IsLeaderCard(const Ref<CardInfoInBattle>& cib, bool skillsInEffect = true) const;
  // The same, with whether the player holds the waving flag, which makes the field's middle card a leader.
  bool IsLeaderCard(const CardInfoInBattle& card, bool skillsInEffect, bool flagged) const;
  // The picked leader's type counted, where no second leader and no flag can lead: the card found by its id.
  void CountPickedLeader();
  // For display; leaves the battle as it is.
  Ref<Skill> GetDummySkill(int cardID, int skillID) const;

  // ---- Interpreters ----

  void HandleMonsterSkill(const Ref<MonsterInfo>& mi, MonsterEvent cndt, const Ref<GameMessage>& parentMessage);
  bool ApplyCardSkill(const Ref<Skill>& skill, const Ref<GameMessage>& m);
  bool ApplyUserMagic(const Ref<Skill>& skill, const Ref<GameMessage>& m);
  bool ApplyMonDebuff(const Ref<Skill>& skill, const Ref<GameMessage>& m);
  bool ApplyDungeonMagic(const Ref<Skill>& skill, const Ref<GameMessage>& m);
  List<int> GetTargetCards(const Ref<BattleSnapShot>& state, const Ref<Skill>& skill);
  List<int> GetTargetCards(const Ref<BattleSnapShot>& state, const Ref<MasterMonsterSkill>& mms);
  List<int> GetTargetCards(const Ref<BattleSnapShot>& state, const Ref<CardInfoInBattle>& caster, int masterSkillID,
                           double param1, double param2, const std::string& target);
  List<Ref<MonsterInfo>> GetMonTargets(const Ref<Skill>& skill);
  static List<Ref<MonsterInfo>> GetTargetMonsters(const Ref<Skill>& skill, const Ref<BattleSnapShot>& state,
                                                  int lastTargetID, int firstTargetID);

  // ---- The player's buffs, artifacts and hit points ----

  Ref<GameMessage> ApplyUserBuff(const Ref<UserBuff>& buff, bool attachStatMap);
  Ref<GameMessage> ActivateUserBuff(const Ref<UserBuff>& buff, bool attachStatMap);
  Ref<GameMessage> AfterBuffRemoved(const Ref<UserBuff>& buff);  // none for most kinds
  Ref<GameMessage> UpdateUserBuff(bool isAttacked, bool turnPassed);
  // Ends a buff that has already left the player's list.
  void ExpireBuff(const Ref<UserBuff>& buff, const Ref<GameMessage>& parent);
  Ref<GameMessage> ExpireHalfTurnUserBuff();
  Ref<GameMessage> MakeUserDebuff(const Ref<MonsterInfo>& mi, BuffType type, const Ref<MasterMonsterSkill>& mms);
  Ref<GameMessage> MakeUserDebuff(const Ref<MonsterInfo>& mi, BuffType type, int life, double val, bool AccValue,
                                  const std::string& iconOverride);
  Ref<GameMessage> MakeUserBuffPacket();  // a ScreenMessage leaf
  int64_t DamageFromUserBuff(CardAttribute atb, int64_t damage);
  int64_t DamageOnShield(int64_t damage);
  // Spends a charge of a divine shield when one is up.
  static double GetDamageRatio(CardAttribute atb, const Ref<BattleSnapShot>& state);
  static int64_t GetReducedDamage(CardAttribute atb, int64_t damage, const List<Ref<UserBuff>>& buffs);
  static double GetRecoverRatio(const List<Ref<UserBuff>>& buffs, const Ref<BattleSnapShot>& state);
  // Hurts the player past all shields and reports it as UserEventDamaged.
  Ref<GameMessage> DamageUserByEvent(int64_t damage, bool force = false);
  Ref<GameMessage> Heal(const Ref<CardInfoInBattle>& ci, double recover, bool byAttack);
  Ref<GameMessage> ChangeMaxHP(double param1, double param2);
  int64_t GetGasDamage() const;
  Ref<GameMessage> AddArtifact(const Ref<MasterLabArtifact>& row);
  Ref<GameMessage> AddExtraComponent(const Ref<Skill>& skill, List<Ref<ExtraComponent>>& targetECs);

  // ---- Mana and swap chances ----

  bool CheckManaFeedable() const;
  Ref<GameMessage> AddMana(int cardID, int monsterID, float waitTime);
  void AddMana(const Ref<GameMessage>& parent, int cardID, int monsterID, float waitTime);
  Ref<GameMessage> CreateUpdateSwapChanceMsg();

  // ---- Cards made in battle ----

  Ref<CardInfoInBattle> CreateCardDuringBattle(int masterCardID, int level, int grade, bool isTr);
  void ApplyPreApplySkillsInBattle(const List<Ref<CardInfoInBattle>>& oldCards,
                                   const List<Ref<CardInfoInBattle>>& addedCards, const Ref<GameMessage>& parent);
  void ApplyCreateInBattleCardStat(const Ref<CardInfoInBattle>& card);
  void GiveCardSkill(const Ref<CardInfoInBattle>& ci, int skillID, int skillLevel, const Ref<GameMessage>& parent,
                     int btSkillLv);
  Ref<GameMessage> CloneCard(const Ref<CardInfoInBattle>& source, Ref<CardInfoInBattle>& clone);
  Ref<CardInfoInBattle> CloneCard2(const Ref<CardInfoInBattle>& source, const Ref<Skill>& skill);
  Ref<GameMessage> KillClones(int cloneSkillID);  // -1: every clone

  // ---- Card zones ----

  Ref<GameMessage> UseCard(const Ref<CardInfoInBattle>& ci, bool skillExecutable);
  Ref<GameMessage> UseCardSuper(int cardID);
  bool MakeFieldEmpty(int cardID);
  bool MakeHandEmpty(int cardID);
  int GetFieldIndex(const Ref<CardInfoInBattle>& ci) const;
  int GetHandIndex(const Ref<CardInfoInBattle>& ci) const;
  bool IsFieldEmpty(int slot) const;
  void RemoveCard(int cardID);
  Ref<GameMessage> KillCard(int cardID, const Ref<Skill>& skill);
  Ref<GameMessage> StayField(const Ref<CardInfoInBattle>& ci, int slot);
  Ref<GameMessage> AllDeckToTrash();
  Ref<GameMessage> DeckToTrash();  // none for an empty deck
  Ref<GameMessage> DeckToTrash(int count);
  Ref<GameMessage> DeckToTrash(const Ref<CardInfoInBattle>& cib);
  bool CanUseMythPlace(const Ref<CardInfoInBattle>& cib) const;
  Ref<GameMessage> PickMythCard(const Ref<CardInfoInBattle>& cib, std::string_view originTarget, int targetIndex);
  void FromDeckProcess(const Ref<GameMessage>& parent, const Ref<CardInfoInBattle>& ci);
  void TrashToFieldProcess(int cardID, const Ref<GameMessage>& parent);
  void TrashToDeck(const Ref<Skill>& skill, const Ref<GameMessage>& parent);
  Ref<GameMessage> TrashToDeck(const Ref<CardInfoInBattle>& card);  // no card: the most recent; none for no trash
  Ref<GameMessage> TrashToDeck(int count);
  Ref<GameMessage> InsertIntoDeck(const Ref<CardInfoInBattle>& ci, bool toTop);
  bool PickOneFromUsed(int fieldSlot, int fromTop, const Ref<GameMessage>& parent);  // 1 is the most recent card
  bool PickOneFromDeck(int fieldSlot, int deckIndex, const Ref<GameMessage>& parent);
  // Exchanges two slots without any rule, for the swap preview.
  void testfunc(int handSlot, int fieldSlot);

  // ---- Dealing ----
  // When neither deck nor trash holds a card that can fill a slot, the slot stays empty.

  Ref<GameMessage> GiveField();
  void OnGiveField(int slot, const Ref<GameMessage>& parent);
  Ref<GameMessage> PickOne(int slot);
  Ref<GameMessage> PickOne(int slot, int cardID);
  Ref<GameMessage> GiveHand();
  Ref<GameMessage> PickHandCard(int slot);
  void DiscardChain(int slot, const Ref<GameMessage>& parent);
  Ref<GameMessage> Shuffle(bool activateMonSkill);
  Ref<GameMessage> ShuffleAll();

  // ---- The cards' attack ----

  Ref<GameMessage> AttackReady();
  Ref<GameMessage> CardAttack(int cardID, bool useMultiplier, bool ignoreDie);
  void AfterHit(const Ref<GameMessage>& parent, int cardID);
  bool CheckBoundSlot(int slot) const { return IsSlotBound(*battleStatus, slot); }
  // A field slot from 0, or a hand slot from 3: a bound slot's card can be neither taken nor replaced.
  static bool IsSlotBound(const BattleSnapShot& battle, int slot);
  void ResetFirstTarget(const Ref<GameMessage>& parent);
  void AddForceAttackCardId(int cardID);
  Ref<GameMessage> SingleAttack(const Ref<MonsterInfo>& mi, int cardID, bool& kill, bool useMultiplier);
  Ref<GameMessage> MassAttack(const Ref<MonsterInfo>& mi, int cardID, bool& kill, bool useMultiplier);
  Ref<GameMessage> MonTargetAttack(const Ref<MonsterInfo>& mi, const List<Ref<MonsterInfo>>& targets, int cardID,
                                   const Ref<Skill>& skill, int damageCount, bool useDelay);
  static List<Ref<MonsterInfo>> BothSideOfTargetMon(int firstTargetID, int monsterID, const Ref<BattleSnapShot>& state);
  Ref<GameMessage> DamageDeal(int cardID, const Ref<MonsterInfo>& mi, int64_t attack, CardAttribute attackAtb,
                              double leechRatio, const std::string& attackType, bool callAfterDamage,
                              const std::string& attackParticle = {}, float delayAfterAttackParticle = 0);
  Ref<GameMessage> OnMonsterPoisonDamaged(int64_t damage, const Ref<MonsterInfo>& mi);
  // Rolls the critical hit on a normal attack.
  int64_t GetAtk(const Ref<CardInfoInBattle>& card, double normalAttack, bool& crit);
  // 0 neutral, 1 strong, 2 weak.
  static int GetRelationBetweenAtb(CardAttribute attack, CardAttribute defence);
  static int64_t DamageOnAtb(int64_t damage, CardAttribute attack, CardAttribute defence);

  // ---- Combinations ----

  // Every choice of three jobs, in the order in which wild cards try them. All engines share it.
  static const List<JobTriple>& CombinationList();
  static CardCombinationType GetJobCombination(const List<Job>& jobs);
  List<Job> GetBestJobCombination(const List<Job>& jobs) const;
  List<Ref<CardCombinationInfo>> CalcCombination(const List<Ref<ICardInfo>>& cards, bool onlyCardCombination) const;
  static List<Ref<CardCombinationInfo>> CalcCombination(const List<CombinationSource>& sources,
                                                        const List<double>& baseMultiplier,
                                                        const Ref<BattleUser>& user);
  static Ref<CardCombinationInfo> GetCardCombination(CardCombinationType type, double mul, const Ref<BattleUser>& user,
                                                     Job j, JobCategory jc);
  double GetMultiplier(const List<Ref<ICardInfo>>& cards, bool onlyCardCombination) const;
  static double GetMultiplier(const List<Ref<CardCombinationInfo>>& combos);
  Ref<GameMessage> UpdateCombination();         // its message is a ScreenMessage leaf
  Ref<GameMessage> CombinationMessage() const;  // the same for the combination as it stands, worked out already
  void AttachStatMap(const Ref<GameMessage>& m, const List<int>& cards);

  // Held by every operation that master data can make call itself, so that bad data is an error and not a crash.
  class DepthGuard {
   public:
    explicit DepthGuard(GameMaster& engine);
    ~DepthGuard();
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

   private:
    GameMaster& engine_;
  };

  // Lets the engine work on a clone of its state for the length of a scope. The scratch sets are not put back: what a
  // trial adds to them reaches the real hit, and replays count on that.
  class Trial {
   public:
    explicit Trial(GameMaster& engine);
    ~Trial();
    Trial(const Trial&) = delete;
    Trial& operator=(const Trial&) = delete;

   private:
    GameMaster& engine_;
    Ref<BattleSnapShot> realState_;
  };

 protected:
  virtual bool ProcessTimeTravel(const Ref<GameMessage>& m);
  virtual void AddManaOnCardAttack(const Ref<GameMessage>& parent, const Ref<CardInfoInBattle>& card);
  virtual Ref<GameMessage> MonsterTurnAction(const Ref<MonsterInfo>& mi);
  virtual Ref<GameMessage> MonsterNoAttackAction(const Ref<MonsterInfo>& mi);
  virtual void OnStageClear(const Ref<GameMessage>& parent);
  virtual void IdlePostProcessBeforeGiveField(const Ref<GameMessage>& gm);
  virtual void FieldCardsAttackProcess(const Ref<GameMessage>& parent);
  // Runs the verb that the action names; none for a verb that this engine does not have.
  virtual Ref<GameMessage> RunVerb(const Ref<UserAction>& act);

  Ref<GameMessage> OnPopupWaiting(const Ref<UserAction>& act);
  // What every engine does with an input before its own post-processing: dispatch, open a waiting box, record.
  Ref<GameMessage> DispatchAndRecord(const Ref<UserAction>& act);
  // Lets the unbound field cards attack from the left and returns those that did.
  List<int> AttackWithFieldCards(const Ref<GameMessage>& parent);
  static List<Ref<MasterInhibitor>> BegunInhibitors(const List<Ref<MasterInhibitor>>& table);

  Ref<UserAction> _currentUserAction;
  bool blocked = false;

 private:
  static List<JobTriple> SetCombinationList();
  static Ref<BattleSnapShot> GenerateBattleStatus(const Ref<BattleSeed>& bs, bool copySeed);
  void StartBattle(const Ref<GameMessage>& gm);
  void SettleBoard(const Ref<GameMessage>& gm);
  void TravelBack(const Ref<GameMessage>& m);
  void CheckStageStateInIdlePostProcess(const Ref<GameMessage>& gm, const Ref<StageInfo>& stage);

  int depth_ = 0;
  int trials_ = 0;  // trials open one within another
  bool unwatched_ = false;
  mutable Ref<GameMessage> unwatchedLeaf_;
  mutable Ref<BattleUser> shownUser_;  // the last ShownUser
  // GameMessage::TimeTravelsMade when the engine was made. Only a message of that type asks for a travel, and it is
  // made with that type, so while the count stands there the trees hold none: most battles never travel.
  uint64_t timeTravelsBefore_ = 0;
};
