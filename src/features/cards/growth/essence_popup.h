#pragma once

#include "platform/scene/node.h"
#include "ui/framework/scene_popup_controller.h"

class Button;
class CardMenu;
class Label;
class MenuCardViewer;
class Slider;
class Sprite;
class TooltipBtn;
struct MasterDust;
struct UserInfo;

// The effects of one kind of essence on the essence screen.
class DustEffectSet : public Component {
 public:
  std::string type;
  Handle<Node> standEffect;      // [optional]
  Handle<Node> feedReadyEffect;  // [optional]
  Handle<Node> feedEffect;       // [optional]
};

// Trades a hero's copies against essence, one way at a time: copies extracted for essence, or essence injected as
// copies, at the rates of the hero's essence row.
class EssencePopup : public ScenePopupController {
 public:
  Handle<Label> myHeroEssence;
  Handle<Label> newPlus;
  Handle<Slider> feedSlider;
  Handle<Slider> poopSlider;
  Handle<Node> feedBtn;
  Handle<Node> poopBtn;
  Handle<Node> poopReadyEffect;  // [optional]
  Handle<Node> poopEffect;       // [optional]
  Handle<Label> feedAmount;
  Handle<Label> poopAmount;
  Handle<Label> essenceName;
  Handle<Sprite> essenceIcon;
  Handle<TooltipBtn> tooltip;
  Handle<Node> blocker;
  List<Handle<DustEffectSet>> dustEffectList;  // [optional]
  Ref<AudioClip> sliderSound;

  Ref<MasterDust> dust;
  int userDustAmount = 0;
  int maxFeed = 0;
  int maxFeedUI = 1;
  int maxPoop = 0;
  int maxPoopUI = 1;
  int currFeed = 0;
  int currPoop = 0;
  Handle<CardMenu> cardMenu;  // [optional] until Apply
  Ref<UserInfo> user;
  Handle<MenuCardViewer> cardViewer;  // [optional] until Apply
  Callback onClose;                   // [no-reflect]
  double lastScrollSoundTime = -1;
  bool working = false;

  // A slider's position as a number of copies: to the nearest step, halves to even.
  static int StepOf(float value, int steps);

  void Apply(const Ref<UserInfo>& player, const Handle<MenuCardViewer>& viewer, Callback closed,
             const Handle<CardMenu>& menu);
  void OnFeedSlider();
  void OnPoopSlider();
  void OnFeedPlus();
  void OnFeedMinus();
  void OnPoopPlus();
  void OnPoopMinus();
  void OnConfirm();
  void Close() override;
  bool CanClose() override { return !working; }

 protected:
  void OnCreate() override;

 private:
  bool Lost();
  void UpdateUI();
  void PlaySliderSound();
  void Extract();
  void Inject();
  void Trade(const std::string& function, const std::string& amountKey, int amount, bool extract);
  bool settingSliders = false;
};
