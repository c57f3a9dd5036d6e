#pragma once

#include "core/server_date_time.h"
#include "data/master/master_iap_item.h"

struct UserInfo;

// A skin's change to one kind of element.
struct UISkinData : Object {
  std::string Type;
  std::string Param;
};

// An extra item that comes with a skin.
struct UISkinItemInfo : Object {
  std::string Type;
  int Cash = 0;
};

// A skin for the game's screens.
struct MasterUISkin : MasterIAPItemEx {
  int Priority = 0;  // the highest wins where skins change the same element
  int Order = 0;
  ServerDateTime BeginDiscountDate;
  ServerDateTime EndDiscountDate;
  std::string Repeat;  // "EveryYear" repeats the discount
  std::string HowToGet;
  List<Ref<UISkinData>> ChangeInfo;
  List<Ref<UISkinItemInfo>> SkinItems;
  float DiscountRatio = 0;
  bool Legacy = false;  // no longer sold

  // Changes by element type; these take precedence over ChangeInfo.
  std::string CardTable;
  std::string CardTableRuneBoard;
  std::string WorldObject;
  std::string WorldObjectForCam;
  std::string MainMenuBGM;
  std::string PhysicSetting;
  std::string LightColor;
  std::string ShootEffect;

  bool IsSellable(const Ref<UserInfo>& user, DateTime now) const override;
  bool IsDiscount(DateTime now) const;
  ServerDateTime GetRealEndDiscountDate(DateTime now) const;

  static bool CheckDate_EveryYear(ServerDateTime begin, ServerDateTime end, DateTime now);
  static ServerDateTime GetRealEndDiscountDate(ServerDateTime end, DateTime now);  // its next anniversary
};

// A skin and a card back, sold together.
struct MasterUISkinSet : MasterIAPItemEx {
  int UISkinID = 0;
  int CardBackID = 0;
};

// A back for the player's cards.
struct MasterCardBack : MasterIAPItemEx {
  int Order = 0;
  ServerDateTime BeginDiscountDate;
  ServerDateTime EndDiscountDate;
  std::string Repeat;  // "EveryYear" repeats the discount
  std::string HowToGet;
  std::string Effect;
  std::string SuperSwapSoundType;
  float DiscountRatio = 0;
  bool Legacy = false;  // no longer sold

  bool IsSellable(const Ref<UserInfo>& user, DateTime now) const override;
  bool IsDiscount(DateTime now) const;
  ServerDateTime GetRealEndDiscountDate(DateTime now) const;
};
