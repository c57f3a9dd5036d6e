#pragma once

#include "ui/framework/lists/ui_list.h"

class Button;
class CardViewerSimple;
class Label;
class LayoutContainer;
class Sprite;
struct UserEventRankRecord;

// A ranking entry of the running abyss crack: the holder's rank, card, level, name and title. An entry of another
// season, or any entry while none runs, shows the row's empty look. The record's kind, score, value, end date, replay
// and reward are the scene's.
class UIListItem_EventRankRecord : public UIListItem<Ref<UserEventRankRecord>> {
 public:
  Handle<Node> empty;
  Handle<Node> main;
  Handle<Sprite> userLevelBG;
  Handle<Sprite> recordTypeIcon;  // [optional]
  Handle<Label> nickName;
  Handle<Label> score;  // [optional]
  Handle<Label> rankNum;
  Handle<Label> level;
  Handle<Label> userTitle;
  Handle<Label> recordValue;  // [optional]
  Handle<LayoutContainer> nameTable;
  Handle<Label> endDate;  // [optional]
  Handle<CardViewerSimple> cardViewer;
  Handle<Button> replayBtn;          // [optional]
  Handle<Sprite> replay;             // [optional]
  Handle<Sprite> replayOff;          // [optional]
  Handle<Label> rewardValue;         // [optional]
  Handle<Sprite> rewardIcon;         // [optional]
  List<Handle<Label>> colorRankNum;  // [optional] one a medal rank, the first for rank 1

  void Apply(const Ref<UserEventRankRecord>& record) override;

 protected:
  void OnCreate() override;

 private:
  std::string oriLevelBGName;
  Color oriLVBGColor;
};
