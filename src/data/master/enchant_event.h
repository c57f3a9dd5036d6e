#pragma once

#include "core/server_date_time.h"
#include "data/master/master_data.h"

struct CardInfo;
struct GachaShopPrice;
struct UserInfo;

// A timed event. Features look among the running ones for the verb (Action) and target (Atb) they react to.
struct EnchantEvent : MasterData {
  std::string Atb;
  std::string Class;
  std::string Job;
  std::string Title;
  std::string Action;
  std::string Param1;
  ServerDateTime BeginDate;
  ServerDateTime EndDate;  // excluded
  bool DescFlow = false;
  double Ratio = 0;
  double Param2 = 0;
  int DayOfWeek = 0;  // open all that day; the default is Sunday, as on the server, so other events need -1
  int SetID = 0;
  std::string Repeat;  // empty, "EveryMonth" or "Every<n>Week"
  Dict Param;

  bool IsOpen(DateTime now, const Ref<UserInfo>& user = nullptr) const;

  // The ends of the occurrence that applies at `now`.
  ServerDateTime GetRealBeginDate(DateTime now) const;
  ServerDateTime GetRealEndDate(DateTime now) const;
  ServerDateTime MakeRealDate(bool begin, DateTime now) const;

  bool IsSuitable(const Ref<CardInfo>& card) const;
  bool IsGacha() const;
  std::string GetDesc() const override;
  std::string GetSpriteName() const;

  // The running events that add a card to this gacha.
  static List<Ref<EnchantEvent>> GetAddToGachaEvent(const Ref<GachaShopPrice>& gacha);
};
