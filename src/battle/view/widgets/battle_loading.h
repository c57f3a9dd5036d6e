#pragma once

#include "platform/scene/node.h"
#include "ui/framework/battle_loading.h"

class BlackBlocker;
class Label;
class Picture;
class Sprite;

// The cover over a battle that is loading, with a tip to read. It stays until the tip has had its time.
class BattleLoading : public Component, public IBattleLoading {
 public:
  struct BLInfo {
    std::string title;  // both a key or a text; commas part the lines of `desc`
    std::string desc;
    std::string img;
    std::string spriteName;
    float titleY = 0;
    float descY = 0;
    float imgY = 0;
    float imgSizeY = 0;
    float imgSizeX = -1;  // in proportion unless above 0
    float spriteY = 0;
    float spriteSizeY = 0;
    float spriteSizeX = 0;
    float minShowSec = 0;
    int descSize = 0;  // 0: the scene's
    bool monsterImage = false;
    bool guildUI = false;
  };

  Handle<Label> title;
  Handle<Label> text;
  Handle<Picture> image;
  Handle<Sprite> sprite;
  Handle<Sprite> guildSprite;
  Handle<Node> closeBtn;  // [optional]
  Handle<BlackBlocker> blocker;

  void Apply(int userLevel, const std::string& mod, int modID) override;
  void Apply(const BLInfo& info);
  void OnLoadingFinished() override { StartRoutine(CheckClose()); }
  void Close();
  static std::string ConvertStr(const std::string& key);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void ShowPicture(const BLInfo& info);
  void OnServerCommFail();
  Routine CheckClose();

  int oriImgWidth = 0;  // the picture's size in the scene, stored with the text's on the first tip
  int oriImgHeight = 0;
  float oriDescSize = 0;
  float oriDescSpacing = 0;
  // The tip is read by the frame clock's seconds: the server's clock may jump when it is set again.
  double startTime = 0;
  float minShowSec = 0;
};
