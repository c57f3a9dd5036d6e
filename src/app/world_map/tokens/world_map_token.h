#pragma once

#include "ui/framework/popup.h"

class GameContentToken;
class Label;
class Sprite;
class WorldMap;
struct UserInfo;

// The road that leads to one token, as a line of stepping stones.
class RoadTokenGroup : public Component {
 public:
  enum class RoadStyle { Outpost, Other };

  int fromOutpost = 0;
  Handle<GameContentToken> fromToken;
  std::string toGUID;
  RoadStyle roadStyle = RoadStyle::Outpost;
  Handle<GameContentToken> destinationToken;  // the token that carries it
  List<Handle<Sprite>> roads;                 // from start to end
};

// Anything that can be tapped on the world map. By itself it opens the scene that is named like it.
class WorldMapToken : public Component {
 public:
  std::string GUID;
  Handle<Label> title;           // [optional]
  Handle<WorldMap> mom;          // [optional]
  Handle<RoadTokenGroup> roads;  // [optional]
  float camOffsetY = 0;          // these two frame it while its screen is open
  float camDist = 900;
  bool hideWorldMap = false;  // while its scene is open

  void Tap() { OnClick(); }  // for buttons below it, which have an OnClick of their own
  virtual void OnClick();
  virtual std::string GetLockedMsg(const Ref<UserInfo>& user) const { return {}; }
  bool IsLocked() const { return isLocked; }

 protected:
  bool isLocked = false;
  Handle<IPopupMsgListener> father;
};
