#include "server/calls/card_draws.h"

#include "battle/model/card_info.h"
#include "core/record_copy.h"
#include "data/master/gacha_shop_price.h"
#include "data/master/master_card.h"
#include "data/player/user_info.h"
#include "server/calls/wallet.h"
#include "server/calls/weighted_draw.h"
#include "server/players/player_records.h"

namespace {

struct Pool {
  List<List<Ref<MasterCard>>> byTier;
  List<double> weights;  // by tier, zero where no card is
};

Pool PoolOf(const CardGachaShop& shop) {
  Pool pool;
  const List<double> chances = shop.GetChances(false);
  for (int tier = 0; tier < chances.Count(); ++tier) pool.byTier.Add({});
  for (const Ref<MasterCard>& card : shop.GetGachableList(true)) {
    if (card->Tier >= 0 && card->Tier < chances.Count()) pool.byTier[card->Tier].Add(card);
  }
  for (int tier = 0; tier < chances.Count(); ++tier)
    pool.weights.Add(pool.byTier[tier].Empty() ? 0 : std::max(chances[tier], 0.0));
  return pool;
}

int& GuaranteeCounter(UserInfo& user, const CardGachaShop& shop) {
  return shop.IsPickup() ? user.LegendGuaranteeCountForPickup : user.LegendGuaranteeCount;
}

}  // namespace

List<double> CardTierOdds(const CardGachaShop& shop) { return Shares(PoolOf(shop).weights); }

List<DrawnCard> DrawCards(UserInfo& user, const CardGachaShop& shop, int count) {
  const Pool pool = PoolOf(shop);
  List<DrawnCard> drawn;
  if (pool.weights.Sum() <= 0) return drawn;

  // The legend tiers' own odds among themselves; evenly where the odds give them nothing.
  List<double> legendWeights = pool.weights;
  for (int tier = 0; tier < legendWeights.Count(); ++tier) {
    if (tier < kGuaranteedTier) legendWeights[tier] = 0;
  }
  if (legendWeights.Sum() <= 0 && kGuaranteedTier < pool.byTier.Count() && !pool.byTier[kGuaranteedTier].Empty())
    legendWeights[kGuaranteedTier] = 1;

  const int goal = shop.LegendGuaranteeGoal();
  int& counter = GuaranteeCounter(user, shop);
  for (int i = 0; i < count; ++i) {
    const bool guaranteed = goal > 0 && counter + 1 >= goal && legendWeights.Sum() > 0;
    const int tier = DrawIndex(guaranteed ? legendWeights : pool.weights);
    const List<Ref<MasterCard>>& cards = pool.byTier[tier];
    drawn.Add({cards[DrawBelow(cards.Count())], guaranteed});
    if (goal > 0) counter = tier >= kGuaranteedTier ? 0 : counter + 1;
  }
  return drawn;
}

Value AddDrawnCard(UserInfo& user, int masterCardID) {
  const bool owned = user.allCards.Any([&](const Ref<CardInfo>& card) { return card->MasterCardID == masterCardID; });
  const Ref<CardInfo> card = Util::DeepCopy(AddCard(user, masterCardID));
  card->Plus = owned ? 1 : 0;
  return Value(PlayerRecords::FullForm(*card));
}
