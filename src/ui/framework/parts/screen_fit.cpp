/*
 * Adapts widgets, a camera and the render settings to the device, and picks which children show by
 * language or partner. The fitters share one path: OnFrame compares the screen with the one last
 * fitted, stores the new values and calls the subclass's Fit. Fit can run many times, so it starts
 * from unfitted values.
 */
#include "ui/framework/parts/screen_fit.h"

#include "core/local_text.h"
#include "platform/device/preferences.h"
#include "platform/render/camera.h"
#include "platform/render/screen.h"
#include "platform/scene/engine.h"
#include "platform/widgets/label.h"

namespace {

constexpr float kPlainAspect = 56;
constexpr int kFrameRate = 60;

// Whole hundredths, rounded down: 1080 x 2340 gives 46, and an elongation of 56/46, about 1.22.
// The minimum of 1 keeps that division from a zero.
float AspectNumber(Vec2 size) { return std::max(std::floor(size.x / size.y * 100), 1.0f); }

// 1 unless the screen is long.
float Elongation(Vec2 size) { return std::max(1.0f, kPlainAspect / AspectNumber(size)); }

void ShowOnlyChild(const Node& parent, const Handle<Node>& shown) {
  for (const Handle<Node>& child : parent.Children()) child->SetActive(child == shown);
}

}  // namespace

void ScreenFitter::OnFrame() {
  if (fittedSize == Screen::Size() && fittedSafeArea == Screen::SafeArea()) return;
  fittedSize = Screen::Size();
  fittedSafeArea = Screen::SafeArea();
  Fit();
}

void SafeScreenArea::Fit() {
  constexpr float kHighestLift = 50;

  Widget& widget = *Get<Widget>();
  // Both offsets go back to 0 first, so that the height is measured in full and not as the last
  // fit left it.
  widget.anchors.top.absolute = widget.anchors.bottom.absolute = 0;
  widget.UpdateLayout();

  const float height = widget.Height();
  const Rect safe = Screen::SafeArea();
  const float lift = std::max(safe.Bottom() / Screen::Height() * height, (Elongation(safe.Size()) - 1) / 2 * height);
  widget.anchors.top.absolute = std::ceil((safe.Top() / Screen::Height() - 1) * height);
  widget.anchors.bottom.absolute = std::ceil(std::min(kHighestLift, lift));
  widget.UpdateLayout();
}

float AdjustCameraZ::GetHeightScale(bool safeArea) {
  return std::max(safeArea ? Screen::Height() / Screen::SafeArea().height : 1, Elongation(Screen::Size()));
}

void AdjustCameraZ::OnCreate() {
  // Read before the base class runs the first Fit, which moves the node and scales from this
  // value.
  originPos = GetNode()->LocalPosition();
  ScreenFitter::OnCreate();
}

void AdjustTopAnchor::Fit() {
  // With the default factors an aspect of 46 gives (1 - 46/56) * -180, about -32; the max below
  // stops the drop at 40.
  const float gap = (1 - 1 / AdjustCameraZ::GetHeightScale(false)) * topGapRatioFactor;
  if (const Handle<Widget> widget = Get<Widget>()) widget->anchors.top.absolute = std::trunc(std::max(topGapMax, gap));
}

void CheckLongDisplay::OnCreate() { SetActive(AspectNumber(Screen::Size()) < kPlainAspect); }

void ResolutionChanger::Apply() {
  Engine::Current().SetTargetFrameRate(kFrameRate);
  // Settings 0 to 2 pick from the list; the default 3 lies past its end and gives full scale.
  Screen::SetRenderScale(List<float>{0.25f, 0.5f, 0.75f}.GetOr(Preferences::GetInt("PERFORMANCE_SETTING", 3), 1));
}

void ResolutionChanger::OnAppFocus(bool focused) {
  if (focused) Engine::Current().SetTargetFrameRate(kFrameRate);
}

void ResolutionItem::OnCreate() {
  text->SetText(textFormat.empty() ? Format("{0} x {1}", width, height)
                                   : ClientUtil::GetLocalStr(textFormat, false, width, height, windowScale));
}

void ShowCurLanguageObject::OnFrame() {
  if (shownLanguage == Localization::Language()) return;
  shownLanguage = Localization::Language();
  const Node& node = *GetNode();
  Handle<Node> best = node.Find(shownLanguage);
  if (!best && shownLanguage == "ChineseSimplified") best = node.Find("ChineseTraditional");
  // With no English child either, the handle is empty and no child is shown.
  ShowOnlyChild(node, best ? best : node.Find("English"));
}

void CollaboTitle::OnCreate() {
  const std::string partner = Preferences::GetString("CollaboTitle");
  if (!partner.empty()) ShowOnlyChild(*BIRoot, BIRoot->Find(partner));
  SetActive(!partner.empty());
}

void CollaboTitleX::OnCreate() { SetActive(Preferences::GetString("CollaboTitleX") == "true"); }
