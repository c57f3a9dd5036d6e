/*
 * Builds and drops a monster's figure together with its shadow and aura; the figure comes from
 * CharacterManager and goes back there. It may fail to be made, so the methods that use animViewer
 * test it first. The aura hangs on the figure, so SetMonsterInfo puts it away before the figure is
 * exchanged.
 */
#include "battle/view/widgets/monster_viewer_base.h"

#include "battle/view/widgets/widget_support.h"
#include "ui/framework/scene_popup_controller.h"

void MonsterViewerBase::OnCreate() {
  if (shadow) oriShadowScale = shadow->GetNode()->LocalScale();
}

void MonsterViewerBase::SetMonsterInfo(const Ref<MonsterInfo>& mi) {
  OffAuraEffect();
  monsterInfoDepricated = mi;
  SetActive(true);
  const std::string image = mi->GetMasterMonster()->Img;
  MakeFigure(image);
  if (const Ref<Texture> picture = Texture::Load("CharImg/" + image)) ScaleShadow(picture->Width() * 0.006f);
  UpdateScale();
  MakeAura();
}

void MonsterViewerBase::MakeFigure(const std::string& image) {
  ReleaseFigure();
  animViewer = CharacterManager::Instance()->CreateCharacter(image);
  if (!animViewer) return;
  // Among the panels of the screen it stands on, as far up as that screen was raised.
  animViewer->SetSort(ScenePopupController::SortRaiseAt(*GetNode()), "Default");
  const Handle<Node> figure = animViewer->GetNode();
  figure->SetLayerWithChildren(GetNode()->Layer());
  figure->SetParent(imageRoot, Keep::LocalPose);
  figure->ResetLocalPose();
}

void MonsterViewerBase::ReleaseFigure() {
  if (!animViewer) return;
  // The figure's own shadow leaves with it, while one bound from elsewhere stays. Keeping the
  // handle would make ScaleShadow resize the shadow of a figure already given back.
  if (shadow == animViewer->simpleShadow) shadow = nullptr;
  CharacterManager::Instance()->TakeBack(std::exchange(animViewer, nullptr));
}

void MonsterViewerBase::ScaleShadow(float factor) {
  // Scales from the stored size and not the present one, so repeated calls do not add up: 180 by
  // 32 at 0.5 is 90 by 16 each time.
  const Vec3 scale{oriShadowScale.x * factor, oriShadowScale.y * factor, 1};
  if (shadow) return shadow->GetNode()->SetLocalScale(scale);
  if (!animViewer) return;
  animViewer->SimpleShadowOn(scale);
  shadow = animViewer->simpleShadow;
}

void MonsterViewerBase::UpdateScale() {
  const float scale = Monster()->GetMasterMonster()->ScaleOnGameView;
  imageRoot->SetLocalScale(scale);
  // With a ScaleOnGameView of 0.8 and a monster scale of 1.5, the root starts at 0.8 and grows to
  // 1.2.
  if (Monster()->scale != 1) Tween::Scale(imageRoot, scale * Monster()->scale, 1).Eased(Ease::OutBack);
}

void MonsterViewerBase::ShowOutline() {
  if (animViewer) animViewer->ShowOutline(ClientUtil::GetAttributeColor(Monster()->GetAtb()));
}

void MonsterViewerBase::HideOutline() {
  if (animViewer) animViewer->HideOutline();
}

void MonsterViewerBase::MakeAura() {
  if (!animViewer || Util::IsNullOrEmptyOrNone(Monster()->AuraEffect)) return;
  const Handle<Node> aura = Resources::Spawn(Monster()->AuraEffect, animViewer);
  if (!aura) return;
  if (Monster()->AuraEffectScale > 0) aura->SetLocalScale(aura->LocalScale() * Monster()->AuraEffectScale);
  AddAuraEffect(aura);
}

void MonsterViewerBase::AddAuraEffect(const Handle<Node>& eff) {
  OffAuraEffect();
  monsterAuraEffects = eff;
  // Comes last because OffAuraEffect hides the aura held so far, which may be this same one.
  eff->SetActive(true);
}

void MonsterViewerBase::OffAuraEffect() { ShowIfBound(std::exchange(monsterAuraEffects, nullptr), false); }
