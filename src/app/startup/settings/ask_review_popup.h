#pragma once

#include "ui/framework/boxes/show_box.h"
#include "ui/framework/scene_popup_controller.h"

class SimpleCharAnimator;
struct UserInfo;

// "AskReview": asks for a review in the store, and pays for the first visit there.
class AskReviewPopup : public ScenePopupController, public IAskReviewPopup {
 public:
  Handle<SimpleCharAnimator> character;

  void Init(const Ref<UserInfo>& player, const std::string& charName) override;
  void OpenMarketPage();

 protected:
  void OnCreate() override;

 private:
  Ref<UserInfo> user;
};
