/*
 * Resolves a handle afresh at each use, yielding null or a NullError once the owner is marked
 * destroyed, even while its memory remains.
 */
#include "platform/scene/handle.h"

#include "platform/scene/scene_object.h"

void HandleBase::ThrowDestroyed() { throw NullError("A destroyed node or component was used"); }

void* HandleBase::Living() const {
  const Object* owner = Owner();
  return owner && !static_cast<const SceneObject*>(owner)->IsDestroyed() ? RawTarget() : nullptr;
}

void* HandleBase::Require() const {
  if (void* target = Living()) return target;
  if (WasSet()) ThrowDestroyed();
  throw NullError("An empty handle was used");
}
