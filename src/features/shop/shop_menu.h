#pragma once

#include "ui/framework/scene_popup_controller.h"

class Label;
class ShopPage_Root;
class UIListItemCardGrowthPass;
struct UserInfo;

// The shop: one screen over the hub whose content is a tree of pages (see ShopPageBase). The pages' requests (wait
// box, toasts, store purchases and prices, a refresh of the player) go up through it to the hub.
class ShopMenu : public ScenePopupController {
 public:
  Handle<ShopPage_Root> pageRoot;
  // The store's purchase policy that the law of some countries asks for, by the player's country.
  Handle<Node> policyRoot;      // [optional] the policy in short
  Handle<Node> policyButton;    // [optional] the withdrawal of a purchase, in full
  Handle<Node> policyButtonJP;  // [optional] the two texts of Japan's law
  Handle<Label> policyDesc;     // [optional]
  Ref<UserInfo> user;

  void Init(const Ref<UserInfo>& player);
  void UpdateUserInfo(const Ref<UserInfo>& player);
  void Open(const PopupListener& listener) override;
  void Close() override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
  // The extra currencies of the hub's top bar while the shop is open.
  static List<std::string> GetTabBarCurrencies() { return {"Mileage", "FriendPoint"}; }

  void Purchase(const std::string& marketItemId);
  void OpenChargingStation(const std::string& targetType);
  void OpenCashChargingStation();
  void ShowPolicyDetail();
  void ShowPolicyDetailJP1();  // the paid and free diamonds the player holds, and how they are spent
  void ShowPolicyDetailJP2();  // the seller's notice
  void ShowRemainCash();
  // Opens the growth pass of a row of the shop's list of passes.
  void ShowCardGrowthPass(const Handle<UIListItemCardGrowthPass>& item);
  // Follows a deep link: the tab names of the path, from the root's.
  void OnLink(const List<std::string>& path);
  void OnWillSaveScene();  // a scene is stored with the root's pages put away

 private:
  void ShowPolicyBox(const std::string& text, float fontSize, float width, float lineSpacing);
};
