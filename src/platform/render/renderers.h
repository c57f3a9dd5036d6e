#pragma once

#include "platform/render/drawable.h"

// A picture in the world, such as one part of a character.
struct Brush;

class SpriteRenderer : public Renderer {
 public:
  Ref<Texture> sprite;        // nothing is drawn without one
  float pixelsPerUnit = 100;  // 1 under a <UIRoot>, to show it at its own size
  Vec2 pivot{0.5f, 0.5f};     // the point of the picture that is on the node; (0.5, 0) is its foot
  bool flipX = false;
  bool flipY = false;

  Rect LocalRect() const;
  void Draw(Canvas& canvas) override;
};

// Triangles. Their front is the side from which the corners run clockwise.
struct Mesh : Object {
  List<Vec3> vertices;
  List<Vec2> uv;       // (0, 0) is the picture's lower left corner
  List<Color> colors;  // white unless there is one for each vertex
  List<int> triangles;

  // Both are centred. The quad faces -z; its corners are lower left, upper left, upper right, lower right.
  static Ref<Mesh> Quad(float width, float height);
  static Ref<Mesh> Cuboid(Vec3 size);
  Ref<Mesh> Copy() const;
};

// Draws a mesh with its material's texture. In a scene: quad="w h" or cuboid="w h d", and texture="Atlas/name".
class MeshRenderer : public Renderer {
 public:
  Ref<Mesh> mesh;     // shared with template copies: Copy() it before changing it
  bool solid = true;  // hides, and is hidden by, other solid meshes by distance
  bool twoSided = false;
  float textureDetail = 1;  // pixels to a unit of vector art, relative to the screen's scale
  // Off, every mesh is drawn whole: the picture must be the same either way.
  static inline bool drawInCells = true;

  bool SetAttribute(const SceneAttribute& attribute) override;
  void Place(DrawScope& scope) const override;
  void Draw(Canvas& canvas) override;

 private:
  // A flat quad that shows a large part of a picture is drawn in cells of that part: those wholly transparent are left
  // out, the wholly opaque ones drawn without blending. False for any other mesh or picture, which is drawn whole, and
  // where no cell is either, as in a picture that OpenGL draws.
  bool DrawInCells(Canvas& canvas, const Brush& brush, const Rect& uv) const;
};
