#pragma once

#include "ui/framework/scene_popup_controller.h"

class Button;
class Label;
struct UserInfo;

// One page behind a tab of the social menu. Its upward messages go through the menu to the hub; the downward ones
// stop here.
class SocialMenuPage : public Component, public IPopupMsgListener {
 public:
  Handle<ScenePopupController> father;  // [optional] the menu, from Init on
  Ref<UserInfo> user;

  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
  void StackingRequest(const Ref<IPopup>& sender, const Ref<RequestData>& req) override;
  virtual void Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& menu);
  virtual void OnOpen() = 0;
  virtual void Apply(const Ref<UserInfo>& player) = 0;

 protected:
  void Send(EPopupMsg msg, const List<Value>& param = {}) { OnMessage(nullptr, msg, param); }
  void Toast(const std::string& text) { Send(EPopupMsg::RequireToastMsg, {text}); }
};

// The social screen: the news feed, the friend list and the mail box behind three tabs, with the friend counter and
// the mail badge.
class SocialMenu : public ScenePopupController {
 public:
  List<Handle<Button>> tabBtns;
  List<Handle<Node>> tabActivated;  // each tab's highlighted form, shown in place of its button while chosen
  List<Handle<SocialMenuPage>> tabPages;
  List<Handle<Node>> tabNotiRoot;  // each tab's badge holder, kept on whichever of button and form is shown
  Handle<Node> newsFeedNoti;       // [optional]
  Handle<Node> mailNoti;           // [optional]
  Handle<Label> friendCnt;         // [optional]
  Handle<Node> tabBtnsParent;
  Ref<UserInfo> user;
  Handle<ScenePopupController> mainMenu;  // [optional] none when a notice opened it

  void Init(const Ref<UserInfo>& player, int firstTab, const Handle<ScenePopupController>& hub);
  void SelectTab(int index);  // bound to the tab buttons; an index that names none chooses no tab
  template <class Page>
  Handle<Page> GetPage() const {
    for (const Handle<SocialMenuPage>& page : tabPages) {
      if (page.template Is<Page>()) return page.template As<Page>();
    }
    return {};
  }

  void Open(const PopupListener& listener) override;
  void Close() override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
  void UpdateFriendCount();

 protected:
  void OnFrame() override;

 private:
  void UpdateMailNoti();
  int selected = -1;
};
