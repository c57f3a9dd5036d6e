#pragma once

#include <atomic>

#include "battle/model/cc_clonable.h"

struct BattleSnapShot;
struct CardInfoInBattle;
struct GameMaster;
struct GameMessage;
struct MasterMonsterSkill;
struct Skill;

enum class ComponentType {
  Null,
  RetreatAll,
  Gas,
  GasFilter,
  Scorer,
  TurnLimitCounter,
  TurnLimitCounterNoDead,
  TurnLimitCounterNoDeadLose,
  CardCandidate,
  StageRewardBox,
  PoisonLand,
  PoisonGas,
  AllEnemyDamageOnTime,
  FullMoon,
  MoonShadow,
  SnowmanLeader,
  PotionBox,
  PvPInhibitor,
  PvPNexus,
  PvPNextMonsterMulligan,
  IncreaseCriticalChance,
  IncreaseCriticalRatio,
  IncreaseAttackFireRatio,
  IncreaseAttackWaterRatio,
  IncreaseAttackEarthRatio,
  IncreaseAttackFixed,
  IncreaseAttackRatio,
  IncreaseAttackCnt,
  RaiseDead,
  CounterAtk,
  ExplosionBoost,
  WideAreaDamageBoost,
  PoisonBoost,
  IncreaseShieldAmount,
  IncreaseShieldLifetime,
  ActivateMonDebuff,
  ClearStageCondition,
  IncreaseStatCreateInBattle,
  IncreaseStat,
  IncreaseStatOnlyField,
  OnEventIncreaseStat,
  BaseMultiplier,
  RepeatSkillActive,
  IncreaseUseageSwapChance,
  DamageAll,
  GiveUserBuff,
};

// Where a component is in its life. End is final.
enum class UpdateState { Start, Updated, End };

enum class IncreaseStatType { Ratio, Fixed };

// A rule attached to a dungeon or to one stage: a turn limit, poison gas, a stat boost. The engine starts it, counts
// it down and ends it; much of the engine also just looks components up by `Type`, never by class.
struct ExtraComponent : CCClonable {
  ExtraComponent() = default;
  explicit ExtraComponent(ComponentType type);

  List<int> IntParams;  // CardCandidate: master card ids, three to a page
  std::string Type;     // a ComponentType name
  double Param1 = 0;
  double Param2 = 0;
  int LifeTime = 99999;  // count-downs left
  std::string ActTiming = "AfterMonsterTurn";
  ::Value extraData;  // CardCandidate: the cards on offer
  int IDInBattle = 0;
  Dict Params;
  std::string State;          // an UpdateState name
  std::string WhenExist;      // what a second cast does: "AddLifeTime", "OverrideEC", or empty to add another
  bool customExpire = false;  // the engine's general expiry leaves it alone
  bool Extendable = false;
  bool isEternal = false;
  int SkillID = -1;  // the master skill that made it

  // Each takes the next battle id and returns an object of the class that carries the type.
  static Ref<ExtraComponent> CreateExtraComponent(const Ref<BattleSnapShot>& battleStatus, ComponentType type,
                                                  double param1, double param2, int lifeTime);
  static Ref<ExtraComponent> CreateExtraComponent(const Ref<BattleSnapShot>& battleStatus,
                                                  const Ref<ExtraComponent>& origin);
  static Ref<ExtraComponent> CreateExtraComponent(const Ref<BattleSnapShot>& battleStatus, const Ref<Skill>& skill);
  static Ref<ExtraComponent> CreateExtraComponent(const Ref<BattleSnapShot>& battleStatus,
                                                  const Ref<MasterMonsterSkill>& row);
  static Ref<ExtraComponent> ConvertEC(const Ref<ExtraComponent>& origin, ComponentType type);

  // OnProceedTurn, OnEnd and OnStageClear return nothing when they have nothing to show.
  virtual Ref<GameMessage> OnStart(GameMaster& master);
  virtual Ref<GameMessage> OnProceedTurn(GameMaster& master, std::string_view timing);
  virtual void OnEvent(GameMaster& master, const Ref<GameMessage>& parent, std::string_view event);
  virtual Ref<GameMessage> GetUpdateMessage(GameMaster& master);
  // An empty timing ends the component whatever its own timing.
  virtual Ref<GameMessage> OnEnd(GameMaster& master, std::string_view timing);
  virtual Ref<GameMessage> OnStageClear(GameMaster& master);

  ComponentType GetCompoType() const;
  // Whether it is of that kind, as GetCompoType() would answer, with no more than a look at its name.
  bool IsKind(ComponentType type) const;
  void SetState(UpdateState newState);
  UpdateState GetState() const;
  bool GetBoolParam(const std::string& key) const;
  void ActiveOnEndSkill(GameMaster& master, const Ref<GameMessage>& parent);
  // Makes the cards of the page on offer, each with a new id.
  List<Ref<CardInfoInBattle>> GetCardCandidate(GameMaster& master, int count) const;
  // The cards that the last update message put on offer.
  List<Ref<CardInfoInBattle>> OfferedCards() const;

 protected:
  // Takes a subclass's own settings out of `Params`, once, when the factory makes it.
  virtual void ReadParams() {}
  bool EndsAt(std::string_view timing) const;
  // The message that reports the component as it is now.
  Ref<GameMessage> MakeMessage(GameMaster& master);
  // Runs the skills of every card in play that wait for "<prefix><type name>".
  void ActivateCardSkills(GameMaster& master, std::string_view prefix, const Ref<GameMessage>& parent) const;
  // The card whose skill made the component.
  int CasterCardID() const;

 private:
  // Everything but the skill id, which stays with the origin.
  void CopySettings(const ExtraComponent& origin);

  // The place among ComponentType's members of the one that `Type` last read as. The rules ask a component its kind
  // many times an action; while `Type` still reads as that member's name, one comparison answers. Rooms on other
  // threads may read a shared component, so the place is read and written whole.
  struct KindRead {
    KindRead() = default;
    KindRead(const KindRead& other) : place(other.place.load(std::memory_order_relaxed)) {}
    KindRead& operator=(const KindRead& other) {
      place.store(other.place.load(std::memory_order_relaxed), std::memory_order_relaxed);
      return *this;
    }
    mutable std::atomic<int> place{-1};
  };

  bool isStarting = false;
  KindRead kindRead_;
};

// Whether a component is of a kind, the kind's name found once for a walk over many. A name that is no kind reads as
// Null, so only Null needs the whole reading; any other kind is its own name, and most components differ from it in
// length.
class ComponentKindTest {
 public:
  explicit ComponentKindTest(ComponentType type);
  bool operator()(const ExtraComponent& component) const {
    if (type_ == ComponentType::Null) return component.GetCompoType() == type_;
    return !name_.empty() && component.Type == name_;
  }

 private:
  ComponentType type_;
  std::string_view name_;
};

List<Ref<ExtraComponent>> ComponentsOfType(const List<Ref<ExtraComponent>>& components, ComponentType type);
bool HasComponent(const List<Ref<ExtraComponent>>& components, ComponentType type);
double SumParam2(const List<Ref<ExtraComponent>>& components, ComponentType type);
