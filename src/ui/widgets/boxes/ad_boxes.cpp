/*
 * Shows three popups and runs the action stored for the button that is pressed. The actions must
 * be handed over before a button can do anything, and an empty one is skipped. Two of the popups
 * differ in how they end: the one with three ways leaves closing to its actions, while the yes/no
 * one closes itself.
 */
#include "ui/widgets/boxes/ad_boxes.h"

#include "ui/framework/screen.h"

namespace {

// By value, as an action may replace itself.
void Run(Callback action) {
  if (action) action();
}

}  // namespace

void AskAdsBox::Apply(Callback ads, Callback noAds, Callback skipAds) {
  onAds = std::move(ads);
  onNoAds = std::move(noAds);
  onSkipAds = std::move(skipAds);
  showAdBtn->SetActive(true);
  doubleMemberBtn->SetActive(false);
}

void AskAdsBox::OnAds() { Run(onAds); }
void AskAdsBox::OnNoAds() { Run(onNoAds); }
void AskAdsBox::OnSkipAds() { Run(onSkipAds); }

void AskAdsBox::OnDestroy() {
  PopupController::OnDestroy();
  onAds = onNoAds = onSkipAds = nullptr;
}

void AdSuggestPopup::Apply(const std::string& text) { desc->SetText(text); }

void AdSuggestPopup::Apply(const std::string& text, Callback yes, Callback no) {
  Apply(text);
  yesAction = std::move(yes);
  noAction = std::move(no);
}

void AdSuggestPopup::Answer(bool yes) {
  // The answer is sent before the action runs, and Close comes last.
  SendToFather(EPopupMsg::YesNoResponse, {yes});
  Run(yes ? yesAction : noAction);
  Close();
}

void BuySuccessPopup::SetData(const std::optional<std::string>& text, Callback yesAct, Callback noAct,
                              const Value& extraData) {
  // "potion3" loads "potion"; without extra data the name stays empty and the picture is hidden.
  std::string image = extraData.IsNone() ? "" : ToText(extraData);
  // The sizes of a product are numbered, and share one picture.
  if (!image.empty() && image.back() >= '0' && image.back() <= '9') image.pop_back();
  ClientUtil::LoadTexture(image, itemImg);
  itemImg->SetActive(!image.empty());
  NotiPopupView::SetData(text, std::move(yesAct), std::move(noAct), extraData);
}
