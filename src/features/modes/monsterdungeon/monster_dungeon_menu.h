#pragma once

#include "app/world_map/game_mod_menu.h"
#include "app/world_map/tokens/game_content_token.h"
#include "features/modes/outpost/outpost_widgets.h"

class BezierGrid;
class ChapterInfoPanel;
class EventGrid;
class Gauge;
class Label;
class LayoutContainer;
class Picture;
class Sprite;
class SpriteAnimation;
class Widget;
struct EnchantEvent;
struct MasterMonster;
struct MasterMonsterDungeon;
struct MasterMonsterDungeonDungeon;

// A battle of a monster dungeon's map: its stars and name, open or not, and the road from the battle before it.
class MonsterDungeonDungeonToken : public ChapterRoadToken {
 public:
  Handle<DungeonStar> dungeonStar;
  Ref<MasterMonsterDungeonDungeon> dungeon;

  void Apply(const Ref<UserInfo>& user, const Ref<MasterMonsterDungeonDungeon>& battle);
  void OnChosen();  // its button: the map opens the battle
};

// "MonsterDungeon": one monster dungeon's battles along a road, its header and the cards whose pieces it drops. The
// result's Retry and GoNext come back to it, and it opens the same battle again or the next.
class MonsterDungeonMenu : public ScenePopupController {
 public:
  Handle<ChapterInfoPanel> chapterReady;
  Handle<BezierGrid> tokenGrid;
  Handle<MonsterDungeonDungeonToken> dungeonTokenTemplate;
  Handle<Node> dungeonPath;
  Handle<Label> dropCardInfo;
  Handle<Node> cardPopPos;                                 // [optional]
  List<Handle<MonsterDungeonDungeonToken>> dungeonTokens;  // [optional] grown on demand, reused by place

  Ref<UserInfo> user;
  Ref<MasterMonsterDungeon> monsterDungeon;
  float oldDungeonPathY = 0;
  Ref<MasterMonsterDungeonDungeon> lastEnter;
  static int selectedBattleSettingIndex;  // for the next entry screen of any monster dungeon; -1 until set

  void Init(const Ref<UserInfo>& player, const Ref<MasterMonsterDungeon>& lair);
  using Loaded = std::function<void(Handle<ScenePopupController>)>;
  void OpenDungeon(const Ref<MasterMonsterDungeonDungeon>& battle, Loaded onLoaded = {});
  void OnSelectDungeon(const Handle<MonsterDungeonDungeonToken>& token);
  void UpdateDungeonToken();
  void UpdateGridPos();
  void UpdateRoad();
  void ShowMonsterCard();

  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
  void Close() override;

 protected:
  void OnCreate() override;
};

// One monster dungeon of the list: its picture, boss and name, and the time left or the time until it opens.
class MonsterDungeonListItem : public Component {
 public:
  Handle<Picture> background;
  Handle<Picture> monster;
  Handle<Picture> shadow;  // [optional]
  Handle<Sprite> frame;    // [optional]
  Handle<Label> title;
  Handle<Label> timer;
  Handle<Label> openTimer;
  Handle<Button> button;
  Handle<Node> eventObj;   // [optional]
  Handle<Sprite> eventBG;  // [optional]
  Handle<Label> eventLB;   // [optional]
  Ref<MasterMonsterDungeon> info;
  int maxSize = 0;                         // kept by the row; nothing reads it
  Handle<class MonsterDungeonList> owner;  // [optional] hears the row's button

  void Init(const Ref<MasterMonsterDungeon>& lair);
  void UpdateByTime(DateTime now, const Ref<EnchantEvent>& allOpen);
  Ref<MasterMonsterDungeon> GetInfo() const { return info; }
  void OnChosen();
};

// "MonsterDungeonList": the monster dungeons that have a window of their own, with their timers, and the red dragon
// with its level and health.
class MonsterDungeonList : public GameModMenu {
 public:
  Handle<MonsterDungeonListItem> rowTemplate;
  Handle<LayoutContainer> grid;
  Handle<Label> redDragonLevel;
  Handle<Label> redDragonOpenCondition;
  Handle<Gauge> redDragonHP;
  List<Handle<Widget>> redDragonWidgets;  // [optional]
  Handle<EventGrid> eventGrid;            // [optional]
  List<Ref<MasterMonsterDungeon>> monsterDungeons;
  List<Handle<MonsterDungeonListItem>> created;

  void Init(const Ref<UserInfo>& player, const Ref<MasterWorldMapToken>& record, bool locked) override;
  // The listed dungeons in the order of their opening.
  static List<Ref<MasterMonsterDungeon>> ListedDungeons(DateTime now);
  void UpdateUserInfo();
  void OnClick(const Handle<MonsterDungeonListItem>& row);
  void ShowRedDragon(std::function<void(Handle<ScenePopupController>)> onOpened = {});
  void OpenRedDragon() { ShowRedDragon(); }
  void OpenDungeon(const Ref<MasterMonsterDungeonDungeon>& battle,
                   std::function<void(Handle<ScenePopupController>)> onOpened = {});
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 protected:
  void OnCreate() override;

 private:
  Routine UpdateByTime();
  void OpenLair(const Ref<MasterMonsterDungeon>& lair, std::function<void(Handle<MonsterDungeonMenu>)> then);
};

// The map's way to the monster dungeons, with the boss of one of them standing on it and the time its window has left.
// The tier of the boss card that a monster dungeon's token stands for, as its layout gives it.
enum class MonCardTire { Normal, Rare, Hero, Legend };

class MonsterDungeonToken : public GameContentToken {
 public:
  Handle<Node> monsterRoot;           // [optional] carries the boss
  Handle<Label> timer;                // [optional]
  Handle<Widget> buttonWidget;        // [optional] as tall as the boss stands
  Handle<SpriteAnimation> spriteAni;  // [optional] the boss, made by the refresh while the token shows
  bool showShadow = true;
  MonCardTire monCardTier = MonCardTire::Normal;  // set by the layout; nothing reads it
  int monDunID = 0;

  void UpdateUserData(const Ref<UserInfo>& user) override;

 protected:
  void OnEnable() override;

 private:
  void ShowBoss(const MasterMonster& boss);
  Routine UpdateTimer();
};
