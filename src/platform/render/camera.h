#pragma once

#include "platform/render/texture.h"
#include "platform/scene/node.h"

// Shows the nodes of some layers, looking along its node's +z. Cameras draw over each other in order of depth, and
// the pointer asks them in reverse.
class Camera : public Component {
 public:
  bool orthographic = true;
  float orthographicSize = 1;  // half the height, in world units
  float fieldOfView = 60;      // vertical
  float nearClip = -10;        // a perspective camera takes at least 0.01
  float farClip = 1000;
  bool fitWidth = true;  // an orthographic camera shows more, not less, on a screen narrower than 9:16
  int depth = 0;
  uint32_t layerMask = Layers::kAll;  // layers="UI Effect" in a scene
  std::optional<Color> background;    // without one it draws over what is there
  bool receivesInput = true;
  Ref<Texture> target;  // from Texture::Blank; the screen unless set

  // Effects on the whole picture as it stands when this camera has drawn.
  float blur = 0;  // radius in design units
  float brightness = 1;
  float grayscale = 0;

  // The camera that shows every <UIRoot>. It is made from templates/InterfaceCamera.xml and survives scene loads.
  static Handle<Camera> Interface();
  // The running cameras that draw to the screen, back to front.
  static List<Handle<Camera>> All();
  // The frontmost of those that sees the layer.
  static Handle<Camera> ForLayer(int layer);
  // The running cameras that draw to textures, which they do in every frame before the others.
  static List<Handle<Camera>> AllWithTargets();

  bool Sees(int layer) const { return layerMask & Layers::Bit(layer); }
  Vec2 PixelSize() const;
  Mat4 ViewProjection() const;

  // x and y are pixels from the lower left corner, or 0..1 for the viewport; z is the distance in front of the camera.
  Vec3 WorldToScreen(Vec3 world) const;
  Vec3 ScreenToWorld(Vec3 screen) const;
  Vec3 WorldToViewport(Vec3 world) const;
  Vec3 ViewportToWorld(Vec3 viewport) const;
  Ray ScreenRay(Vec2 screen) const;
  // The point at depth `z` of this camera's world that covers what `other` shows of `world`.
  Vec3 Overlay(const Camera& other, Vec3 world, float z = 0) const;
  // Where the ray through a screen point meets the node's xy plane, in the node's space.
  std::optional<Vec2> ScreenToLocal(Vec2 screen, const Node& node) const;

  // Draws into `target` now, whether enabled or not. Does nothing in an engine that has no front end.
  void Render();
  // Draws now and gives the pixels. Throws where OpenGL cannot be had.
  Image Capture(int width, int height);

  bool SetAttribute(const SceneAttribute& attribute) override;

 protected:
  void OnEnable() override;

 private:
  // Half the width and height of the view at that distance.
  Vec2 HalfExtent(float distance) const;
  float NearDistance() const { return orthographic ? nearClip : std::max(nearClip, 0.01f); }
};
