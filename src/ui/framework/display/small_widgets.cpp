/*
 * Colours labels by resource, repeats a label's text in those below it, copies text to the
 * clipboard and sets a renderer's drawing order.
 */
#include "ui/framework/display/small_widgets.h"

#include "core/local_text.h"
#include "platform/device/desktop.h"
#include "ui/framework/app_services.h"

void ResourceTypeColor::Apply(const std::string& type) {
  const auto info = infos.Find([&](const Ref<ResourceTypeColorInfo>& each) { return each->Type == type; });
  // An unknown type leaves the label's colours as they were.
  if (!target || !info) return;
  target->color = info->color;
  target->applyGradient = info->applyGradient;
  target->gradientTop = info->gradientTop;
  target->gradientBottom = info->gradientBottom;
}

void LabelShadow::OnLateFrame() {
  // Compares every frame, so a text set from anywhere is picked up, but writes to the shadows only
  // after a change.
  if (const auto label = Get<Label>(); label && label->GetText() != copied_) CopyText();
}

void LabelShadow::CopyText() {
  const Handle<Label> label = Get<Label>();
  if (!label) return;
  copied_ = label->GetText();
  for (Handle<Label> shadow : GetAllInChildren<Label>()) {
    // The search can return the source label too, which needs no copy.
    if (shadow != label) shadow->SetText(copied_);
  }
}

void CopyToClipboard::OnClick() {
  Clipboard::SetText(Get<Label>()->GetText());
  AppServices::Get().Toast(ClientUtil::GetLocalStr("COPYED_TO_CLIPBOARD"));
}

void SetRendererSortingLayer::OnEnable() {
  const Handle<Renderer> renderer = Get<Renderer>();
  if (!renderer) return;
  renderer->sortingLayer = sortingLayerName;
  renderer->sortingOrder = sortingOrder;
}
