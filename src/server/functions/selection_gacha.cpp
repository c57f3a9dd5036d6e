#include "battle/model/card_info.h"
#include "core/record_copy.h"
#include "data/master/const_value.h"
#include "data/master/gacha_shop_price.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/player/event_records.h"
#include "data/player/user_info.h"
#include "server/calls/card_draws.h"
#include "server/calls/cloud_call.h"
#include "server/calls/wallet.h"
#include "server/calls/weighted_draw.h"
#include "server/http/parameters.h"
#include "server/players/player_records.h"

// A selection gacha offers ten cards, free to roll again as often as the player likes while it runs; confirming takes
// the offer into the collection and settles the gacha for good. A settled gacha keeps its place in the list, so the
// indices the game holds stay true; a settled gacha refuses another confirmation.

namespace {

constexpr int kOffered = 10;

bool IsSettled(const SelectionGachaInfo& gacha) { return gacha.EndDate == DateTime(); }

Ref<SelectionGachaInfo> GachaAt(CloudCall& call) {
  List<Ref<SelectionGachaInfo>>& list = call.user()->SelectionGachaList;
  return list[call.params.Index("GachaIdx", list.Count())];
}

// The card gacha whose odds the selection gacha draws by.
int ShopOf(const SelectionGachaInfo& gacha) {
  const Ref<MasterSelectionGachaExtraInfo> extra = gacha.GetMasterData();
  return extra ? extra->CardGachaShopID : MasterSelectionGachaExtraInfo().CardGachaShopID;
}

}  // namespace

CLOUD_FUNCTION(SelectionGacha) {
  const Ref<SelectionGachaInfo> gacha = GachaAt(call);
  call.Require(!IsSettled(*gacha) && gacha->EndDate >= call.now, "Already_End_Gacha");
  const Ref<CardGachaShop> shop = call.RowOf(MasterTable::Instance().CardGachaShop, "GachaShopID");
  call.Require(shop->ID == ShopOf(*gacha), "INVALID_SELECTION_GACHA");
  const List<DrawnCard> drawn = DrawCards(*call.user(), *shop, kOffered);
  call.Require(drawn.Count() == kOffered, "INVALID_SELECTION_GACHA");
  List<int> offer = drawn.Select([](const DrawnCard& one) { return one.card->ID; });
  // The selection's legends: the i-th place of the offer is a legend by the i-th chance, a sure one at 1, as the page
  // tells ("up to" the sure ones, counted as those of 1 and more).
  const List<Ref<MasterCard>> legends =
      shop->GetGachableList(true).Where([](const Ref<MasterCard>& card) { return card->Tier == kGuaranteedTier; });
  const List<float>& chances = MasterTable::Const()->SelectionGachaLegend;
  for (int i = 0; i < chances.Count() && i < offer.Count() && !legends.Empty(); ++i) {
    const bool isLegend = MasterTable::Instance().MasterCard[offer[i]]->Tier >= kGuaranteedTier;
    const double chance = std::clamp<double>(chances[i], 0, 1);
    if (!isLegend && DrawIndex(List<double>{1 - chance, chance}) == 1)
      offer[i] = legends[DrawBelow(legends.Count())]->ID;
  }
  gacha->SelectionGachaCards = offer;
}

CLOUD_FUNCTION(SelectionGachaConfirm) {
  const int index = call.params.Index("GachaIdx", call.user()->SelectionGachaList.Count());
  const Ref<SelectionGachaInfo> gacha = call.user()->SelectionGachaList[index];
  call.Require(!IsSettled(*gacha) && gacha->EndDate >= call.now, "Already_End_Gacha");
  call.Require(!gacha->SelectionGachaCards.Empty(), "INVALID_SELECTION_GACHA");

  const List<Value> added = AddDrawnCards(*call.user(), gacha->SelectionGachaCards);
  gacha->EndDate = DateTime();
  // The kept cards as the offer showed them, which the game takes into its collection as they come; a held hero's copy
  // there counts the copies before it. So the cards as they are kept follow, each hero once, and the game ends with
  // the count and the pieces that the server keeps.
  call.reply.Set("AddedCards", added);
  List<Value> kept;
  for (const int master : gacha->SelectionGachaCards.Distinct()) {
    const Ref<CardInfo> card =
        call.user()->allCards.Find([master](const Ref<CardInfo>& owned) { return owned->MasterCardID == master; });
    if (card) kept.Add(Value(PlayerRecords::FullForm(*card)));
  }
  call.reply.Set("DirtyCards", kept);
}
