#pragma once

#include "platform/scene/node.h"

class DungeonDetailInfo;
class Label;
class MonsterViewerBase;
class Picture;
class Sprite;
struct MasterMonster;
struct MonsterInfo;
struct UserInfo;

// A stage's stars and the three goals beside them.
class DungeonStar : public Component {
 public:
  List<Handle<Sprite>> stars;
  List<Handle<Label>> turns;
  List<std::string> starTextureNames{"dungeon_star_1", "dungeon_star_2", "dungeon_star_3"};  // none, earned, all three

  void Apply(const Ref<UserInfo>& user, const std::string& mod, int modID, int turnToStar);
};

// The top of every stage mode's entry screen: names, picture, the monsters in formation, stars and best record.
class DungeonPreviewPanel : public Component {
 public:
  Handle<Picture> background;
  Handle<Sprite> bgframeTop;     // [optional]
  Handle<Sprite> bgframeBottom;  // [optional]
  Handle<Label> chapterName;
  Handle<Label> dungeonName;
  Handle<Label> bestRecord;                     // [optional]
  List<Handle<MonsterViewerBase>> monsters;     // the centre first; each slot's depth orders the drawing
  Handle<DungeonStar> stars;                    // [optional]
  Handle<Node> dungeonDetailInfoBtn;            // [optional]
  Handle<DungeonDetailInfo> dungeonDetailInfo;  // [optional]
  Handle<Node> createdEff;                      // [optional] the boss effect made last

  void SetDungeonName(const std::string& chapter, const std::string& dungeon);
  void SetBackground(const std::string& imageName);
  void SetStar(const Ref<UserInfo>& user, const std::string& mod, int modID, int turnToStar);
  void SetBestScore(int64_t score, const std::string& key);
  void ShowDungeonDetailInfo();
  // Changes the caller's list: without a centre, its last monster takes the centre.
  void SetMonsters(List<Ref<MonsterInfo>>& miList, Ref<MonsterInfo> centerMi, bool clearedBefore, bool fillField,
                   const std::string& overrideElement, bool centerOnlyBoss, const std::string& sortingLayerName);
  // Weakest first, by HPPerLevel; the boss takes the centre.
  void SetMonsters(const List<Ref<MasterMonster>>& monsterListInDungeon, const Ref<MasterMonster>& boss,
                   bool clearedBefore, bool fillField, const std::string& overrideElement, bool centerOnlyBoss,
                   const std::string& sortingLayerName);
  void SetMonsterOutlineColor(Color color);
  void SetMonSortOrder(int sortOrder, const std::string& layerName);
  void ShowBossEffect(bool show, const std::string& effectName);
  void SetBossScale(float factor);
  void SetRedTheme();

 protected:
  void OnCreate() override;

 private:
  void SetUpSlot(const Handle<MonsterViewerBase>& slot, const Ref<MonsterInfo>& monster,
                 const std::string& sortingLayerName);
};
