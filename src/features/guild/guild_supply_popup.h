#pragma once

#include "features/guild/guild_sub_menu.h"
#include "ui/framework/lists/ui_list.h"

class Button;
class ItemBox;
class Label;
class TooltipBtn;
class UIList;
struct MasterGuildSupply;

// A supply package: its reward, or the package's icon for several, and its price in guild money.
class UIListItemGuildSupplyItem : public UIListItem<Ref<MasterGuildSupply>> {
 public:
  Handle<ItemBox> item;
  Handle<Label> price;
  Handle<Node> selected;  // [optional] the package on show has none
  Handle<Node> sending;
  Handle<Node> disable;
  Handle<Button> button;       // [optional]
  Handle<TooltipBtn> tooltip;  // [optional]

  void Apply(const Ref<MasterGuildSupply>& package) override;
  void OnClick();
};

// The supply's three-day periods, counted from the first day of 1970 on the server's clock.
namespace GuildSupplyPeriod {
constexpr int kDays = 3;
int Index(DateTime now);
DateTime NextStart(DateTime now);
}  // namespace GuildSupplyPeriod

// "GuildSupplyPopup": the package of the current period, which each member claims once, and the candidates of the
// next, of which the masters reserve one, paid from the guild's money.
class GuildSupplyPopup : public GuildSubMenu {
 public:
  Ref<UserInfo> user;
  Handle<UIList> itemList;
  Handle<Label> remainSendTimer;
  Handle<Label> takeTimer;
  Handle<Button> reserveBtn;
  Handle<Button> claimBtn;
  Handle<UIListItemGuildSupplyItem> currentItem;
  Handle<UIListItemGuildSupplyItem> selectedItem;  // [optional] the candidate picked for reserving

  void Init(const Ref<UserInfo>& player);

  void OnClickItem(const Handle<UIListItemGuildSupplyItem>& row);
  void SendGuildSupply();
  void ClaimGuildSupply();
  void Renew();
  static std::string GetToastStr(const std::string& message);

 private:
  void Deselect();
  Routine PeriodTimer();
};
