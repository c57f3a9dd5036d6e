#pragma once

#include "platform/scene/node.h"

class Button;
class DungeonStar;
class Label;
class Sprite;
class TooltipBtn;
class UIList;
struct MasterOutpost;
struct MasterOutpostDungeon;
struct MasterTrainingDungeon;
struct UserInfo;

// A stop on a chapter's road in the chapter menu: open or closed, cleared or not, and the road from the stop before it.
class ChapterRoadToken : public Component {
 public:
  Handle<Label> dungeonName;
  Handle<Node> cleared;
  Handle<Button> btn;
  Handle<Node> btnRoot;
  Handle<Sprite> cursor;  // [optional] the chapter's pointer at the stop to play next
  Handle<Sprite> road;
  Handle<Sprite> roadLinker;     // [optional]
  Handle<TooltipBtn> questIcon;  // the quests that take place here
  bool isOpened = false;

  // From the previous token, or none for the first.
  void UpdateRoad(const Handle<Node>& previous);
  // The road of a token as seen from the one before it.
  static void UpdateRoad(const Handle<Sprite>& road, const Handle<Sprite>& roadLinker, Vec3 fromPrevious);
  // The roads of the stops that stand in `grid`, each from the one before it in the grid's order.
  static void LinkRoads(const Handle<Node>& grid);

 protected:
  ChapterRoadToken() = default;
  // A closed stop takes no tap and stands smaller; the cursor marks an open one that is not done yet.
  void ShowOpened(bool open, bool done);
};

// A dungeon's token: its stars, and its look at the harder levels.
class OutpostDungeonToken : public ChapterRoadToken {
 public:
  Handle<DungeonStar> dungeonStar;
  Ref<MasterOutpostDungeon> dungeon;

  void Apply(const Ref<UserInfo>& user, const Ref<MasterOutpostDungeon>& row);
  void OnChosen();  // its button: the chapter menu opens the dungeon
};

// The buffs of a chapter at a hard level.
class OutpostBuffViewer : public Component {
 public:
  Handle<UIList> buffIconUIList;

  void Apply(const Ref<MasterOutpost>& outpost, int hardLevel);
};

// The level the campaign is played at, as the chapter list chose it.
int SelectedHardLevel();

// A lesson on a chapter's road, before the dungeon of its DungeonOrder.
class TrainingDungeonToken : public ChapterRoadToken {
 public:
  Handle<Node> firstClearReward;
  Ref<MasterTrainingDungeon> dungeon;

  void Apply(const Ref<UserInfo>& user, const Ref<MasterTrainingDungeon>& row);
  void OnChosen();
};
