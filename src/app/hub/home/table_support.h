#pragma once

#include "platform/scene/node.h"

// What the card table and the things on it share.
namespace TableSupport {

float RandomBetween(float least, float most);
Vec3 RandomDirection();
bool TouchFallsThrough();  // the present press has met no widget
// A visible copy of an effect, on its parent's layer.
Handle<Node> Spawn(const Handle<Node>& effect, const NodeLike& parent);
Handle<Node> SpawnAt(const Handle<Node>& effect, const NodeLike& parent, Vec3 worldPoint);

}  // namespace TableSupport
