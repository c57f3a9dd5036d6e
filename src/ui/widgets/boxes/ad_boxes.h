#pragma once

#include "ui/framework/boxes/noti_popup_view.h"
#include "ui/framework/popup_controller.h"

class Picture;

// Three ways to go on after a defeat: the template "Boxes/AskAds". Closing it is up to the actions.
class AskAdsBox : public PopupController {
 public:
  Handle<Node> showAdBtn;
  Handle<Node> doubleMemberBtn;

  void Apply(Callback ads, Callback noAds, Callback skipAds);
  void OnAds();
  void OnNoAds();
  void OnSkipAds();

 protected:
  void OnDestroy() override;

 private:
  Callback onAds;
  Callback onNoAds;
  Callback onSkipAds;
};

// Asks whether the player wants to watch an ad.
class AdSuggestPopup : public ScenePopupController {
 public:
  Handle<Label> desc;

  void Apply(const std::string& text);
  void Apply(const std::string& text, Callback yes, Callback no);
  void OnYesClicked() { Answer(true); }
  void OnNoClicked() { Answer(false); }

 private:
  void Answer(bool yes);

  Callback yesAction;
  Callback noAction;
};

// A message with the picture of what was bought, whose name is the extra data.
class BuySuccessPopup : public NotiPopupView {
 public:
  Handle<Picture> itemImg;

  using NotiPopupView::SetData;
  void SetData(const std::optional<std::string>& text, Callback yesAct = {}, Callback noAct = {},
               const Value& extraData = {}) override;
};
