#pragma once

#include "platform/scene/attribute.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_library.h"

// Makes the nodes of one blueprint and binds their ids, references and handlers. Whatever is wrong is noted with its
// file and line and skipped, so the rest still works.
class SceneBuilder {
 public:
  enum class Purpose { Play, Check };

  SceneBuilder(const Blueprint& blueprint, Purpose purpose) : blueprint_(blueprint), purpose_(purpose) {}

  // `scene` is not loaded, so no hook runs yet. Gives the new roots.
  List<Handle<Node>> Build(Scene& scene);
  const List<std::string>& Errors() const { return errors_; }
  void LogErrors() const;

 private:
  friend class SceneAttribute;

  using Acceptor = std::function<bool(SceneObject&)>;
  // An id, or the name of a node.
  struct Label {
    std::string_view text;
    SceneObject* target;
    const XmlAttribute* source;
    bool used = false;
  };
  struct Deferred {
    const XmlAttribute* source;
    std::function<void()> action;
  };

  void BuildNode(const XmlElement& element, Node& node);
  void BuildChild(const XmlElement& element, Node& parent);
  void BuildWith(const XmlElement& element, Node& node);
  void BuildRecord(const XmlElement& element, Object& owner, Node& node);
  Component* MakeComponent(std::string_view class_name, Node& node, const SourcePlace& place);
  void AddLabels(const XmlAttribute& attribute, SceneObject& target);

  bool SetOnNode(const XmlAttribute& attribute, Node& node);
  void SetOnComponents(const XmlAttribute& attribute, Node& node);
  bool SetOnComponent(Component& component, const XmlAttribute& attribute, std::string_view name, Node& node);
  bool SetField(Object& record, const XmlAttribute& attribute, std::string_view name, Node& node);
  void SetStorage(const TypeInfo& type, void* storage, const XmlAttribute& attribute, Node& node);
  void SetList(const TypeInfo& type, void* storage, const XmlAttribute& attribute, Node& node);

  void Defer(const XmlAttribute& source, std::function<void()> action) {
    deferred_.push_back({&source, std::move(action)});
  }
  void Resolve(std::string_view reference, Node& from, const Acceptor& accept);
  SceneObject* FindLabel(std::string_view text, Node& from);
  void Wire(SignalBase& signal, std::string_view call, Node& from);
  void BindId(Label& label);
  void CheckUnbound(const Component& component, const SourcePlace& place);

  template <class Action>
  void Attempt(const SourcePlace& place, Action action) {
    try {
      action();
    } catch (const std::exception& error) {
      errors_.Add(place.Say(error.what()));
    }
  }
  // A piece that is checked on its own lacks the screen that its handlers and references lead to.
  bool MayLackSurroundings() const { return purpose_ == Purpose::Check && blueprint_.isPiece; }

  const Blueprint& blueprint_;
  Purpose purpose_;
  List<std::string> errors_;
  std::vector<Label> labels_;
  std::vector<Deferred> deferred_;
  std::vector<Ref<Object>> records_;  // deferred actions write into them
  std::vector<std::pair<Ref<Component>, SourcePlace>> components_;
};

// True for the type of a Signal field, whose storage then is a SignalBase.
inline bool IsSignal(const TypeInfo& type) { return type.kind == TypeKind::Struct && type.name.starts_with("Signal<"); }
