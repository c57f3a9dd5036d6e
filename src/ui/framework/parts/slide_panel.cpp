#include "ui/framework/parts/slide_panel.h"

#include <algorithm>

#include "core/services/sound_manager.h"
#include "data/player/user_info.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/panel.h"

namespace {

constexpr float kHiddenButtonX = -90;
constexpr float kButtonSeconds = 0.2f;
constexpr float kSmallestTouch = 44;  // no finger has to find less of a tab than this on screen

}  // namespace

void SlidePanel::OnCreate() {
  if (slide) {
    if (const Handle<Widget> widget = slide->Get<Widget>()) widget->UpdateLayout();
    oriPos = slide->LocalPosition();
  }
  if (panel) panel->SetActive(false);
}

void SlidePanel::Open() {
  Tween::CancelMoves(slide);
  opened ? DragEnd() : void(Show(true));
}

void SlidePanel::Close() {
  Tween::CancelMoves(slide);
  opened ? void(Show(false)) : DragEnd();
}

void SlidePanel::ShowPanel() {
  if (panel->IsActive()) return;
  panel->SetActive(true);
  onShowPanel();
}

bool SlidePanel::Show(bool open) {
  if (open) ShowPanel();
  if (open == opened) {
    if (panel->IsActive()) DragEnd();
    return false;
  }
  open ? onOpen() : onClose();
  opened = open;
  Glide().OnComplete(BindWeak(&SlidePanel::OnTweenComplete));
  if (const Ref<AudioClip>& sound = open ? openSound : closeSound) SoundManager::Instance()->PlaySfx(sound);
  return true;
}

Tween SlidePanel::Glide() {
  Tween::CancelMoves(slide);
  return Tween::Move(slide, GetTargetPos(opened), GetTweenTime(opened)).Unscaled();
}

void SlidePanel::OnTweenComplete() {
  if (opened) return;
  panel->SetActive(false);
  onHidePanel();
  onClosed();
}

void SlidePanel::Drag(float delta) {
  Tween::CancelMoves(slide);
  if (!opened) ShowPanel();
  Vec2 position = slide->LocalPosition().XY();
  float& moved = isVertical ? position.y : position.x;
  moved = std::clamp(moved + delta, std::min(openPos, Along(oriPos)), std::max(openPos, Along(oriPos)));
  slide->SetLocalPosition(Vec3::From(position));
}

void SlidePanel::DragEnd() {
  Tween::CancelMoves(slide);
  if (opened || panel->IsActive()) Glide().OnComplete(BindWeak(&SlidePanel::OnTweenComplete));
}

void SlidePanel::JustDragEnd() { Glide(); }

Vec3 SlidePanel::GetTargetPos(bool open) const {
  Vec3 position = oriPos;
  if (open) (isVertical ? position.y : position.x) = openPos;
  return position;
}

float SlidePanel::GetTweenTime(bool open) const {
  const float travel = openPos - Along(oriPos);
  return travel == 0 ? 0 : std::abs(slideTime * Along(GetTargetPos(open) - slide->LocalPosition()) / travel);
}

void SlidePanelMenu::Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& screen) {
  user = player;
  father = screen;
  // The drawer stands under every screen, yet its tab is there over a screen that leaves the hub's left edge free,
  // such as the map's chapter list: pulled out there, it comes in front of the screens until it is pushed back in.
  if (slider && !std::exchange(drawerFollowsTheScreens, true)) {
    slider->onShowPanel.Add([weak = Handle<SlidePanel>(slider)] {
      if (weak) ScenePopupController::PullInFront(weak->GetInParents<Panel>());
    });
    slider->onHidePanel.Add([weak = Handle<SlidePanel>(slider)] {
      if (weak) ScenePopupController::PushBack(weak->GetInParents<Panel>());
    });
  }
  miniNoti->SetActive(false);
  PassTouchesToTheButton();
  UpdateBtnSize(true);
  menuBtn->GetNode()->SetLocalPosition({kHiddenButtonX, 0, 0});
}

void SlidePanelMenu::ShowButton(bool show) {
  show = show && !user->Nickname.empty();
  show ? menuBtn->SetActive(true) : slider->Close();
  menuBtn->SetInteractable(show);
  Tween::CancelMoves(menuBtn);
  Tween::MoveX(menuBtn, show ? 0 : kHiddenButtonX, kButtonSeconds).Eased(Ease::OutSine).Delay(show ? 0 : 0.1f);
}

void SlidePanelMenu::SetMenuMode(bool simple) {
  isSimpleMode = simple;
  noti->SetActive(false);
  miniNoti->SetActive(false);
  slider->openPos = simple ? 20 : 0;
  leftWidget->anchors.left.absolute = simple ? -22 : 0;
  colliderWidth = simple ? 60 : 40;
  PlaceTouchArea();
  PlaceBtnContent(btnRatio);
  if (isActiveNoti) targetNoti()->SetActive(true);
}

void SlidePanelMenu::UpdateBtnSize(bool immediately) {
  const auto showProgress = [this](float progress) { SetBtnSize(inBattleScene ? 1 - progress : progress); };
  if (immediately) return showProgress(1);
  Tween::CancelAll(menuBtnImage);
  Tween::Number(menuBtnImage, 0, 1, kButtonSeconds, BindWeak(showProgress)).Eased(Ease::OutSine);
}

void SlidePanelMenu::SetBtnSize(float ratio) {
  const float width = std::trunc(MIN_BTN_WIDTH + (MAX_BTN_WIDTH - MIN_BTN_WIDTH) * ratio);
  menuBtnImage->SetWidth(width);
  PlaceBtnContent(ratio);
  noti->SetLocalPosition({6 * ratio, 0, 0});
  colliderWidth = width - 4;
  PlaceTouchArea();
}

// The touch area stands over the middle of the tab's plate, which is tied to the right of the button, and where the
// tab stands partly past the screen's edge it reaches on to the right until a finger finds enough of it.
void SlidePanelMenu::PlaceTouchArea() {
  const Handle<Widget> button = menuBtn->GetNode()->Get<Widget>();
  const float half = button ? button->Width() / 2 : 0;
  const float plateMiddle = menuBtnImage->anchors.right.used
                                ? half - menuBtnImage->anchors.right.absolute - menuBtnImage->Width() / 2
                                : menuBtnImage->GetNode()->LocalPosition().x;
  float left = plateMiddle - colliderWidth / 2;
  float right = plateMiddle + colliderWidth / 2;
  // The tab's root is tied to the screen's left edge; the narrow form moves it further out by leftWidget's offset.
  // What is missing of the shown part grows on both sides while the edge leaves room, and beyond that to the right.
  const Handle<Node> root = menuBtn->GetNode()->Parent();
  const Handle<Widget> rootWidget = root ? root->Get<Widget>() : Handle<Widget>();
  if (rootWidget && rootWidget->anchors.left.used) {
    const float screenEdge = -(rootWidget->anchors.left.absolute + leftWidget->anchors.left.absolute);
    const float missing = kSmallestTouch - (right - std::max(left, screenEdge));
    if (missing > 0) {
      const float leftwards = std::clamp(left - screenEdge, 0.0f, missing / 2);
      left -= leftwards;
      right += missing - leftwards;
    }
  }
  menuBtnCollider->SetWidth(right - left);
  menuBtnCollider->GetNode()->SetLocalX((left + right) / 2);
}

// The touch area takes the presses in the button's place: the button itself still answers them, as shown, sounded
// and refused while it is put away.
void SlidePanelMenu::PassTouchesToTheButton() {
  const Handle<Button> area = menuBtnCollider->GetNode()->Get<Button>();
  if (!area || std::exchange(touchesPassed, true)) return;
  area->pressScale = 1;
  area->sound.clear();
  area->onPress.Add([weak = Handle<Button>(menuBtn)] {
    if (weak) weak->OnPress(true);
  });
  area->onRelease.Add([weak = Handle<Button>(menuBtn)] {
    if (weak) weak->OnPress(false);
  });
  area->onClick.Add([weak = Handle<Button>(menuBtn)] {
    if (weak) weak->OnClick();
  });
}

// The narrow form moves the side column 22 to the left of the tabs' place, 6 from the screen's edge: of a tab's plate,
// whose right edge stood 56 from the edge, only its 34 on the right stay on screen. Its words would lose their first
// letters, and the picture alone stands in the middle of that part. A tab with no words is its picture: in the full
// form it stands in the plate's middle, and the plate is not left empty under it.
void SlidePanelMenu::PlaceBtnContent(float ratio) {
  constexpr float kNarrowShownWidth = 34;
  btnRatio = ratio;
  const bool pictureAlone = isSimpleMode && menuBtnIcon;
  menuBtnText->GetNode()->SetLocalPosition({3 * ratio, 0, 0});
  menuBtnText->GetNode()->SetActive(!pictureAlone);
  if (!menuBtnIcon) return;
  const float pictureHeight = menuBtnText->GetText().empty() ? 0 : 19;
  menuBtnIcon->GetNode()->SetLocalPosition(pictureAlone ? Vec3{(menuBtnImage->Width() - kNarrowShownWidth) / 2, 0, 0}
                                                        : Vec3{3 * ratio, pictureHeight, 0});
}

// A panel's depth is read as it is drawn: a hidden one is lowered as well, and drawn lower once it shows.
void SlidePanelMenu::LowerOtherPanels() {
  if (std::exchange(decOtherPanelDepth, true)) return;
  for (const Handle<Panel>& panel : otherPanel) {
    if (panel) --panel->depth;
  }
}

void SlidePanelMenu::OnClose() {
  if (!std::exchange(decOtherPanelDepth, false)) return;
  for (const Handle<Panel>& panel : otherPanel) {
    if (panel) ++panel->depth;
  }
}

void SlidePanelMenu::OnWillSaveScene() {
  if (slider) slider->SetActive(false);
}

void SlidePanelMenu::StackingRequest(const Ref<IPopup>& popup, const Ref<RequestData>& req) {
  father->StackingRequest(popup, req);
}

List<Handle<ScenePopupController>> SlidePanelMenu::OpenedScreens() const {
  List<Handle<ScenePopupController>> screens;
  if (!father) return screens;
  for (const Handle<IPopup>& popup : father->GetPopups()) {
    const Handle<ScenePopupController> screen = popup.As<ScenePopupController>();
    if (screen && screen->father.Get() == static_cast<const IPopupMsgListener*>(this)) screens.Add(screen);
  }
  return screens;
}
