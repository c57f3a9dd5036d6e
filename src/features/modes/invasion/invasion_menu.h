#pragma once

#include "app/world_map/game_mod_menu.h"
#include "app/world_map/tokens/game_content_token.h"

class Label;
class Picture;
class Sprite;
class SpriteAnimation;
class TooltipBtn;
class Widget;
class InvasionMenu;
struct MasterInvasion;
struct MasterMonster;
struct MasterRewardsData;
struct UserEventRankInfo;

// The invasion's pictures of its monsters: a figure from the pool under `root`, idling at its own pace with a dark
// outline, and the flat picture on `still` for a locked token, with the touch area as tall as the figure.
namespace InvasionFigures {

Handle<SpriteAnimation> Show(const Handle<Node>& root, const MasterMonster& monster, Handle<SpriteAnimation> old);
// Once the picture has loaded, on a routine of `owner`: the touch area's height and the still picture's size, both by
// `scale`.
void FitPicture(Component& owner, const Handle<Node>& root, const MasterMonster& monster,
                const Handle<Widget>& buttonWidget, const Handle<Picture>& still, float scale);
// The monster of an outpost dungeon that has the most health, the first of equals.
Ref<MasterMonster> Toughest(int dungeonID);

}  // namespace InvasionFigures

// The invasion's own token on the world map: its title and animated boss, the time to the end of its battles and then
// of the event, and a badge while today's rewards wait. It is hidden while no invasion runs.
class InvasionToken : public GameContentToken {
 public:
  Handle<Node> newNoti;           // [optional]
  Handle<Label> timer;            // [optional]
  Handle<Node> monsterRoot;       // [optional]
  Handle<Widget> buttonWidget;    // [optional]
  Handle<Picture> lockedMosnter;  // [optional]
  Ref<MasterInvasion> mi;
  Ref<UserInfo> user;
  Handle<SpriteAnimation> spriteAni;  // [optional] made by the refresh

  // The first row, in table order, that runs at `now`; none between invasions.
  static Ref<MasterInvasion> Running(DateTime now);
  // The badge: the battles are open and today's boss reward or a dungeon's first win of the day waits.
  static bool HasRewardsWaiting(const UserInfo& player, const MasterInvasion& invasion, DateTime now);

  void UpdateUserData(const Ref<UserInfo>& player) override;
  Routine UpdateTimer();

 protected:
  void OnEnable() override;
};

// A normal dungeon on the invasion's map: its toughest monster, a badge while its first win of the day waits, and a
// lock until the dungeons before it are cleared.
class InvasionNormalDungeonToken : public Component {
 public:
  int idx = -1;
  Handle<InvasionMenu> menu;  // [optional] the father, unless the scene names another
  Handle<Node> newNoti;
  Handle<Node> lockedRoot;
  Handle<Node> monsterRoot;
  Handle<Label> title;
  Handle<Widget> buttonWidget;    // [optional]
  Handle<Picture> lockedMosnter;  // [optional]
  Ref<UserInfo> user;
  Handle<SpriteAnimation> spriteAni;    // [optional] made by Init
  Handle<ScenePopupController> father;  // [optional] the menu, given by Init

  void Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& owner);
  void OpenDungeon();
};

// The boss on the invasion's map, with the time left, a badge while today's boss reward waits, and a lock until three
// normal dungeons are cleared. It is hidden once the invasion has ended.
class InvasionBossDungeonToken : public Component {
 public:
  Handle<InvasionMenu> menu;  // [optional] the father, unless the scene names another
  Handle<Node> newNoti;
  Handle<Node> lockedRoot;
  Handle<Node> monsterRoot;
  Handle<Label> title;
  Handle<Label> timer;
  Handle<Widget> buttonWidget;    // [optional]
  Handle<Picture> lockedMosnter;  // [optional]
  Ref<UserInfo> user;
  Handle<SpriteAnimation> spriteAni;    // [optional] made by Init
  Handle<ScenePopupController> father;  // [optional] the menu, given by Init

  static constexpr int kOpensAfter = 3;  // cleared normal dungeons

  void Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& owner);
  void OpenDungeon();
  Routine UpdateTimer();

 protected:
  void OnEnable() override;
};

// "InvasionMenu": the invasion's map with its normal dungeons and its boss, its title and buff, the player's score and
// rank, and the reward tables, rules and ranking. It chains the entry screens with GoNext, and once the battles are
// over it leads to the boss alone.
class InvasionMenu : public GameModMenu {
 public:
  // The preference under which the invasion's entry screens keep the chosen deck.
  static constexpr const char* CachedIndexKey = "CACHED_BATTLE_SETTING_INDEX_INVASION";
  // The ranking of the invasion, for the whole process: filled from "GetInvasionRankInfo", and by the boss result.
  static Ref<UserEventRankInfo> InvasionRankInfos();
  static float InvasionTopRankInfoTimeStamp;

  Handle<Label> title;
  Handle<Label> LBMyScore;
  Handle<Label> LBMyRank;
  Handle<Node> uiRoot;
  Handle<Node> topUIRoot;     // [optional]
  Handle<Node> bottomUIRoot;  // [optional]
  Handle<InvasionBossDungeonToken> boss;
  List<Handle<InvasionNormalDungeonToken>> normalTokens;
  Handle<Picture> map;                // [optional] its drawing reads the cleared share as "_Clip" and "_CurrentArea"
  Handle<Sprite> progress;            // [optional] the road to the boss, filled by the map's cleared share
  Handle<Picture> buffIcon;           // [optional]
  Handle<TooltipBtn> buffTooltipBtn;  // [optional]
  Ref<MasterInvasion> mi;
  int lastOpenedDungeonIdx = -1;
  bool firstFetch = false;

  // The map's share of the way to the boss: a step for each cleared dungeon and one more once all are.
  static float MapProgress(int cleared, int dungeons);
  // The reward tables: the score steps, the highest reached marked; the rank brackets, without a rank last.
  static List<Ref<MasterRewardsData>> ScoreRewardRows(const MasterInvasion& invasion, int64_t totalScore,
                                                      Ref<MasterRewardsData>& reached);
  static List<Ref<MasterRewardsData>> RankRewardRows(const MasterInvasion& invasion,
                                                     const Ref<UserEventRankInfo>& ranking,
                                                     Ref<MasterRewardsData>& mine);
  static void ShowRewardTables(const MasterInvasion& invasion, const Handle<ScenePopupController>& listener);
  static void ShowRules(const Handle<ScenePopupController>& listener);

  void Init(const Ref<UserInfo>& player, const Ref<MasterWorldMapToken>& record, bool locked) override;
  void UserInfoUpdated();
  void FetchRankRecord();
  void UpdateRankUI();
  void ShowNormalDungeonMenu(int modID, std::function<void(Handle<ScenePopupController>)> onOpened = {});
  void ShowBossDungeonMenu(std::function<void(Handle<ScenePopupController>)> onOpened = {});
  void ShowRewards();
  void ShowGameRule();
  void ShowRank();
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 protected:
  void OnCreate() override;

 private:
  void ShowMapProgress(float share);
  void ShowRoots(bool shown);
  void TellChildren(EPopupMsg msg);  // the screens open below it
  bool BattlesOver() const;
};
