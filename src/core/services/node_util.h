#pragma once

#include "platform/scene/node.h"

class Grid;
class SpriteRenderer;

// Small jobs on nodes.
namespace ClientUtil {

void InitTransform(const NodeLike& target, bool scale = true);
// The first node at or below `target`, depth first, whose name ends with `findPath`. The names of the nodes on the way
// down, run together without a separator, count as the beginning of that name.
Handle<Node> FindRecursive(const NodeLike& target, std::string_view findPath);
// Takes each node from its parent at once, so that layouts no longer count it, and destroys it.
void ClearChildObjects(const List<Handle<Node>>& list);

void SetLayerRecursive(const NodeLike& target, int layer, bool includeInactive = false);
// Moves only the nodes that are on `targetLayer`.
void ChangeLayerRecursivelySelectively(const NodeLike& target, int targetLayer, int layer,
                                       bool includeInactive = false);

void SetAlpha(const Handle<SpriteRenderer>& renderer, float alpha);
void StopTweener(const NodeLike& target);   // its first one
void StopParticle(const NodeLike& target);  // also on its active descendants

int GetLineCount(const Handle<Grid>& grid);  // at least 1

}  // namespace ClientUtil
