#include "battle/model/card_info.h"
#include "core/bit_set.h"
#include "core/json_binding.h"
#include "core/record_copy.h"
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "data/master/master_card_skin.h"
#include "data/master/master_table.h"
#include "data/master/master_user_level.h"
#include "data/player/owned_items.h"
#include "data/player/user_info.h"
#include "server/calls/card_answers.h"
#include "server/calls/cloud_call.h"
#include "server/calls/wallet.h"

// The card collection: a card's copies (its plus) traded against essence one card or many at a time, the reward of
// each card collected and of each step of a card group, and cards made from card pieces.

namespace {

// The essence that a card trades in, and the currency that holds it.
Ref<MasterDust> DustOf(CloudCall& call, const CardInfo& card) {
  const Ref<MasterDust> dust = card.GetMasterCard()->GetMasterDust();
  call.Require(dust && dust->Requirement > 0, "CAN_NOT_EXTRACT");
  return dust;
}
std::string EssenceOf(const MasterDust& dust) { return dust.Type == "EliteEssence" ? "EliteEssence" : "HeroEssence"; }

// The plus that the player saw on the card: a card that has changed since is not traded from a stale screen.
void RequireSeenPlus(CloudCall& call, const CardInfo& card) {
  call.Require(call.params.Int("Plus") == card.Plus, "CARD_CHANGED");
}

List<int> DecodedBits(const std::string& bits) { return Util::ConvertBitArray(bits); }

// The player's first card of each master card, as the collection screens count them.
Ref<CardInfo> FirstOfKind(const UserInfo& user, int masterCardID) {
  return user.allCards.Find([&](const Ref<CardInfo>& card) { return card->MasterCardID == masterCardID; });
}

int GroupStars(const UserInfo& user, const MasterCardGroup& group) {
  int stars = 0;
  for (const int id : group.Cards) {
    if (const Ref<CardInfo> card = FirstOfKind(user, id)) stars += card->Grade + card->TrGrade + 2;
  }
  return stars;
}

// The card of an entry of a list of card IDs.
Ref<CardInfo> ListedCard(CloudCall& call, const char* parameter, int id) {
  const Ref<CardInfo> card = call.user()->GetCardInfo(id);
  if (!card) Parameters::Refuse(parameter, "a list of the IDs of owned cards");
  return card;
}

}  // namespace

CLOUD_FUNCTION(ExtractCard) {
  const Ref<CardInfo> card = CardByObject(call);
  const int amount = call.params.Int("UsePlusAmount");
  RequireSeenPlus(call, *card);
  call.Require(amount >= 1 && amount <= card->Plus, "EXTRACT_ERROR_SHORTAGE_PLUS");
  const Ref<MasterDust> dust = DustOf(call, *card);
  card->Plus -= amount;
  const int essence = SaturateToInt32(static_cast<double>(int64_t{amount} * dust->ProductionAmount));
  AddCurrency(*call.user(), EssenceOf(*dust), essence);
  call.reply.Set("UpdatedCard", CardValue(card));
  call.reply.Set("Reward", Dict{{EssenceOf(*dust), essence}});
}

CLOUD_FUNCTION(InjectCard) {
  const Ref<CardInfo> card = CardByObject(call);
  const int amount = call.params.Int("ReqPlusAmount");
  RequireSeenPlus(call, *card);
  call.Require(amount >= 1, "ShortageHeroEssence");
  const Ref<MasterDust> dust = DustOf(call, *card);
  Charge(call, EssenceOf(*dust), SaturateToInt32(static_cast<double>(int64_t{amount} * dust->Requirement)));
  card->Plus += amount;
  call.reply.Set("UpdatedCard", CardValue(card));
}

CLOUD_FUNCTION(LockBatchExtract) {
  const Ref<CardInfo> card = CardByObject(call);
  card->BatchExtractLock = call.params.Bool("Lock");
}

// Every copy of each named card, for hero essence. A locked card is never extracted: naming one refuses the call.
CLOUD_FUNCTION(BatchExtractCard) {
  const List<int> ids = call.params.Ints("UserCardIDs");
  call.Require(!ids.Empty(), "LABEL_EMPTY_EXTRACT_ESSENCE");
  int64_t essence = 0;
  List<Value> cards;
  for (int index = 0; index < ids.Count(); ++index) {
    call.Require(ids.IndexOf(ids[index]) == index, "CARD_TWICE");
    const Ref<CardInfo> card = ListedCard(call, "UserCardIDs", ids[index]);
    call.Require(!card->BatchExtractLock, "BATCH_EXTRACT_LOCKED");
    const Ref<MasterDust> dust = DustOf(call, *card);
    call.Require(card->GetMasterCard()->ShowEssence && dust->Type == "HeroEssence" && card->Plus >= 1,
                 "LABEL_EMPTY_EXTRACT_ESSENCE");
    essence += int64_t{card->Plus} * dust->ProductionAmount;
    card->Plus = 0;
    cards.Add(CardValue(card));
  }
  GeneralReward reward;
  reward.RewardType = "HeroEssence";
  reward.RewardValue = SaturateToInt32(static_cast<double>(essence));
  call.reply.Set("Rewards", List<Value>{Value(Grant(call, reward))});
  call.reply.Set("UserCardInfos", cards);
}

// Each owned card not yet collected is collected and pays its tier's reward; a card collected already pays nothing.
CLOUD_FUNCTION(ReqCardCollectionReward) {
  const List<int> ids = call.params.Ints("CardIDs");
  UserInfo& user = *call.user();
  const List<int> collected = DecodedBits(user.CardCollection);
  const auto& rewardsByTier = MasterTable::Const()->CardCollectionRewardByTier;
  List<Ref<GeneralReward>> rewards;
  List<int> masters;
  for (int index = 0; index < ids.Count(); ++index) {
    const Ref<CardInfo> card = ListedCard(call, "CardIDs", ids[index]);
    const Ref<MasterCard> master = card->GetMasterCard();
    call.Require(master->isEnabled && master->Collectable, "NOT_COLLECTABLE");
    if (collected.Contains(master->ID) || masters.Contains(master->ID)) continue;
    masters.Add(master->ID);
    if (rewardsByTier.Empty()) continue;
    const Ref<GeneralReward> reward = rewardsByTier[std::clamp(master->Tier, 0, rewardsByTier.Count() - 1)];
    if (reward) rewards.Add(reward);
  }
  call.Require(!masters.Empty(), "ALREADY_COLLECTED");
  for (const int id : masters) AddToBitSet(user.CardCollection, id);
  call.reply.Set("Rewards", Grant(call, rewards));
}

// Every step of a group that its cards' stars reach and that was not claimed before, each with the step reward.
CLOUD_FUNCTION(ReqCardGroupCollectionReward) {
  const Ref<MasterCardGroup> group = call.RowOf(MasterTable::Instance().MasterCardGroup, "GroupID");
  call.params.Ints("CardIDs");  // what the screen counted; the server counts the cards it holds
  UserInfo& user = *call.user();
  const int stepStars = MasterTable::Const()->CardGroupCollectionStepStar;
  call.Require(stepStars > 0, "NO_GROUP_REWARD");
  const int last = group->Cards.Count() * 12 / stepStars;
  const int reached = std::min(GroupStars(user, *group) / stepStars, last);
  while (user.CardGroupCollection.Count() <= group->ID) user.CardGroupCollection.Add(0);
  const int claimed = user.CardGroupCollection[group->ID];
  call.Require(claimed < reached, "NO_GROUP_REWARD");
  List<Ref<GeneralReward>> rewards;
  for (int step = claimed; step < reached; ++step) {
    for (const Ref<GeneralReward>& reward : MasterTable::Const()->CardGroupCollectionStepReward) rewards.Add(reward);
  }
  user.CardGroupCollection[group->ID] = reached;
  call.reply.Set("Rewards", Grant(call, rewards));
}

// One card for each whole stack of pieces that its master card asks for. The call names the count of pieces seen: a
// stack that has changed since is not spent from a stale screen.
CLOUD_FUNCTION(SummonCardByPiece) {
  const Ref<MasterCard> master = FindByID(MasterTable::Instance().MasterCard, call.params.Int("MasterCardID"));
  if (!master || !master->isEnabled) Parameters::Refuse("MasterCardID", "the ID of an open card");
  UserInfo& user = *call.user();
  const Ref<UserCardPiece> stack =
      user.CardPieces.Find([&](const Ref<UserCardPiece>& pieces) { return pieces->MasterCardID == master->ID; });
  const int held = stack ? stack->Count : 0;
  const int seen = call.params.Int("Count");
  call.Require(seen == held, "CARD_CHANGED");
  call.Require(master->PieceCount > 0 && held >= master->PieceCount, "NOT_ENOUGH_CARD_PIECE");
  // Every whole stack at once, as the button's count promised; what is left over waits for the next pieces.
  const int cards = held / master->PieceCount;
  stack->Count -= cards * master->PieceCount;
  List<Value> rewards;
  for (int made = 0; made < cards; ++made) rewards.Add(Value(Grant(call, GeneralReward("Card", master->ID))));
  const Ref<CardInfo> card = FirstOfKind(user, master->ID);
  call.reply.Set("Rewards", rewards);
  call.reply.Set("UserCardInfo", Util::ObjectToDic(card));
}
