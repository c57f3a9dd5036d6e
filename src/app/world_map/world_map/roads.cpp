/*
 * Turns the chapter tokens and the stones of their roads into a graph, then finds and walks routes
 * over it. BuildGraph must run before FindPath, which searches the graph from the node nearest the
 * character. MoveUserCharacter takes such a path and hands the character its points.
 */
#include "app/world_map/road_graph.h"
#include "app/world_map/tokens/game_content_token.h"
#include "app/world_map/user_character.h"
#include "app/world_map/world_map.h"
#include "platform/widgets/sprite.h"

// Chapters become nodes in a first pass, so that a road can start at a chapter that comes later in
// the list.
void WorldMap::BuildGraph() {
  graph = New<WorldMapGraph>();
  const List<Handle<GameContentToken>> chapters =
      gameModTokens.Where([](const Handle<GameContentToken>& token) { return token->modType == GameModType::Outpost; });
  Map<std::string, Ref<WorldMapNode>> byGuid;
  for (const Handle<GameContentToken>& token : chapters) {
    if (token->GUID.empty()) {
      Log::Error("GUID is empty - {0}", token->GetNode()->Name());
    } else if (byGuid.Contains(token->GUID)) {
      Log::Error("Duplicated GUID - {0}", token->GetNode()->Name());
    } else {
      byGuid.Add(token->GUID, graph->Add(token));
    }
  }

  for (const Handle<GameContentToken>& token : chapters) {
    const Handle<RoadTokenGroup> road = token->roads;
    if (!road) continue;
    Ref<WorldMapNode> previous = byGuid.GetOr(road->fromToken->GUID);
    const Ref<WorldMapNode> destination = byGuid.GetOr(road->destinationToken->GUID);
    // Checked before a stone is added, so a road with an unregistered end leaves no loose nodes
    // behind.
    if (!previous || !destination) continue;
    if (road->destinationToken != token) {
      Log::Error("{0} - roads에 설정된 destinationToken이 내가 아님", token->GetNode()->Name());
    }
    // The first and the last stone lie at the chapters' feet.
    for (int index = 1; index < road->roads.Count() - 1; ++index) {
      const Ref<WorldMapNode> stone = graph->Add(road->roads[index]);
      // The exchange links the node before to this stone and moves `previous` on. With five
      // stones, indices 1 to 3 become nodes, and the link after the loop joins the third to the
      // destination. With two or fewer, the chapters are linked directly.
      WorldMapGraph::Link(std::exchange(previous, stone), stone);
    }
    WorldMapGraph::Link(previous, destination);
  }
}

Ref<WorldMapPath> WorldMap::FindPath(const Handle<GameContentToken>& token) const {
  const Ref<WorldMapNode> start = graph->FindClosestNode(userCharacter->GetNode()->WorldPosition());
  const Ref<WorldMapNode> end =
      graph->nodes.Find([&](const Ref<WorldMapNode>& node) { return node->obj == token->GetNode(); });
  if (!start || !end || start == end) return nullptr;
  return graph->GetShortestPath(start, end);
}

void WorldMap::MoveUserCharacter(const Ref<WorldMapPath>& path) {
  if (!path || path->nodes.Count() <= 1) return;
  List<Vec3> points;
  Vec3 from = userCharacter->GetNode()->WorldPosition();
  for (const Ref<WorldMapNode>& node : path->nodes) {
    const Vec3 to = node->Position();
    points.AddRange({from, from, to, to});  // a curve that is a straight line
    from = to;
  }
  // Grows more slowly than the length: 1 gives 1.1, 100 gives about 25.2.
  userCharacter->MovePath(points, std::pow(path->length, 0.7f) + 0.1f);
}
