#pragma once

#include "platform/widgets/input.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"

// Colours a label by the kind of resource it counts.
class ResourceTypeColor : public Component {
 public:
  struct ResourceTypeColorInfo : Object {
    std::string Type;
    Color color;
    Color gradientTop;
    Color gradientBottom;
    bool applyGradient = false;
  };

  Handle<Label> target;  // [optional]
  List<Ref<ResourceTypeColorInfo>> infos;

  void Apply(const std::string& type);
};

// The labels below its node repeat the text of the one on it.
class LabelShadow : public Component {
 protected:
  void OnEnable() override { CopyText(); }

 private:
  void OnLateFrame() override;
  void CopyText();

  std::string copied_;
};

// A tap copies the text of its node's label.
class CopyToClipboard : public Component, public PointerListener {
 public:
  void OnClick() override;
};

// Gives the renderer on its node a place in the drawing order whenever it is shown.
class SetRendererSortingLayer : public Component {
 public:
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;

 protected:
  void OnEnable() override;
};

// For how many turns a card's place is bound.
class BindSlot : public Component {
 public:
  Handle<Label> bindCount;

  void Apply(int count) { bindCount->SetText(ToText(count)); }
};

// Marks an effect in an illustration that is to be hidden while a widget is clipped away.
class ClippingTargetWidget : public Component {
 public:
  Handle<Widget> clippingWidget;
  Handle<Node> clippingTarget;
};
