// The pop-up box that adds cards from a random offer to the deck.

#include "battle/engine/engine_support.h"
#include "battle/engine/in_game_popup_box.h"

namespace {

// Candidates count from 0, so -1 can't be mistaken for one. Confirm refuses as long as a slot
// holds it.
constexpr int kNoPick = -1;

// Turns a job that stands for a group into one of its members. The ranges lean on the order of the
// Job enumerators, so moving one changes which jobs can come out. A job outside the four groups is
// returned without using up a random number.
Job DrawJob(GameMaster& master, Job job) {
  const auto between = [&](Job first, Job last) {
    return static_cast<Job>(master.RandomRange(static_cast<int>(first), static_cast<int>(last) + 1));
  };
  switch (job) {
    case Job::Sword: return between(Job::Knight, Job::Thief);
    case Job::Magic: return between(Job::Shaman, Job::Summoner);
    case Job::Faith: return between(Job::Monk, Job::Priest);
    case Job::Wild: return between(Job::Knight, Job::Priest);
    default: return job;
  }
}

Ref<CardInfoInBattle> MakeCandidate(GameMaster& master, const BigCardSelectorData& offer, int index) {
  const auto state = master.battleStatus;
  // A fixed card draws too: replays count on it.
  const int drawn = state->PickRandom(offer.TotalCandidates);
  // With two fixed cards, candidates 0 and 1 are those cards and candidate 2 onwards takes the
  // draw. A redraw of index 0 therefore brings the same master card again, under a new ID.
  const int masterID = offer.fixedCards.GetOr(index, drawn);
  const auto isThatCard = [masterID](const auto& record) { return record->MasterCardID == masterID; };

  const int id = state->GetNextID();
  // An offer may carry a ready record for the card. Otherwise a mock one is built, wearing the
  // player's skin for that card, or skin 0 without one.
  auto info = offer.TotalCandidates_CI.Find(isThatCard);
  if (info) {
    info->ID = id;
  } else {
    const auto skin = state->User->CardSkinInfos.Find(isThatCard);
    info = CardInfo::CreateMockCardInfo(id, masterID, -1, -1, true, false, skin ? skin->SkinID : 0);
  }

  const auto card = New<CardInfoInBattle>(info);
  card->ApplyComfortRatio(state->ComfortRatio);
  card->Set(&CardInfoInBattle::CardBackID, state->User->CardBackID);
  // Settled here, so that the offer already shows the job and attribute the card will have. The
  // job is drawn before the attribute, and swapping them would change what the same random numbers
  // give.
  card->Set(&CardInfoInBattle::job, DrawJob(master, card->job));
  if (card->attribute == CardAttribute::Wild) {
    card->Set(&CardInfoInBattle::attribute, static_cast<CardAttribute>(master.RandomRange(0, 3)));
  }
  return card;
}

// Candidates that lie on a pick slot stay.
void Redraw(GameMaster& master, BigCardSelectorData& offer, int& redrawsLeft, const Ref<GameMessage>& root) {
  if (redrawsLeft <= 0) return;
  for (int i = 0; i < offer.CandidateCnt; ++i) {
    if (offer.Selected.Contains(i)) continue;
    const auto card = MakeCandidate(master, offer, i);
    const auto replaced = std::exchange(offer.CurrentCandidates[i], card);
    root->Add(master, MessageType::Refreshed)->Numbers(i)->Card(replaced->ID)->Set("NewCardInfo", card);
  }
  // One redraw is spent however many cards it replaced. `redrawsLeft` refers to one of the two
  // counters in `offer`, so it has to drop before the message below reports both.
  redrawsLeft -= 1;
  root->Type = MessageType::Mulliganed;
  root->Numbers(offer.CurrentMulliganCnt, offer.CurrentAdMulliganCnt);
}

// A candidate can hold only one slot, but a filled slot may be overwritten, which frees its former
// candidate: with picks 2 and none, placing 4 in slot 0 leaves 4 and none.
bool Place(GameMaster& master, BigCardSelectorData& offer, int candidate, int slot, const Ref<GameMessage>& root) {
  if (!offer.CurrentCandidates.HasIndex(candidate) || !offer.Selected.HasIndex(slot)) return false;
  if (offer.Selected.Contains(candidate)) return false;
  offer.Selected[slot] = candidate;
  root->Add(master, MessageType::CardSelected)
      ->Numbers(offer.CurrentCandidates[candidate]->ID, candidate)
      ->Set("SelectedIndex", slot);
  return true;
}

bool TakeBack(GameMaster& master, BigCardSelectorData& offer, int candidate, int slot, const Ref<GameMessage>& root) {
  // GetOr treats a slot out of range like an empty one, so both are refused.
  if (offer.Selected.GetOr(slot, kNoPick) == kNoPick) return false;
  offer.Selected[slot] = kNoPick;
  root->Add(master, MessageType::CardUnselected)->Numbers(slot, candidate);
  return true;
}

bool Confirm(GameMaster& master, const BigCardSelectorData& offer, const Ref<GameMessage>& root) {
  if (offer.Selected.Contains(kNoPick)) return false;
  const auto user = master.User();
  // The picks meet the old cards' pre-battle skills, but not each other's.
  const auto oldCards = user->cardinfos;
  for (int candidate : offer.Selected) {
    const auto card = offer.CurrentCandidates[candidate];
    user->AddCard(card);
    // The deck grows with each pick, so the range is read anew every time and a later pick may
    // land before an earlier one.
    const int position = master.RandomRange(0, master.battleStatus->deck.Count());
    master.battleStatus->InsertDeck(position, card->ID);
    const auto added = root->Add(master, MessageType::CardAdded)->Numbers(card->ID, candidate);
    master.ApplyPreApplySkillsInBattle(oldCards, {card}, added->Set("DeckIndex", position));
  }
  if (offer.ApplyUserStat) {
    // Summed after the loop, so the picks count too. A total of 1000 with a MaxHPRatio of 0.5
    // gives 1500, and the player's current health is set to that full amount as well.
    const int health = user->cardinfos.Sum(&CardInfoInBattle::HthOrigin);
    user->maxHP = user->currentHP = user->initHP = SaturateToInt32((user->MaxHPRatio + 1) * health);
    root->Add(master, MessageType::MaxHPChange)->Set("NewMax", user->maxHP)->Set("NewCurr", user->currentHP);
  }
  return true;
}

}  // namespace

Ref<GameMessage> IGPB_BigCardSelector::OnOpen(GameMaster& master) {
  data->CurrentMulliganCnt = data->MaxMulliganCnt;
  data->CurrentAdMulliganCnt = data->MaxAdMulliganCnt;
  // Candidates are appended in index order, because Redraw, Place and Confirm all address them by
  // that index.
  for (int i = 0; i < data->CandidateCnt; ++i) data->CurrentCandidates.Add(MakeCandidate(master, *data, i));
  data->Selected = List<int>::Filled(data->PickCnt, kNoPick);
  return InGamePopupBox::OnOpen(master);
}

// A null return refuses the answer. Only a Confirm that succeeds sets `close`; a refused one
// leaves the box open with its picks unchanged.
Ref<GameMessage> IGPB_BigCardSelector::OnMessage(GameMaster& master, const Ref<UserAction>& act, bool& close) {
  const auto root = master.NewMessage(MessageType::BigCardSelectorUpdated)->Actor(ID);
  const std::string& answer = act->Action;
  bool accepted = true;
  close = false;
  if (answer == "Mulligan") {
    Redraw(master, *data, data->CurrentMulliganCnt, root);
  } else if (answer == "AdMulligan") {
    Redraw(master, *data, data->CurrentAdMulliganCnt, root);
  } else if (answer == "Selected") {
    accepted = Place(master, *data, act->Param1, act->Param3, root);
  } else if (answer == "Unselected") {
    accepted = TakeBack(master, *data, act->Param1, act->Param3, root);
  } else if (answer == "Confirm") {
    accepted = close = Confirm(master, *data, root);
  }
  return accepted ? root : nullptr;
}
