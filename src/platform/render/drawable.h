#pragma once

#include "platform/render/material.h"
#include "platform/scene/tween.h"

class Canvas;
class Widget;
struct DrawScope;

// Anything that takes a place in the drawing order. A disabled one is not drawn; what is below its node still is.
class Drawable : public Component, public Tintable {
 public:
  Color color;
  Ref<Material> material;  // may be empty; material="Additive" in a scene
  // [optional] Parameters over the material's, for this drawable: one block may serve the drawables of one figure
  // while they share their materials with others.
  Ref<Material> propertyBlock;

  Color GetColor() const override { return color; }
  void SetColor(Color value) override { color = value; }
  float GetAlpha() const override { return color.a; }
  void SetAlpha(float alpha) override { color.a = alpha; }
  // Gives it a material that nothing else uses, to set parameters on.
  Material& OwnMaterial();

  bool SetAttribute(const SceneAttribute& attribute) override;
  Drawable* AsDrawable() final { return this; }
  virtual Widget* AsWidget() { return nullptr; }

  // Changes what it inherited into what holds for itself and for everything below its node.
  virtual void Enter(DrawScope& scope) {}
  // Further changes that hold for itself alone.
  virtual void Place(DrawScope& scope) const {}
  // In its node's space.
  virtual void Draw(Canvas& canvas) {}

 protected:
  Drawable() = default;
};

// A drawable that is no widget. Left at "Default" and 0 it is drawn as a part of the panel it is in, in scene order;
// otherwise it is sorted among the panels, above those of the same layer and order.
class Renderer : public Drawable {
 public:
  std::string sortingLayer = "Default";
  int sortingOrder = 0;

  void Place(DrawScope& scope) const override;

 protected:
  Renderer() = default;
};

// Sorting layers, back to front: "Background", "Default", "Card", "Effect", "Top". An unknown name counts as "Default".
int SortingLayerRank(std::string_view name);
