#pragma once

#include "platform/widgets/input.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"

// Colours a label by the kind of resource it counts.
class ResourceTypeColor : public Component {
 public:
  struct ResourceTypeColorInfo : Object {
    std::string Type;
    Color color;
    Color gradientTop;
    Color gradientBottom;
    bool applyGradient = false;
  };

  Handle<Label> target;  // [optional]
  List<Ref<ResourceTypeColorInfo>> infos;

  void Apply(const std::string& type);
};

// The labels below its node repeat the text of the one on it.
class LabelShadow : public Component {
 protected:
  void OnEnable() override { CopyText(); }

 private:
  void OnLateFrame() override;
  void CopyText();

  std::string copied_;
};

// A tap copies the text of its node's label.
class CopyToClipboard : public Component, public PointerListener {
 public:
  void OnClick() override;
};

// Fetches a picture for some widgets, and then removes itself.
class TextureLoader : public Component {
 public:
  List<Handle<Picture>> tex;  // [optional]
  std::string imgNameStr;

  void SetTexture(const std::string& imgName, const Handle<Picture>& widget, FilterMode filter = FilterMode::Bilinear);

 private:
  void Show(const Ref<Texture>& texture);
};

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

// Gives the renderer on its node a place in the drawing order whenever it is shown.
class SetRendererSortingLayer : public Component {
 public:
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;

 protected:
  void OnEnable() override;
};

// For how many turns a card's place is bound.
class BindSlot : public Component {
 public:
  Handle<Label> bindCount;

  void Apply(int count) { bindCount->SetText(ToText(count)); }
};

// Marks an effect in an illustration that is to be hidden while a widget is clipped away.
class ClippingTargetWidget : public Component {
 public:
  Handle<Widget> clippingWidget;
  Handle<Node> clippingTarget;
};
