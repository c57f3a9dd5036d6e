#pragma once

#include "data/master/master_data.h"

// How a card's illustration is laid out in the default, full and throne views.
struct IllustrationInfo : Object {
  enum class ImageType { Default, Full, Throne };

  std::string TemplateName;  // the template of an animated form, shown instead of the images
  std::string BI;
  std::string Image;
  std::string ThroneImage;
  std::string FullImage;
  std::string Scroll;
  std::string BGColor;
  float Scale = 0;
  float FullScale = 0;
  float PosX = 0;
  float PosY = 0;
  float FullPosX = 0;
  float FullPosY = 0;
  float ThronePosX = 0;
  float ThronePosY = 0;
  int ImageWidth = 0;
  int ImageHeight = 0;
  List<std::string> HideParts;
  List<std::string> FullModeShowParts;

  std::string GetImageName(ImageType imageType) const;
};

// A card image of the title screen.
struct TitleCardInfo : Object {
  std::string Img;  // below "CharImg/"
  int Height = 0;   // 0 keeps the slot's size
  int Width = 0;
};

// One look of the title screen.
struct TitleSceneInfo : Object {
  std::string Type;  // in use when it equals ConstValue::CurTitleSceneType
  std::string CollaboTitle;
  std::string CollaboTitleX;
  float TitleY = 0;
  List<Ref<TitleCardInfo>> CardSet;
  Ref<IllustrationInfo> Illustration;  // shown instead of the cards
};

// A character placed in a scene.
struct SceneCharInfo : Object {
  int CharacterID = 0;
  float PosX = 0;
  float PosY = 0;
  bool IsRight = false;
  float Scale = 1;
  std::string IdleAnim = "stand";
  int Order = 0;      // added to the scene's drawing order
  float ShadowX = 0;  // 0 in either keeps the default shadow
  float ShadowY = 0;
  bool IsTr = false;  // use the transcended sprite
};

// The sprite and voice of a character.
struct CharacterData : MasterData {
  bool IsMonster = false;
  std::string Type;
  std::string SoundType;
  std::string PartsInfo;
  std::string PartsInfo2;
  std::string PartsColor;
  std::string PartsData;
  std::string Image;  // monster sprites begin with "Monsters"
  bool TRable = false;

  std::string CharType() const;     // a monster's part set is named "mon_" and its type
  std::string MonsterSkin() const;  // a monster's thirteenth part choice; empty for heroes
};

// A position as world-map data writes it.
struct SimpleVector3 : Object {
  float X = 0;
  float Y = 0;
  float Z = 0;
};
