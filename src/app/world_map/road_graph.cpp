/*
 * Builds a two-way road graph and finds the shortest walk across it with Dijkstra's algorithm.
 * Roads have no stored length: each is measured as a straight line between the nodes' current
 * scene positions, so moving a node changes the next search. The finished path is then baked to
 * sum up its length.
 */
#include "app/world_map/road_graph.h"

#include <unordered_map>

namespace {

constexpr float kFar = std::numeric_limits<float>::max();

float Between(const WorldMapNode& a, const WorldMapNode& b) { return (a.Position() - b.Position()).Length(); }

}  // namespace

void WorldMapPath::Bake() {
  length = 0;
  for (int index = 0; index < nodes.Count(); ++index) {
    for (const Weak<WorldMapNode>& link : nodes[index]->connections) {
      // A road is listed at both of its ends, so it is added only from the end that comes first.
      // On a path A, B the road counts at A (1 >= 0) but not at B (0 >= 1).
      if (nodes.IndexOf(link.Lock()) >= index) length += Between(*nodes[index], *link.Lock());
    }
  }
}

Ref<WorldMapNode> WorldMapGraph::Add(const NodeLike& place) {
  nodes.Add(New<WorldMapNode>());
  nodes.Last()->obj = place->GetNode();
  return nodes.Last();
}

void WorldMapGraph::Link(const Ref<WorldMapNode>& a, const Ref<WorldMapNode>& b) {
  // Linking a pair twice would list the road twice, and `Bake` would then count it twice.
  a->connections.Add(b);
  b->connections.Add(a);
}

Ref<WorldMapNode> WorldMapGraph::FindClosestNode(Vec3 position) const {
  Ref<WorldMapNode> closest;
  float least = kFar;
  for (const Ref<WorldMapNode>& node : nodes) {
    const Vec3 apart = node->Position() - position;
    const float distance = Dot(apart, apart);  // squared: a root could make two near distances equal
    if (distance < least) {
      least = distance;
      closest = node;
    }
  }
  return closest;
}

Ref<WorldMapPath> WorldMapGraph::GetShortestPath(const Ref<WorldMapNode>& start, const Ref<WorldMapNode>& end) const {
  if (!start || !end) throw ArgumentError("A path needs a start and a goal");
  const auto path = New<WorldMapPath>();
  if (start == end) {
    path->nodes.Add(start);
    return path;
  }

  struct Visit {
    float distance = kFar;
    Ref<WorldMapNode> previous;
  };
  std::unordered_map<const WorldMapNode*, Visit> visits;
  visits[&*start].distance = 0;
  List<Ref<WorldMapNode>> open = nodes;
  while (!open.Empty()) {
    // Sorted again on each pass because the last step may have shortened some distances. Nodes not
    // reached yet stand at `kFar` and come last.
    open.SortBy([&](const Ref<WorldMapNode>& node) { return visits[&*node].distance; });
    const Ref<WorldMapNode> nearest = open.RemoveAt(0);
    if (nearest == end) {
      // Follows the steps back from the goal, inserting each at the front so that the start ends
      // up first.
      for (Ref<WorldMapNode> step = end; step; step = visits[&*step].previous) path->nodes.Insert(0, step);
      break;
    }
    for (const Weak<WorldMapNode>& link : nearest->connections) {
      const Ref<WorldMapNode> neighbour = link.Lock();
      const float distance = visits[&*nearest].distance + Between(*nearest, *neighbour);
      // From an unreached node the sum stays at `kFar`, which is not less than `kFar`, so no false
      // step is recorded.
      if (distance < visits[&*neighbour].distance) visits[&*neighbour] = {distance, nearest};
    }
  }
  path->Bake();
  return path;
}
