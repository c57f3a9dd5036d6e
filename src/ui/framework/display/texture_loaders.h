#pragma once

#include "platform/widgets/sprite.h"

// Fetches a picture for some widgets, and then removes itself.
class TextureLoader : public Component {
 public:
  List<Handle<Picture>> tex;  // [optional]
  std::string imgNameStr;

  void SetTexture(const std::string& imgName, const Handle<Picture>& widget, FilterMode filter = FilterMode::Bilinear);

 private:
  void Show(const Ref<Texture>& texture);
};

// Shows a built-in picture, by its resource name, once it is on the screen.
class ResourceTextureLoader : public Component {
 public:
  Handle<Picture> tex;
  std::string strTex;

 protected:
  void OnFirstFrame() override { tex->SetTexture(Texture::Load(strTex)); }
};

// Shows one of several pictures at random, and after each `delay` the next.
class TexturePicker : public Component {
 public:
  Handle<Picture> target;
  List<Ref<Texture>> textures;
  float delay = 999999;

 protected:
  void OnEnable() override { currTime = 0; }
  void OnFirstFrame() override;

 private:
  void OnFrame() override;

  float currTime = 0;
  int index = 0;
};
