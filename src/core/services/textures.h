#pragma once

#include "platform/render/texture.h"
#include "platform/scene/handle.h"
#include "platform/scene/routine.h"

class Picture;

// Pictures by name: built-in ones, and those of the content server through a cache in memory and one on disk.
namespace ClientUtil {

using TextureHandler = std::function<void(const Ref<Texture>&)>;

// A name that begins with "http" is an address (see ReplaceCDN); any other is a built-in picture, which is answered
// within the start. The callback gets none on failure. A cached picture keeps the filter of its first loader.
Routine LoadTexture(std::string imgName, TextureHandler callback, FilterMode filter = FilterMode::Point);
// Where the picture of an address is kept on disk; none for an address that would lead out of the cache folder.
std::optional<std::string> TextureCachePath(const std::string& address);
// For built-in pictures only. An empty name or "none" leaves the widget as it is.
void LoadTexture(const std::string& imgName, const Handle<Picture>& refTex);

// Forgets the cached pictures that no widget or caller holds any more; they are loaded again when next asked for.
void ReleaseUnusedPictures();

// Remembered by the sprite's name alone, so a name that two atlases share gives the sprite that was asked for first.
Ref<Texture> GetSprite(const std::string& atlasName, const std::string& spriteName);
// A sprite that does not exist clears the widget.
void SetTexture(const Handle<Picture>& tex, const std::string& atlasName, const std::string& spriteName);

// With a box filter. Textures cannot be read back, so these take the decoded picture.
Image ResizeImage(const Image& source, Vec2 size);
Ref<Texture> ResizeTexture(const Image& source, Vec2 size);

}  // namespace ClientUtil
