#pragma once

#include "platform/scene/signal.h"
#include "platform/scene/tween.h"
#include "ui/framework/scene_popup_controller.h"

class Button;
class Label;
class Widget;
struct UserInfo;

// A drawer that slides along one axis, by itself or under the finger. It moves on unscaled time.
class SlidePanel : public Component {
 public:
  Signal<> onShowPanel;
  Signal<> onHidePanel;
  Signal<> onOpen;
  Signal<> onClose;
  Signal<> onClosed;   // when it has come to rest
  Handle<Node> slide;  // what moves; it starts closed
  Handle<Node> panel;  // shown while the drawer is out
  bool isVertical = false;
  float openPos = 0;
  float slideTime = 0.175f;  // for the whole way
  Ref<AudioClip> openSound;
  Ref<AudioClip> closeSound;

  void Open();
  void Close();
  void Toggle() { opened ? Close() : Open(); }
  bool IsOpen() const { return opened; }
  bool Show(bool open);  // false when it already was so

  // A drag decides nothing: at its end call Open, Close or DragEnd, which glides back.
  virtual void Drag(float delta);
  virtual void DragEnd();
  void JustDragEnd();  // glides back and leaves `panel` as it is

  Vec3 GetTargetPos(bool open) const;
  float GetTweenTime(bool open) const;

 protected:
  void OnCreate() override;

  Vec3 oriPos;
  bool opened = false;

 private:
  float Along(Vec3 position) const { return isVertical ? position.y : position.x; }
  void ShowPanel();
  Tween Glide();
  void OnTweenComplete();
};

// The base of the hub's side menus: a drawer with a button on the left edge, a badge and a narrow form.
class SlidePanelMenu : public Component, public IPopupMsgListener, public IEventListener {
 public:
  static constexpr int MIN_BTN_WIDTH = 44;
  static constexpr int MAX_BTN_WIDTH = 50;

  Handle<SlidePanel> slider;
  Handle<Button> menuBtn;
  Handle<Widget> menuBtnImage;
  Handle<Label> menuBtnText;
  Handle<Widget> menuBtnIcon;  // [optional] the tab's picture, above its words; the narrow form shows it alone
  Handle<Widget>
      menuBtnCollider;  // the part of the button that is touched: a button of its own that passes its presses on
  Handle<Widget> leftWidget;
  Handle<Label> notiNum;  // [optional]
  Handle<Node> noti;
  Handle<Node> miniNoti;
  List<Handle<Panel>> otherPanel;  // drawn one step lower while the menu is open
  bool inBattleScene = false;
  // Set in the layout of a drawer with no close of its own whose lower left corner is free: the hub's back button
  // stands there while it is out, and puts it away.
  bool hubBackOver = false;

  virtual void Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& screen);
  // An opening menu lowers the other panels once, however often it opens before it closes; closing raises them again.
  void LowerOtherPanels();
  virtual void OnClose();
  virtual void OnWillSaveScene();      // a scene is stored with its drawer put away
  virtual void ShowButton(bool show);  // never for a player without a name
  virtual void SetInBattleScene(bool isIn) {}
  void StackingRequest(const Ref<IPopup>& popup, const Ref<RequestData>& req) override;
  void OnEvent(const std::string& evt, int64_t customValue, int64_t addCount, const std::string& condition) override {}

  void SetMenuMode(bool simple);
  void UpdateBtnSize(bool immediately);
  void SetBtnSize(float ratio);
  void PlaceBtnContent(float ratio);
  void PlaceTouchArea();
  Handle<Node> targetNoti() const { return isSimpleMode ? miniNoti : noti; }
  // The screens open over the hub that this menu opened, from the hub's own list of them; a screen opened over one
  // of those is there while that one is.
  List<Handle<ScenePopupController>> OpenedScreens() const;
  bool ExistPopup() const { return !OpenedScreens().Empty(); }
  const Ref<UserInfo>& User() const { return user; }

 protected:
  Ref<UserInfo> user;
  Handle<ScenePopupController> father;
  bool decOtherPanelDepth = false;
  bool isActiveNoti = false;
  bool isSimpleMode = false;
  bool drawerFollowsTheScreens = false;  // its drawer's panel is pulled in front of the open screens with it
  float btnRatio = 1;
  float colliderWidth = 46;  // as the tab's form sizes it, before the screen's edge is taken into account

 private:
  void PassTouchesToTheButton();
  bool touchesPassed = false;
};
