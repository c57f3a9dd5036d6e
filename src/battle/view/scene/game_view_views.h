#pragma once

#include "platform/scene/handle.h"

class CardViewer;
class DropItem;
class InGamePopupView;
class MonsterViewer;
class SpriteAnimation;

// The views that the battle screen has made, by id or by name. Routines find views only through these.
struct GameViewViews {
  Map<int, Handle<CardViewer>> cardMap;
  Map<int, Handle<MonsterViewer>> monsterMap;  // in the order the monsters entered
  Map<int, List<Handle<DropItem>>> dropItemMap;
  Map<int, Handle<InGamePopupView>> childPopups;  // by pop-up box id
  Map<std::string, Handle<Node>> popupPrefabs;    // loaded once per battle, kept hidden
  Map<int, Handle<SpriteAnimation>> inhibitorObjs;
  Handle<SpriteAnimation> nexusObj;                  // [optional] made by the live match's rules
  Map<std::string, Handle<Node>> mapCombinationEff;  // the children of combinationEffRoot by name
  Map<std::string, Handle<Node>> strEffs;            // status-text templates by kind
  Map<std::string, Handle<Node>> fieldEffs;
  Map<std::string, int> fieldEffUsingCount;
  Map<int, Handle<Node>> FieldSlotEffects;  // by field slot
  Map<int, int> fieldSlotEffUsingCount;
};
