#pragma once

#include "battle/rules/monsters/monster_debuff.h"
#include "battle/view/widgets/battle_board.h"
#include "battle/view/widgets/monster_viewer_base.h"
#include "data/master/master_monster_skill.h"

class Gauge;
class Grid;
class Label;
class MonsterItem;
class PositionTweener;
class Sprite;
struct MonsterItemInfo;

// One monster of the battle board, made from the template "Battle/Monster". It shows its own copy of the engine's
// monster; the three `current` values run apart from that, so a hit can show before the copy is replaced.
//
// Effects go by name: the templates "Battle/Debuff/<type>" (looping), "Battle/DebuffStart/<type>" and
// "Battle/Buff/<skill type>". A type without one shows nothing.
class MonsterViewer : public MonsterViewerBase {
 public:
  static constexpr int kChargingBossID = 441;

  Handle<Label> level;
  Handle<Label> lifeTime;
  Handle<Node> overKillTemplate;
  Handle<Node> ActionRoot;
  bool dead = false;
  int64_t currentHP = 0;
  int64_t currentDamageGaugeValue = 0;
  int currentTurnToAtk = 0;
  Handle<Label> defText;  // [optional]
  Handle<Label> monsterName;
  Handle<Label> actionText;
  Handle<Sprite> actionIcon;
  Handle<Label> health;          // [optional] the bars show the health; nothing writes this
  Handle<Label> shieldLabel;     // [optional]
  Handle<Label> armorLabel;      // [optional]
  Handle<Label> maxDamageLabel;  // [optional]
  Handle<Label> dodgeLabel;      // [optional]
  Handle<Label> basicInfo;
  Handle<Label> ExtraInfo;
  Handle<Label> TurnInfo;
  Handle<Node> moveForMonsterSkillViewer;
  Handle<Node> actionRoot;
  Handle<Gauge> hpBar;
  Handle<Gauge> damageGauge;
  Handle<Gauge> attackTimeBar;
  Handle<PositionTweener> shake;
  Handle<Grid> timeBarBackGrid;
  Handle<Node> particlePivot;
  Handle<Sprite> tierIcon;
  Handle<Sprite> tierBar;  // [optional]
  Handle<Grid> IconGrid;
  Handle<Sprite> shieldIcon;
  Handle<Sprite> armorIcon;      // [optional]
  Handle<Sprite> maxDamageIcon;  // [optional]
  Handle<Sprite> dodgeIcon;      // [optional]
  Handle<Sprite> ttaSmallBack;
  float oriHPBarPosY = 0;
  Vec3 orignalMonsterImageOffset;
  Handle<Node> moveForTaunt;
  Handle<Node> monsterForAnim;

  void SetMonsterInfo(const Ref<MonsterInfo>& mi) override;                  // only keeps a copy
  void Initialize(const Handle<BattleBoard>& gameView, bool useAnimViewer);  // no board: outside a battle
  void RemoveAllDynamicResource();

  void UpdateInfo(bool immediate);
  void UpdateStat(bool immediate);
  void UpdateAtb();
  void UpdateShieldIcon();
  void UpdateTTAGauge();
  void UpdateExtraInfo();
  void UpdateDebuffEff();
  void UpdatePartsActiveBySkill();
  void UpdateBarPos(float tweenTime);
  void UpdateTaunt(bool tween, float speed);
  void InitTurnToAtk();

  void ShowAction(bool show);
  void HideAction();
  void ApplySetActionIconSkill(const Ref<MonsterInfo>& mi);

  void MakeBuffEffect(SkillType type);
  void OverKill();
  void StartShake();
  void StartBossChargeGauge(int64_t curValue, int64_t maxValue);
  void RemoveChargeEff();

  Handle<MonsterItem> AddItem(const Ref<MonsterItemInfo>& info);
  void RemoveItem(int itemID);
  void FadeItems(float fadeTime);
  Handle<Node> GetItemObject(int itemID) const;

  Routine OnDamaged(int64_t damage, int damageAtb, std::string dmgMotion, bool forcePlayDmgMotion,
                    bool damagedByMonster);
  std::string MakeMonsterConditionStr() const;
  void SetFirstTarget();  // a tap on the monster
  // A lowered attack or defence shows through UpdateStat, from the copy of the monster: nothing more to do here.
  void DecreseAtk(int val) {}
  void DecreaseDef(int val) {}

 protected:
  void OnCreate() override;
  void OnDisable() override { RemoveAllDynamicResource(); }
  void OnDestroy() override;

 private:
  void FitToPicture();
  void LayOutBars();
  void UpdateAttackWarning();
  std::string GetAttackStr() const;
  std::string GetDefenceStr() const;
  std::string ShownName() const;
  Handle<Node> MakeEffect(const std::string& path, float seconds);
  void MakeDebuffEffect(const MonsterDebuff& debuff);
  Routine PauseAniAfterCurAniEnd();
  void CountRaidBossHP();

  int64_t originalDefence = 0;
  int64_t countedHP = 0;                 // a raid boss's hit points as the damage board last heard of them
  Map<int, Handle<Node>> debuffEffects;  // by debuff; an entry outlasts its effect, which is thus made only once
  List<Handle<Sprite>> ttabacks;
  int lastDamageAtb = -1;
  Handle<Node> chargeEffInst;
  Vec3 originalPos;
  Map<std::string, Handle<Node>> buffEff;  // unused: a buff's effect plays once and ends by itself
  Handle<BattleBoard> gv;
  Map<int, Handle<MonsterItem>> createdItems;
};
