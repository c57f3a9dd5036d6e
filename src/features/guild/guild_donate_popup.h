#pragma once

#include "features/guild/guild_sub_menu.h"
#include "ui/framework/lists/ui_list.h"

class Button;
class DonateGuildPointPopup;
class Label;
class UIList;
struct GuildDonate;

// An option of the donations: what it costs in gold or cash and what it gives, or, once used today, the time until the
// next server day, when it may be used again.
class UIListItemGuildDonate : public UIListItem<Ref<GuildDonate>> {
 public:
  Handle<Label> goldPrice;
  Handle<Label> cashPrice;
  Handle<Label> timer;
  Handle<Label> guildMoney;
  Handle<Label> guildPoint;
  Handle<Node> cooltimeRoot;
  Handle<Button> goldBtn;
  Handle<Button> cashBtn;
  Handle<DonateGuildPointPopup> donatePopup;  // every message of the row goes through its screen
  Handle<Label> pointPlus;                    // the scene's own label by the gains; no code writes it
  Ref<UserInfo> user;

  void Apply(const Ref<GuildDonate>& option) override;
  void UpdateUserInfo(const Ref<UserInfo>& player);
  void OnDonate();

  // Whether the member has used the option on the server day of `now`.
  static bool UsedToday(const UserInfo& player, int optionID, DateTime now);

 private:
  void Donate();
  void SetUsable(bool usable);
  Routine Countdown();
};

// "DonateGuildPointPopup": every donation of the master data, each once a server day.
class DonateGuildPointPopup : public GuildSubMenu {
 public:
  Handle<UIList> donateList;

  void Init(const Ref<UserInfo>& player);
};
