/*
 * Turns a request's card-to-count map into a list of checked inputs, then into a number of
 * outputs, a price and random rewards. Every input is checked before the charge, and the draw
 * comes after both the currency and the pieces are taken. One group key ties the steps together:
 * it filters the inputs, names the price entry and selects the cards to draw from.
 */
#include "battle/model/card_info.h"
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"
#include "server/calls/wallet.h"
#include "server/calls/weighted_draw.h"
#include "server/http/parameters.h"

// Hero pieces of one tier group, put in by the required count for each output, become the pieces of cards of that
// group drawn evenly among the player's own, as many as a second copy of the drawn card would give.

namespace {

// Packs both tiers into one number, so tier 3 with subTier 2 gives 32; the price lookup splits it
// again with / 10 and % 10, which needs a subTier from 0 to 9.
int GroupKey(const CardInfo& card) { return card.tier() * 10 + card.subTier(); }

bool CanSynthesise(const CardInfo& card) { return card.GetMasterCard()->HeroPieceSynthesisEnable; }

}  // namespace

CLOUD_FUNCTION(SynthesisHeroPiece) {
  UserInfo& user = *call.user();
  const ConstValue& rules = *MasterTable::Const();
  const int key = call.params.Amount("Tier") * 10 + call.params.Amount("SubTier");
  const Dict input = call.params.Entries("InputInfo");
  call.Require(input.Count() > 0, "INVALID_SYNTHESIS");

  List<std::pair<Ref<CardInfo>, int>> inputs;
  for (const auto& [id, value] : input) {
    const std::optional<int> cardId = Text::TryParseInt(id);
    const Ref<CardInfo> card = cardId ? user.GetCardInfo(*cardId) : nullptr;
    if (!card) Parameters::Refuse("InputInfo", "the IDs of owned cards");
    call.Require(CanSynthesise(*card) && GroupKey(*card) == key, "INVALID_SYNTHESIS");
    // Text that is not a number becomes -1 and is refused with the negatives; zero passes and adds
    // nothing to the total.
    const int count = value.IsNumber() ? value.As<int>() : Text::TryParseInt(value.ToString()).value_or(-1);
    if (count < 0) Parameters::Refuse("InputInfo", "counts that are not negative");
    inputs.Add({card, count});
  }

  const int each = rules.RequireHeroPieceSynthesisCount;
  const int total = inputs.Sum([](const auto& entry) { return entry.second; });
  // Testing each first keeps the remainder from dividing by zero. With each at 10, a total of 30
  // makes 3 outputs and 25 is refused.
  call.Require(each > 0 && total >= each && total % each == 0, "NOT_ENOUGH_HERO_PIECE_SYNTHESIS");
  const int outputs = total / each;
  const Value price = rules.HeroPieceSynthesisPrice.GetOr(Format("Amount{0}{1}", key / 10, key % 10));
  call.Require(price.IsNumber(), "INVALID_SYNTHESIS");
  Charge(call, rules.HeroPieceSynthesisPrice.GetOr("CurrencyType").ToString(), outputs * price.As<int>());
  for (const auto& [card, count] : inputs) SpendHeroPieces(call, *card, count);

  const List<Ref<CardInfo>> group =
      user.allCards.Where([&](const Ref<CardInfo>& card) { return CanSynthesise(*card) && GroupKey(*card) == key; });
  List<Ref<GeneralReward>> pieces;
  for (int i = 0; i < outputs; ++i) {
    // Drawn cards stay in the group, so one card can come up for several outputs.
    const Ref<MasterCard> master = group[DrawBelow(group.Count())]->GetMasterCard();
    const auto reward = New<GeneralReward>("HeroPiece", master->HeroPiece);
    reward->Extra = master->ID;
    pieces.Add(reward);
  }
  call.reply.Set("Rewards", Grant(call, pieces));
}
