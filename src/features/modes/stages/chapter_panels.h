#pragma once

#include "platform/scene/node.h"

class ItemBox;
class TooltipBtn;
class Widget;
class Label;
class Picture;
class Sprite;
struct MasterDungeonEvent;
struct MasterMonster;
struct MasterMonsterDungeon;
struct MasterOutpost;
struct UserInfo;

// The header of a chapter: its name, number, map picture and boss.
class ChapterInfoPanel : public Component {
 public:
  Handle<Node> chapterBossMonsterPos;  // [optional]
  Handle<Picture> chapterBG;           // [optional]
  Handle<Label> chapterNameLabel;      // [optional]
  Handle<Label> chapterNumLabel;       // [optional]
  int maxHeightSize = 0;

  void Apply(const Ref<MasterOutpost>& outpost);
  void Apply(const Ref<MasterMonsterDungeon>& lair);
  // The map of the stage after the last one cleared, in the event's order; no boss.
  void Apply(const Ref<MasterDungeonEvent>& event, const Ref<UserInfo>& user);
  // -1 for no greatest height.
  void Apply(const Ref<MasterMonster>& boss, const std::string& title, const std::string& mapImage, int maxHeight);

 private:
  void ShowBoss(const Ref<MasterMonster>& boss, int maxHeight);
};

// The stars the player holds in a chapter at a level, and its three star rewards.
class ChapterStarReward : public Component {
 public:
  Handle<Label> starCnt;
  List<Handle<ItemBox>> progressItems;
  Handle<Sprite> progressBackground;
  Handle<Sprite> progressForeground;

  void Init(const Ref<MasterOutpost>& outpost, const Ref<UserInfo>& user, int hardLevel);
};

// A mark that a screen can put beside a place where a quest is running. No quest is matched to a place yet, so it
// stays hidden.
class QuestPlace : public Component {
 public:
  std::string uiType = "NormalDungeon";
  int uiTypeID = -1;
  int extra = -1;
  Handle<Node> objQuest;
  Handle<TooltipBtn> tooltip;
  Handle<Widget> tooltipCollider;  // [optional] the tooltip's touch box, found on its object at first use

  void SetData(const Ref<UserInfo>& user, const std::string& kind, int id, int extraValue);
  void Apply(const Ref<UserInfo>& user);
};
