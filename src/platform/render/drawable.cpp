/*
 * Sets up a drawable from scene attributes and works out a renderer's place in the drawing order.
 * An attribute that touches the material first gives the drawable its own copy, so others that
 * share the material are not changed along.
 */
#include "platform/render/drawable.h"

#include "platform/render/draw_queue.h"
#include "platform/scene/attribute.h"

Material& Drawable::OwnMaterial() {
  material = material ? material->Copy() : New<Material>();
  return *material;
}

bool Drawable::SetAttribute(const SceneAttribute& attribute) {
  const std::string name(attribute.Name());
  if (name == "alpha") {
    color.a = attribute.AsFloat();
  } else if (name == "material") {
    OwnMaterial().shader = attribute.Text();
  } else if (name.starts_with('_') && name.ends_with("Color")) {
    OwnMaterial().SetColor(name, attribute.AsColor());
  } else if (name.starts_with('_')) {
    OwnMaterial().SetFloat(name, attribute.AsFloat());
  } else {
    return false;
  }
  return true;
}

void Renderer::Place(DrawScope& scope) const {
  if (sortingOrder == 0 && sortingLayer == "Default" && scope.order.sheet != 0) return;
  // Replacing the order whole also sets the sheet back to 0, which takes it out of its panel.
  scope.order = {SortingLayerRank(sortingLayer), sortingOrder, DrawOrder::kAbovePanels};
}

int SortingLayerRank(std::string_view name) {
  return name == "Background" ? 0 : name == "Card" ? 2 : name == "Effect" ? 3 : name == "Top" ? 4 : 1;
}
