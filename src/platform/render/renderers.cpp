#include "platform/render/renderers.h"

#include "platform/render/canvas.h"
#include "platform/render/draw_queue.h"
#include "platform/render/screen.h"
#include "platform/scene/attribute.h"

namespace {

void AddFace(Mesh& mesh, Vec3 center, Vec3 right, Vec3 up) {
  const int first = mesh.vertices.Count();
  mesh.vertices.AddRange({center - right - up, center - right + up, center + right + up, center + right - up});
  mesh.uv.AddRange({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  for (int corner : {0, 1, 2, 0, 2, 3}) mesh.triangles.Add(first + corner);
}

// Darkens the sides that are turned away from a light above the viewer's left shoulder.
void Light(std::span<Vertex> vertices, std::span<const int> triangles) {
  constexpr float kAmbient = 0.55f;
  const Vec3 to_light = Vec3{-0.3f, 0.6f, -0.75f}.Normalized();
  std::vector<Vec3> normals(vertices.size());
  for (size_t first = 0; first + 2 < triangles.size(); first += 3) {
    const std::span<const int> corners = triangles.subspan(first, 3);
    const Vec3 origin = vertices[corners[0]].position;
    const Vec3 normal = Cross(vertices[corners[1]].position - origin, vertices[corners[2]].position - origin);
    for (int corner : corners) normals[corner] += normal;
  }
  for (size_t index = 0; index < vertices.size(); ++index) {
    const float facing = Dot(normals[index], to_light) / std::max(normals[index].Length(), 1e-20f);
    const float light = Lerp(kAmbient, 1, Clamp01(facing * 1.2f)) / 255;
    Rgba8& color = vertices[index].color;
    color = {Rgba8::Byte(color.r * light), Rgba8::Byte(color.g * light), Rgba8::Byte(color.b * light), color.a};
  }
}

}  // namespace

Rect SpriteRenderer::LocalRect() const {
  if (!sprite || !(pixelsPerUnit > 0)) return {};
  const Vec2 size = sprite->Size() / pixelsPerUnit;
  return {-(flipX ? 1 - pivot.x : pivot.x) * size.x, -(flipY ? 1 - pivot.y : pivot.y) * size.y, size.x, size.y};
}

void SpriteRenderer::Draw(Canvas& canvas) {
  const Rect rect = LocalRect();
  if (rect.IsEmpty()) return;
  const Texture::Placement placement = sprite->Place(canvas.pixelsPerUnit / pixelsPerUnit);
  if (!placement.surface) return;
  const Rect part = Rect::FromEdges(flipX, flipY, !flipX, !flipY);
  canvas.list.Add({rect, placement.Uv(part), canvas.Tinted(), canvas.Tinted()}, {Brush::kImage, placement.surface});
}

Ref<Mesh> Mesh::Quad(float width, float height) {
  Ref<Mesh> mesh = New<Mesh>();
  AddFace(*mesh, {}, {width / 2, 0, 0}, {0, height / 2, 0});
  return mesh;
}

Ref<Mesh> Mesh::Cuboid(Vec3 size) {
  const Vec3 x{size.x / 2, 0, 0};
  const Vec3 y{0, size.y / 2, 0};
  const Vec3 z{0, 0, size.z / 2};
  Ref<Mesh> mesh = New<Mesh>();
  AddFace(*mesh, -z, x, y);
  AddFace(*mesh, z, -x, y);
  AddFace(*mesh, -x, -z, y);
  AddFace(*mesh, x, z, y);
  AddFace(*mesh, y, x, z);
  AddFace(*mesh, -y, x, -z);
  return mesh;
}

Ref<Mesh> Mesh::Copy() const { return New<Mesh>(*this); }

bool MeshRenderer::SetAttribute(const SceneAttribute& attribute) {
  if (attribute.Is("quad")) {
    mesh = Mesh::Quad(attribute.AsVec2().x, attribute.AsVec2().y);
  } else if (attribute.Is("cuboid")) {
    mesh = Mesh::Cuboid(attribute.AsVec3());
  } else if (attribute.Is("texture")) {
    OwnMaterial().mainTexture = Texture::Load(attribute.Text());
    if (!material->mainTexture) throw KeyError("There is no picture " + attribute.Text());
  } else if (attribute.Is("areaMap")) {
    // Its pixels are numbers, so it is rasterised once at its own size and kept out of the sprite pages.
    const SpriteEntry* art = SpriteCatalogue::BuiltIn().Find(attribute.Text());
    if (!art) throw KeyError("There is no picture " + attribute.Text());
    OwnMaterial().areaMap = Texture::FromImage(art->Rasterize(1));
  } else {
    return Renderer::SetAttribute(attribute);
  }
  return true;
}

void MeshRenderer::Place(DrawScope& scope) const {
  Renderer::Place(scope);
  // Solids go first, so that everything else can be tested against their distance.
  if (solid) scope.order = {-1, sortingOrder};
}

void MeshRenderer::Draw(Canvas& canvas) {
  if (!mesh) return;
  Brush brush;
  Texture::Placement placement;
  Rect window{0, 0, 1, 1};
  if (material && material->mainTexture) {
    placement = material->mainTexture->Place(textureDetail * Screen::Scale() * Screen::RenderScale());
    window = {material->textureOffset.x, material->textureOffset.y, material->textureScale.x, material->textureScale.y};
    if (placement.surface) brush = {Brush::kImage, placement.surface};
  }
  DrawList& list = canvas.list;
  if (solid) list.state.depth = DepthUse::Write;
  list.state.cullBack = !twoSided;

  const std::span<const int> triangles(mesh->triangles.Items().data(), mesh->triangles.Count() / 3 * 3);
  const std::span<Vertex> vertices = list.AddTriangles(mesh->vertices.Count(), triangles, brush);
  const Rect uv = placement.Uv(window);
  for (int index = 0; index < mesh->vertices.Count(); ++index) {
    const Vec2 at = mesh->uv.GetOr(index);
    vertices[index].position = list.transform.Point(mesh->vertices[index]);
    vertices[index].uv = {uv.x + at.x * uv.width, uv.y + at.y * uv.height};
    vertices[index].color = canvas.Tinted(mesh->colors.GetOr(index));
  }
  if (material && Text::Contains(material->shader, "Lit")) Light(vertices, triangles);
}
