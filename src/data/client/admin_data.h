#pragma once

#include "core/server_date_time.h"

struct UserInfo;

// A notice of the operators, or one that the game makes for a running promotion.
struct NoticeInGame : Object {
  std::string objectId;  // also the key of the days on which it was shown
  bool Activated = false;
  int ReqMinLevel = -1;   // negative for no bound
  int ReqMaxLevel = -1;   // likewise
  int MaxAppearCnt = -1;  // it shows on one day more than this; below 1 for no limit
  ServerDateTime StartDate;
  ServerDateTime EndDate;  // excluded
  Dict Notice;             // the content, by language
  std::string NoticeType = "Normal";

  std::optional<std::string> Localize() const;
  bool Activatable(const std::string& kind, const Ref<UserInfo>& user) const;
  bool ForLegendFestival() const { return objectId.starts_with("LegendFestival_"); }
  bool ForEventComboShop() const { return objectId.starts_with("EventComboShop_"); }
  bool ForSeasonPass() const { return objectId.starts_with("SeasonPass_"); }
};

// The operators' switch for one set of the master data's events.
struct AdminEvent : Object {
  bool Activated = false;
  int SetID = 0;
  double Param = 0;
  ServerDateTime StartDate;  // both ends are excluded
  ServerDateTime EndDate;

  bool Activatable() const;
};
