#pragma once

#include "ui/framework/scene_popup_controller.h"

class Button;
class CenterOnChild;
class EnterRaid;
class Gauge;
class Label;
class LayoutContainer;
class Picture;
class RaidUserList;
class ScrollView;
class SummonRaidBoss;
class Sprite;
class TooltipBtn;
class UIList;
struct EnchantEvent;
struct MasterMonster;
struct MasterRaid;
struct MasterRaidSeason;
struct UserInfo;
struct UserRaid;

// One boss of the summoning carousel.
class RaidBossElt : public Component {
 public:
  Handle<SummonRaidBoss> owner;  // [optional] set by the opener
  Ref<MasterMonster> monsterInfo;
  Handle<Picture> img;
  Handle<Sprite> atb;        // [optional]
  Handle<Node> selected;     // [optional]
  Handle<Label> eventTimer;  // [optional]
  Handle<Label> bossLabel;   // [optional]

  void Apply(const Ref<MasterMonster>& monster, const Handle<SummonRaidBoss>& screen, const Ref<EnchantEvent>& event);
  void UpdateMonsterImage(bool dark);
  Routine UpdateEventTimer(Ref<EnchantEvent> event);
  void OnClick();
  void Choose() { OnClick(); }  // the button's handler: a Button's own OnClick would answer "OnClick" itself
  void SetSelected(bool shown);
};

// One level of the level carousel, found by its object's name: the level as text.
class RaidLevelElt : public Component {
 public:
  int level = 0;
  Handle<Label> label;
  Color nornalColor{1, 1, 1, 1};
  Color trColor{1, 0.7f, 0.8f, 1};

  void Apply(const Ref<MasterRaid>& row);
  void OnClick();
  void Choose() { OnClick(); }  // the button's handler: a Button's own OnClick would answer "OnClick" itself
};

// "SummonRaidBoss": a boss of the running season and a level; what the boss is at that level, what summoning it costs
// and pays its summoner, and the summon. A higher level opens with its opening reward once the level below is cleared.
// Its re-summon view summons a raid that ran out of time again, at its own boss and level.
class SummonRaidBoss : public ScenePopupController {
 public:
  Handle<EnterRaid> mom;  // [optional] set by the opener
  Handle<RaidBossElt> raidBossEltTemplate;
  Handle<LayoutContainer> grid;
  Handle<ScrollView> scrollView;
  Handle<CenterOnChild> centerOnChild;
  Handle<Node> centerPos;
  Handle<RaidLevelElt> levelEltTemplate;
  Handle<LayoutContainer> gridLevel;
  Handle<ScrollView> scrollViewLevel;
  Handle<CenterOnChild> centerOnChildLevel;
  Handle<Node> centerPosLevel;
  List<Handle<RaidBossElt>> elts;
  List<Handle<RaidLevelElt>> levelElts;
  Handle<Label> bossName;
  Handle<Label> attack;
  Handle<Label> defence;
  Handle<Label> skillCount;
  Handle<Label> hpText;
  Handle<Label> nextSeasonTimer;
  Handle<Gauge> hpGauge;
  Handle<TooltipBtn> skillTooltip;  // [optional]
  Handle<Label> soulStoneCount;
  Handle<Label> gemCount;
  Handle<Sprite> gemImg;         // [optional]
  Handle<Node> darkPieceRoot;    // [optional]
  Handle<Label> darkPieceCount;  // [optional]
  Handle<Label> summonerRewardCnt;
  Handle<Sprite> summonerRewardImg;  // [optional]
  Handle<Label> summonerRewardPieceCnt;
  Handle<Label> summonerRewardBoxCnt;
  Handle<TooltipBtn> summonerRewardTooltip;  // [optional]
  List<Handle<Node>> levelSelectorButtons;   // [optional]
  Handle<Node> summonBtn;
  Handle<Node> reSummonBtn;
  Handle<Node> lockRoot;
  Handle<Node> levelOpenRewardBtn;
  Handle<Node> levelOpenLockBtn;
  Handle<Node> summonBtnRoot;
  Handle<Node> openRewardNoti;  // [optional]
  Handle<Label> levelOpenRewardLabel;
  Handle<Label> descSummonRaidConditionLabel;
  Handle<UIList> levelOpenRewardUIList;  // [optional]
  Ref<UserInfo> user;
  Ref<MasterRaidSeason> curSeason;
  int maxLevel = 0;
  Handle<RaidBossElt> curBossElt;  // [optional] set by the opener
  int curLevel = -1;
  Ref<UserRaid> reSummonRaidInfo;
  Handle<RaidUserList> raidUserList;  // [optional] set by the opener

  using ScenePopupController::Open;
  void Open(const Ref<UserInfo>& player);
  void ShowReSummon(const Ref<UserRaid>& raid, const Handle<RaidUserList>& page);
  void SetCenter(const Handle<Node>& target);
  void SelectBoss(const Handle<RaidBossElt>& elt);
  void SelectLevel(const Handle<RaidLevelElt>& elt);
  void UpdateBossName();
  void UpdateInfo();
  void PlusLevel();
  void MinusLevel();
  void SummonBoss();
  void SendSummonPacket(int monsterID, int raidID, bool soloMode);
  void ReSummonBoss();
  void ReqClaimLevelOpenReward();
  Routine UpdateTimer();
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

  // The level the carousel goes to for a boss: the one after the highest cleared, within the table and the player's
  // dark pieces.
  static int TargetLevel(const UserInfo& player, int bossID, int maxLevel);

 protected:
  void OnFrame() override;

 private:
  Ref<MasterRaid> LevelRow(int level) const;
  bool IsDark(int level) const;
  void CenterLevel(int level);
};
