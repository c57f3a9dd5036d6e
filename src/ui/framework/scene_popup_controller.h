#pragma once

#include "ui/framework/popup.h"

class AudioClip;
class Panel;
class UISkinBase;

// The base of every screen: the one component of its scene through which the rest of the game knows it.
// ClientUtil::LoadScene opens it; Close unloads its scene. An override calls the base, as a rule.
//
// A closed screen lives on without its nodes for as long as a callback or a child holds it: its fields can be read and
// it still passes messages on. A late reply tests `sceneClosed` before it touches a widget.
class ScenePopupController : public Component, public IPopup, public IPopupMsgListener {
 public:
  static constexpr int kUnchanged = std::numeric_limits<int>::min();  // for a sorting order, depth or layer
  static inline EPopupMsg lastMsg = EPopupMsg::__UpStream__;

  Ref<AudioClip> openSound;
  Ref<AudioClip> closeSound;
  Ref<IPopupMsgListener> father;  // who opened it; the hub has none
  bool customClose = false;       // it shows a close button of its own
  bool mayOpenBehind = false;     // spares it BringToFront

  // The range of its panels, from Open on.
  int minSortOrder = 0;
  int maxSortOrder = 0;
  int minDepth = 0;
  int maxDepth = 0;

  bool sceneClosed = false;
  Callback CloseCallback;

  void Open(const PopupListener& listener) override;
  // Leaves the screens that it opened as they are, and a second call tells everyone a second time.
  void Close() override;
  void ReqClose() override { Close(); }
  bool HaveOwnClose() override { return customClose; }
  bool CanClose() override { return true; }
  std::string GetName() final;  // of its scene

  // Keeps the list of open screens and passes on all but the notices.
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
  void StackingRequest(const Ref<IPopup>& popup, const Ref<RequestData>& req) override;
  // Its own messages and requests. Send starts at its own OnMessage.
  void Send(EPopupMsg msg, const List<Value>& param = {}) { OnMessage(this, msg, param); }
  void SendToFather(EPopupMsg msg, const List<Value>& param = {});
  void Request(const Ref<RequestData>& req) { StackingRequest(this, req); }
  void Toast(const std::string& text) { Send(EPopupMsg::RequireToastMsg, {text}); }

  // The open screens and pop-ups below it, grandchildren too, oldest first. The list is live.
  List<Handle<IPopup>>& GetPopups();
  Ref<IPopup> GetTop();  // the last of those, or itself

  // These shift all its panels alike, so that the lowest gets the value. The figures it holds, which sort themselves
  // among the panels, move with its panels' orders.
  virtual void SetSort(int sortOrder);
  virtual void SetDepth(int depth);
  virtual void SetSortingLayer(const std::string& layerName);
  void ApplySceneSortAndDepth(const std::string& layerName, int sortOrder, int depth, int layer);
  // Raises it, if need be, above all screens that were opened before it. The loader does so last.
  void BringToFront();
  // Above the front figure of the screens behind, unless that figure stands on a layer below `endLayer`, the least
  // layer its panels are to end on.
  void RaiseOverDrawersBehind(int endLayer = -1);
  void KeepDrawersOver();
  int GetMaxDepth() const;
  // How far SetSort has moved its orders since it was loaded, and that of the screen the node is on (0 off screens).
  int SortRaise() const { return sortRaise; }
  static int SortRaiseAt(const Node& node);
  // Panels made under it after a raise, such as those of a row or a monster, are raised alike and move with it on.
  void TakeIn(const Handle<Node>& made);
  const List<Handle<Panel>>& GetPanels() const { return panels; }
  // A drawer of the hub's, drawn under every screen, that is pulled out while screens stand open over the hub comes in
  // front of them until it is pushed back in; a screen brought to the front meanwhile comes in front of the drawer.
  static void PullInFront(const Handle<Panel>& drawer);
  // One placed over a screen stands in front of that screen, also when it is raised, and behind every screen opened
  // after it, until it is pushed back in.
  static void PullInFrontOf(const Handle<Panel>& drawer, const Handle<ScenePopupController>& screen);
  static void PushBack(const Handle<Panel>& drawer);

  virtual void ApplyUISkin(int skinID);

  void OnLoaded() override;

 protected:
  // The screens that fill the whole view: the battle and the card and rune books.
  static bool IsFullScreen(const std::string& sceneName);
  // Whether the screen opened over it by that scene name covers it: it then hides while that screen is open and shows
  // again once it closes, with `OnUncovered`. No screen covers it unless it says so.
  virtual bool CoveredBy(const std::string& sceneName) { return false; }
  virtual void OnUncovered() {}

  List<Handle<UISkinBase>> skinItems;
  List<Handle<Panel>> panels;

 private:
  void GatherPanels();
  void TakeInCopies();

  List<Handle<IPopup>> popups;
  std::string sceneName;
  int sortRaise = 0;
};
