// The illustration beside a card menu's list, and its full view while the player holds the button.

#include "features/cards/card_menu/card_menu_base.h"

#include "battle/model/card_info.h"
#include "core/services/node_util.h"
#include "data/master/illustration_info.h"
#include "data/master/master_card.h"
#include "features/cards/skins/card_skin_popup.h"
#include "platform/render/particle_system.h"
#include "platform/scene/resources.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/input.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/display/small_widgets.h"
#include "ui/framework/lists/list_trackers.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/menu_card_viewer.h"
#include "ui/widgets/optional_widgets.h"

namespace {

// The cross-fade to the scroll (0.1) is over before the picture stops moving either way. The fade
// of a live figure's parts (0.2) ends within the growth but outlasts the shrink of 0.15.
constexpr float kGrowSeconds = 0.3f;
constexpr float kShrinkSeconds = 0.15f;
constexpr float kFadeSeconds = 0.2f;
constexpr float kCrossFadeSeconds = 0.1f;

void SetAlpha(const Handle<Node>& node, float alpha) {
  for (const Handle<Component>& each : Fadable::Of(node)) each.As<Fadable>()->SetAlpha(alpha);
}

// Leaves and enters the scene again, so that its animations and effects start over where it now stands.
void Restart(const Handle<Node>& node) {
  if (!node->IsActive()) return;  // a hidden one stays hidden
  node->SetActive(false);
  node->SetActive(true);
}

void MoveAndScale(const Handle<Node>& node, Vec3 position, float scale, float seconds) {
  // A release during the 0.3 seconds of growth would otherwise leave two pairs of tweens pulling
  // the same node to different ends. The new pair starts from wherever the node stands.
  Tween::CancelAll(node);
  Tween::Move(node, position, seconds).Eased(Ease::OutSine);
  Tween::Scale(node, scale, seconds).Eased(Ease::OutSine);
}

}  // namespace

// No card is passed on as NOT_OWNED_ID without data, so the other overload still clears the
// previous picture before it stops.
void CardMenuBase::ShowIllustration(const Ref<CardInfo>& ci) {
  if (!ci) return ShowIllustration(CardInfo::NOT_OWNED_ID, nullptr, nullptr);
  ShowIllustration(ci->ID, ci->GetIllustrationInfo(), ci->GetMasterCard());
}

// Takes down the previous picture first, then builds either a spawned figure (TemplateName is set)
// or a still image, a scroll or both. The illustration root is shown once its content is in place.
void CardMenuBase::ShowIllustration(int cardID, const Ref<IllustrationInfo>& info, const Ref<MasterCard>& mc) {
  if (hidesIllustrationFirst) ShowIfBound(illustrationRoot, false);
  firstShowIllustration = {};
  if (illustrationLive2D) Destroy(illustrationLive2D);
  // SetFullModeShowParts and ResizeIllustration test this handle to know whether a live figure
  // exists, so it is emptied along with the node.
  illustrationLive2D = nullptr;
  illustrationImageRoot->SetActive(false);
  illustrationScrollRoot->SetActive(false);
  if (!info || cardID == CardInfo::NOT_OWNED_ID) return;
  // The clipper's pairs belong to the figure just destroyed; they go before the new figure's
  // targets are added below.
  if (particleClipper) particleClipper->Clear();

  if (info->TemplateName.empty()) {
    if (!info->Image.empty()) {
      illustrationImageRoot->SetActive(true);
      ClientUtil::LoadTexture(info->Image, illustrationImage);
      // The full picture is loaded now but stays at alpha 0 until ResizeIllustration fades it in.
      // Both pictures get the same size, so they cover each other at one scale.
      ClientUtil::LoadTexture(info->GetImageName(IllustrationInfo::ImageType::Full), fullIllustrationImage);
      const Vec2 size{static_cast<float>(info->ImageWidth), static_cast<float>(info->ImageHeight)};
      illustrationImage->SetSize(size);
      fullIllustrationImage->SetSize(size);
      illustrationImageRoot->SetLocalScale(info->Scale);
      illustrationImageRoot->SetLocalPosition({info->PosX, info->PosY, 0});
      fullIllustrationImage->SetAlpha(0);
    }
    if (!info->Scroll.empty()) {
      illustrationScrollRoot->SetActive(true);
      ClientUtil::LoadTexture(info->Scroll, illustrationScrollImage);
      illustrationScrollRoot->SetAlpha(0);
      // It cancels the full view's scale, so that the scroll keeps its own size; data without one keeps it as it is.
      illustrationScrollRoot->GetNode()->SetLocalScale(info->FullScale > 0 ? 1 / info->FullScale : 1);
      illustrationScrollRoot->GetNode()->SetLocalPosition({-info->FullPosX, -info->FullPosY, 0});
    }
  } else if ((illustrationLive2D = Resources::Spawn(info->TemplateName, illustrationImgRoot))) {
    illustrationLive2D->SetLocalScale(info->Scale);
    illustrationLive2D->SetLayerWithChildren(GetNode()->Layer());
    // The figure was already spawned under this root; the call is for its particle effects, which
    // take the panel's layer and order here.
    SetIllustParent(illustrationLive2D, illustrationImgRoot);
    // With isFull false the parts that belong to the full view alone start opaque and fade out
    // over 0.2 seconds.
    SetFullModeShowParts(info, false);
    illustrationLive2D->SetLocalPosition({info->PosX, info->PosY, 0});
    for (const auto& target : illustrationLive2D->GetAllInChildren<ClippingTargetWidget>(Search::WithInactive)) {
      if (particleClipper) particleClipper->Add(target->clippingWidget, target->clippingTarget);
    }
  }

  ShowIfBound(illustrationRoot, true);
  if (mc) {
    // The element's colour is brightened by half and the widget's own alpha is kept: a channel of
    // 0.4 becomes 0.6, and one of 0.8 becomes 1.2. Without master data the earlier tint stays.
    const Color element = ClientUtil::GetAttributeColor(ParseEnum<CardAttribute>(mc->Element));
    illustrationAtb->color = {element.r * 1.5f, element.g * 1.5f, element.b * 1.5f, illustrationAtb->color.a};
  }
  illustrationFullBtn->SetActive(true);
}

// Particle systems sort by their own layer and order, not by their parent's, so each move to
// another root must set them again. They go one order above the nearest panel: 11 over a panel at
// 10. With no panel above the parent they keep their values.
void CardMenuBase::SetIllustParent(const Handle<Node>& illustObj, const Handle<Node>& parent) {
  illustObj->SetParent(parent);
  const Handle<Panel> panel = parent->GetInParents<Panel>();
  if (!panel) return;
  for (const auto& effect : illustObj->GetAllInChildren<ParticleSystem>(Search::WithInactive)) {
    effect->sortingLayer = panel->sortingLayer;
    effect->sortingOrder = panel->sortingOrder + 1;
  }
}

void CardMenuBase::SetFullModeShowParts(const Ref<IllustrationInfo>& info, bool isFull) {
  if (!illustrationLive2D || !showsFullModeParts) return;
  for (const std::string& path : info->FullModeShowParts) {
    const Handle<Node> part = illustrationLive2D->Find(path);
    if (!part) continue;
    // Starting from the opposite alpha makes the fade run its whole way even when the last one was
    // cut short. A path that the figure doesn't have is skipped.
    SetAlpha(part, isFull ? 0.f : 1.f);
    Tween::Alpha(part, isFull ? 1.f : 0.f, kFadeSeconds);
  }
}

void CardMenuBase::OnPressFullIllustration() {
  ShowIfBound(illustrationFullRoot, true);
  if (particleClipper) particleClipper->StopClipping();
  if (illustrationTweener) {
    // The tweener is stopped and put at its end state, so that it doesn't go on animating during
    // the full view.
    illustrationTweener->SetEnabled(false);
    illustrationTweener->Sample(1);
  }
  if (const Ref<IllustrationInfo> info = SelectedIllustration()) ResizeIllustration(info, true);
}

void CardMenuBase::OnReleaseFullIllustration() {
  ShowIfBound(illustrationFullRoot, false);
  if (particleClipper) particleClipper->SetEnabled(true);
  if (const Ref<IllustrationInfo> info = SelectedIllustration()) ResizeIllustration(info, false);
}

// Into the full view and back: the picture grows there in 0.3 seconds and shrinks back in 0.15.
void CardMenuBase::ResizeIllustration(const Ref<IllustrationInfo>& info, bool full) {
  const Handle<Node> parent = full ? illustrationFullImgRoot : illustrationImgRoot;
  const Vec3 position = full ? Vec3{info->FullPosX, info->FullPosY, 0} : Vec3{info->PosX, info->PosY, 0};
  const float scale = full ? info->FullScale : info->Scale;
  const float seconds = full ? kGrowSeconds : kShrinkSeconds;

  if (!info->TemplateName.empty()) {
    if (!illustrationLive2D) return;
    // The parent changes before the tweens start, because the target position and scale are meant
    // relative to the new root. The restart comes last, when the figure is already under it.
    SetIllustParent(illustrationLive2D, parent);
    SetFullModeShowParts(info, full);
    MoveAndScale(illustrationLive2D, position, scale, seconds);
    Restart(illustrationLive2D);
    return;
  }

  SetIllustParent(illustrationImageRoot, parent);
  // A picture with a scroll shows the scroll in the full view instead, so the full image stays
  // invisible unless the menu asks for it underneath.
  if (info->Scroll.empty() || fadesFullImageUnderScroll)
    Tween::Alpha(fullIllustrationImage, full ? 1.f : 0.f, full ? kFadeSeconds : fullImageFadeOutSeconds);
  MoveAndScale(illustrationImageRoot, position, scale, seconds);
  if (illustrationScrollRoot->GetNode()->IsActive()) {
    const Tween crossFade = Tween::Number(this, 0, 1, kCrossFadeSeconds, [this, full](float t) {
      // t runs from 0 to 1 both ways and the roles swap: at 0.25 on the way in the image has alpha
      // 0.75 and the scroll 0.25, on the way back the reverse.
      illustrationImage->SetAlpha(full ? 1 - t : t);
      illustrationScrollRoot->SetAlpha(full ? t : 1 - t);
    });
    if (full && easesScrollIntoFullView) crossFade.Eased(Ease::OutSine);
  }
  Restart(illustrationImageRoot);
}

void CardMenuBase::OnPressCardViewer() { ShowIfBound(illustrationRoot, false); }

void CardMenuBase::OnReleaseCardViewer() {
  // A wait still running from ShowIllustrationWhenSettled would show the card a second time, so it
  // ends here. The picture is then built anew, which also brings back the root that the press hid.
  firstShowIllustration.Stop();
  if (const Ref<CardInfo> card = CentredCard()) ShowIllustration(card);
}

// The condition is asked again on each pass of the wait, so it must be callable and whatever it
// captures must stay valid until then.
void CardMenuBase::ShowIllustrationWhenSettled(std::function<bool()> settling) {
  firstShowIllustration = StartRoutine(WaitAndShow(std::move(settling)));
}

Routine CardMenuBase::WaitAndShow(std::function<bool()> settling) {
  while (settling() || Input::IsDown()) co_await NextFrame();
  // The card is read after the wait, so it is the one centred in the end, not the one centred at
  // the call.
  if (const Ref<CardInfo> card = CentredCard()) ShowIllustration(card);
}

Handle<Node> CardMenuBase::ShowEffect(const Handle<Node>& templ, Handle<Node>& made, const NodeLike& parent) {
  // The copy is made once and kept in the caller's handle; later calls move the same node to the
  // new parent. The transform is reset after the move, since it is relative to that parent.
  if (!made) made = Instantiate(templ, GetNode());
  made->SetParent(parent);
  ClientUtil::InitTransform(made);
  made->SetActive(true);
  return made;
}

// The card and the picture of the look chosen stand over the pop-up while it is open: the card one order above the
// pop-up's own, the picture one depth above it, both on the top layer; they go back where they were when it closes.
void CardMenuBase::OpenSkinPopup(const Ref<UserInfo>& player, const Handle<MenuCardViewer>& viewer) {
  if (!viewer) return;
  // Order and depth are noted before the pop-up loads, because its callback changes them and the
  // closing one needs the old values. A viewer without a panel counts as order 0.
  const int cardOrder = viewer->panel ? viewer->panel->sortingOrder : 0;
  const Handle<Panel> picture = illustrationRoot ? illustrationRoot->Get<Panel>() : nullptr;
  const int pictureDepth = picture ? picture->depth : 0;
  ClientUtil::LoadScene<CardSkinPopup>(
      "CardSkinPopup", BindWeak([this, player, viewer, cardOrder, picture, pictureDepth](Handle<CardSkinPopup> popup) {
        const Handle<Panel> sheet = popup->Get<Panel>();
        // A pop-up at order 20 puts the card at 21; one without a panel puts it at 1.
        viewer->SetSort("Top", cardOrder + (sheet ? sheet->sortingOrder + 1 : 1));
        if (picture) {
          picture->sortingLayer = "Top";
          picture->depth = (sheet ? sheet->depth : 0) + 1;
        }
        popup->Apply(
            player, viewer,
            [viewer, cardOrder, picture, pictureDepth] {
              // The viewer is tested again, as it may have gone while the pop-up was open. Order
              // and depth return to the noted values, while the layer is set to "Default" whatever
              // it was before.
              if (viewer) viewer->SetSort("Default", cardOrder);
              if (picture) {
                picture->sortingLayer = "Default";
                picture->depth = pictureDepth;
              }
            },
            this);
      }),
      this);
}
