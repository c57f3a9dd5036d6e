#include "battle/model/card_info.h"
#include "battle/model/tr_skill.h"
#include "core/record_copy.h"
#include "data/master/const_value.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/master/master_tr.h"
#include "data/player/owned_items.h"
#include "server/calls/card_answers.h"
#include "server/calls/cloud_call.h"
#include "server/calls/tr_draws.h"
#include "server/calls/wallet.h"

// Transcendence: a card at its top grade is readied (the server draws skill candidates for it), re-draws them for a
// price while each re-draw fills its guarantee count, and has one candidate confirmed into a slot. The candidates live
// on the server; the client names one only by its place. Evolution raises a card's grade, ordinary or transcended.
//
// A call that changes a card with nothing of its own to spend names the state of the card it saw (the re-draws made,
// the grade), and a card that has moved on since is refused: the screen shows a card that is no more.

namespace {

void AnswerCard(CloudCall& call, const Ref<CardInfo>& card, const char* key = "UpdatedCard") {
  call.reply.Set(key, CardValue(card));
}

void AnswerPool(CloudCall& call, const Ref<CardInfo>& card) {
  List<Value> pool;
  for (const Ref<MasterTR>& row : TrSkillPool(card)) pool.Add(Value(Util::ObjectToDic(TrSkillOf(*row))));
  call.reply.Set("TrSkillPool", pool);
}

int OrdinaryGrades(const CardInfo& card) { return card.GetMasterCard()->LvLimit.Count(); }
bool AtTopOfGrade(const Ref<CardInfo>& card) { return card->level() >= card->maxLevel(); }
bool IsReady(const CardInfo& card) { return !card.IsTr && card.TrGrade >= 0; }

int ByTier(const List<int>& prices, int tier) {
  if (prices.Empty()) return 0;
  return prices[std::clamp(tier, 0, prices.Count() - 1)];
}
int MulliganPrice(int tier) { return ByTier(MasterTable::Const()->TRMulliganPriceByTier, tier); }
int ReadyPrice(int tier) {
  return ByTier(MasterTable::Const()->TRBasePriceByTier, tier) +
         MulliganPrice(tier) * (MasterTable::Const()->TRMulliganCnt + 1);
}

// The drawn candidates become the card's, and the player has now seen each of them.
void Offer(CloudCall& call, const Ref<CardInfo>& card, const List<Ref<MasterTR>>& drawn) {
  card->TrSkillCandidates.Clear();
  for (const Ref<MasterTR>& row : drawn) {
    card->TrSkillCandidates.Add(TrSkillOf(*row));
    AddToBitSet(call.user()->TRDetectHistory, row->ID);
  }
}

// A fresh set of candidates for the card at its grade, with the guarantee skill among them when the count is full.
// Answers whether the guarantee was given.
bool DrawFor(CloudCall& call, const Ref<CardInfo>& card) {
  const List<Ref<MasterTR>> pool = TrSkillPool(card);
  call.Require(!pool.Empty(), "NO_TR_SKILL_FOR_CARD");
  const int standard = MasterTable::Const()->TRSkillGuaranteeStandard;
  const bool due = standard > 0 && card->TRSkillGuaranteeCount >= standard && card->GuaranteeSkillID >= 0;
  const List<Ref<MasterTR>> drawn = DrawTrCandidates(pool, due ? card->GuaranteeSkillID : -1);
  Offer(call, card, drawn);
  return card->GuaranteeSkillID >= 0 &&
         drawn.Any([&](const Ref<MasterTR>& row) { return row->ID == card->GuaranteeSkillID; });
}

// Targets and guarantee that no longer apply to the card at its grade are dropped; answers the dropped targets.
List<int> DropInapplicableTargets(const Ref<CardInfo>& card) {
  const int grade = std::max(card->TrGrade, 0);
  const auto applies = [&](int id) {
    const Ref<MasterTR> row = FindByID(MasterTable::Instance().MasterTR, id);
    return row && row->Enabled && row->ShowAble(card, grade);
  };
  List<int> dropped = card->AutoTargetTRSkillIDs.Where([&](int id) { return id >= 0 && !applies(id); });
  card->AutoTargetTRSkillIDs.RemoveAll([&](int id) { return dropped.Contains(id); });
  if (card->GuaranteeSkillID >= 0 && !applies(card->GuaranteeSkillID)) card->GuaranteeSkillID = -1;
  return dropped;
}

bool Carries(const CardInfo& card, int id) {
  if (card.TrSkill && card.TrSkill->ID == id) return true;
  return card.TRSkills.Any([&](const Ref<TrSkill>& skill) { return skill && skill->ID == id; });
}

// A skill that the player may name as a target for the card: one that may appear for it and that it does not carry.
void RequireTarget(CloudCall& call, const Ref<CardInfo>& card, int id) {
  const Ref<MasterTR> row = FindByID(MasterTable::Instance().MasterTR, id);
  call.Require(row && row->Enabled && row->ShowAble(card, std::max(card->TrGrade, 0)), "TR_SKILL_NOT_FOR_CARD");
  call.Require(!Carries(*card, id), "TOAST_ALREADY_EQUIP_SKILL");
}

void SpendTrPieces(CloudCall& call, const CardInfo& card, int count) {
  if (count <= 0) return;
  const Ref<UserCardPiece> pieces = call.user()->TrPieces.Find(
      [&](const Ref<UserCardPiece>& stack) { return stack->MasterCardID == card.MasterCardID; });
  call.Require(pieces && pieces->Count >= count, "SHORTAGE_TRPIECE");
  pieces->Count -= count;
}

void SpendCondition(CloudCall& call, CardInfo& card, const EvolveCondition& condition) {
  call.Require(card.Plus >= condition.Plus, "NOT_ENOUGH_PLUS");
  SpendTrPieces(call, card, condition.TrPiece);
  for (const char* gem : {"FireGem", "WaterGem", "EarthGem", "SuperGem"}) Charge(call, gem, condition.Get(gem));
  card.Plus -= condition.Plus;
}

Ref<EvolveCondition> ConditionOf(CloudCall& call, const List<int>& ids, int index) {
  call.Require(!ids.Empty(), "CAN_NOT_EVOLVE");
  const auto& rows = MasterTable::Instance().EvolveCondition;
  const int id = ids[std::clamp(index, 0, ids.Count() - 1)];
  call.Require(rows.HasIndex(id) && rows[id], "CAN_NOT_EVOLVE");
  return rows[id];
}

// The first transcendence step: ready, at grade 0, with candidates to choose from. Answers the targets it dropped.
List<int> MakeReady(CloudCall& call, const Ref<CardInfo>& card) {
  card->TrGrade = std::max(card->TrGrade, 0);
  card->TrMulliganCnt = 0;
  List<int> dropped = DropInapplicableTargets(card);
  if (DrawFor(call, card)) card->TRSkillGuaranteeCount = 0;
  return dropped;
}

}  // namespace

CLOUD_FUNCTION(TranscendenceReady) {
  const Ref<CardInfo> card = CardByObject(call);
  // Candidates waiting are chosen from or drawn again; a readying would pay to draw them anew.
  call.Require(card->TrSkillCandidates.Empty(), "TR_READY");
  call.Require(card->GetMasterCard()->TRable, "CanNotTR");
  call.Require(card->IsTr || (card->Grade >= OrdinaryGrades(*card) && AtTopOfGrade(card)), "NOT_MAX_GRADE");
  Charge(call, "Cash", ReadyPrice(card->tier()));
  MakeReady(call, card);
  AnswerCard(call, card);
  AnswerPool(call, card);
}

// Back to a card that is not ready: the candidates and the transcended grade go, the slots and their skills stay.
CLOUD_FUNCTION(TranscendenceOff) {
  const Ref<CardInfo> card = CardByObject(call);
  card->IsTr = false;
  card->TrGrade = -1;
  card->TrLevel = 0;
  card->TrExp = 0;
  card->TrCurrentExp = 0;
  card->TrMulliganCnt = 0;
  card->TrSkillCandidates.Clear();
  AnswerCard(call, card);
}

// The ticket lifts a card that has not transcended to its top ordinary grade and level and transcends it at grade 0,
// with candidates waiting.
CLOUD_FUNCTION(TranscendenceByTRTicket) {
  const Ref<CardInfo> card = CardByObject(call);
  call.Require(!card->IsTr && card->TrGrade < 0, "ALREADY_TR");
  const Ref<MasterCard> master = card->GetMasterCard();
  call.Require(master->TRable, "CanNotTR");
  Charge(call, "TRTicket", master->TRTicketRatio);
  card->Grade = master->LvLimit.Count();
  card->Level = master->MaxLv;
  card->CurrentExp = 0;
  card->Exp = card->GetAccExp(card->Level - 1);
  card->IsTr = true;
  card->TrLevel = std::max(card->TrLevel, 1);
  MakeReady(call, card);
  AnswerCard(call, card, "UserCardInfo");
  AnswerPool(call, card);
}

// One transcendence grade up for tickets; the level goes to the cap of the grade left behind.
CLOUD_FUNCTION(UseTREvolveTicket) {
  const Ref<CardInfo> card = CardByObject(call);
  RequireSeen(call, "TrGrade", card->TrGrade);
  call.Require(card->TrGrade >= 0, "NOT_TRANSCENDED");
  const Ref<MasterCard> master = card->GetMasterCard();
  call.Require(card->TrGrade < master->LvLimit.Count(), "MAX_TR_GRADE");
  Charge(call, "TREvolveTicket", master->TRTicketRatio * (card->TrGrade + 1));
  card->TrLevel = std::max(master->GetMaxLv(card->TrGrade), card->TrLevel);
  card->TrCurrentExp = 0;
  card->TrGrade += 1;
  card->IsTr = true;
  const List<int> dropped = DropInapplicableTargets(card);
  if (!dropped.Empty()) call.reply.Set("RemovedTargetTRSkillIDs", Value(dropped));
  // Waiting candidates are drawn again for the new grade, for nothing.
  if (!card->TrSkillCandidates.Empty()) DrawFor(call, card);
  AnswerCard(call, card, "UserCardInfo");
  if (!card->TrSkillCandidates.Empty()) AnswerPool(call, card);
}

// New candidates: free for the first few of a readying, then a skill ticket, then diamonds by the card's tier. Each
// re-draw adds its candidates' scores to the guarantee count, sometimes multiplied; the count empties when the
// guarantee skill comes.
CLOUD_FUNCTION(TranscendenceSkillMulligan) {
  const Ref<CardInfo> card = CardByObject(call);
  RequireSeen(call, "TrMulliganCnt", card->TrMulliganCnt);
  call.Require(!card->TrSkillCandidates.Empty(), "NO_TR_CANDIDATE");
  const Ref<ConstValue> tunables = MasterTable::Const();
  if (card->TrMulliganCnt >= tunables->TRMulliganCnt) {
    if (call.user()->TRSkillTicket >= 1) {
      Charge(call, "TRSkillTicket", 1);
    } else {
      Charge(call, "Cash", MulliganPrice(card->tier()));
    }
  }
  card->TrMulliganCnt += 1;
  if (DrawFor(call, card)) {
    card->TRSkillGuaranteeCount = 0;
  } else {
    int score = 0;
    for (const Ref<TrSkill>& skill : card->TrSkillCandidates) {
      score += ByTier(tunables->TRSkillGuaranteeScore, skill->Tier);
    }
    const int64_t raised = int64_t{card->TRSkillGuaranteeCount} + int64_t{score} * DrawGuaranteeBonusRatio();
    card->TRSkillGuaranteeCount = static_cast<int>(std::min<int64_t>(raised, INT32_MAX));
  }
  AnswerCard(call, card);
  AnswerPool(call, card);
}

CLOUD_FUNCTION(SetGuaranteeSkill) {
  const Ref<CardInfo> card = call.OwnedCard("UserCardID");
  const int id = call.params.Int("SkillID");
  if (id >= 0) RequireTarget(call, card, id);
  card->GuaranteeSkillID = id < 0 ? -1 : id;
  AnswerCard(call, card);
}

CLOUD_FUNCTION(SetAutoTargetTRSkillIDs) {
  const Ref<CardInfo> card = call.OwnedCard("UserCardID");
  const List<int> ids = call.params.Ints("TRSkillIDs").Where([](int id) { return id >= 0; });
  call.Require(ids.Count() <= MasterTable::Const()->MaxAutoChangeTargetSkillCount, "TOAST_TRSKILL_SELECT_LIMIT");
  for (int index = 0; index < ids.Count(); ++index) {
    call.Require(ids.IndexOf(ids[index]) == index, "TR_SKILL_TWICE");
    RequireTarget(call, card, ids[index]);
  }
  card->AutoTargetTRSkillIDs = ids;
  AnswerCard(call, card);
}

// One of the server's own candidates, named by its place, goes into an open slot.
CLOUD_FUNCTION(TranscendenceConfirm) {
  const Ref<CardInfo> card = CardByObject(call);
  const int slot = call.params.Int("SelectedTrSkillIdx");
  const int choice = call.params.Int("SelectedSkillIdx");
  call.Require(!card->TrSkillCandidates.Empty(), "NO_TR_CANDIDATE");
  call.Require(card->TrSkillCandidates.HasIndex(choice), "NOT_A_TR_CANDIDATE");
  call.Require(slot >= 0 && slot <= MasterTable::Const()->TRSkillSlotPrice.Count(), "NOT_A_TR_SLOT");
  call.Require(slot == 0 || !card->TrSlotIsLocked(slot), "TR_SLOT_LOCKED");
  call.Require(slot == 0 || card->IsTr, "NOT_TRANSCENDED");

  const Ref<TrSkill> chosen = card->TrSkillCandidates[choice];
  if (slot == 0) {
    card->TrSkill = chosen;
  } else {
    while (card->TRSkills.Count() < slot) {
      const Ref<TrSkill> empty = New<TrSkill>();
      empty->ID = -1;
      card->TRSkills.Add(empty);
    }
    card->TRSkills[slot - 1] = chosen;
  }
  card->IsTr = true;
  card->TrGrade = std::max(card->TrGrade, 0);
  card->TrLevel = std::max(card->TrLevel, 1);
  card->TrSkillCandidates.Clear();
  card->TrMulliganCnt = 0;
  if (card->GuaranteeSkillID == chosen->ID) card->GuaranteeSkillID = -1;
  card->AutoTargetTRSkillIDs.RemoveAll([&](int id) { return id == chosen->ID; });
  AnswerCard(call, card);
}

// The next grade of a card at the top level of its grade, for the grade's materials. At the top ordinary grade the
// step is a transcendence step: an untranscended card becomes ready with candidates, a transcended one goes a
// transcendence grade up.
CLOUD_FUNCTION(Evolve) {
  const Ref<CardInfo> card = call.OwnedCard("UserCardID");
  const Ref<MasterCard> master = card->GetMasterCard();
  const int grades = master->LvLimit.Count();
  const bool trStep = card->Grade >= grades;
  if (call.params.Has("IsTr") && call.params.Bool("IsTr") != trStep) call.Refuse("CARD_CHANGED");
  RequireSeen(call, "Grade", trStep ? card->TrGrade : card->Grade);
  call.Require(AtTopOfGrade(card), "NOT_MAX_LEVEL");

  if (!trStep) {
    SpendCondition(call, *card, *ConditionOf(call, master->EvolveConditions, card->Grade));
    card->Grade += 1;
  } else {
    call.Require(master->TRable, "CanNotTR");
    call.Require(!IsReady(*card), "TR_READY");
    call.Require(card->TrGrade < grades, "MAX_TR_GRADE");
    SpendCondition(call, *card, *ConditionOf(call, master->TrEvolveConditions, card->TrGrade + 1));
    List<int> dropped;
    if (card->TrGrade < 0) {
      dropped = MakeReady(call, card);
    } else {
      card->TrGrade += 1;
      dropped = DropInapplicableTargets(card);
    }
    // The player is told which of the chosen targets the new grade no longer offers.
    if (!dropped.Empty()) call.reply.Set("RemovedTargetTRSkillIDs", Value(dropped));
  }
  AnswerCard(call, card, "UserCardInfo");
  if (!card->TrSkillCandidates.Empty()) AnswerPool(call, card);
}
