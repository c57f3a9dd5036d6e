/*
 * Copies a node with its components and children so that references within the original lead to
 * the matching parts of the copy. Copier builds the bare tree and records each pair in map_, then
 * copies the reflected fields and redirects the references in them. References to things outside
 * the original stay as they are. The root of the copy is kept inactive until the fields are
 * filled, so that it goes live with its final values.
 */
#include "platform/scene/scene_builder.h"

namespace {

// One run of Instantiate: first the bare tree, so that every reference has a counterpart, then the fields.
class Copier {
 public:
  Handle<Node> Run(const Node& original, const NodeLike& parent) {
    root_ = Node::Create(original.Name(), parent);
    root_->SetActive(false);
    try {
      CopyTree(original, *root_);
      for (const auto& [from, to] : components_) {
        CopyFields(ClassOf(*from), InstanceOf(*to), InstanceOf(*from));
        to->SetEnabled(from->IsEnabled());
        to->CopyFrom(*from, map_);
      }
    } catch (...) {
      // Without this a half-filled copy would stay in the scene after an error.
      DestroyNow(root_);
      throw;
    }
    root_->SetActive(original.IsActive());
    return root_;
  }

  const CopyMap& Counterparts() const { return map_; }

 private:
  void CopyTree(const Node& from, Node& to) {
    map_.Add(from, to);
    to.SetLayer(from.Layer());
    to.SetLocalPosition(from.LocalPosition());
    to.SetLocalEuler(from.LocalEuler());
    to.SetLocalScale(from.LocalScale());
    for (const Ref<Component>& component : from.ComponentView()) {
      const Component& original = *component;
      // typeid of a reference gives the run-time class, so a derived component is copied as what
      // it is.
      const Ref<Component> copy = ClassOf(typeid(original)).Create().Cast<Component>();
      to.AddComponent(copy);
      map_.Add(original, *copy);
      components_.emplace_back(component, copy);
    }
    // When `parent` is the original or lies within it, root_ turns up among these children, and
    // copying it too would never end.
    for (const Ref<Node>& child : from.ChildView()) {
      if (root_ == child.Get()) continue;  // the copy is being made inside its original
      const Handle<Node> copy = Node::Create(child->Name(), &to);
      copy->SetActive(child->IsActive());
      CopyTree(*child, *copy);
    }
  }

  void CopyFields(const ClassInfo& type, void* to, const void* from) {
    for (const FieldInfo& field : type.Fields()) CopyField(*field.type, field.In(to), field.In(from));
  }

  void CopyField(const TypeInfo& type, void* to, const void* from) {
    if (IsSignal(type)) {
      static_cast<SignalBase*>(to)->CopyFrom(*static_cast<const SignalBase*>(from), map_);
    } else if (type.kind == TypeKind::Shared) {
      // Goes through clear and add instead of assign, so that the element is itself copied by
      // CopyField, according to its own kind.
      type.clear(to, 0);
      if (type.count(from)) CopyField(*type.element, type.add(to), type.at(from, 0));
    } else if (type.kind != TypeKind::Callback && type.assign) {  // a callback is bound to the original
      // After the assignment references still point into the original; Remap then redirects them
      // in place.
      type.assign(to, from);
      Remap(type, to);
    }
  }

  // Walks structs and containers to any depth and replaces a reference only when map_ knows a
  // counterpart for its target.
  void Remap(const TypeInfo& type, void* storage) {
    switch (type.kind) {
      case TypeKind::WeakRecord:
        if (Object* copy = map_.Find(static_cast<WeakBase*>(storage)->Owner())) WriteValue(type, storage, copy);
        break;
      case TypeKind::Record: RemapRecord(type, storage); break;
      case TypeKind::Struct:
        if (!type.Class()) break;
        for (const FieldInfo& field : type.Class()->Fields()) Remap(*field.type, field.In(storage));
        break;
      case TypeKind::List:
      case TypeKind::Map:
      case TypeKind::Optional:
        for (int i = 0, count = type.count(storage); i < count; ++i) Remap(*type.element, type.at(storage, i));
        break;
      default: break;
    }
  }

  // Records are shared between original and copy, except those that refer into the original.
  void RemapRecord(const TypeInfo& type, void* storage) {
    const Object* record = static_cast<RefBase*>(storage)->Owner();
    if (!record) return;
    // Covers records copied earlier too, so two fields that shared a record share its one copy.
    if (Object* copy = map_.Find(record)) return WriteValue(type, storage, copy);
    const ClassInfo& record_class = ClassOf(*record);
    const auto refers_inside = [&](const FieldInfo& field) {
      return RefersInside(*field.type, field.In(InstanceOf(*record)));
    };
    // Nodes and components outside the tree are referred to, never cloned. Another record is
    // cloned only when one of its own fields refers to something in map_.
    if (dynamic_cast<const SceneObject*>(record) || !std::ranges::any_of(record_class.Fields(), refers_inside)) return;
    const Ref<Object> copy = record_class.Create();
    // Entered before its fields are copied, so that a record reached again through its own fields
    // finds this copy instead of recursing without end.
    map_.Add(*record, *copy);
    CopyFields(record_class, InstanceOf(*copy), InstanceOf(*record));
    WriteValue(type, storage, copy);
  }

  // Looks at weak references and lists of them, not into structs or further records, so a
  // reference buried deeper does not by itself cause a copy.
  bool RefersInside(const TypeInfo& type, const void* storage) const {
    if (type.kind == TypeKind::WeakRecord) return map_.Find(static_cast<const WeakBase*>(storage)->Owner());
    if (type.kind != TypeKind::List || type.element->kind != TypeKind::WeakRecord) return false;
    for (int i = 0, count = type.count(storage); i < count; ++i) {
      if (RefersInside(*type.element, type.at(storage, i))) return true;
    }
    return false;
  }

  Handle<Node> root_;
  CopyMap map_;
  std::vector<std::pair<Ref<Component>, Ref<Component>>> components_;
};

}  // namespace

Handle<Node> Instantiate(const Handle<Node>& original, const NodeLike& parent) {
  return Copier().Run(*original, parent);
}

// Copies the component's whole node, children included, and then looks up which new component
// stands for the original.
Handle<Component> InstantiateComponent(const Component& original, const NodeLike& parent) {
  Copier copier;
  copier.Run(*original.GetNode(), parent);
  return static_cast<Component*>(copier.Counterparts().Find(&original));
}
