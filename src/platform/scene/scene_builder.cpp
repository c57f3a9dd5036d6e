/*
 * Turns a Blueprint into nodes and components of a scene, in passes that build on each other.
 * BuildNode walks the XML: for an element it makes the components, sets the attributes, then
 * builds the children. Handle fields are put off, since they may name something further down;
 * Build resolves them once the tree stands, then binds ids to fields, then calls OnLoaded.
 * SetStorage converts text by the reflected type of the field. The walk leaves labels_, deferred_
 * and components_ for the later passes, and errors gather in errors_.
 */
#include "platform/scene/scene_builder.h"

#include "platform/scene/words.h"

namespace {

bool IsHandleField(const TypeInfo& type) {
  // A list of handles counts as well, so that SetStorage puts off the whole list.
  return (type.kind == TypeKind::List ? type.element->kind : type.kind) == TypeKind::WeakRecord;
}

// Puts `object` in a Handle, or at the end of a list of them, if it is of the right class.
bool TryStore(const TypeInfo& type, void* storage, SceneObject& object) {
  const bool is_list = type.kind == TypeKind::List;
  const ClassInfo* wanted = (is_list ? *type.element : type).Class();
  void* target = wanted && wanted->fromObject ? wanted->fromObject(&object) : nullptr;
  // type.add comes only after the class has matched, so a refused object leaves no empty entry in
  // a list.
  if (target) *static_cast<WeakBase*>(is_list ? type.add(storage) : storage) = WeakBase(target, &object);
  return target != nullptr;
}

// A node stands for itself and for each of its components.
template <class Accept>
bool Offer(SceneObject& target, const Accept& accept) {
  // The target itself goes first, then a node's components in their order, up to the first that is
  // accepted. A component given as target speaks for itself alone.
  if (accept(target)) return true;
  const Node* node = dynamic_cast<Node*>(&target);
  return node && std::ranges::any_of(node->ComponentView(), [&](const Ref<Component>& each) { return accept(*each); });
}

bool HasMethod(const Component& component, std::string_view method, int argument_count) {
  const ClassInfo& type = ClassOf(component);
  // "Buy(3)" needs a method Buy that takes one argument. A plain "OnClick" fits a method with any
  // count from 0 to 3.
  if (argument_count > 0) return type.FindMethod(method, argument_count);
  return std::ranges::any_of(std::array{0, 1, 2, 3}, [&](int count) { return type.FindMethod(method, count); });
}

// The given name, else the outermost id, else the class of the behaviour, else the tag.
std::string NodeName(const XmlElement& element) {
  for (std::string_view source : {"name", "id", "component"}) {
    // Read from the back, so the last of several attributes with the same name wins. A name is
    // kept whole, but id="title heading" gives "title", as an id may list several words.
    for (auto each = element.attributes.rbegin(); each != element.attributes.rend(); ++each) {
      if (each->name == source) return source == "name" ? each->value : each->value.substr(0, each->value.find(' '));
    }
  }
  return element.tag;
}

}  // namespace

List<Handle<Node>> SceneBuilder::Build(Scene& scene) {
  // Starts with the errors from reading, so that both kinds are reported together.
  errors_ = blueprint_.errors;
  List<Handle<Node>> roots;
  for (const XmlElement& element : blueprint_.roots) {
    roots.Add(scene.AddRoot(NodeName(element)));
    BuildNode(element, *roots.Last());
  }
  // References go before ids. BindId passes over a Handle that is already set, so an explicit
  // reference wins over an id, and a label that a reference has used gives no error when it fits
  // no field.
  for (const Deferred& each : deferred_) Attempt(each.source->place, each.action);
  for (Label& label : labels_) {
    // A name serves references such as "#Panel" but is not bound to a field.
    if (label.source->name == "id") BindId(label);
  }
  // Inner components first, so that a container finds its content finished.
  for (auto each = components_.rbegin(); each != components_.rend(); ++each) {
    // An OnLoaded that ran earlier may have destroyed this component.
    if (!each->first->IsDestroyed()) Attempt(each->second, [&] { each->first->OnLoaded(); });
  }
  if (purpose_ == Purpose::Check && !MayLackSurroundings()) {
    for (const auto& [component, place] : components_) CheckUnbound(*component, place);
  }
  return roots;
}

void SceneBuilder::LogErrors() const {
  for (const std::string& error : errors_) Log::Error(error);
}

void SceneBuilder::BuildNode(const XmlElement& element, Node& node) {
  // All components exist before any attribute is set, because an attribute may belong to any of
  // them. Attributes in turn precede the children: a child takes its parent's layer when it is
  // made, so a layer set here reaches it.
  if (element.tag != "Node") MakeComponent(element.tag, node, element.place);
  for (const XmlAttribute& attribute : element.attributes) {
    if (attribute.name != "component") continue;
    for (std::string_view name : SplitWords(attribute.value)) MakeComponent(name, node, attribute.place);
  }
  for (const XmlAttribute& attribute : element.attributes) {
    Attempt(attribute.place, [&] {
      if (!SetOnNode(attribute, node)) SetOnComponents(attribute, node);
    });
  }
  for (const XmlElement& child : element.children) Attempt(child.place, [&] { BuildChild(child, node); });
}

// With, Clip and Record add to the parent itself; any other tag makes a child node.
void SceneBuilder::BuildChild(const XmlElement& element, Node& parent) {
  if (element.tag == "With") {
    BuildWith(element, parent);
  } else if (element.tag == "Clip") {
    parent.GetOrAdd<ClipPlayer>()->AddClip(Clip::Read(element));
  } else if (element.tag == "Record") {
    for (const Ref<Component>& component : parent.ComponentView()) {
      // The first component with such a field gets the record, and the loop ends there.
      if (ClassOf(*component).FindField(element.ValueOf("field"))) return BuildRecord(element, *component, parent);
    }
    throw KeyError(Format("no component of '{0}' has a field '{1}'", parent.Name(), element.ValueOf("field")));
  } else {
    BuildNode(element, *Node::Create(NodeName(element), &parent));
  }
}

// Unlike BuildNode, this offers the attributes to the one new component only, and an id labels
// that component instead of its node.
void SceneBuilder::BuildWith(const XmlElement& element, Node& node) {
  Component* component = MakeComponent(element.ValueOf("class"), node, element.place);
  // MakeComponent has noted the error already; attributes and children of the element are skipped
  // with it.
  if (!component) return;
  for (const XmlAttribute& attribute : element.attributes) {
    Attempt(attribute.place, [&] {
      if (attribute.name == "id") return AddLabels(attribute, *component);
      if (attribute.name == "class" || SetOnComponent(*component, attribute, attribute.name, node)) return;
      throw KeyError(Format("{0} has no field '{1}'", element.ValueOf("class"), attribute.name));
    });
  }
  for (const XmlElement& child : element.children) Attempt(child.place, [&] { BuildChild(child, node); });
}

void SceneBuilder::BuildRecord(const XmlElement& element, Object& owner, Node& node) {
  const FieldInfo* field = ClassOf(owner).FindField(element.ValueOf("field"));
  const bool is_list = field && field->type->kind == TypeKind::List;
  // For a list this is the type of its elements, and each Record element in the XML appends one
  // more. An unknown field leaves it null, which the next test reports.
  const TypeInfo* type = is_list ? field->type->element : field ? field->type : nullptr;
  if (element.tag != "Record" || !type || type->kind != TypeKind::Record || !type->Class()) {
    throw KeyError(Format("{0} has no record field '{1}'", ClassOf(owner).name, element.ValueOf("field")));
  }
  // The class attribute may pick a particular class; the field's own class is handed along as the
  // base. Without it the field's class itself is made.
  const Ref<Object> record =
      element.Find("class") ? CreateByName(element.ValueOf("class"), *type->Class()) : type->Class()->Create();
  void* storage = field->In(InstanceOf(owner));
  WriteValue(*type, is_list ? field->type->add(storage) : storage, record);
  for (const XmlAttribute& attribute : element.attributes) {
    Attempt(attribute.place, [&] {
      if (attribute.name == "field" || attribute.name == "class" || SetField(*record, attribute, attribute.name, node))
        return;
      throw KeyError(Format("{0} has no field '{1}'", ClassOf(*record).name, attribute.name));
    });
  }
  // Nested elements must be records too: the tag test at the top of BuildRecord throws for others.
  for (const XmlElement& child : element.children) Attempt(child.place, [&] { BuildRecord(child, *record, node); });
  // Deferred references may write to the address of a field inside this record, so the builder
  // holds on to it.
  records_.push_back(record);
}

Component* SceneBuilder::MakeComponent(std::string_view class_name, Node& node, const SourcePlace& place) {
  const ClassInfo* type = FindClass(class_name);
  if (!type || !type->create || !type->IsA(ClassOf<Component>())) {
    errors_.Add(place.Say(Format("there is no component class '{0}'", class_name)));
    return nullptr;
  }
  const Ref<Component> component = type->create().Cast<Component>();
  node.AddComponent(component);
  // This order, outer before inner, is what Build reverses for OnLoaded.
  components_.emplace_back(component, place);
  return component.Get();
}

void SceneBuilder::AddLabels(const XmlAttribute& attribute, SceneObject& target) {
  // Labels keep a view of the text and the attribute's address. Pass attributes of the blueprint,
  // not short-lived ones like those SetList makes. An id of two words gives two labels for the
  // same target.
  for (std::string_view word : SplitWords(attribute.value)) labels_.push_back({word, &target, &attribute});
}

// False means that the attribute is not the node's, and BuildNode then offers it to the
// components.
bool SceneBuilder::SetOnNode(const XmlAttribute& attribute, Node& node) {
  const SceneAttribute value(attribute, attribute.name, node, *this);
  if (value.Is("id") || value.Is("name")) {
    AddLabels(attribute, node);
  } else if (value.Is("pos")) {
    node.SetLocalPosition(value.AsVec3());
  } else if (value.Is("scale")) {
    node.SetLocalScale(value.AsVec3(1));
  } else if (value.Is("rotation")) {
    // A single number turns about z: "90" gives (0, 0, 90).
    node.SetLocalEuler(value.AsWords().size() == 1 ? Vec3{0, 0, value.AsFloat()} : value.AsVec3());
  } else if (value.Is("active")) {
    node.SetActive(value.AsBool());
  } else if (value.Is("layer")) {
    // Find gives -1 for an unknown name, which must not reach the node.
    if (Layers::Find(attribute.value) < 0) throw KeyError(Format("there is no layer '{0}'", attribute.value));
    node.SetLayerWithChildren(Layers::Find(attribute.value));
  } else {
    // BuildNode has dealt with this one already, so it counts as taken.
    return value.Is("component");
  }
  return true;
}

void SceneBuilder::SetOnComponents(const XmlAttribute& attribute, Node& node) {
  std::string_view name = attribute.name;
  const ClassInfo* only = nullptr;
  // "Button.color" sets color only on components that are a Button or derive from it. If the part
  // before the dot names no class, the full name is looked for on every component.
  if (const size_t dot = name.find('.'); dot != name.npos && (only = FindClass(name.substr(0, dot)))) {
    name.remove_prefix(dot + 1);
  }
  // By index: a component may add another while it reads an attribute.
  for (size_t i = 0; i < node.ComponentView().size(); ++i) {
    Component& component = *node.ComponentView()[i];
    // The first component that takes the attribute ends the search; later ones with the same field
    // keep their value.
    if ((!only || ClassOf(component).IsA(*only)) && SetOnComponent(component, attribute, name, node)) return;
  }
  throw KeyError(Format("no component of '{0}' has a field '{1}'", node.Name(), attribute.name));
}

bool SceneBuilder::SetOnComponent(Component& component, const XmlAttribute& attribute, std::string_view name,
                                  Node& node) {
  const SceneAttribute value(attribute, name, node, *this);
  // The component's own SetAttribute goes first and may take over any name, even that of a field.
  // "enabled" comes last, so a component can give it a meaning of its own.
  if (component.SetAttribute(value) || SetField(component, attribute, name, node)) return true;
  if (name == "enabled") component.SetEnabled(value.AsBool());
  return name == "enabled";
}

// False says only that there is no such field.
bool SceneBuilder::SetField(Object& record, const XmlAttribute& attribute, std::string_view name, Node& node) {
  const FieldInfo* field = ClassOf(record).FindField(name);
  if (field) SetStorage(*field->type, field->In(InstanceOf(record)), attribute, node);
  return field != nullptr;
}

void SceneBuilder::SetStorage(const TypeInfo& type, void* storage, const XmlAttribute& attribute, Node& node) {
  const SceneAttribute value(attribute, attribute.name, node, *this);
  if (IsHandleField(type)) {
    // The action keeps the addresses of the storage, attribute and node, which must last until
    // Build runs it. Lists of handles leave here too, before SetList could hand over a temporary
    // piece.
    return Defer(attribute, [=, this, &type, &attribute, &node] {
      for (std::string_view reference : SplitWords(attribute.value)) {
        // In a list each reference adds an entry; in a single Handle a later one replaces the
        // earlier.
        Resolve(reference, node, [&](SceneObject& found) { return TryStore(type, storage, found); });
      }
    });
  }
  if (IsSignal(type)) return value.Connect(*static_cast<SignalBase*>(storage));
  if (&type == &TypeOf<Curve>()) {
    *static_cast<Curve*>(storage) = Curve::Parse(attribute.value);
    return;
  }
  switch (type.kind) {
    case TypeKind::Float: *static_cast<float*>(storage) = value.AsFloat(); break;
    case TypeKind::Vec2: *static_cast<Vec2*>(storage) = value.AsVec2(); break;
    case TypeKind::Vec3: *static_cast<Vec3*>(storage) = value.AsVec3(static_cast<Vec3*>(storage)->z); break;
    case TypeKind::Color: *static_cast<Color*>(storage) = value.AsColor(); break;
    case TypeKind::Enum: WriteValue(type, storage, value.EnumValue(type.Enum())); break;
    // type.add gives the place of the inner value, which is then set by its own type.
    case TypeKind::Optional: SetStorage(*type.element, type.add(storage), attribute, node); break;
    case TypeKind::List: SetList(type, storage, attribute, node); break;
    case TypeKind::Record: {
      // The loader is chosen by the class name of the field and gets the whole text as a path.
      // Having no loader and finding no resource are reported alike.
      const Resources::Loader* load = Resources::FindLoader(type.name);
      const Ref<Object> resource = load ? (*load)(attribute.value) : nullptr;
      if (!resource) throw KeyError(Format("there is no {0} '{1}'", type.name, attribute.value));
      WriteValue(type, storage, resource);
      break;
    }
    default: WriteValue(type, storage, attribute.value);
  }
}

void SceneBuilder::SetList(const TypeInfo& type, void* storage, const XmlAttribute& attribute, Node& node) {
  const TypeKind kind = type.element->kind;
  // Relies on the order of TypeKind: kinds that stand after Record are refused.
  if (kind > TypeKind::Record) throw CastError(Format("'{0}' cannot be set from a text", attribute.name));
  // Vectors have spaces between their own numbers, so only commas part them: "1 2, 3 4" is two
  // Vec2, and "1 2" is one. For floats without commas, "1 2" is two entries.
  const bool by_commas = Text::Contains(attribute.value, ",") || kind == TypeKind::Vec2 || kind == TypeKind::Vec3;
  const std::vector<std::string_view> pieces =
      by_commas ? SplitPieces(attribute.value, ',') : SplitWords(attribute.value);
  // The text replaces what the list held by default.
  type.clear(storage, static_cast<int>(pieces.size()));
  for (std::string_view piece : pieces) {
    SetStorage(*type.element, type.add(storage), {attribute.name, std::string(piece), attribute.place}, node);
  }
}

// Of several with that label, the one in the smallest tree that also holds `from`.
SceneObject* SceneBuilder::FindLabel(std::string_view text, Node& from) {
  // The scope starts at `from` and widens parent by parent; past the root it is empty and admits
  // every label. If two rows each have an "icon", a reference inside the second row finds that
  // row's own. Within one scope the earliest label wins.
  for (Handle<Node> scope = &from;; scope = scope->Parent()) {
    for (Label& label : labels_) {
      if (label.text != text || (scope && !label.target->GetNode()->IsInside(scope))) continue;
      label.used = true;
      return label.target;
    }
    if (!scope) return nullptr;
  }
}

void SceneBuilder::Resolve(std::string_view reference, Node& from, const Acceptor& accept) {
  const bool is_label = reference.starts_with('#');
  SceneObject* target = is_label ? FindLabel(reference.substr(1), from) : Resources::LoadTemplate(reference).Get();
  // A label may be missing where the blueprint may lack its surroundings. One that is found but
  // has the wrong class is still an error below.
  if (!target && is_label && MayLackSurroundings()) return;
  if (!target) throw KeyError(Format("there is no {0} '{1}'", is_label ? "id or name" : "template", reference));
  if (!Offer(*target, accept)) throw CastError(Format("'{0}' is not of the class that is needed here", reference));
}

void SceneBuilder::Wire(SignalBase& signal, std::string_view call, Node& from) {
  WiredHandler handler;
  // "#shop.Buy(3)" gives the argument text "3" and leaves "#shop.Buy". Arguments are cut off
  // before the dot is sought, so the dot in "Buy(1.5)" is not taken for the separator.
  if (const size_t open = call.find('('); open != call.npos && call.ends_with(')')) {
    handler.arguments = ReadArguments(call.substr(open + 1, call.size() - open - 2));
    call = call.substr(0, open);
  }
  // The last dot parts target and method: "#shop" and "Buy". Without one, npos + 1 wraps to 0 and
  // the whole call is the method.
  const size_t dot = call.rfind('.');
  handler.method = call.substr(dot + 1);
  // A signal's own component is taken only where none around it has the method: a button's "OnClick" names the
  // enclosing component's, and taking the button's own would have a tap fire itself again without end.
  bool own_allowed = false;
  auto accept = [&](SceneObject& candidate) {
    auto* component = dynamic_cast<Component*>(&candidate);
    if (!component || !HasMethod(*component, handler.method, handler.arguments.Count())) return false;
    void* const instance = InstanceOf(*component);
    const std::vector<FieldInfo>& fields = ClassOf(*component).Fields();
    // The component owns the signal if one of its fields lies at the signal's address.
    const bool own = std::ranges::any_of(fields, [&](const FieldInfo& field) { return field.In(instance) == &signal; });
    if (own && !own_allowed) return false;
    handler.target = component;
    return true;
  };
  if (dot != call.npos) {
    // A target that is written out is meant as it stands, even if it is the signal's own
    // component.
    own_allowed = true;
    Resolve(call.substr(0, dot), from, accept);
  } else {
    // The first round climbs all the way to the root without the own component, and only if that
    // finds nothing does the second admit it. In each round the nearest node wins.
    for (const bool allow : {false, true}) {
      own_allowed = allow;
      for (Node* node = &from; node && !Offer(*node, accept);) node = node->ParentPointer();
      if (handler.target) break;
    }
  }
  if (handler.target) return signal.Wire(std::move(handler));
  if (!MayLackSurroundings()) throw KeyError(Format("no enclosing component has a method '{0}'", handler.method));
}

void SceneBuilder::BindId(Label& label) {
  // Starts at the labelled node itself and climbs, so the nearest fitting field gets the target.
  // With id="title", that is the first Handle field `title` whose class fits.
  for (Node* node = label.target->GetNode().Get(); node; node = node->ParentPointer()) {
    for (const Ref<Component>& holder : node->ComponentView()) {
      const FieldInfo* field = ClassOf(*holder).FindField(label.text);
      if (!field || !IsHandleField(*field->type)) continue;
      void* storage = field->In(InstanceOf(*holder));
      // A single Handle that is set is not overwritten, and the search goes on further out. A list
      // has room for every label of its name.
      if (field->type->kind == TypeKind::WeakRecord && *static_cast<WeakBase*>(storage)) continue;
      // A component is never bound to its own field, and a field of the wrong class is passed over
      // without an error.
      auto accept = [&](SceneObject& each) { return &each != holder.Get() && TryStore(*field->type, storage, each); };
      if (Offer(*label.target, accept)) return;
    }
  }
  // A template only offers its ids: not every user wants them all.
  if (label.used || blueprint_.isTemplate || label.source->place.file != blueprint_.file) return;
  errors_.Add(label.source->place.Say(Format(
      "no enclosing component has a free field '{0}' of a fitting class (name= only names a node)", label.text)));
}

void SceneBuilder::CheckUnbound(const Component& component, const SourcePlace& place) {
  const ClassInfo& type = ClassOf(component);
  for (const FieldInfo& field : type.Fields()) {
    // A list of handles has the kind List and is skipped here, so an empty list is no error.
    if (field.type->kind != TypeKind::WeakRecord || (field.tags & kOptionalField)) continue;
    const ClassInfo* wanted = field.type->Class();
    if (!wanted || !wanted->IsA(ClassOf<SceneObject>())) continue;
    if (*static_cast<WeakBase*>(field.In(InstanceOf(component)))) continue;
    errors_.Add(place.Say(Format("{0}.{1} is neither bound nor marked [optional]", type.name, field.name)));
  }
}
