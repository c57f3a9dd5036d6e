#include "server/calls/card_draws.h"

#include <unordered_set>

#include "battle/model/card_info.h"
#include "core/record_copy.h"
#include "data/master/const_value.h"
#include "data/master/gacha_shop_price.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "server/calls/wallet.h"
#include "server/calls/weighted_draw.h"
#include "server/players/player_records.h"

namespace {

struct Pool {
  List<List<Ref<MasterCard>>> byTier;   // the cards of each tier that are not picked up
  List<List<Ref<MasterCard>>> pickups;  // the picked-up cards of each tier
  List<double> weights;                 // by tier, zero where no card is
};

// With `newFor`, only the cards that player does not hold.
Pool PoolOf(const CardGachaShop& shop, const UserInfo* newFor = nullptr) {
  Pool pool;
  const List<double> chances = shop.GetChances(false);
  for (int tier = 0; tier < chances.Count(); ++tier) {
    pool.byTier.Add({});
    pool.pickups.Add({});
  }
  for (const Ref<MasterCard>& card : shop.GetGachableList(true)) {
    if (card->Tier < 0 || card->Tier >= chances.Count()) continue;
    if (newFor && newFor->allCards.Any([&](const Ref<CardInfo>& held) { return held->MasterCardID == card->ID; }))
      continue;
    (shop.PickupCardIDs.Contains(card->ID) ? pool.pickups : pool.byTier)[card->Tier].Add(card);
  }
  for (int tier = 0; tier < chances.Count(); ++tier) {
    const bool any = !pool.byTier[tier].Empty() || !pool.pickups[tier].Empty();
    pool.weights.Add(any ? std::max(chances[tier], 0.0) : 0);
  }
  return pool;
}

using Held = std::unordered_set<int>;

List<Ref<MasterCard>> Unheld(const List<Ref<MasterCard>>& cards, const Held& held) {
  List<Ref<MasterCard>> fresh;
  for (const Ref<MasterCard>& card : cards) {
    if (!held.contains(card->ID)) fresh.Add(card);
  }
  return fresh;
}

// Which cards of a tier a draw keeps to those the player does not hold yet: none, all, or its picked-up ones.
enum class NewOnly { None, All, Pickups };

// A tier with picked-up cards gives half its share to them and half to its other cards, each evenly among its own;
// `forcePickup` gives the picked-up cards alone. Where `newOnly` asks, the draw is among the cards of those lists that
// the player does not hold, while there is one: a list without one gives its share to the other.
Ref<MasterCard> CardOfTier(const Pool& pool, int tier, bool forcePickup, NewOnly newOnly, const Held& held) {
  List<Ref<MasterCard>> pickups = pool.pickups[tier];
  List<Ref<MasterCard>> others = pool.byTier[tier];
  if (newOnly != NewOnly::None) {
    List<Ref<MasterCard>> newPickups = Unheld(pickups, held);
    List<Ref<MasterCard>> newOthers = newOnly == NewOnly::All ? Unheld(others, held) : List<Ref<MasterCard>>{};
    if (newOnly == NewOnly::Pickups && !newPickups.Empty()) {
      pickups = std::move(newPickups);
    } else if (newOnly == NewOnly::All && !(newPickups.Empty() && newOthers.Empty())) {
      pickups = std::move(newPickups);
      others = std::move(newOthers);
    }
  }
  const bool pickup = !pickups.Empty() && (forcePickup || others.Empty() || DrawBelow(2) == 0);
  const List<Ref<MasterCard>>& from = pickup ? pickups : others;
  return from[DrawBelow(from.Count())];
}

int& GuaranteeCounter(UserInfo& user, const CardGachaShop& shop) {
  return shop.IsPickup() ? user.LegendGuaranteeCountForPickup : user.LegendGuaranteeCount;
}

}  // namespace

List<double> CardTierOdds(const CardGachaShop& shop) { return Shares(PoolOf(shop).weights); }

List<DrawnCard> DrawCards(UserInfo& user, const CardGachaShop& shop, int count, bool newToPlayer) {
  Pool pool = PoolOf(shop);
  if (newToPlayer) {
    Pool unheld = PoolOf(shop, &user);
    if (unheld.weights.Sum() > 0) pool = std::move(unheld);
  }
  List<DrawnCard> drawn;
  if (pool.weights.Sum() <= 0) return drawn;

  // The legend tiers' own odds among themselves; evenly where the odds give them nothing.
  List<double> legendWeights = pool.weights;
  for (int tier = 0; tier < legendWeights.Count(); ++tier) {
    if (tier < kGuaranteedTier) legendWeights[tier] = 0;
  }
  if (legendWeights.Sum() <= 0 && kGuaranteedTier < pool.byTier.Count() &&
      (!pool.byTier[kGuaranteedTier].Empty() || !pool.pickups[kGuaranteedTier].Empty()))
    legendWeights[kGuaranteedTier] = 1;

  const int goal = shop.LegendGuaranteeGoal();
  int& counter = GuaranteeCounter(user, shop);
  // A pick-up gacha counts its legends that were not picked up; once they reach the standard, its next legend is one.
  const int pickupGoal = shop.IsPickup() ? MasterTable::Const()->PickupGuarenteeStandard : 0;
  // The no-overlap count: each draw counts, up to the target; once it is there, the next legend (the next picked-up
  // card, in a pick-up gacha) is one the player does not hold yet, and such a card, by chance too, starts it again.
  int* avoidCount = nullptr;
  int avoidTarget = 0;
  if (shop.LegendGuarentee) {
    avoidCount = &user.LegendAvoidOverlapCount;
    avoidTarget = user.TargetLegendAvoidOverlapCount;
  } else if (shop.IsPickup()) {
    avoidCount = &user.PickupAvoidOverlapCount;
    avoidTarget = MasterTable::Const()->MaxPickupAvoidOverlapCount;
  }
  Held held;
  for (const Ref<CardInfo>& card : user.allCards) held.insert(card->MasterCardID);

  for (int i = 0; i < count; ++i) {
    const bool guaranteed = goal > 0 && counter + 1 >= goal && legendWeights.Sum() > 0;
    const int tier = DrawIndex(guaranteed ? legendWeights : pool.weights);
    const bool legend = tier >= kGuaranteedTier;
    const bool pickupDue = legend && pickupGoal > 0 && user.PickupGuaranteeCount >= pickupGoal;
    const bool avoidDue = avoidCount && avoidTarget > 0 && *avoidCount >= avoidTarget;
    const NewOnly newOnly = !avoidDue              ? NewOnly::None
                            : shop.LegendGuarentee ? (legend ? NewOnly::All : NewOnly::None)
                                                   : NewOnly::Pickups;
    const Ref<MasterCard> card = CardOfTier(pool, tier, pickupDue, newOnly, held);
    drawn.Add({card, guaranteed, pickupDue});
    if (goal > 0) counter = legend ? 0 : counter + 1;
    const bool pickedUp = shop.PickupCardIDs.Contains(card->ID);
    if (legend && pickupGoal > 0) user.PickupGuaranteeCount = pickedUp ? 0 : user.PickupGuaranteeCount + 1;
    if (avoidCount && avoidTarget > 0) {
      const bool counted = shop.LegendGuarentee ? legend : pickedUp;
      *avoidCount = counted && !held.contains(card->ID) ? 0 : std::min(*avoidCount + 1, avoidTarget);
    }
    held.insert(card->ID);
  }
  return drawn;
}

List<Value> AddDrawnCards(UserInfo& user, const List<int>& masterCardIDs) {
  std::unordered_set<int> held;
  for (const Ref<CardInfo>& card : user.allCards) held.insert(card->MasterCardID);
  Map<int, int> earlier;  // copies of each hero before this one in the draw
  List<Value> cards;
  for (const int master : masterCardIDs) {
    int& copies = earlier.GetOrAdd(master);
    const Ref<CardInfo> card = Util::DeepCopy(AddCard(user, master));
    card->Plus = held.contains(master) ? card->Plus + copies + 1 : copies;
    copies += 1;
    cards.Add(Value(PlayerRecords::FullForm(*card)));
  }
  return cards;
}
