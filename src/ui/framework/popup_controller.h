#pragma once

#include "ui/framework/popup.h"

class AudioClip;

// The base of a pop-up that is a part of some screen's scene, where it starts with active="false". It is shown and
// hidden by Open and Close alone, as often as needed, and takes part in the bus like a screen.
class PopupController : public Component, public IPopup, public IPopupMsgListener {
 public:
  Ref<AudioClip> openSound;
  Ref<AudioClip> closeSound;
  Ref<IPopupMsgListener> father;
  bool customClose = true;

  void Open(const PopupListener& listener) override;  // does nothing while open
  void Close() override;                              // nor this while closed
  void ReqClose() override { Close(); }
  bool CanClose() override { return true; }
  bool HaveOwnClose() override { return customClose; }
  std::string GetName() override { return name_; }  // of its node
  bool IsOpen() const { return isOpen; }
  // Takes it from sight and leaves it open, as the end of a match does with the choices it cut short.
  void HideOpen();

  // Passes everything on, notices too.
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
  void StackingRequest(const Ref<IPopup>& popup, const Ref<RequestData>& req) override;
  void Send(EPopupMsg msg, const List<Value>& param = {}) { OnMessage(this, msg, param); }

  void OnLoaded() override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnAppQuit() override { quitting = true; }

  bool isOpen = false;

 private:
  bool opening = false;
  bool closing = false;
  bool quitting = false;
  std::string name_;
};
