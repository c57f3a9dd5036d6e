#pragma once

#include "features/modes/outpost/outpost_widgets.h"
#include "features/modes/stages/stage_entry.h"
#include "ui/framework/boxes/npc_func.h"

class BezierGrid;
class ChapterInfoPanel;
class GameView;
class ItemBox;
class Label;
class Sprite;
struct GeneralReward;
struct MasterDungeonEvent;
struct MasterDungeonEventDungeon;

// A dungeon of an event's map: its name, or the time until it opens, its first clear's reward and the road from the
// dungeon before it.
class DungeonEventDungeonToken : public ChapterRoadToken {
 public:
  Handle<Label> timer;
  Handle<ItemBox> firstClearItem;
  bool isCleared = false;
  Ref<MasterDungeonEventDungeon> dungeon;

  void Apply(const Ref<UserInfo>& user, const Ref<MasterDungeonEventDungeon>& row);
  bool IsFirstPlay() const { return isOpened && !isCleared; }
  bool IsCleared() const { return isCleared; }
  // Shows the first clear's reward, or hides it with null.
  void ShowFirstClear(const Ref<GeneralReward>& reward);
  void OnChosen();  // its button: the map opens the dungeon
  // The road starts at this token and turns towards the previous one; none for the first.
  void UpdateRoad(const Handle<Node>& previous);

 protected:
  void OnEnable() override;

 private:
  Routine CountDown();
};

// "DungeonEventDungeonList": the dungeons of one event along a road. The result's Retry and GoNext come back to it, and
// it opens the same dungeon again or the next.
class DungeonEventDungeonMenu : public NpcFuncPopup {
 public:
  Handle<Sprite> cardImg;
  Handle<Sprite> tokenImg;
  Handle<ChapterInfoPanel> chapterReady;
  Handle<BezierGrid> tokenGrid;
  Handle<DungeonEventDungeonToken> dungeonTokenTemplate;
  Handle<Node> dungeonPath;
  Handle<Label> dungeonDesc;
  Handle<ItemBox> firstClearItem;                        // the map's own first-clear box, which stays hidden
  List<Handle<DungeonEventDungeonToken>> dungeonTokens;  // [optional] grown on demand, reused by place

  Ref<MasterDungeonEvent> eventInfo;
  float oldDungeonPathY = 0;
  bool openByNpcToken = false;
  Ref<MasterDungeonEventDungeon> lastEnter;
  static int selectedBattleSettingIndex;  // for the next entry screen of any event; -1 until set

  void Init(int eventID, const Ref<UserInfo>& player, bool byNpcToken);
  void Init(const Ref<MasterDungeonEvent>& event, const Ref<UserInfo>& player);
  using NpcFuncPopup::Init;
  // The map that a character of the world map opens by itself, after the character's Init.
  void InitByNpcToken(int eventID) { Init(eventID, user, true); }
  using Loaded = std::function<void(Handle<ScenePopupController>)>;
  void OpenDungeon(const Ref<MasterDungeonEventDungeon>& row, Loaded onLoaded = {});
  void OnSelectDungeon(const Handle<DungeonEventDungeonToken>& token);
  void UpdateDungeonToken();

  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
  void Close() override;

 protected:
  void OnCreate() override;

 private:
  void ShowMapPicture();
};

// "DungeonEventDungeon": the entry screen of one dungeon of an event. It shows what awaits, takes a deck and a helper,
// offers the skip once the dungeon is cleared where the event allows it, and starts it. The result's messages pass up
// through it to the event's map.
class DungeonEventDungeon : public StageEntry {
 public:
  Handle<Label> enterValue;
  Handle<Sprite> enterType;
  Handle<Node> enterPriceRoot;

  Ref<MasterDungeonEventDungeon> info;
  bool freeEnter = false;
  bool isCleared = false;

  using ScenePopupController::Open;
  void Open(const Ref<MasterDungeonEventDungeon>& dungeon, const Ref<UserInfo>& player);
  void OnGameStart();
  void SendBattleStartPacket();
  // The back key puts away the dungeon's details before the skip panel, and then closes.
  void ReqClose() override;
  // The battle's end for a dungeon whose master row names a result scene of its own, set on its battle screen by the
  // start and by the resume of a battle cut off; the battle screen's own end opens the default result otherwise.
  void SetBattleEnd(const Handle<GameView>& view) const;
  static std::function<void(bool win, bool quit)> OwnResultEnd(const Handle<GameView>& view,
                                                               const std::string& sceneName);
};
