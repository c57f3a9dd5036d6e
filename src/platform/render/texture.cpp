/*
 * Makes pictures from built-in vector art, asset files or raw pixels, and finds where to sample
 * them for drawing. Loading by path goes through a map held by the current engine. Pixel pictures
 * hold a surface, while art gets its pixels from the shared sprite pages each time it is placed. A
 * cut shares its parent's source and records its own rectangle as fractions of it.
 */
#include "platform/render/texture.h"

#include "platform/render/sprite_pages.h"
#include "platform/scene/engine.h"
#include "platform/scene/resources.h"

namespace {

// What Load has answered, by resource path.
struct LoadedTextures : EngineSystem {
  Map<std::string, Ref<Texture>> by_path;
};

[[maybe_unused]] const bool kSceneFieldsLoad = [] {
  Resources::SetLoader("Texture", [](const std::string& path) -> Ref<Object> { return Texture::Load(path); });
  return true;
}();

// A path that already has one of the extensions is tried as it stands first; one without is tried
// with each extension in turn. A file that fails to decode is logged and the search goes on.
Ref<Texture> LoadFile(const std::string& path) {
  for (const char* extension : {"", ".png", ".jpg", ".jpeg"}) {
    const std::string name = path + extension;
    if (!name.ends_with(".png") && !name.ends_with(".jpg") && !name.ends_with(".jpeg")) continue;
    const std::optional<std::string> file = Resources::FindFile(name);
    if (!file) continue;
    try {
      return Texture::FromImage(LoadImage(*file));
    } catch (const std::exception& error) {
      Log::Error("{0}: {1}", *file, error.what());
    }
  }
  return nullptr;
}

}  // namespace

Ref<Texture> Texture::Load(std::string_view path) {
  if (path.empty()) return nullptr;
  const SpriteEntry* art = SpriteCatalogue::BuiltIn().Find(path);
  // Different names that find the same art share this key, and so one texture.
  const std::string key = art ? art->Path() : std::string(path);
  Map<std::string, Ref<Texture>>& loaded = Engine::Current().Use<LoadedTextures>().by_path;
  if (const Ref<Texture>* known = loaded.Find(key)) return *known;

  Ref<Texture> texture = art ? New<Texture>() : LoadFile(key);
  if (art) {
    texture->art_ = art;
    texture->size_ = {art->width, art->height};
    texture->border_ = art->border;
  }
  if (texture) texture->name_ = art ? art->name : key.substr(key.rfind('/') + 1);
  // A failed load is stored as null too, so the file is not searched for again until ReleaseUnused
  // drops the entry.
  loaded.Set(key, texture);
  return texture;
}

void Texture::ReleaseUnused() {
  Map<std::string, Ref<Texture>>& loaded = Engine::Current().Use<LoadedTextures>().by_path;
  for (const std::string& path : loaded.Keys()) {
    // With the map's own reference removed, Lock succeeds just for textures that something else
    // holds.
    const Weak<Texture> held = loaded[path];
    loaded.Remove(path);
    if (const Ref<Texture> texture = held.Lock()) loaded.Set(path, texture);
  }
}

Ref<Texture> Texture::Load(std::string_view atlas, std::string_view name) {
  return atlas.empty() ? Load(name) : Load(std::string(atlas) + "/" + std::string(name));
}

Ref<Texture> Texture::FromImage(const Image& image, FilterMode filter) {
  Ref<Texture> texture = Blank(image.width, image.height);
  Surface& pixels = *texture->surface_;
  pixels.Write(0, 0, image);
  pixels.smooth = pixels.mipmaps = filter == FilterMode::Bilinear;
  return texture;
}

Ref<Texture> Texture::Blank(int width, int height, std::string name) {
  Ref<Texture> texture = New<Texture>();
  texture->name_ = std::move(name);
  texture->surface_ = std::make_shared<Surface>(width, height);
  texture->size_ = {static_cast<float>(texture->surface_->Width()), static_cast<float>(texture->surface_->Height())};
  return texture;
}

Ref<Texture> Texture::Cut(const Rect& part) const {
  const Rect inside = part.Intersection({0, 0, size_.x, size_.y});
  if (inside.IsEmpty()) throw ArgumentError("The rectangle lies outside the picture " + name_);
  Ref<Texture> cut = New<Texture>(*this);
  cut->size_ = inside.Size();
  cut->border_ = {};
  // Fractions nest: the right half of a right half starts at 0.5 + 0.5 * 0.5 = 0.75 and is 0.25
  // wide.
  cut->part_ = Placement{nullptr, part_}.Uv(
      {inside.x / size_.x, inside.y / size_.y, inside.width / size_.x, inside.height / size_.y});
  return cut;
}

FilterMode Texture::Filter() const { return surface_ && !surface_->smooth ? FilterMode::Point : FilterMode::Bilinear; }

// A cut a quarter as wide as its source, drawn over at most 200 pixels, allows the whole 800. An
// unknown limit of 0 stays 0.
Texture::Placement Texture::Place(float scale, Vec2 most) const {
  // A part of the picture over the rectangle leaves the whole larger than it.
  const Vec2 whole_most{most.x / std::max(part_.width, 1e-6f), most.y / std::max(part_.height, 1e-6f)};
  const TextureRegion whole =
      art_ ? SpritePages::Shared().Get(*art_, scale, whole_most) : TextureRegion{surface_.get()};
  return {whole.surface, Placement{nullptr, whole.uv}.Uv(part_)};
}
