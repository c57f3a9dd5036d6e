#pragma once

#include "battle/model/cc_clonable.h"
#include "battle/model/enums.h"
#include "battle/rules/monsters/monster_debuff.h"
#include "battle/rules/monsters/monster_drop.h"
#include "battle/rules/monsters/monster_skill.h"

struct BattleSnapShot;
struct CardInfoInBattle;
struct GameMaster;
struct GameMessage;
struct MasterMonster;
struct Skill;

// A hit's damage type is the attack's CardAttribute, or one of these.
constexpr int FIXED_DAMAGE_TYPE = -1;
constexpr int POISON_DAMAGE_TYPE = 4;

// One monster in a battle. It has two kinds of skill: rows of the master table (`skill`), which the engine interprets,
// and skill objects (`MonsterSkills`, items and the pattern), which run themselves.
struct MonsterInfo : CCClonable {
  using ClonedByCopy = MonsterInfo;  // every member is a public field

  double AttackDelta = 0;
  double HealthDelta = 0;
  double ComfortRatio = 1.0;
  int64_t CurrentHP = 0;  // not floored at 0
  int MasterMonsterID = 0;
  bool RaidBoss = false;  // defence grows with the attack factor instead of the health factor
  List<Ref<MonsterDropInfo>> DropInfos;
  int Level = 0;  // PvP only
  int Tier = -1;  // below 0: the master row's
  int HitCount = 0;
  List<Ref<MonsterSkill>> MonsterSkills;
  List<Ref<MonsterItemInfo>> MonsterItems;
  Ref<MonsterPattern> Pattern;
  bool LookRight = false;
  std::string Img;  // empty: the master row's
  std::string AuraEffect;
  float AuraEffectScale = 0;
  int64_t DamageInTurn = 0;
  int TurnToAtk = 0;  // below 1: never attacks
  int currentTurnToAtk = 0;
  int ID = 0;
  int64_t originalAttack = 0;
  int originalDefence = 0;
  int64_t originalHealth = 0;
  int64_t attack = 0;
  int64_t health = 0;  // maximum hit points
  int defence = 0;
  double armor = 0;       // share of each hit that is removed before defence
  int64_t maxDamage = 0;  // 0 or less: no cap
  int dodgeCount = 0;
  int SummonBy = -99;
  int SealdBy = -99;
  bool SummonByCard = false;
  CardAttribute atb = CardAttribute::Fire;
  List<Ref<MonsterDebuff>> debuffs;
  List<int> ExtraSkills;
  List<int> skill;  // MasterMonsterSkill ids, in firing order
  List<int> SkillActivateHistory;
  List<Ref<MonsterSkill>> MonsterSkillActivateHistory;  // one entry per firing
  double StunResist = 0;
  double LeechResist = 0;
  int64_t atkOnHealth = 0;
  float scale = 1.0f;
  int regenCount = 0;
  int mineSummonCount = 0;
  bool treated = false;  // dead or gone; it stays in the stage's list all the same
  bool hideAtb = false;
  bool pvpShadow = false;
  bool overridable = true;
  int64_t damageGaugeValue = 0;
  int64_t oriDamageGaugeValue = 0;
  int damageGaugeEndCount = 0;
  int lifeTime = 0;  // PvP turns left; 0 is unlimited

  // Creation and stats. `battleStatus` is empty for a monster shown outside a battle.
  void Generate(const Ref<BattleSnapShot>& battleStatus, int id, double hthDelta, double atkDelta);
  void SetDelta(double hthDelta, double atkDelta);
  // Rescales a living monster, keeping its share of hit points. True when the maximum changed.
  bool AdjustDelta(double hthDelta, double atkDelta);
  void ApplySkillStat(const List<int>& skillIds, double skillRatio);
  // Keeps the leading digits of `val` and zeroes at most `maxDigit` others (-1: all of them).
  static int64_t GetLookGoodValue(int64_t val, int maxDigit);

  // `master` must be a PvP engine.
  void PvpLevelUp(GameMaster& master, int lv);
  Ref<GameMessage> PvpMerge(GameMaster& master, const Ref<MonsterInfo>& arriving);
  void PvPRenew(GameMaster& master, const Ref<GameMessage>& gm);

  Ref<MasterMonster> GetMasterMonster() const;
  int GetMonsterTier() const;
  bool IsMineStone() const;
  double GetArmor() const;
  CardAttribute GetAtb() const;
  bool HpBelowZero() const { return CurrentHP <= 0; }
  bool IsLiving() const { return !treated && CurrentHP > 0; }
  bool IsTaunt() const;
  bool IsPacifist() const { return TurnToAtk < 1; }
  bool IsBackOff() const;
  TargetOrder GetTargetOrder() const;

  // Master-table skills.
  bool HasSkill(SkillType skillType) const;
  bool HasSkill(std::string_view skillType) const;
  bool HasRowFor(MonsterEvent event) const;  // a row of its skills that the event sets off
  // Row 0 when the monster has no skill of that type.
  Ref<MasterMonsterSkill> GetSkill(SkillType skillType) const;
  List<Ref<MasterMonsterSkill>> GetSkills() const;
  void RemoveSkill(SkillType skillType);
  // Drops the rows and the skill objects that react to the event.
  void RemoveSkill(MonsterEvent eventType);
  // Whether a generator should leave this skill off the monster, because it would be pointless or never let up.
  bool CheckRemove(int skillID, bool isSingle) const;

  // Skill objects. `mi` is the monster they act for, which is this one except on a critical hit.
  void OnEvent(GameMaster& master, const Ref<MonsterInfo>& mi, const SkillEvent& eventType,
               const Ref<GameMessage>& context);
  // Whether it holds a skill object, an item or a pattern: without one, OnEvent does nothing.
  bool HearsEvents() const { return !MonsterSkills.Empty() || !MonsterItems.Empty() || Pattern; }
  List<Ref<MonsterSkill>> GetAllSkills() const;
  bool HaveEventSkill(MonsterEvent monsterEvent) const;
  // The skills that only wait for their event: what the action icons show.
  List<Ref<MonsterSkill>> GetActivatableSkills(const Ref<BattleSnapShot>& battleStatus);

  template <class T>
  List<Ref<MonsterSkill>> GetActivatableSkills(const Ref<BattleSnapShot>& battleStatus) {
    return ActivatableSkillsWhere(battleStatus, &MonsterSkill::HasExtension<T>);
  }

  template <class T>
  bool HasActivatedSkill(const Ref<BattleSnapShot>& battleStatus, MonsterEvent timing) {
    return HasActivatedSkillWhere(battleStatus, timing, &MonsterSkill::HasExtension<T>);
  }

  // Applies a hit and returns its message for the caller to append. The monster dies only in AfterDamage.
  Ref<GameMessage> OnDamage(GameMaster& master, int cardID, int64_t damage, int64_t attackValue, int damageType,
                            int64_t leech, const std::string& attackParticle, float delayAfterAttackParticle,
                            bool damagedByCard);
  // OnDamage for a hit that comes from no card and has no element.
  Ref<GameMessage> OnFixedDamage(GameMaster& master, int64_t damage, const std::string& attackParticle = "",
                                 float delayAfterAttackParticle = 0);
  void AfterDamage(GameMaster& master, const Ref<GameMessage>& message, const Ref<CardInfoInBattle>& dealer = nullptr,
                   bool selfDamage = false, const Ref<GameMessage>& damageMsg = nullptr);
  void LimitMaxDamage(int64_t& damage) const;
  int64_t GetHPByAboveValueSkill(int64_t curHP) const;
  Ref<GameMessage> RecoverHP(GameMaster& master, int64_t recover);
  Ref<GameMessage> RecoverHP(GameMaster& master, int64_t recover, const Ref<MasterMonsterSkill>& mms);
  Ref<GameMessage> GetDieMsg(GameMaster& master);

  // False when the monster is immune or shrugs a stun off. For a stun, `param2` is its chance.
  bool ActivateDebuff(const Ref<BattleSnapShot>& battleStatus, int turns, double param2, DebuffType debuffType,
                      const Dict& params = {});
  // The most turns left on a debuff of that kind; 0 without one.
  int HasDebuff(DebuffType debuffType) const;
  // The first debuff of that kind, run out or not.
  Ref<MonsterDebuff> FindDebuff(DebuffType debuffType) const;
  List<Ref<MonsterDebuff>> DebuffsOf(DebuffType debuffType) const;
  List<Ref<MonsterDebuff>> LiveDebuffsOf(DebuffType debuffType) const;
  // Whether a stun of that chance lands. Draws unless the monster is immune.
  bool RollStun(const Ref<BattleSnapShot>& battleStatus, double chance) const;
  // Whether a poison lands. A monster that feeds on poison gains its strength as attack.
  bool TakePoison(double strength);
  bool CheckDebuffImmune(const Ref<BattleSnapShot>& battleStatus, DebuffType debuffType);
  // Moves recorded decreases from shorter-lived debuffs onto `newer`, so that its full strength outlives them.
  void ShiftDebuffValue(const Ref<MonsterDebuff>& newer, int64_t debuffVal);
  // Deactivates and removes every debuff of that kind.
  void EndDebuffs(GameMaster& master, DebuffType debuffType, const Ref<GameMessage>& parent);

  // Carries out a card skill's monster word on this monster. False when the word did nothing.
  bool OnSkill(const Ref<Skill>& cardSkill, GameMaster& master, const Ref<GameMessage>& parent);

 private:
  using SkillFilter = bool (MonsterSkill::*)() const;
  List<Ref<MonsterSkill>> ActivatableSkillsWhere(const Ref<BattleSnapShot>& battleStatus, SkillFilter filter);
  bool HasActivatedSkillWhere(const Ref<BattleSnapShot>& battleStatus, MonsterEvent timing, SkillFilter filter);
};
