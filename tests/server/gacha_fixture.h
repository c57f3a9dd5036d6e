#pragma once

#include <cmath>

#include "battle/model/card_info.h"
#include "core/record_copy.h"
#include "data/master/const_value.h"
#include "data/master/enchant_event.h"
#include "data/master/gacha_shop_price.h"
#include "data/master/gacha_table.h"
#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "data/master/master_card_growth_pass.h"
#include "data/master/master_equipment.h"
#include "data/master/master_rune.h"
#include "data/master/master_table.h"
#include "data/player/event_records.h"
#include "data/player/mode_records.h"
#include "data/player/pass_records.h"
#include "data/player/user_info.h"
#include "server/calls/card_draws.h"
#include "server/calls/cloud_call.h"
#include "server/calls/item_draws.h"
#include "server/calls/news_feed.h"
#include "server/calls/wallet.h"
#include "server/service_fixture.h"

// A service of the shipped content with a player signed up, and the card gachas of that content.

// Card gachas of the shipped content.
inline constexpr int kHeroes = 1;     // diamonds or tickets, with the legend guarantee and the same-tier bonus
inline constexpr int kGold = 2;       // gold, up to a hundred at once
inline constexpr int kPickup = 3;     // two legends picked up, diamonds or tickets
inline constexpr int kDaily = 10;     // one free draw a day
inline constexpr int kEquipment = 1;  // with its guarantee; 2 is free, twice a day
inline constexpr int kRunes = 1;      // with its guarantee; 7 is free, twice a day

inline void ExpectFrequency(int seen, int draws, double p, const std::string& what) {
  EXPECT_NEAR(seen / static_cast<double>(draws), p, 4.5 * std::sqrt(p * (1 - p) / draws) + 1e-9) << what;
}

class GachaFunctions : public ServiceTest {
 protected:
  GachaFunctions() : ServiceTest(Paths::SourceDir() + "/content") { SignUpPlayer("ada"); }

  void Set(std::function<void(UserInfo&)> change) {
    RunAsFunction([&](CloudCall& call) { change(*call.user()); });
  }
  template <class T>
  T Read(std::function<T(UserInfo&)> read) {
    T value{};
    RunAsFunction([&](CloudCall& call) { value = read(*call.user()); });
    return value;
  }
  int Cash() {
    return Read<int>([](UserInfo& user) { return user.Cash; });
  }
  Answer Draw(int shop, const char* type, const std::string& press = {}) {
    Dict params{{"GachaShopID", shop}, {"GachaType", type}};
    return press.empty() ? Call("BuyGacha", params) : Press(press, "BuyGacha", params);
  }
  static int PiecesOfTier(const UserInfo& user, int tier) {
    return user.allCards.Where([&](const Ref<CardInfo>& card) { return card->tier() == tier; })
        .Sum(&CardInfo::HeroPiece);
  }
  static int TierOf(const Value& card) {
    return MasterTable::Instance().MasterCard[card["MasterCardID"].As<int>()]->Tier;
  }
};
