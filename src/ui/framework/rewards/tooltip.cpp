#include "ui/framework/rewards/tooltip.h"

#include "core/services/node_util.h"
#include "data/master/master_records.h"
#include "data/master/record_helpers.h"
#include "data/player/user_info.h"
#include "platform/render/screen.h"
#include "platform/scene/resources.h"
#include "platform/widgets/scroll_view.h"
#include "ui/framework/app_services.h"
#include "ui/framework/motion/followers.h"

namespace {

constexpr int kOrderAbovePanel = 10000;
constexpr int kSummarySkillLevel = 10;
constexpr float kScreenMargin = 8;
constexpr float kMovedSquared = 1e-10f;

// A finished text passes through here too, and its braces are not placeholders.
std::string FillTooltip(const std::string& keyOrText, float first, float second) {
  return Localization::Exists(keyOrText) ? FormatLocal(keyOrText, first, second) : keyOrText;
}

}  // namespace

bool TooltipBtn::IsShowing() const { return box && box->IsActive(); }

void TooltipBtn::SetDesc(std::string text) {
  descTextOverride = true;
  TOOLTIP_STRING = "InCode";
  desc = std::move(text);
}

void TooltipBtn::Apply(const Ref<MasterCard>& card) {
  List<std::string> skills;
  for (Ref<MasterSkill> skill : card->GetSkills()) {
    if (skill->ID > 0) skills.Add(Format("{0} : {1}", skill->GetName(), skill->GetDesc(kSummarySkillLevel)));
  }
  const std::string job = GetLocalStr("SCNDT_" + (card->Job == "Wild" ? "Wild_Job" : card->Job));
  const std::string element = GetLocalStr("SCNDT_" + (card->Element == "Wild" ? "Wild_Element" : card->Element));
  descTextOverride = false;
  TOOLTIP_STRING =
      Format("[{0}]{1} ({2}, {3}, {4})[-]\n\n[{5}]\n{6}", GetTierColorHTML(card->Tier), card->GetName(),
             card->GetTierString(), job, element, GetLocalStr("LABEL_SKILL_COUNT"), Text::Join(skills, "\n"));
}

void TooltipBtn::GetParam() {
  if (param == Param::FriendPoint) param1 = static_cast<float>(AppServices::CurrentUser()->FriendPoint);
  if (param == Param::ReqDiaCntToBox) param1 = static_cast<float>(MasterTable::Const()->ReqDiaCntToBox);
}

void TooltipBtn::OnPress(bool down) {
  if (!IsEnabled()) return;
  pivot = {static_cast<float>(x) - 1, static_cast<float>(y) - 1};  // each of -1, 0 or 1
  if (!down) return HideBox();
  if (box || TOOLTIP_STRING.empty()) return;
  GetParam();
  if (!descTextOverride) desc = FillTooltip(TOOLTIP_STRING, param1, param2);

  box = Resources::Spawn("Tooltip", this)->Get<UserTooltip>();
  const int layer = GetNode()->Layer();
  if (Text::Contains(Layers::NameOf(layer), "WorldMap")) box->GetNode()->SetLayerWithChildren(layer);
  if (const Handle<Panel> panel = GetInParents<Panel>()) {
    box->root->sortingLayer = overrideSortingLayerName.empty() ? panel->sortingLayer : overrideSortingLayerName;
    box->root->sortingOrder = panel->sortingOrder + kOrderAbovePanel;
    box->root->depth = panel->depth + 1;
  }
  box->Show(this);
}

void TooltipBtn::OnFrame() {
  if (box) box->Show(this);
}

void TooltipBtn::HideBox() {
  if (box) box->DestroyTooltip();
  box = nullptr;
}

void UserTooltip::Show(const Handle<TooltipBtn>& button) {
  desc->fontSize = std::max(static_cast<float>(button->fontSize), desc->minFontSize);
  desc->maxWidth = button->descWidth > 0 ? static_cast<float>(button->descWidth) : 0;  // 0: no limit
  if (desc->GetText() != button->desc) desc->SetText(button->desc);
  bountInPanel = button->bountInPanel;
  if (button->bountTargetPanel) bountTargetPanel = button->bountTargetPanel;
  Attach(*button);
  Place(*button);
  if (IsActive()) return;
  SetActive(true);
  if (bountTargetPanel) bountTargetPanel->SetActive(true);
  root->SetAlpha(0);
  StartRoutine(UpdateBound());
}

void UserTooltip::Attach(const TooltipBtn& button) {
  const Handle<ScrollView> view = button.GetInParents<ScrollView>();
  if (!view || follower) return;
  bountTargetPanel = button.GetInParents<Panel>();
  // Far off until the follow brings it to the widget after this frame's updates; the box shows only after that.
  follower = Node::Create("TooltipFollower", view->GetNode()->Parent());
  ClientUtil::InitTransform(follower);
  follower->SetLocalPosition({0, 10000, 0});
  const Handle<PositionFollow> follow = follower->Add<PositionFollow>();
  follow->target = button.GetNode();
  follow->damping = 0;
  GetNode()->SetParent(follower);
}

void UserTooltip::Place(const TooltipBtn& button) {
  // The box grows with what it hangs under but never shrinks below the screen's own size, so that its text keeps
  // DESIGN's floor under a widget scaled down; it stays upright under a mirrored one. Sizes are in screen units.
  const Handle<UIRoot> screen = GetInParents<UIRoot>();
  const Vec3 parentScale = GetNode()->Parent()->WorldScale();
  const Vec3 unit = screen ? screen->GetNode()->WorldScale() : button.GetNode()->WorldScale();
  if (parentScale.x == 0 || parentScale.y == 0) return;
  const Vec2 toParent{unit.x / parentScale.x, unit.y / parentScale.y};
  const auto atLeastOne = [](float scale) { return std::abs(scale) > 1 ? scale : std::copysign(1.0f, scale); };
  const Vec2 own{atLeastOne(toParent.x), atLeastOne(toParent.y)};
  GetNode()->SetLocalScale(Vec3::From(own, 1));
  const Vec2 grown{std::abs(own.x / toParent.x), std::abs(own.y / toParent.y)};  // the box's units on the screen

  const Vec2 shown{button.GetNode()->WorldScale().x / unit.x, button.GetNode()->WorldScale().y / unit.y};
  const Handle<Widget> widget = button.Get<Widget>();
  const Vec2 size = widget ? widget->Size() * Vec2{std::abs(shown.x), std::abs(shown.y)} : Vec2{};
  Vec2 side = button.pivot;
  if (screen && button.isVertical) {
    // Kept inside the screen (below), a box without room on its side would cover what it explains: it takes the
    // other side.
    const float y = screen->GetNode()->ToLocal(button.GetNode()->WorldPosition()).y;
    const float reach = size.y / 2 + (desc->Height() + border.y + margin.y) * grown.y;
    if (side.y * y > 0 && std::abs(y) + reach > screen->Height() / 2) side.y = -side.y;
  }
  Vec2 place = side * (size + (desc->Size() + border + margin) * grown) * 0.5f;
  if (widget) place += widget->LocalRect().Center() * shown;
  // On the other axis the box lines up with the widget's opposite edge.
  if (button.isVertical) {
    place.x -= side.x * (size.x + margin.x * grown.x / 2);
  } else {
    place.y -= side.y * (size.y + margin.y * grown.y / 2);
  }
  GetNode()->SetLocalPosition(Vec3::From(place * toParent));
  bound->SetSize(desc->Size() + border);
}

void UserTooltip::ConstrainWithinPanel() {
  bound->GetNode()->SetLocalPosition({});
  if (bountInPanel && bountTargetPanel) bountTargetPanel->KeepInside(bound);
  // Whatever the panel, the box stays on the screen: its words past the screen's edge could not be read.
  if (const Handle<UIRoot> screen = GetInParents<UIRoot>()) screen->KeepInside(bound, kScreenMargin);
}

Routine UserTooltip::UpdateBound() {
  co_await EndOfFrame();
  ConstrainWithinPanel();
  root->SetAlpha(1);
  if (!follower) co_return;
  Vec3 seen = follower->WorldPosition();
  while (follower) {
    co_await NextFrame();
    co_await EndOfFrame();
    if (!follower) co_return;
    const Vec3 now = follower->WorldPosition();
    const Vec3 step = now - seen;
    if (step.x * step.x + step.y * step.y + step.z * step.z < kMovedSquared) continue;
    seen = now;
    ConstrainWithinPanel();
  }
}

void UserTooltip::DestroyTooltip() { Destroy(follower ? follower : GetNode()); }
