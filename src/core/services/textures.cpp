/*
 * Loads pictures by resource name or web address, keeps them for sharing and scales images down or
 * up. An address is looked up in memory, then in the cache folder, then on the network, and what
 * is found is kept in textureCache. Sprites have a cache of their own, filled by GetSprite. Both
 * caches hold strong references, so their pictures stay until ReleaseUnusedPictures finds that
 * nobody else holds them.
 */
#include "core/services/textures.h"

#include "core/services/cdn.h"
#include "core/services/file_saver.h"
#include "core/text_util.h"
#include "platform/device/app_folders.h"
#include "platform/net/http_client.h"
#include "platform/scene/engine.h"
#include "platform/widgets/sprite.h"

namespace {

// Every widget that shows a picture shares it; what none holds goes on ReleaseUnusedPictures.
struct Caches final : EngineSystem {
  static Caches& Get() { return Engine::Current().Use<Caches>(); }

  Map<std::string, Ref<Texture>> textureCache;  // by address
  Map<std::string, Ref<Texture>> spriteCache;
};

bool IsAddress(std::string_view imgName) { return imgName.starts_with("http"); }

std::string CacheFileName(const std::string& address) {
  // Slashes become underscores so that the name is one flat file: the content server's address
  // followed by "ui/icon.png" gives "ui_icon.png_Ver2".
  return Text::Replace(Text::Replace(address, ClientUtil::CdnUrl(), ""), "/", "_") + "_Ver2";
}

Ref<Texture> TryDecode(std::string_view bytes, FilterMode filter) {
  try {
    return Texture::FromImage(DecodeImage(bytes), filter);
  } catch (const Error&) {
    return nullptr;
  }
}

Ref<Texture> LoadCachedFile(const std::string& path, FilterMode filter) {
  const std::optional<std::string> bytes = File::TryRead(path);
  if (!bytes) return nullptr;
  const Ref<Texture> texture = TryDecode(*bytes, filter);
  // Removing the damaged file lets LoadTexture fall through to a new download, as if nothing had
  // been cached.
  if (!texture) File::Remove(path);
  return texture;
}

// The source pixels, end excluded, that one target pixel covers along an axis.
std::pair<int, int> BoxOf(int target, float targetSize, int sourceSize) {
  // Shrinking 8 pixels to 4 gives a half width of 1: target pixel 1 is centred on 2 and covers 1
  // and 2, while pixel 0 is cut off at the edge and covers only 0.
  const float half = sourceSize / targetSize * 0.5f;
  const float centre = target / targetSize * sourceSize;
  return {std::max(0, FloorToInt(centre - half)), std::min(sourceSize, CeilToInt(centre + half))};
}

}  // namespace

namespace ClientUtil {

std::optional<std::string> TextureCachePath(const std::string& address) {
  const std::string fileName = CacheFileName(address);
  if (!File::StaysInside(fileName)) return std::nullopt;
  return File::JoinInside(AppFolders::Cache(), fileName);
}

Routine LoadTexture(std::string imgName, TextureHandler callback, FilterMode filter) {
  if (!IsAddress(imgName)) {
    callback(Texture::Load(imgName));
    co_return;
  }
  Ref<Texture> texture = Caches::Get().textureCache.GetOr(imgName);
  // An address without a usable cache path is neither read nor downloaded and ends in the error
  // below.
  if (const std::optional<std::string> path = TextureCachePath(imgName); !texture && path) {
    texture = LoadCachedFile(*path, filter);
    if (!texture) {
      const Ref<HttpCall> call = Http::Get(RandomParamUrl(EscapeUrl(imgName)));
      co_await Until([&] { return call->IsDone(); });
      if (call->Response().Ok()) texture = TryDecode(call->Response().body, filter);
      // Only bytes that could be decoded are stored.
      if (texture) FileSaver::WriteBytesToFileAsync(call->Response().body, *path);
    }
  }
  if (!texture) {
    Log::Error("Texture not found " + imgName);
  } else if (!Caches::Get().textureCache.Contains(imgName)) {
    Caches::Get().textureCache.Add(imgName, texture);
  }
  // Called after a failure too, with null, so the handler must allow for that.
  callback(texture);
}

void LoadTexture(const std::string& imgName, const Handle<Picture>& refTex) {
  if (Util::IsNullOrEmptyOrNone(imgName)) return;
  if (IsAddress(imgName)) return Log::Error("Url not supported - use callback type function");
  refTex->SetTexture(Texture::Load(imgName));
}

void ReleaseUnusedPictures() {
  Caches& caches = Caches::Get();
  for (const std::string& address : caches.textureCache.Keys()) {
    const Weak<Texture> held = caches.textureCache[address];
    // With the cache's own reference gone, the weak one can be locked only if somebody else still
    // holds the picture.
    caches.textureCache.Remove(address);
    if (const Ref<Texture> texture = held.Lock()) caches.textureCache.Add(address, texture);
  }
  // A built-in sprite is held here and in the table of loaded pictures: let go of both before looking.
  List<std::pair<std::string, Weak<Texture>>> sprites;
  for (const std::string& name : caches.spriteCache.Keys()) sprites.Add({name, caches.spriteCache[name]});
  caches.spriteCache.Clear();
  Texture::ReleaseUnused();
  for (const auto& [name, held] : sprites) {
    if (const Ref<Texture> sprite = held.Lock()) caches.spriteCache.Add(name, sprite);
  }
}

Ref<Texture> GetSprite(const std::string& atlasName, const std::string& spriteName) {
  Map<std::string, Ref<Texture>>& sprites = Caches::Get().spriteCache;
  // The sprite name alone is the key, so names must differ between atlases.
  if (const Ref<Texture>* known = sprites.Find(spriteName)) return *known;
  const Ref<Texture> sprite = Texture::Load(atlasName, spriteName);
  // A failed lookup is not kept, so the next call tries again.
  if (sprite) sprites.Add(spriteName, sprite);
  return sprite;
}

void SetTexture(const Handle<Picture>& tex, const std::string& atlasName, const std::string& spriteName) {
  if (tex && !spriteName.empty()) tex->SetTexture(GetSprite(atlasName, spriteName));
}

Image ResizeImage(const Image& source, Vec2 size) {
  Image target(ToInt32(size.x), ToInt32(size.y));
  // Rows count from the bottom here.
  for (int y = 0; y < target.height; ++y) {
    const auto [bottom, top] = BoxOf(y, size.y, source.height);
    for (int x = 0; x < target.width; ++x) {
      const auto [left, right] = BoxOf(x, size.x, source.width);
      const int64_t count = int64_t{right - left} * (top - bottom);
      for (int channel = 0; channel < 4; ++channel) {
        int64_t sum = 0;
        for (int row = bottom; row < top; ++row) {
          // The flip matters because the boxes are uneven: the one cut off at the edge belongs to
          // the bottom row.
          for (int column = left; column < right; ++column) sum += source.At(column, source.height - 1 - row)[channel];
        }
        // Adding half the count rounds to the nearest value: a sum of 10 over 4 pixels gives 12 /
        // 4 = 3.
        target.At(x, target.height - 1 - y)[channel] = Divide(sum + count / 2, count);
      }
    }
  }
  return target;
}

Ref<Texture> ResizeTexture(const Image& source, Vec2 size) { return Texture::FromImage(ResizeImage(source, size)); }

}  // namespace ClientUtil
