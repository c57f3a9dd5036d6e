#pragma once

#include "ui/framework/scene_popup_controller.h"

class Button;
class Grid;
class Label;
class Widget;

// "PublisherPolicy": the consent that is asked once on a device, before the first login. A tick is checked while its
// node is active. Korean players are also asked about advertising messages.
class PublisherPolicy : public ScenePopupController {
 public:
  Handle<Node> all;
  Handle<Node> termAndPolicy;
  Handle<Node> privacyPolicy;
  Handle<Node> adDay;
  Handle<Node> adNight;
  Handle<Button> adNightBtn;
  Handle<Node> adDayRoot;
  Handle<Node> adNightRoot;
  Handle<Grid> grid;
  Handle<Widget> board;

  void Init(Callback agreed);
  bool CanClose() override { return false; }

  void StartGame();
  void ToggleAll() { SetAll(!all->IsActive()); }
  void ToggleAgree(const std::string& tickName);
  void OpenTermsAndPolicy() { OpenPolicy("TERMS_OF_SERVICE"); }
  void OpenPrivacyPolicy() { OpenPolicy("PRIVACY_POLICY"); }
  void OpenAdDay();
  void OpenAdNight();
  // A row's wording lights up while its button is held.
  void OnPressButton(const std::string& labelName);
  void OnReleaseButton(const std::string& labelName);

 private:
  void SetAll(bool checked);
  void UpdateNightButton();
  void OpenPolicy(const std::string& key);

  Callback onAgree;
  List<Handle<Node>> items;    // the ticks that `all` stands for
  Color oriColor{0, 0, 0, 0};  // the wording's colour, taken at the first press; clear until then
};
