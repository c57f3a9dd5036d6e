// The card menu on a slot of the deck being edited: the order of the cards that may stand there, the starting member
// and the way back to the stored deck; and, in any form, the representative card.

#include "battle/model/card_info.h"
#include "battle/model/card_interface.h"
#include "battle/model/pre_apply_skill.h"
#include "core/util.h"
#include "data/client/game_server_client.h"
#include "data/master/const_value.h"
#include "data/master/master_card.h"
#include "data/master/master_rune.h"
#include "data/player/battle_setting.h"
#include "data/player/noti_data.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "platform/device/preferences.h"
#include "ui/framework/app_services.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/menu_card_viewer.h"
#include "ui/widgets/optional_widgets.h"

using ClientUtil::GetLocalStr;

namespace {

constexpr float kGather = 0.2f;
constexpr float kToastHeight = 175;

bool IsStartingCard(const Ref<CardInfo>& card) {
  return MasterTable::Const()->StartUserCards.Contains(card->MasterCardID);
}

}  // namespace

// Order.

void CardMenu::SortBy(int order, List<Ref<CardInfo>>& cards) {
  if (order < static_cast<int>(CardSortEnum::Tier) || order > static_cast<int>(CardSortEnum::Wild)) return;
  const auto firstKey = [order](const Ref<CardInfo>& card) -> int {
    switch (static_cast<CardSortEnum>(order)) {
      case CardSortEnum::Tier: return card->tier();
      case CardSortEnum::Level: return card->TrLevel + card->Level;
      case CardSortEnum::Cost: return card->GetCost();
      case CardSortEnum::Atk: return card->GetStat(StatType::Atk);
      case CardSortEnum::Hth: return card->GetStat(StatType::Hth);
      case CardSortEnum::Rcv: return card->GetStat(StatType::Rcv);
      case CardSortEnum::Wild: return card->IsWildCard() ? 0 : 1;
    }
    return 0;
  };
  const bool byTier = order == static_cast<int>(CardSortEnum::Tier);
  const auto keys = [&](const Ref<CardInfo>& card) {
    return std::tuple{firstKey(card), byTier ? card->subTier() : card->tier(), IsStartingCard(card) ? 0 : 1,
                      card->MasterCardID};
  };
  cards.Sort([&](const Ref<CardInfo>& a, const Ref<CardInfo>& b) { return keys(a) < keys(b); });  // stable
}

List<Ref<CardInfo>> CardMenu::SortedCards(const List<Ref<CardInfo>>& cardInfos) {
  for (const Ref<CardInfo>& card : cardInfos) {
    card->Clear();
    card->SetTempCardIndex(cardIndex);
    card->UpdateBasicInfo(GetTrSkillIdx(card->ID), false);
    card->CalcTeamBonus(user);
  }
  UserInfo::ApplyPreApplySkills(PlacedCardsSkills(cardInfos));

  List<Ref<CardInfo>> sorted = cardInfos;
  SortBy(sortEnumIndex, sorted);
  return sorted;
}

// Each candidate with the effects of the others in the deck, the runes and the collections, but not its own.
List<Ref<PreApplySkill>> CardMenu::PlacedCardsSkills(const List<Ref<CardInfo>>& cardInfos) const {
  const List<Ref<CardInfo>> standing = user->allCards.Where([&](const Ref<CardInfo>& card) {
    return (cardList && cardList->Contains(card->ID)) || cardInfos.Contains(card);
  });
  List<Ref<PreApplySkill>> skills = UserInfo::GetPreApplySkills(AsICardInfos(standing)).Where([&](const auto& skill) {
    return !cardInfos.Any(
        [&](const Ref<CardInfo>& card) { return skill->Caster && skill->Caster->GetID() == card->ID; });
  });
  if (const Ref<BattleSetting> deck = StoredDeck()) {
    List<Ref<RuneInfo>> runes;
    for (const std::string& id : deck->RuneSetting) {
      if (const auto rune = user->GetRuneInfo(id)) runes.Add(rune);
    }
    skills.AddRange(user->GetPreApplySkillFromRune(runes, AsICardInfos(user->allCards)));
  }
  skills.AddRange(user->GetPreApplySkillsFromCollection(AsICardInfos(user->allCards)));
  return skills;
}

// Every card of the place's list counted again as the list counts it, and the numbers on its face with it: its own
// stats, its family's share and what the deck, the runes and the collections give it. A growth reply makes a card a new
// record and changes the share it gives its family, and the top bar's count of the deck rewrites the records it reads;
// so a face and the panel over it read the same card. The skills reach the listed cards alone: the deck's other cards
// keep what they were given.
void CardMenu::CountRowsAsPlaced() {
  const auto rows = Rows();
  List<Ref<CardInfo>> listed;
  for (const auto& row : rows) {
    if (row->GetData()) listed.Add(row->GetData());
  }
  for (const Ref<CardInfo>& card : listed) {
    card->Clear();
    card->SetTempCardIndex(cardIndex);
    card->UpdateBasicInfo(GetTrSkillIdx(card->ID), false);
    card->CalcTeamBonus(user);
  }
  for (const Ref<PreApplySkill>& skill : PlacedCardsSkills(listed)) {
    for (const Ref<CardInfo>& card : listed) {
      const bool reaches =
          skill->targetCards.Any([&](const Ref<ICardInfo>& target) { return target && target->GetID() == card->ID; });
      if (reaches) UserInfo::ApplyPreApplySkillToCard(skill, card);
    }
  }
  // Only the numbers: a face in the middle of a presentation keeps its bar and its figure.
  for (const auto& row : rows) {
    if (row->GetData() && row->cardViewer->marks) row->cardViewer->marks->ShowStats(*row->GetData());
  }
}

void CardMenu::SetSortIndex(int num) {
  if (num == sortEnumIndex) return;
  sortEnumIndex = num;
  sorting.Stop();
  sorting = StartRoutine(Sorting(), "Sorting");
}

// The cards gather on the centred one, take their new places and spread out again.
Routine CardMenu::Sorting() {
  const auto rows = Rows();
  const Ref<CardInfo> selected = SelectedCard();
  Handle<UIListItemCardMenuItem> target;
  for (const auto& row : rows) {
    if (row->GetData().Get() == selected.Get()) target = row;
  }
  if (!target || !cardList) co_return;
  for (const auto& row : rows) {
    row->cardViewer->GetNode()->SetActive(true);
    Tween::CancelAll(row->cardViewer);
    Tween::MoveWorld(row->cardViewer, target->GetNode()->WorldPosition(), kGather).Eased(Ease::OutQuad);
  }
  co_await Seconds(kGather);
  // While the rows take their new cards only the centred one is drawn, where the others have gathered.
  const auto onlyTarget = [&](const List<Handle<UIListItemCardMenuItem>>& each) {
    for (const auto& row : each) row->cardViewer->GetNode()->SetActive(row == target);
  };
  onlyTarget(rows);
  const Vec3 targetScale = target->GetNode()->LocalScale();

  const List<Ref<CardInfo>> sorted = SortedCards(user->GetCardsByIndex(cardIndex, *cardList));
  cardPopList->UIList::Apply(sorted);
  const auto rebound = Rows();
  const int at = std::max(0, sorted.IndexOf(selected));
  target = rebound.GetOr(at);
  for (const auto& row : rebound) row->cardMenu = this;
  if (!target) co_return;
  cardPopList->SetCenter(target, true);
  selectedItem = target;
  UpdateStartingMemberMark();
  onlyTarget(rebound);
  Tween::CancelAll(target->cardViewer);
  target->cardViewer->GetNode()->SetLocalPosition(Vec3{});
  target->GetNode()->SetLocalScale(targetScale);
  co_await NextFrame();
  for (const auto& row : rebound) {
    row->cardViewer->GetNode()->SetActive(true);
    row->cardViewer->GetNode()->SetWorldPosition(target->GetNode()->WorldPosition());
    Tween::Move(row->cardViewer, Vec3{}, kGather).Eased(Ease::OutQuad);
  }
  for (const auto& row : rebound) {
    if (row->GetData()->ID == (*cardList)[cardIndex]) usingItem = row;
  }
}

void CardMenu::UpdateNewMark() {
  for (const auto& row : Rows()) row->UpdateNewNoti(user);
}

// Starting members.

void CardMenu::SetStartingMember() {
  const Ref<CardInfo> selected = SelectedCard();
  if (!cardList || !selected || cardList->Contains(selected->ID)) return;
  const int inSlot = (*cardList)[cardIndex];
  const Ref<CardInfo> slotCard = user->GetCardInfo(inSlot);

  // Two cards that share hero pieces never both play, but one may take the other's place.
  const auto partnerOf = [&](int id) {
    const Ref<CardInfo> placed = user->GetCardInfo(id);
    return placed ? placed->GetShareCardInfo(user) : nullptr;
  };
  const bool partnerPlays = cardList->Any([&](int id) {
    const Ref<CardInfo> partner = partnerOf(id);
    return partner && partner->ID == selected->ID;
  });
  const Ref<CardInfo> slotPartner = partnerOf(inSlot);
  if (partnerPlays && !(slotPartner && slotPartner->ID == selected->ID)) {
    if (const auto share = selected->GetShareCard()) {
      Send(EPopupMsg::RequireToastMsg, {GetLocalStr("Toast_ShareCard_CantUse", false, share->GetName())});
    }
    return;
  }

  (*cardList)[cardIndex] = selected->ID;
  for (const auto& row : Rows()) {
    if (row->GetData()->ID == inSlot || row == selectedItem) {
      // Counted again as the list counts its candidates: a deck preview may have cleared a card's team bonus.
      row->GetData()->CalcTeamBonus(user);
      row->cardViewer->Apply(row->GetData(), GetTrSkillIdx(row->GetData()->ID), *cardList);
    }
  }
  selectedItem->cardViewer->PlayAnimation("skill");
  usingItem = selectedItem;
  if (father) Send(EPopupMsg::CardListUpdated, {*cardList, -1});
  if (selected->GetIllustrationInfo()) ShowIllustration(selected);
  UpdateBtns(selected, false);
  UpdateTrSkillSlot(selected);
  UpdateStartingMemberMark();
  UpdateSelectedCard(selected);
  infoBox->UpdateName();
  if (IsCostOver()) Send(EPopupMsg::RequireToastMsg, {GetLocalStr("WARNING_COST_EXCEEDED_SIMPLE"), kToastHeight});
  OfferLegendTutorial(selected, slotCard);
}

// A first hero of the legend tier put in the deck: the game offers to show it to others.
void CardMenu::OfferLegendTutorial(const Ref<CardInfo>& placed, const Ref<CardInfo>& replaced) {
  constexpr int kLegendTier = 3;
  constexpr int kMostLegendsOwned = 3;
  const Ref<CardInfo> representative = user->GetCardInfo(user->RepresentCardID);
  if (AppServices::Get().IsTutorialShowing() || placed->tier() != kLegendTier || (replaced && replaced->tier() > 2) ||
      placed->GetMasterCard()->IsWildCard() || (representative && representative->tier() > 2))
    return;
  const int legends = user->allCards.Count([](const Ref<CardInfo>& card) { return card->tier() == kLegendTier; });
  if (legends <= kMostLegendsOwned && !Preferences::HasKey("TutorialDone_SetLegendCardRep"))
    AppServices::Get().StartTutorial("SetLegendCardRep");
}

bool CardMenu::IsCostOver() {
  const Ref<BattleSetting> stored = StoredDeck();
  if (!stored || !cardList) return false;
  if (!newBS) newBS = Util::DeepCopy(stored);
  newBS->CardList = *cardList;
  Dict slots;
  for (const int id : stored->CardList) slots.Set(ToText(id), GetTrSkillIdx(id));
  newBS->CardTrSkillIdxList = slots;
  newBS->CalcTotalUserStat(user, {});
  return newBS->totalUserStat->totalCost < newBS->totalUserStat->cost;
}

void CardMenu::RollbackStartingMember() {
  const Ref<BattleSetting> stored = StoredDeck();
  // A free place that no hero can fill opens the menu without a card: there is nothing to give back.
  if (!cardList || !stored || !SelectedCard()) return;
  const int storedID = stored->CardList[cardIndex];
  (*cardList)[cardIndex] = storedID;
  for (const auto& row : Rows()) {
    if (row->GetData()->ID == storedID || row == selectedItem) {
      row->GetData()->CalcTeamBonus(user);
      row->cardViewer->Apply(row->GetData(), GetTrSkillIdx(row->GetData()->ID), *cardList);
    }
    if (row->GetData()->ID == storedID) usingItem = row;  // in use again: the list closes onto it
  }
  if (father) Send(EPopupMsg::CardListUpdated, {*cardList, -1});
  if (const Ref<CardInfo> selected = SelectedCard()) {
    UpdateBtns(selected, false);
    UpdateTrSkillSlot(selected);
  }
  UpdateStartingMemberMark();
  infoBox->UpdateName();
  if (user->GetTotalCost(battleSettingIndex) < user->CalcCurrentCost(*cardList)) {
    Send(EPopupMsg::RequireToastMsg, {GetLocalStr("WARNING_COST_EXCEEDED_SIMPLE"), kToastHeight});
  }
}

void CardMenu::UpdateStartingMemberMark() {
  const Ref<BattleSetting> stored = StoredDeck();
  if (!cardList || !stored) return;
  for (const auto& row : Rows()) {
    const int id = row->GetData()->ID;
    const bool inStored = stored->CardList.Contains(id);
    ShowIfBound(row->startingMemberMark, inStored);
    ShowIfBound(row->newStartingMemberMark, !inStored && cardList->Contains(id));
  }
}

// The representative card.

void CardMenu::SetRepCard() {
  const Ref<CardInfo> selected = SelectedCard();
  if (!selected) return;
  if (selected->GetMasterCard()->IsWildCard()) {
    return Send(EPopupMsg::RequireToastMsg, {GetLocalStr("WILDCARD_CANNOT_BE_REP_CARD")});
  }
  const int cardId = selected->ID;
  const int slot = GetTrSkillIdx(cardId);
  GameServerClient::Instance().CallCloudFunc<bool>(
      "SetRepresentCard", BindWeak([this, cardId, slot](bool agreed) {
        if (!agreed) return;
        user->RepresentCardID = cardId;
        if (const Ref<CardInfo> card = user->GetCardInfo(cardId)) {
          card->RepresentTRSlotIdx = slot;
          user->ApplyUpdatedCard(card);
        }
        const Ref<CardInfo> shown = SelectedCard();
        if (shown) UpdateBtns(shown, false);
        if (const auto viewer = GetSelectedCardViewer()) viewer->PlayAnimation("win");
        Send(EPopupMsg::RepCard, {cardId});
        if (shown && shown->GetIllustrationInfo()) ShowIllustration(shown);
      }),
      BindWeak([this](const std::string& error) { Toast(GetLocalStr(error)); }),
      {{"CardID", cardId}, {"TrSlotIdx", slot}});
}
