#pragma once

#include "platform/scene/node.h"

class GuildBattle;
class GuildBattleTile;
class Label;
class Sprite;
class Widget;

// An arrow at the edge of the guild battle's view, pointing at a tile beyond it: the icon and colour of what is there,
// and a countdown when it has an end.
class GuildBattleOuterTilePointerArrow : public Component {
 public:
  Handle<Widget> widget;  // the arrow's size
  Handle<Sprite> icon;
  Handle<Sprite> bg;
  Handle<Sprite> timerIcon;  // [optional]
  Handle<Node> arrowRoot;    // the part that turns
  Handle<Label> timer;
  std::optional<DateTime> end;  // [no-reflect] on the server's clock

  void Init(int order);
  void Apply(const std::string& iconName, Color color, std::optional<DateTime> until);
  Routine UpdateTimer();

 private:
  void OnEnable() override;
};

// The arrows that point at tiles outside the guild battle's view: artifacts, bosses, announced bosses and pings. They
// keep clear of the bars registered with them, and a touch on one moves the map to its tile.
class GuildBattleOuterTilePointer : public Component {
 public:
  enum class PointerType { Warning = 0, Help = 1, BossAlert = 2, Boss = 3, Artifact = 4 };

  // A rectangle in world units.
  struct WidgetRect {
    float Left = 0;
    float Right = 0;
    float Bottom = 0;
    float Top = 0;

    static WidgetRect Of(const Widget& widget);
    static WidgetRect Around(Vec2 centre, float width, float height);
    float Width() const { return Right - Left; }
    float Height() const { return Top - Bottom; }
    bool IsOverlap(const WidgetRect& other) const;  // touching edges do not overlap
  };

  struct PointerInfo {
    Handle<GuildBattleTile> tile;
    Handle<GuildBattleOuterTilePointerArrow> arrow;
    List<std::pair<PointerType, std::optional<DateTime>>> pointerTypes;  // the last one is shown
  };

  Handle<Widget> tileInnerRangeWidget;  // where a tile counts as seen
  Handle<Widget> pointerRangeWidget;    // where the arrows stand
  Handle<GuildBattleOuterTilePointerArrow> arrowTemplate;

  List<Handle<Widget>> nonOverlapWidgets;   // [no-reflect]
  List<WidgetRect> nonOverlapWidgetRanges;  // [no-reflect]
  Handle<GuildBattle> guildBattle;          // [optional] set by Init
  WidgetRect arrowWidgetRect;               // [no-reflect]
  WidgetRect pointerPosRect;                // [no-reflect]
  WidgetRect tileInnerPosRect;              // [no-reflect]
  bool isInit = false;
  int count = 0;

  void Init(const Handle<GuildBattle>& screen, const Handle<GuildBattleTile>& firstTile);
  void AddPointerTarget(const Handle<GuildBattleTile>& tile, PointerType type, std::optional<DateTime> end);
  void RemovePointerTarget(const Handle<GuildBattleTile>& tile, PointerType type);
  void AddPointerTargetByEffect(const Handle<GuildBattleTile>& tile, PointerType type, const Handle<Node>& effect);
  void AddNonOverlapWidget(const Handle<Widget>& widget);
  void RemoveNonOverlapWidget(const Handle<Widget>& widget);
  void UpdateNonOverlapWidget();
  bool IsInnerPosition(Vec3 world) const;
  // The one of two ratios that is a number, or the smaller; an infinity counts as a number.
  static float GetVaildMinValue(float a, float b);
  // Pulls the point towards the centre until an arrow there covers no registered bar.
  Vec3 GetNonOverlapPos(Vec3 centre, Vec3 target) const;
  // Where on the edge of the arrows' area the arrow to a tile at `target` stands, seen from `centre`.
  Vec3 EdgePoint(Vec3 centre, Vec3 target) const;

  static std::string GetArrowIcon(PointerType type);
  static Color GetArrowColor(PointerType type);

  // What the arrows point at, in the order they were made.
  List<Handle<GuildBattleTile>> Targets() const;
  const PointerInfo* InfoOf(const Handle<GuildBattleTile>& tile) const;

 private:
  void OnCreate() override;
  void OnFrame() override;
  int IndexOf(const Handle<GuildBattleTile>& tile) const;
  void Place(const PointerInfo& info, Vec3 centre);

  struct AliveEffect {
    Handle<Node> effect;
    Handle<GuildBattleTile> tile;
    PointerType type = PointerType::Warning;
  };

  List<PointerInfo> pointTargets;  // one arrow for each tile with pointers
  List<AliveEffect> aliveEffs;     // pings whose arrow ends with their effect
};
