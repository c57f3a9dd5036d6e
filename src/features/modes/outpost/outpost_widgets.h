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
struct UserInfo;

// A dungeon's token in the chapter menu: open or closed, its stars, and the road from the one before it.
class OutpostDungeonToken : public Component {
 public:
  Handle<Label> dungeonName;
  Handle<DungeonStar> dungeonStar;
  Handle<Node> cleared;
  Handle<Button> btn;
  Handle<Node> btnRoot;
  Handle<Sprite> cursor;
  Handle<Sprite> road;
  Handle<Sprite> roadLinker;
  Handle<TooltipBtn> questIcon;  // [optional]
  bool isOpened = false;
  Ref<MasterOutpostDungeon> dungeon;

  void Apply(const Ref<UserInfo>& user, const Ref<MasterOutpostDungeon>& row);
  void OnChosen();  // its button: the chapter menu opens the dungeon
  // From the previous token, or none for the first.
  void UpdateRoad(const Handle<Node>& previous);
  // The road of a token as seen from the one before it.
  static void UpdateRoad(const Handle<Sprite>& road, const Handle<Sprite>& roadLinker, Vec3 fromPrevious);
};

// The buffs of a chapter at a hard level.
class OutpostBuffViewer : public Component {
 public:
  Handle<UIList> buffIconUIList;

  void Apply(const Ref<MasterOutpost>& outpost, int hardLevel);
};

// The badge of a level: the children of `root` named "0" to "3".
void UpdateOutpostDifficulty(const Handle<Node>& root, int hardLevel);

// The level the campaign is played at, as the chapter list chose it.
int SelectedHardLevel();

struct MasterTrainingDungeon;

// A lesson on a chapter's road, before the dungeon of its DungeonOrder.
class TrainingDungeonToken : public Component {
 public:
  Handle<Label> dungeonName;
  Handle<Node> cleared;
  Handle<Node> firstClearReward;
  Handle<Button> btn;
  Handle<Node> btnRoot;
  Handle<Sprite> cursor;
  Handle<Sprite> road;
  Handle<Sprite> roadLinker;
  Handle<TooltipBtn> questIcon;  // [optional]
  bool isOpened = false;
  Ref<MasterTrainingDungeon> dungeon;

  void Apply(const Ref<UserInfo>& user, const Ref<MasterTrainingDungeon>& row);
  void OnChosen();
  void UpdateRoad(const Handle<Node>& previous);
};
