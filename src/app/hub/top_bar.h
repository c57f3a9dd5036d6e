#pragma once

#include "platform/scene/node.h"
#include "platform/widgets/layouts.h"
#include "ui/widgets/localized_component.h"

class Label;
class Picture;
class ProgressBar;
class ScenePopupController;
class Sprite;
class Table;
class TooltipBtn;
class UserProfileViewer;
class UserStatViewer;
class Widget;
struct UserInfo;

// The player's account at a glance. It fills whichever of its widgets a scene gives it.
class AccountInfoViewer : public LocalizedComponent {
 public:
  std::string levelFormat;  // a key; without one the level is plain digits
  std::string CurPickupSummonTicket;

  Handle<Label> nickname;             // [optional]
  Handle<Label> level;                // [optional]
  Handle<Label> exp;                  // [optional]
  Handle<ProgressBar> expGauge;       // [optional]
  Handle<Label> stamina;              // [optional]
  Handle<Label> staminaTimer;         // [optional]
  Handle<ProgressBar> staminaGauge;   // [optional]
  Handle<TooltipBtn> staminaTooltip;  // [optional]

  Handle<Label> cash;                   // [optional]
  Handle<Label> gold;                   // [optional]
  Handle<Label> fireGem;                // [optional]
  Handle<Label> waterGem;               // [optional]
  Handle<Label> earthGem;               // [optional]
  Handle<Label> superGem;               // [optional]
  Handle<Label> friendPoint;            // [optional]
  Handle<Label> mileage;                // [optional]
  Handle<Label> soulStone;              // [optional]
  Handle<Label> darkPiece;              // [optional]
  Handle<Label> guildPoint;             // [optional]
  Handle<Label> fame;                   // [optional]
  Handle<Label> cardExp;                // [optional]
  Handle<Label> diaSummonTicket;        // [optional]
  Handle<Label> mythSummonTicket;       // [optional]
  Handle<Label> legendTicket;           // [optional]
  Handle<Label> trTicket;               // [optional]
  Handle<Label> trEvolveTicket;         // [optional]
  Handle<Label> trSkillTicket;          // [optional]
  Handle<Label> equipmentTicket;        // [optional]
  Handle<Label> runeTicket;             // [optional]
  Handle<Label> skipTicket;             // [optional]
  Handle<Label> arenaContentCoin;       // [optional]
  Handle<Label> labContentCoin;         // [optional]
  Handle<Label> pvpContentCoin;         // [optional]
  Handle<Label> trialTowerContentCoin;  // [optional]
  Handle<Label> guildContentCoin;       // [optional]

  Handle<Label> pickupSummonTicket;              // [optional]
  Handle<Sprite> pickupSummonTicketIcon;         // [optional]
  Handle<TooltipBtn> pickupSummonTicketTooltip;  // [optional]
  Handle<Label> abyssToken;                      // [optional]
  Handle<Label> abyssEnterTicket;                // [optional]
  Handle<TooltipBtn> abyssEnterTicketTooltip;    // [optional]

  Handle<Picture> repCardImage;   // [optional]
  Handle<Picture> repCardShadow;  // [optional]
  Handle<Sprite> repCardAtb;      // [optional]
  Handle<Node> diaMember;         // [optional]
  Handle<Node> goldMemeber;       // [optional]
  Handle<Node> loginMemeber;      // [optional]

  void Apply(const Ref<UserInfo>& player);
  void UpdateUI();
  void UpdatePickupSummonTicket();
  void UpdateStamina();
  void UpdateRepCard();
  void UpdateAbyssCrack();
  void OnLocalize() override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnUserData(const Ref<UserInfo>& player);
  void ReanchorExpGauge();
  void UpdateBalances();
  Routine UpdateByTime();

  Ref<UserInfo> _user;  // none until Apply
  std::string prevRepCardStr;
};

// The counters of the bar's extra row, in the room that a page standing under the bar leaves beside its back button:
// in one line while they fit there, narrowed a little where the amounts allow, else in two lines of lower counters,
// narrowed as far as a line needs, so that a phone's width holds six or seven purses. A counter is as wide as its
// amount needs, within its line's share, and all amounts of a row take one size of text.
class PurseRow : public Row {
 public:
  Vec2 fullSize{124, 34};
  float fullFontSize = 18;
  float twoLineHeight = 32;
  float twoLineFontSize = 15;

 protected:
  Vec2 Arrange(std::vector<Slot>& slots, std::optional<float> room_x, std::optional<float> room_y) override;
};

// The hub's top bar: the account, and an extra row of currencies that a screen can slide in over it.
class MainMenuTopBar : public Component {
 public:
  Handle<AccountInfoViewer> main;
  Handle<AccountInfoViewer> extra;
  Handle<Widget> mainWidget;
  Handle<Widget> userInfoBarSlide;
  Handle<Widget> extraWidget;  // [optional]
  Handle<Table> extraGrid;     // each child is named after its currency
  Handle<TooltipBtn> cardExpTooltip;
  Handle<UserProfileViewer> userProfileViewer;
  Handle<UserStatViewer> userStatViewer;  // shown while a deck is edited
  List<std::string> defaultExtraBarItems{"FireGem", "WaterGem", "EarthGem", "SuperGem"};

  void Apply(const Ref<UserInfo>& player, const Handle<ScenePopupController>& hub);
  void SetCurPickupSummonTicket(const std::string& ticketName);
  void ShowTopBarExtra(const std::optional<List<std::string>>& items);
  void HideTopBarExtra();
  void SetTopBarExtra(const List<std::string>& items);

  void OpenProfile();
  bool CloseProfile();  // false when the back key is not for the profile
  void ShowOption();
  void ShowChargingStation(const std::string& chargingType);
  void ShowStaminaChargingStation() { ShowChargingStation("Stamina"); }
  void OpenCashChargingStation() { ShowChargingStation("Cash"); }
  void OnPressCardExp();

 protected:
  void OnCreate() override;

 private:
  void CancelSlides();
  void SlideMain(bool in);

  Ref<UserInfo> user;
  Handle<ScenePopupController> father;
};
