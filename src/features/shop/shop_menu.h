#pragma once

#include "ui/framework/scene_popup_controller.h"

class Label;
class ShopPage_Root;
struct UserInfo;

// The shop: one screen over the hub whose content is a tree of pages (see ShopPageBase). The pages' requests (wait
// box, toasts, store purchases and prices, a refresh of the player) go up through it to the hub.
class ShopMenu : public ScenePopupController {
 public:
  Handle<ShopPage_Root> pageRoot;
  Handle<Node> policyRoot;      // [optional]
  Handle<Node> policyButton;    // [optional]
  Handle<Node> policyButtonJP;  // [optional]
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
  void ShowRemainCash();
  // Follows a deep link: the tab names of the path, from the root's.
  void OnLink(const List<std::string>& path);
};
