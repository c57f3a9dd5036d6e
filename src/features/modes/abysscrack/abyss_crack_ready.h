#pragma once

#include "ui/framework/lists/ui_list.h"

class AbyssCrackBuffViewer;
class BattleSettingSelector;
class ComboBox;
class DungeonPreviewPanel;
class Gauge;
class ItemBox;
class Label;
class LayoutContainer;
struct MasterAbyssCrack;
struct MasterAbyssCrackBossLevel;
struct MasterAbyssCrackDungeon;

// Where a floor's climb is prepared: the floor, its monsters and rewards, the deck with its lantern bonus, and the
// entry.
class AbyssCrackDungeonReady : public ScenePopupController {
 public:
  Handle<DungeonPreviewPanel> dungeonPreview;
  Handle<BattleSettingSelector> bsSelector;
  Handle<AbyssCrackBuffViewer> abyssBuffViewer;
  Handle<Label> price;
  Handle<LayoutContainer> rewardGrid;  // [optional]
  Handle<ItemBox> firstClearReward;
  Handle<UIList> clearRewards;
  Ref<UserInfo> user;
  Ref<MasterAbyssCrack> mac;
  Ref<MasterAbyssCrackDungeon> dungeon;

  virtual void Apply(const Ref<UserInfo>& player, const Ref<MasterAbyssCrackDungeon>& floor);
  void Refresh();
  virtual void EnterDungeon();

  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 protected:
  bool CoveredBy(const std::string& sceneName) override { return sceneName == "Battle2"; }
  // The checks that every entry makes: the floors still open, an entry left. False after telling the player.
  bool MayEnter(int entries = 1);
  // The start call and the battle, for the floor or the boss.
  void StartBattle(const std::string& mod, Dict params);
};

// A level of the warden in the level list.
class UIListItem_BossLevel : public UIListItem<int> {
 public:
  Handle<Label> level;
  Handle<Node> locked;

  void Apply(const int& levelNumber) override;
  void SetLocked(bool isLocked);
  // The row is an option of the level selector; under its lock cover it only says why it is closed.
  void OnSelect();
};

// The count of blows without a battle, each dealing the level's best damage, which the ready screen's panel and the
// pop-up share. The count steps one blow at a time up to the standing boss's fall, then a whole fresh boss at a time.
namespace AbyssBossBlows {
// What `count` blows leave: the health of the boss left standing, and how many fall.
struct Outcome {
  int64_t left = 0;
  int64_t dealt = 0;  // on the boss left standing
  int kills = 0;
};
Outcome Simulate(int64_t curHP, int64_t maxHP, int64_t damage, int count);
// Blows that bring down a boss of `health`: at least one.
int ToFell(int64_t health, int64_t damage);
int More(int count, int firstKill, int oneKill, int entries);
int Fewer(int count, int firstKill, int oneKill);
// "{0}({1:0.##%})": a health and its share of the whole.
std::string ShareText(int64_t value, int64_t of);
}  // namespace AbyssBossBlows

// The count of entries to spend on blows without a battle, and what they leave of the warden, which the ready
// screen's panel and the pop-up share.
class AbyssBossBlowCount {
 public:
  static constexpr bool kCallableByName = true;  // the count buttons name their handlers in the scenes

  Handle<Label> desc;
  Handle<Label> LBCount;
  Handle<Node> okBtn;
  std::function<void(int)> onOK;
  Callback onCancel;
  int useCount = 1;
  int oneKillCnt = 1;
  int firstKillCnt = 1;
  std::string bossName;
  int64_t maxDamage = 0;
  int64_t bossMaxHP = 0;
  int64_t bossCurHP = 0;
  double buffValue = 0;
  Ref<UserInfo> userInfo;

  virtual ~AbyssBossBlowCount() = default;
  void Plus();
  void Minus();
  void Max();
  void Min();

 protected:
  // Keeps the warden and the answers, works out the counts that fell it, and draws.
  void Fill(const Ref<UserInfo>& user, const std::string& name, int64_t damage, int64_t maxHP, int64_t curHP,
            double buff, std::function<void(int)> ok, Callback cancel);
  virtual void Redraw();
  // The question's text for what the count brings down.
  virtual const char* DescKey(const AbyssBossBlows::Outcome& outcome) const = 0;
  int Entries() const;
};

// The count as a panel of the warden's ready screen, which starts each opening at one blow.
class AbyssCrackBossJudge : public Component, public AbyssBossBlowCount {
 public:
  static constexpr bool kCallableByName = true;

  Handle<Label> LBBtnCount;  // [optional]

  void Apply(const Ref<UserInfo>& user, const std::string& name, int64_t damage, int64_t maxHP, int64_t curHP,
             double buff, std::function<void(int)> ok, Callback cancel);
  void BuffValueChanged(double buff);
  void Yes();
  void Cancle();

 protected:
  void Redraw() override;
  const char* DescKey(const AbyssBossBlows::Outcome& outcome) const override;
};

// "DamageAbyssCrackBossPopup": the same count in a pop-up of its own, which closes on either answer and keeps the
// count it was opened with.
class DamageAbyssCrackBossPopup : public ScenePopupController, public AbyssBossBlowCount {
 public:
  static constexpr bool kCallableByName = true;

  void Apply(const Ref<UserInfo>& user, const std::string& name, int64_t damage, int64_t maxHP, int64_t curHP,
             double buff, std::function<void(int)> ok, Callback cancel);
  void Yes();
  void No();

 protected:
  const char* DescKey(const AbyssBossBlows::Outcome& outcome) const override;
};

// Where the warden is faced: its level and wounds, the fight, and the blows without a battle.
class AbyssCrackBossReady : public AbyssCrackDungeonReady {
 public:
  Handle<Label> bossLevel;
  Handle<Gauge> remainBossHP;
  Handle<UIList> bossLevelList;  // its rows are the options of the selector's drop-down
  Handle<ComboBox> bossLevelSelector;
  Handle<Node> damageBtn;
  Handle<Node> dungeonEnterBtn;
  Handle<Node> blockerWhileDamageToBoss;
  Handle<Node> damageEffTemplate;  // [optional]
  Handle<Node> damageEffParents;   // [optional]
  float hpGaugeDelayTime = 0.4f;
  Ref<MasterAbyssCrackBossLevel> bossLevelInfo;
  int64_t bossMaxHP = 0;
  bool loadDamagePopup = false;
  Handle<AbyssCrackBossJudge> judgeMenu;
  bool canClose = true;

  void Apply(const Ref<UserInfo>& player, const Ref<MasterAbyssCrackDungeon>& floor) override;
  void ChangeBossLevel(int index);
  void LockedLevelClicked();
  void EnterDungeon() override;
  void DamageToBoss();
  void RefreshLevel();
  void RefreshRecord();

  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
  void ReqClose() override;
  bool CanClose() override { return canClose; }

  int64_t CurrentHP() const;
  bool MayStrike() const;  // a best blow of this season's record at the selected level

 private:
  // Asks before giving up a wounded boss of another level; runs `go` when that is settled.
  void ConfirmLevel(Callback go);
  void OpenJudge();
  void SendDamage(int count);
  void CancelJudge();
  // The selector and the screen on the level the record says to face next.
  void SelectTargetLevel();
  Routine DamageToBossResult(Dict reply);
};
