/*
 * Lists a set of master cards, shows which of them the player holds, and can put a held one into
 * the deck being edited. The set is either built from one card's type or handed in ready, and both
 * ways end in the second Apply, which sorts it, fills the reused elements and fits the board to
 * the rows. The edited deck is shared with the caller: a choice writes straight into it, refreshes
 * the visible elements and then tells the listener. Without a deck nothing can be chosen.
 */
#include "features/cards/decks/relative_card_popup.h"

#include "battle/model/card_info.h"
#include "core/enum_util.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "platform/scene/tween.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/card_viewer_simple.h"

using ClientUtil::GetLocalStr;

namespace {

// The three devils that are listed only to their owner.
constexpr int kOwnedOnlyDevils[] = {577, 578, 579};
const Color kHave{0, 1, 0, 1};
constexpr float kChosenScale = 1.2f;
constexpr float kSettleSeconds = 0.4f;
constexpr float kSettleDelay = 0.1f;
const Vec3 kScrollViewPlace{0, -81, 0};  // in its frame, which puts its top under the box's top edge

std::string HowToUse(const MasterCard& card) {
  // The card that is wild in both ways has to be tested first, or it would get the text for the
  // element alone.
  const char* key = card.IsAtbWildCard() && card.IsJobWildCard() ? "HOW_TO_USE_WILD_CARD"
                    : card.IsAtbWildCard()                       ? "HOW_TO_USE_ATB_WILD_CARD"
                    : card.IsJobWildCard()                       ? "HOW_TO_USE_JOB_WILD_CARD"
                                                                 : nullptr;
  return key ? "\n\n[999999]" + GetLocalStr(key) + "[-]" : "";
}

}  // namespace

// There are four cases: held with no deck to edit, in the deck, held but outside it, and not held.
// With a deck, the use button shows only in the third case, and not for a wild card, which has no
// single place to go to.
void RelativeCardElt::Apply(const Ref<UserInfo>& user, const List<int>* cardList, int masterCardID, int tooltipSide) {
  side = tooltipSide;
  // Switched on first, because an earlier call may have hidden it in favour of the use button.
  status->SetActive(true);
  card = user->allCards.Find([&](const Ref<CardInfo>& owned) { return owned->MasterCardID == masterCardID; });
  if (card && !cardList) {
    status->SetText(GetLocalStr("LABEL_HAVE"));
    status->SetColor(kHave);
  } else if (card && cardList->Contains(card->ID)) {
    use->SetActive(false);
    status->SetText(GetLocalStr("MASTERY_PAGE_USING"));
    status->SetColor(kHave);
  } else if (card) {
    card->UpdateBasicInfo(0);
    const bool wild = card->IsWildCard();
    use->SetActive(!wild);
    status->SetActive(wild);
    if (wild) {
      status->SetText(GetLocalStr("skillName196"));
      status->SetColor({});
    }
  } else {
    // A mock fills in for a card that isn't held, so the viewer and tooltip have something to read
    // and ApplyShown can still find the master card ID. Its NOT_OWNED_ID keeps it out of the team
    // bonus below.
    card = CardInfo::CreateMockCardInfo(CardInfo::NOT_OWNED_ID, masterCardID, 1);
    use->SetActive(false);
    status->SetText(GetLocalStr("LABEL_NOT_HAVE"));
    status->SetColor({0.5f, 0.5f, 0.5f, 1});
  }
  // An owned hero reads what it brings to a battle, its share of the heroes of its job and element counted, as the
  // card menu beneath reads it.
  if (card->ID != CardInfo::NOT_OWNED_ID) card->CalcTeamBonus(user);
  viewer->Apply(card);
  const Ref<MasterCard> row = card->GetMasterCard();
  tooltip->x = static_cast<TooltipBtn::horizon>(side);
  tooltip->Apply(row);
  if (const std::string extra = HowToUse(*row); !extra.empty()) tooltip->SetDesc(tooltip->desc + extra);
}

void RelativeCardElt::OnUse() { GetInParents<RelativeCardPopup>()->SetStartingMember(this); }

void RelativeCardPopup::OnCreate() {
  ScenePopupController::OnCreate();
  // The template only serves to be copied, so it stays hidden; each copy is switched on when it is
  // filled.
  elementTemplate->SetActive(false);
}

bool RelativeCardPopup::ComesBefore(const MasterCard& x, const MasterCard& y) {
  const auto key = [](const MasterCard& card) {
    // False sorts before true, so plain cards come before wild ones. The ID at the end settles
    // cards that are equal in all else.
    return std::tuple(card.IsWildCard(), ParseEnum<CardAttribute>(card.Element), ParseEnum<Job>(card.Job), card.Tier,
                      card.ID);
  };
  return key(x) < key(y);
}

void RelativeCardPopup::Apply(const Ref<UserInfo>& player, int presetIndex, std::shared_ptr<List<int>> editedCards,
                              const Ref<MasterCard>& mc) {
  List<Ref<MasterCard>> cards = MasterTable::Instance().MasterCard.Where(
      [&](const Ref<MasterCard>& row) { return row->isEnabled && row->Type == mc->Type; });
  if (mc->Type == "Devil") {
    cards.RemoveAll([&](const Ref<MasterCard>& row) {
      return std::ranges::find(kOwnedOnlyDevils, row->ID) != std::end(kOwnedOnlyDevils) &&
             !player->allCards.Any([&](const Ref<CardInfo>& card) { return card->MasterCardID == row->ID; });
    });
  }
  const std::string heading = GetLocalStr("TITLE_RELATIVE_CARD", false, GetLocalStr("CardType_" + mc->Type));
  Apply(player, presetIndex, std::move(editedCards), std::move(cards), heading);
}

void RelativeCardPopup::Apply(const Ref<UserInfo>& player, int presetIndex, std::shared_ptr<List<int>> editedCards,
                              List<Ref<MasterCard>> cards, const std::string& titleText) {
  user = player;
  cardList = std::move(editedCards);
  battleSettingIndex = presetIndex;
  const int owned = user->allCards.Count([&](const Ref<CardInfo>& card) {
    return cards.Any([&](const Ref<MasterCard>& row) { return row->ID == card->MasterCardID; });
  });
  title->SetText(Format("{0} ({1}/{2})", titleText, owned, cards.Count()));
  std::stable_sort(cards.Items().begin(), cards.Items().end(),
                   [](const Ref<MasterCard>& x, const Ref<MasterCard>& y) { return ComesBefore(*x, *y); });
  // Elements are kept from one call to the next: after a list of 8, a list of 5 reuses the first
  // five, and the loop below hides the other three.
  for (int i = 0; i < cards.Count(); ++i) {
    if (created.Count() <= i) created.Add(Instantiate(elementTemplate, grid));
    created[i]->SetActive(true);
    // The tooltip side repeats every three cards: indices 0, 1 and 2 give 2, 1 and 0, and index 3
    // gives 2 again. With one or two cards, each gets 1.
    const int side = cards.Count() < 3 ? 1 : 2 - i % 3;
    created[i]->Apply(user, cardList.get(), cards[i]->ID, side);
  }
  for (int i = cards.Count(); i < created.Count(); ++i) created[i]->SetActive(false);
  grid->Reposition();

  // A height below 0 means that it hasn't been noted yet. Later calls start from the noted
  // heights, or the board would grow further with every list.
  if (oriBoardHeight < 0) oriBoardHeight = ToInt32(board->Height());
  if (oriInnerBoxHeight < 0) oriInnerBoxHeight = ToInt32(innerBox->Height());
  const int perLine = std::max(grid->maxPerLine, 1);
  // Rounds up: 7 cards at 3 to a line make (7 + 2) / 3 = 3 rows. An empty list counts as one row,
  // so the extra height can't turn negative.
  const int rows = std::max(1, (cards.Count() + perLine - 1) / perLine);
  int extra = static_cast<int>(grid->cellHeight) * (rows - 1);
  // Compared before the cap below; after it, the extra height could no longer exceed the limit and
  // scrolling would stay off.
  scrollView->SetEnabled(extra > MAX_EXPAND_HEIGHT);
  extra = std::min(extra, MAX_EXPAND_HEIGHT);
  board->SetHeight(static_cast<float>(oriBoardHeight + extra));
  innerBox->SetHeight(static_cast<float>(oriInnerBoxHeight + extra));
  // The board and its box hang from their tops, so that the board stays centred as it grows. The view keeps its size,
  // which is the tallest box's, and its place under them.
  pos->SetLocalPosition({0, extra * 0.5f - 30, 0});
  scrollView->GetNode()->SetLocalPosition(kScrollViewPlace);
}

void RelativeCardPopup::SetStartingMember(const Handle<RelativeCardElt>& element) {
  if (!cardList || !element->card) return;
  // Jobs count within elements, as in the deck builder: with 9 jobs, job 3 of element 1 goes to
  // place 3 + 1 * 9 = 12, and the card there is overwritten.
  const Ref<CardInfo>& card = element->card;
  (*cardList)[static_cast<int>(card->job) + static_cast<int>(card->atb) * JOB_COUNT] = card->ID;
  ApplyShown();
  // The chosen card jumps, and the card menu, and the deck editor behind it, take the changed deck.
  const Handle<Node> face = element->viewer->GetNode();
  // A tween left from an earlier choice would otherwise compete with the new one for the scale.
  Tween::CancelAll(face);
  face->SetLocalScale(kChosenScale);
  Tween::Scale(face, 1.f, kSettleSeconds).Eased(Ease::OutBack).Delay(kSettleDelay);
  // The preset's own myth card goes along unchanged; an index without a preset sends -1.
  const int mythCard =
      user->BattleSetting.HasIndex(battleSettingIndex) ? user->BattleSetting[battleSettingIndex]->MythCard : -1;
  Send(EPopupMsg::CardListUpdated, {*cardList, mythCard});
}

// A choice can alter two elements, the card that went in and the one it pushed out, so all visible
// ones are applied again. Hidden ones are left over from a longer list and are skipped.
void RelativeCardPopup::ApplyShown() {
  for (const Handle<RelativeCardElt>& element : created) {
    if (element->IsActive()) element->Apply(user, cardList.get(), element->card->MasterCardID, element->side);
  }
}
