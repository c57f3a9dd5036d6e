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
class Grid;
class TooltipBtn;
struct CardInfo;
class UIList;
struct EnchantEvent;
struct GeneralReward;
struct MasterMonster;
struct MasterRaid;
struct MasterRaidSeason;
struct MonsterInfo;
struct UserInfo;
struct UserRaid;

// One boss of the summoning carousel.
class RaidBossElt : public Component {
 public:
  Handle<SummonRaidBoss> owner;  // [optional] set by the opener
  Ref<MasterMonster> monsterInfo;
  Handle<Picture> img;
  Handle<Picture> shadow;    // [optional]
  Handle<Sprite> atb;        // [optional]
  Handle<Sprite> frame;      // [optional]
  Handle<Node> selected;     // [optional]
  Handle<Label> eventTimer;  // [optional]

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
  Handle<Sprite> bg;  // [optional]
  Handle<Label> label;
  Color nornalColor{1, 1, 1, 1};
  Color trColor{1, 0.7f, 0.8f, 1};

  void Apply(const Ref<MasterRaid>& row);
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
  Handle<Sprite> bossNameBG;  // [optional]
  Handle<Label> bossName;
  Handle<Label> attack;
  Handle<Label> defence;
  Handle<Label> skillCount;
  Handle<Label> hpText;
  Handle<Label> nextSeasonTimer;
  Handle<Gauge> hpGauge;
  Handle<TooltipBtn> skillTooltip;       // [optional]
  Handle<Label> skillCountExtra;         // [optional] the boss's buffs at this level
  Handle<TooltipBtn> skillTooltipExtra;  // [optional]
  Handle<Grid> reqMatGrid;               // [optional]
  Handle<Label> soulStoneCount;
  Handle<Label> gemCount;
  Handle<Sprite> gemImg;          // [optional]
  Handle<TooltipBtn> gemTooltip;  // [optional]
  Handle<Sprite> trPieceImg;      // [optional]
  Handle<Node> darkPieceRoot;     // [optional]
  Handle<Label> darkPieceCount;   // [optional]
  Handle<Label> summonerRewardCnt;
  Handle<Sprite> summonerRewardImg;  // [optional]
  Handle<Label> summonerRewardPieceCnt;
  Handle<Label> summonerRewardTrPieceCnt;  // [optional]
  Handle<Node> summonerRewardTrPieceRoot;  // [optional]
  Handle<Label> summonerRewardBoxCnt;
  Handle<LayoutContainer> rewardGrid;        // [optional]
  Handle<TooltipBtn> summonerRewardTooltip;  // [optional]
  List<Handle<Node>> levelSelectorButtons;   // [optional]
  Handle<Node> summonBtn;
  Handle<Node> reSummonBtn;
  List<Handle<Sprite>> trImages;  // [optional] tinted on dark levels
  Handle<Node> cardPopPos;        // [optional]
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
  std::string raidSummonDesc;         // the condition of a locked level
  std::string raidSummonDescCleared;  // ... once the level below is cleared
  List<Ref<CardInfo>> bossCards;      // the heroes whose pieces the bosses drop
  Handle<RaidBossElt> curBossElt;     // [optional] set by the opener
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
  void ShowRaidCards();
  Routine UpdateTimer();
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

  // The level the carousel goes to for a boss: the one after the highest cleared, within the table and the player's
  // dark pieces.
  static int TargetLevel(const UserInfo& player, int bossID, int maxLevel);
  // What opening a level pays: the boss's pieces, its gems, then the level's own rewards.
  static List<Ref<GeneralReward>> LevelOpenRewards(const MasterRaid& row, const MasterMonster& boss);

 protected:
  void OnFrame() override;

 private:
  CallHandle centring;     // the opening's centring of the boss carousel, a frame on
  int seasonBossElts = 0;  // how many of `elts`, from the first, are the season's own bosses

  Ref<MasterRaid> LevelRow(int level) const;
  bool IsDark(int level) const;
  Handle<RaidLevelElt> LevelNamed(int level) const;
  void CenterLevel(int level);
  void StepLevel(int level);
  void AddBossCard(const MasterMonster& boss);
  void MakeLevels();
  void MakeBosses();
  Handle<RaidBossElt> FirstBoss() const;
  // The parts of the info panel of the boss at the level `row`, its preview drawn at that level.
  void ShowStats(const MasterMonster& boss, const MonsterInfo& preview);
  void ShowSkills(const MasterRaid& row, const Ref<MonsterInfo>& preview);
  void ShowPrice(const MasterMonster& boss, const MasterRaid& row);
  void ShowSummonerReward(const MasterMonster& boss, const MasterRaid& row);
  void ShowLevelLock(const MasterMonster& boss, const MasterRaid& row);
};
