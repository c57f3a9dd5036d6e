#pragma once

#include "platform/scene/node.h"
#include "platform/widgets/input.h"

class DragObject;
class GuildBattleTile;
class Sprite;
class Widget;

// A signal that the player drags from the guild battle's bar onto a tile of the map and lets go there: a warning or a
// call for help. A drop blocks every item of the player for a moment.
class GuidBattlePingItem : public Component, public PointerListener {
 public:
  enum class GBPingType { Warning = 0, Help = 1 };
  static constexpr float PING_COOL_TIME = 1.5f;  // seconds

  GBPingType pingType = GBPingType::Warning;
  Handle<DragObject> dragObject;
  Handle<Node> dragTarget;  // follows the finger
  Handle<Node> ping;        // the picture, above the finger
  Handle<Sprite> coolTimeBlocker;
  Handle<Widget> pingArea;  // [optional] where pings may be dropped; the node named "CanSendPingArea" when not set
  Vec3 pingOffsetPos{0, 8, 0};
  Handle<GuildBattleTile> hover;  // [optional] the tile under the dragged ping
  Handle<Node> hoverObj;          // [optional]

  void OnPress(bool down) override;
  void OnDrag(Vec2 delta) override;
  Routine CheckHover();
  void SetCoolTime();
  Routine CoolTimeProcess();

  // The tile view among `tiles` whose hex holds the world point, the one drawn on top when several do.
  static Handle<GuildBattleTile> TileAt(const List<Handle<GuildBattleTile>>& tiles, Vec3 world);

 private:
  void OnCreate() override;
  void OnDisable() override;
  void ResetPlaces();
  void FindHover();
  bool InPingArea(Vec3 world);

  RoutineHandle hoverCheckRoutine;  // the running hover check, or none
};
