#pragma once

#include "platform/scene/node.h"
#include "ui/framework/characters/figure_view.h"

class SpriteAnimation;
class SpriteRenderer;
class Texture;
struct MonsterInfo;

// A monster's figure with its shadow, outline and aura. Menus show monsters with this alone.
class MonsterViewerBase : public Component, public MonsterFigureView {
 public:
  Ref<MonsterInfo> monsterInfoDepricated;  // [optional]
  Handle<SpriteAnimation> animViewer;      // [optional]
  Handle<Node> imageRoot;
  Handle<SpriteRenderer> shadow;  // [optional] the figure's own unless set
  Vec3 oriShadowScale{180, 32, 1};

  const Ref<MonsterInfo>& Monster() const { return monsterInfoDepricated; }
  virtual void SetMonsterInfo(const Ref<MonsterInfo>& mi);
  virtual void UpdateScale();
  virtual void ShowOutline();
  virtual void HideOutline();
  // Gives the figure back to the pool, and with it the shadow it carried.
  void ReleaseFigure();
  void AddAuraEffect(const Handle<Node>& eff);
  void OffAuraEffect();

 protected:
  void OnCreate() override;
  void MakeFigure(const std::string& image);  // in place of the one before
  void MakeAura();
  void ScaleShadow(float factor);

 private:
  Handle<Node> monsterAuraEffects;
};
