/*
 * Puts textures on picture widgets. The loader serves one request: it remembers the widget, starts
 * the load, and destroys itself once the texture is handed over, or at once if there is no widget.
 * The picker starts at a random index and steps round its list as time adds up, so that list must
 * not be empty.
 */
#include "ui/framework/display/texture_loaders.h"

#include "core/math_util.h"
#include "core/services/textures.h"

void TextureLoader::SetTexture(const std::string& imgName, const Handle<Picture>& widget, FilterMode filter) {
  if (!widget) {
    Log::Info("▶▶▶ UI texture object is null!!");
    return Destroy(this);
  }
  tex.Add(widget);
  imgNameStr = imgName;
  // The weak binding matters because the component can be destroyed before the load ends.
  StartRoutine(ClientUtil::LoadTexture(imgName, BindWeak(&TextureLoader::Show), filter));
}

void TextureLoader::Show(const Ref<Texture>& texture) {
  for (Handle<Picture> widget : tex) {
    if (widget) widget->SetTexture(texture);
  }
  Destroy(this);
}

void TexturePicker::OnFirstFrame() {
  index = Remainder(Util::RandomInt(), textures.Count());
  target->SetTexture(textures[index]);
}

void TexturePicker::OnFrame() {
  currTime += FrameClock::Delta();
  if (currTime <= delay) return;
  // Keeps the surplus, so the pace doesn't drift: with a delay of 2, a time of 2.1 leaves 0.1.
  currTime -= delay;
  index = Remainder(index + 1, textures.Count());
  target->SetTexture(textures[index]);
}
