#include "platform/render/renderers.h"

#include "platform/render/canvas.h"
#include "platform/render/draw_queue.h"
#include "platform/render/screen.h"
#include "platform/render/surface.h"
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

// Sorts the cells of a grid over a picture by what they cover of it, by their shares of the grid (across from and
// to, up from and to), where `uvAt` gives the picture's point at a share across and up. Wholly transparent cells go
// nowhere.
template <typename UvAt>
void SortCells(const Surface& picture, int columns, int rows, UvAt&& uvAt, std::vector<std::array<float, 4>>& opaque,
               std::vector<std::array<float, 4>>& mixed) {
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const std::array<float, 4> cell{static_cast<float>(column) / columns, static_cast<float>(column + 1) / columns,
                                      static_cast<float>(row) / rows, static_cast<float>(row + 1) / rows};
      const Vec2 first = uvAt(cell[0], cell[2]);
      const Vec2 last = uvAt(cell[1], cell[3]);
      const Vec2 least{std::min(first.x, last.x), std::min(first.y, last.y)};
      const Vec2 most{std::max(first.x, last.x), std::max(first.y, last.y)};
      switch (picture.CoverBetween(least, most)) {
        case Surface::Cover::Clear: break;  // draws nothing
        case Surface::Cover::Opaque: opaque.push_back(cell); break;
        case Surface::Cover::Mixed: mixed.push_back(cell); break;
      }
    }
  }
}

// What a filtered read can reach of the part of a picture from `first` along `across` and `up`, by the box around it,
// which holds every cell's.
Surface::Cover CoverOfPart(const Surface& picture, Vec2 first, Vec2 across, Vec2 up) {
  Vec2 least = first;
  Vec2 most = first;
  for (const Vec2 corner : {first + across, first + up, first + across + up}) {
    least = {std::min(least.x, corner.x), std::min(least.y, corner.y)};
    most = {std::max(most.x, corner.x), std::max(most.y, corner.y)};
  }
  return picture.CoverBetween(least, most);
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
  const Texture::Placement placement = sprite->Place(canvas.pixelsPerUnit / pixelsPerUnit, canvas.MostPixels(rect));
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
    window = {material->textureOffset.x, material->textureOffset.y, material->textureScale.x, material->textureScale.y};
    // The mesh shows `window` of the picture across its extent, so the whole picture spans that extent over it.
    const Vec2 shown = canvas.MostPixels(std::span<const Vec3>(mesh->vertices.Items()));
    const Vec2 most{shown.x / std::max(std::abs(window.width), 1e-6f),
                    shown.y / std::max(std::abs(window.height), 1e-6f)};
    placement = material->mainTexture->Place(textureDetail * Screen::Scale() * Screen::RenderScale(), most);
    if (placement.surface) brush = {Brush::kImage, placement.surface};
  }
  DrawList& list = canvas.list;
  if (solid) list.state.depth = DepthUse::Write;
  list.state.cullBack = !twoSided;

  const Rect uv = placement.Uv(window);
  const bool lit = material && Text::Contains(material->shader, "Lit");
  if (drawInCells && !lit && placement.surface && DrawInCells(canvas, brush, uv)) return;
  const std::span<const int> triangles(mesh->triangles.Items().data(), mesh->triangles.Count() / 3 * 3);
  const std::span<Vertex> vertices = list.AddTriangles(mesh->vertices.Count(), triangles, brush);
  for (int index = 0; index < mesh->vertices.Count(); ++index) {
    const Vec2 at = mesh->uv.GetOr(index);
    vertices[index].position = list.transform.Point(mesh->vertices[index]);
    vertices[index].uv = {uv.x + at.x * uv.width, uv.y + at.y * uv.height};
    vertices[index].color = canvas.Tinted(mesh->colors.GetOr(index));
  }
  if (lit) Light(vertices, triangles);
}

bool MeshRenderer::DrawInCells(Canvas& canvas, const Brush& brush, const Rect& uv) const {
  const Surface& picture = *brush.texture;
  constexpr int kCell = 64;  // texels on a side
  constexpr int kLeast = 4;  // cells on a side, below which the picture is drawn whole
  const bool quad = mesh->vertices.Count() == 4 && mesh->uv.Count() == 4 && mesh->colors.Count() <= 1 &&
                    mesh->triangles.Items() == std::vector<int>{0, 1, 2, 0, 2, 3};
  if (!quad || picture.mipmaps || picture.repeat) return false;
  // A point of the quad's picture by its share across (from its first corner to its last) and up (to its second), as
  // the quad's two triangles interpolate it.
  const auto uvAt = [&](float across, float up) {
    const Vec2 share = mesh->uv[0] + (mesh->uv[3] - mesh->uv[0]) * across + (mesh->uv[1] - mesh->uv[0]) * up;
    return Vec2{uv.x + share.x * uv.width, uv.y + share.y * uv.height};
  };
  // The cells divide the part of the picture that the quad shows, which may be a small one of a shared picture, and
  // run along its sides, which may be turned on the picture.
  const Vec2 first = uvAt(0, 0), across = uvAt(1, 0) - first, up = uvAt(0, 1) - first;
  for (const Vec2 corner : {first, first + across, first + up, first + across + up}) {
    if (corner.x < 0 || corner.y < 0 || corner.x > 1 || corner.y > 1) return false;
  }
  const Vec2 texels{static_cast<float>(picture.Width()), static_cast<float>(picture.Height())};
  const int columns = CeilToInt((across * texels).Length() / kCell);
  const int rows = CeilToInt((up * texels).Length() / kCell);
  if (columns < kLeast || rows < kLeast) return false;
  std::vector<std::array<float, 4>> opaque, mixed;  // each cell's shares: across from and to, up from and to
  // A part opaque or transparent all over is so in every cell: a picture with nothing to leave out is one cell.
  switch (CoverOfPart(picture, first, across, up)) {
    case Surface::Cover::Clear: return true;  // draws nothing
    case Surface::Cover::Opaque: opaque.push_back({0, 1, 0, 1}); break;
    case Surface::Cover::Mixed: SortCells(picture, columns, rows, uvAt, opaque, mixed); break;
  }
  // Cells that are neither left out nor drawn without blending, as all of a picture that OpenGL draws are, only add
  // triangles to a picture drawn whole.
  if (opaque.empty() && mixed.size() == static_cast<size_t>(columns) * static_cast<size_t>(rows)) return false;

  DrawList& list = canvas.list;
  const Rgba8 color = canvas.Tinted(mesh->colors.GetOr(0));
  // The point of the quad at the same shares.
  const std::span<const Vec3> corners(mesh->vertices.Items().data(), 4);
  const auto at = [&](float across, float up) {
    const Vec3 local = corners[0] + (corners[3] - corners[0]) * across + (corners[1] - corners[0]) * up;
    return std::pair{list.transform.Point(local), uvAt(across, up)};
  };
  // The cells do not overlap, so the order in which they are drawn changes no pixel.
  constexpr int kQuad[] = {0, 1, 2, 0, 2, 3};
  const auto add = [&](const std::vector<std::array<float, 4>>& cells) {
    for (const std::array<float, 4>& cell : cells) {
      const std::span<Vertex> vertices = list.AddTriangles(4, kQuad, brush);
      const std::pair<float, float> shares[] = {
          {cell[0], cell[2]}, {cell[0], cell[3]}, {cell[1], cell[3]}, {cell[1], cell[2]}};
      for (size_t i = 0; i < 4; ++i) {
        const auto [position, texel] = at(shares[i].first, shares[i].second);
        vertices[i].position = position;
        vertices[i].uv = texel;
        vertices[i].color = color;
      }
    }
  };
  const bool wasOpaque = list.state.opaquePicture;
  list.state.opaquePicture = true;
  add(opaque);
  list.state.opaquePicture = wasOpaque;
  add(mixed);
  return true;
}
