#pragma once

#include "app/world_map/game_mod_menu.h"

class BezierGrid;
class ChapterInfoPanel;
class ChapterStarReward;
class ItemBox;
class OutpostBuffViewer;
class OutpostDungeonToken;
class OutpostReady;
class Sprite;
class TrainingDungeonToken;
struct MasterOutpost;
struct MasterOutpostDungeon;
struct MasterTrainingDungeon;

// "Outpost": one chapter of the campaign, its dungeons along a road. A battle's result comes back to it as messages,
// which it turns into the next dungeon, a retry, the clear of a dungeon or of the chapter.
class OutpostMenu : public GameModMenu {
 public:
  // The badge of a level, for every outpost screen: the children of `root` named "0" to "3".
  static void UpdateOutpostDifficulty(const Handle<Node>& root, int hardLevel);

  Handle<ChapterInfoPanel> chapterReady;
  Handle<BezierGrid> tokenGrid;
  Handle<OutpostDungeonToken> dungeonTokenTemplate;
  Handle<TrainingDungeonToken> trainingDungeonTokenTemplate;
  Handle<Node> dungeonPath;
  Handle<OutpostBuffViewer> buffViewer;
  Handle<ItemBox> clearItem;
  Handle<ChapterStarReward> chapterStarReward;
  Handle<Node> outpostDifficulty;
  Handle<Node> nextChapterButton;
  Handle<Node> prevChapterButton;
  List<Handle<OutpostDungeonToken>> dungeonTokens;           // [optional] grown on demand, never destroyed
  List<Handle<TrainingDungeonToken>> trainingDungeonTokens;  // [optional]

  Ref<MasterOutpost> outpost;
  bool isSameActiveMoveChapterButton = true;
  Ref<MasterOutpostDungeon> lastEnter;
  Ref<MasterTrainingDungeon> lastEnterTrainingDungeon;
  float oldDungeonPathY = std::numeric_limits<float>::lowest();  // unset
  bool holdUpdateDungeonToken = false;

  void Init(const Ref<UserInfo>& player, const Ref<MasterWorldMapToken>& record, bool locked) override;
  using Loaded = std::function<void(Handle<ScenePopupController>)>;
  void OpenDungeon(const Ref<MasterOutpostDungeon>& dungeon, Loaded onLoaded = {});
  void OpenDungeon(const Ref<MasterTrainingDungeon>& dungeon, Loaded onLoaded = {});
  void OnSelect_Outpost(Handle<OutpostDungeonToken> token);
  void OnSelect_TrainingDungeon(Handle<TrainingDungeonToken> token);
  void MoveToNextChapter();
  void MoveToPrevChapter();
  void MoveChapter(int targetID);

  void UpdateDungeonToken();
  void UpdateDungeonProgress();
  void UpdateGridPos();
  void UpdateRoad();

  Routine ShowUnlock(std::string gameModText, int dungeonID);
  static Routine ShowDungeonClearMark(Handle<Node> mark);
  Routine MoveToNextToken(Handle<Node> token);
  static Routine MoveToNextToken(Handle<Sprite> road, Handle<Sprite> roadLinker);

  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
  void Close() override;

 protected:
  void OnCreate() override;

 private:
  void GoNext();
  void Retry();
  void SlideAway(bool away);
  List<Ref<MasterTrainingDungeon>> TrainingDungeons() const;
};
