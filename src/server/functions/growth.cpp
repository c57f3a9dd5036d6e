/*
 * Spends a player's items, gold, hero pieces or cash to raise one owned card, and answers with the
 * card as it then stands. Each function finds the card, compares the state the player saw, checks
 * limits, takes the payment, changes the card's fields and ends in AnswerCard. Enchant and
 * BreakThroughAddLevelUP share one path: SpendExpItems turns item counts into experience, the room
 * below the cap limits what is gained, and ReturnSurplus gives back the rest. BTLevel caps the
 * additional level, and BTAddLevel in turn gates the cost reduction and the skill upgrades.
 */
#include "battle/model/card_info.h"
#include "core/record_copy.h"
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "data/master/master_skill.h"
#include "data/master/master_table.h"
#include "server/calls/card_answers.h"
#include "server/calls/cloud_call.h"
#include "server/calls/wallet.h"

// A card grows by experience items (its level, and past a breakthrough its additional level) and by hero pieces (the
// breakthrough, the cost reduction and the skills' breakthrough levels). Each call also names the state of the card
// that the player saw, and a card that has moved on since is refused: the screen shows a card that is no more.

namespace {

void AnswerCard(CloudCall& call, const Ref<CardInfo>& card) {
  const auto stored = New<StoredObject>();
  stored->objectId = card->objectId;
  stored->values = Util::ObjectToDic(card);
  call.reply.Set("UserCardInfo", Value(stored));
}

// The object id is checked only when the call sends one; without it, UserCardID alone decides the
// card.
Ref<CardInfo> NamedCard(CloudCall& call) {
  const Ref<CardInfo> card = call.OwnedCard("UserCardID");
  if (call.params.Has("CardObjectID") && call.params.Text("CardObjectID") != card->objectId) {
    Parameters::Refuse("CardObjectID", "the id of the card that UserCardID names");
  }
  return card;
}

// The experience items the call spends, one count for each kind in the order of the tables, and their experience.
int SpendExpItems(CloudCall& call) {
  const auto& kinds = MasterTable::Const()->CardExpItems;
  const List<int> counts = call.params.Ints("UseCount");
  // Counts are matched to kinds by position alone, so a list of another length could not be read.
  if (counts.Count() != kinds.Count()) Parameters::Refuse("UseCount", "one count for each kind of experience item");
  if (!counts.All([](int count) { return count >= 0; })) Parameters::Refuse("UseCount", "counts that are not negative");
  int64_t total = 0;
  for (int index = 0; index < kinds.Count(); ++index) {
    Charge(call, kinds[index]->Type, counts[index]);
    // The product is widened to 64 bits before it is added, so large counts cannot overflow an
    // int; the sum is narrowed only at the return.
    total += int64_t{counts[index]} * kinds[index]->Exp;
  }
  // A list of zeros passes the checks above and is refused here.
  call.Require(total > 0, "NO_EXP_ITEM");
  return SaturateToInt32(static_cast<double>(total));
}

// What the card cannot take goes back as whole units of the first kind of item.
void ReturnSurplus(CloudCall& call, int surplus) {
  const auto& first = MasterTable::Const()->CardExpItems[0];
  // Less than one unit is dropped, and the test on Exp keeps the division below from dividing by
  // zero. With 10 experience a unit, a surplus of 21 returns 2 units and the last 1 is lost.
  if (surplus < first->Exp || first->Exp <= 0) return;
  GeneralReward units;
  units.RewardType = first->Type;
  units.RewardValue = surplus / first->Exp;
  call.reply.Set("ReturnCardExpItems", List<Value>{Value(Grant(call, units))});
}

}  // namespace

CLOUD_FUNCTION(Enchant) {
  const Ref<CardInfo> card = NamedCard(call);
  if (call.params.Has("IsTr") && call.params.Bool("IsTr") != card->IsTr) call.Refuse("CARD_CHANGED");
  RequireSeen(call, "Exp", card->exp());
  // The card may come to one point short of the accumulated experience of its highest level. If
  // that is 100 and the card has 90, the room is 9; feeding 30 gains 9 and leaves a surplus of 21.
  const int room = card->GetAccExp(card->maxLevel()) - card->exp() - 1;
  call.Require(room > 0, "MAX_LEVEL");
  const int fed = SpendExpItems(call);
  const int gained = std::min(fed, room);
  // Gold is asked for the experience gained, not for the whole amount fed.
  Charge(call, "Gold", CeilToInt(MasterTable::Const()->EnchantPriceRatio * gained));
  const int total = card->exp() + gained;
  card->SetLevel(std::min(card->GetLevelFromExp(total), card->maxLevel()));
  // The level must be set first, since it is read here: the card keeps only what lies beyond the
  // levels below. A total of 250 at level 3, with 200 accumulated through level 2, leaves 50.
  card->SetCurrentExp(total - card->GetAccExp(card->level() - 1));
  ReturnSurplus(call, fed - gained);
  AnswerCard(call, card);
}

CLOUD_FUNCTION(BreakThroughAddLevelUP) {
  const Ref<CardInfo> card = NamedCard(call);
  RequireSeen(call, "BTExp", card->btExp());
  call.Require(card->Grade >= MasterTable::Const()->BTOpenGrade, "BT_LOCKED");
  // The cap follows BTLevel, so a card that is full here gets new room from the next BreakThrough.
  const int room = card->GetAccBTExp(card->BTLevel) - card->btExp() - 1;
  call.Require(card->BTLevel > 0 && room > 0, "TOAST_REQ_BTLEVEL_UP");
  const int fed = SpendExpItems(call);
  const int gained = std::min(fed, room);
  Charge(call, "Gold", CeilToInt(MasterTable::Const()->BTLevelUpPriceRatio * gained));
  const int total = card->btExp() + gained;
  card->BTAddLevel = std::min(card->GetBTAddLevelFromExp(total), card->BTLevel);
  card->BTCurrentExp = total - card->GetAccBTExp(card->BTAddLevel - 1);
  ReturnSurplus(call, fed - gained);
  AnswerCard(call, card);
}

CLOUD_FUNCTION(BreakThrough) {
  const Ref<CardInfo> card = NamedCard(call);
  RequireSeen(call, "BTLevel", card->BTLevel);
  call.Require(card->Grade >= MasterTable::Const()->BTOpenGrade, "BT_LOCKED");
  call.Require(card->BTLevel < card->GetMasterCard()->MaxBTLevel, "TOAST_MAX_BTLEVEL");
  // The price is read before BTLevel rises, so it is that of the level the card is leaving.
  SpendHeroPieces(call, *card, card->GetReqHeroPiece());
  card->BTLevel += 1;
  AnswerCard(call, card);
}

CLOUD_FUNCTION(BreakThroughDecCostUP) {
  const Ref<CardInfo> card = NamedCard(call);
  RequireSeen(call, "BTDecCost", card->BTDecCost);
  const Ref<MasterCard> row = card->GetMasterCard();
  // The list has one entry for each step, indexed by the steps already taken, so its length is the
  // limit: with 3 entries, a card at 3 is refused.
  call.Require(row->ReqBTLevelForDecCost.HasIndex(card->BTDecCost), "Already_Max_BTDecCost");
  call.Require(card->BTAddLevel >= row->ReqBTLevelForDecCost[card->BTDecCost], "NotEnough_BTLevel");
  SpendHeroPieces(call, *card, row->BTCostUpgradePrice);
  card->BTDecCost += 1;
  AnswerCard(call, card);
}

CLOUD_FUNCTION(BreakThroughSkillUp) {
  const Ref<CardInfo> card = NamedCard(call);
  const int index = call.params.Index("SkillIdx", 2);
  // A reference, so that the increment at the end writes to the card's own field.
  int& level = index == 0 ? card->BTSkill1Lv : card->BTSkill2Lv;
  RequireSeen(call, "BTSkillLv", level);
  const Ref<MasterCard> row = card->GetMasterCard();
  // The screen offers no upgrade for a place that holds no skill, as it shows none there.
  const int skillID = index == 0 ? row->Skill1 : row->Skill2;
  if (skillID <= 0 || !FindByID(MasterTable::Instance().MasterSkill, skillID)) {
    Parameters::Refuse("SkillIdx", "a place of the hero's that holds a skill");
  }
  const List<int>& required = index == 0 ? row->ReqBTLevelForSkill1 : row->ReqBTLevelForSkill2;
  call.Require(required.HasIndex(level), "Already_Max_BTDecCost");
  call.Require(card->BTAddLevel >= required[level], "NotEnough_BTLevel");
  // The price grows with the level held before the upgrade: a base of 10 and an increase of 2.5 at
  // level 1 make 12.5, rounded down to 12 pieces.
  const double price = index == 0 ? row->BaseSkill1ReqHeroPiece + row->IncSkill1ReqHeroPiece * level
                                  : row->BaseSkill2ReqHeroPiece + row->IncSkill2ReqHeroPiece * level;
  SpendHeroPieces(call, *card, FloorToInt(price));
  level += 1;
  AnswerCard(call, card);
}

CLOUD_FUNCTION(UnlockTrSkillSlot) {
  const Ref<CardInfo> card = call.OwnedCard("CardID");
  List<int>& states = card->TRSkillSlotStates;
  const int next = card->NextLockedTrSlot();
  RequireSeen(call, "SlotIdx", next);
  call.Require(card->IsTr, "NOT_TRANSCENDED");
  const auto& prices = MasterTable::Const()->TRSkillSlotPrice;
  call.Require(prices.HasIndex(next), "MAX_TR_SLOT");
  Charge(call, "Cash", prices[next]);
  while (states.Count() <= next) states.Add(CardInfoBase::LOCKED_TR_SLOT);
  // The list may be shorter than the slot's index, so it is first filled with locked entries up to
  // it. An empty list with next at 1 gets two, and the second is opened.
  states[next] = 0;
  // The first slot is opened along with any other, so the filling above cannot leave it locked.
  if (states.Count() > 0 && states[0] == CardInfoBase::LOCKED_TR_SLOT) states[0] = 0;
  AnswerCard(call, card);
}
