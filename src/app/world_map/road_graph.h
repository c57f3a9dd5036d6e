#pragma once

#include "platform/render/renderers.h"
#include "platform/scene/node.h"
#include "platform/widgets/widget.h"

// A chapter or a stepping stone. Its place is read from the scene at every use.
struct WorldMapNode : Object {
  Handle<Node> obj;                      // [optional]
  List<Weak<WorldMapNode>> connections;  // the graph owns the nodes

  Vec3 Position() const { return obj->WorldPosition(); }
};

struct WorldMapPath : Object {
  List<Ref<WorldMapNode>> nodes;  // from start to goal
  float length = 0;               // in world units

  void Bake();
};

// The roads on which the avatar walks.
struct WorldMapGraph : Object {
  List<Ref<WorldMapNode>> nodes;

  Ref<WorldMapNode> Add(const NodeLike& place);
  static void Link(const Ref<WorldMapNode>& a, const Ref<WorldMapNode>& b);
  Ref<WorldMapNode> FindClosestNode(Vec3 position) const;  // the first of equals
  // A goal that no road leads to gives a path of that goal alone, on which the avatar stays put.
  Ref<WorldMapPath> GetShortestPath(const Ref<WorldMapNode>& start, const Ref<WorldMapNode>& end) const;
};

// The terrain's mesh with the widget it was laid out from and the size of the picture it was cut from, as the map's
// resources carry them. The map keeps its own terrain in `WorldMap::mesh`, so nothing reads these.
class WorldMapMesh : public Component {
 public:
  Handle<MeshRenderer> mesh;
  Handle<Widget> widget;
  Vec2 originalImageSize;
};
