// The selector of the myth hero to claim: the hero in the middle is shown large, a hero tapped opens in the myth
// menu, and the one taken goes to the opener.

#include "battle/model/card_info.h"
#include "data/master/illustration_info.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/player/battle_setting.h"
#include "data/player/noti_data.h"
#include "features/cards/myth/myth_card_menu.h"
#include "platform/device/preferences.h"
#include "platform/render/texture.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/characters/character_views.h"
#include "ui/framework/characters/sprite_animation.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/widgets/cards/menu_card_viewer.h"
#include "ui/widgets/optional_widgets.h"

// Lets the player choose one myth hero from a row and hands its ID to the opener's callback.
// MythCardSelector::Init prepares a hidden illustration per candidate, then fills the list; from
// there OnCenterChanged swaps the illustration, sets curSelected and unlocks the take button. Take
// reads curSelected, so the hero in the middle is the one taken. cantSelectMasterIDs bars heroes
// from being taken, though ShowCardMenu still opens them. A null card stands for the empty row at
// the front. MythCardSelectorItem is a separate tile with its own selection states.
void UIListItem_MythCardSelector::Apply(const Ref<MasterCard>& card) {
  UIPopupListItem::Apply(card);
  // The empty row hides its viewer and returns before the card is dereferenced; a row reused for a
  // hero gets the viewer switched back on here.
  cardViewer->GetNode()->SetActive(card != nullptr);
  if (!card) return;
  cardViewer->Apply(CardInfo::CreateMockCardInfo(-1, card->ID, 1, 0, true, false, 0, -1, true), 0, {});
  // Starting the pose and pausing at once leaves the hero still until OnCenter resumes it.
  cardViewer->PlayAnimation("stand");
  cardViewer->PauseAnimation();
  GetNode()->SetName("myth" + ToText(card->ID));
}

// The blocker draws over the card, also over a card view with a panel of its own.
void UIListItem_MythCardSelector::SetSortingOrder(int order) {
  cardViewer->SetSortingOrder(order);
  if (const Handle<Panel> blocker = cantSelectBlocker ? cantSelectBlocker->Get<Panel>() : Handle<Panel>{}) {
    blocker->sortingOrder = order + 2;
  }
}

void UIListItem_MythCardSelector::ShowSelectBlocker(bool show) {
  ShowIfBound(cantSelectBlocker, show);
  // An unblocked empty row has nothing to recolour. With a hero, false must restore full
  // brightness, since the row may have been greyed before.
  if (!show && !data) return;
  const float g = show ? 0.5f : 1.f;
  if (cardViewer->charAni) cardViewer->charAni->SetColor({g, g, g, 1});
  if (cardViewer->color) cardViewer->color->SetColor({g, g, g, 1});
}

void UIListItem_MythCardSelector::OnCenter(bool centred) {
  if (!data) return;
  // A barred hero stays still even in the middle; an unbound or hidden blocker counts as not
  // barred.
  if (centred && !(cantSelectBlocker && cantSelectBlocker->IsActive())) {
    cardViewer->ResumeAnimation();
  } else {
    cardViewer->PauseAnimation();
  }
}

// A hero tapped opens on the myth card screen, wherever it stands in the row.
void UIListItem_MythCardSelector::OnTap() {
  if (const auto selector = GetInParents<MythCardSelector>()) selector->ShowCardMenu(this);
}

void MythCardSelectorItem::Apply(const Ref<MasterCard>& card) {
  // Needs a real card: unlike the list row, this tile has no empty form.
  UIListItem::Apply(card);
  cardViewer->Apply(CardInfo::CreateMockCardInfo(-1, card->ID, 1, 0, true, false, 0, -1, true), 0, {});
  cardViewer->PauseAnimation();
  Tint(0.5f);
  if (const Ref<IllustrationInfo>& illustration = card->Illustration) {
    image->SetTexture(Texture::Load(illustration->Image));
    image->SetSize({static_cast<float>(illustration->ImageWidth), static_cast<float>(illustration->ImageHeight)});
    imageRoot->SetLocalScale(illustration->Scale);
    imageRoot->SetLocalPosition({illustration->PosX, illustration->PosY, 0});
  }
  dark->SetActive(true);
  takeBtn->SetActive(false);
  touchGuide->SetActive(!Preferences::HasKey("SelectMythCard"));
  SetState(SelectState::NonSelected);
}

void MythCardSelectorItem::SetState(SelectState next) {
  // CantSelected is final: later requests are dropped, so a barred hero can't become the selected
  // one.
  if (state == SelectState::CantSelected) return;
  state = next;
  takeBtn->SetActive(state == SelectState::Selected);
  dark->SetActive(state != SelectState::Selected);
  cantSelectBlocker->SetActive(state == SelectState::CantSelected);
  if (state == SelectState::Selected) {
    cardViewer->PlayAnimation("stand");
    return Tint(1);
  }
  cardViewer->PauseAnimation();
  Tint(state == SelectState::CantSelected ? 0.25f : 0.5f);
}

void MythCardSelectorItem::Tint(float grey) {
  if (cardViewer->charAni) cardViewer->charAni->SetColor({grey, grey, grey, 1});
}

void MythCardSelector::Init(const List<Ref<MasterCard>>& candidates, std::function<void(int)> take,
                            const List<int>& cantSelect, int firstID) {
  onTake = std::move(take);
  cantSelectMasterIDs = cantSelect;
  illustPrefab->GetNode()->SetActive(false);
  for (const Ref<MasterCard>& card : candidates) {
    const Handle<SimpleIllustViewer> illust = Instantiate(illustPrefab, imageRoot);
    ClientUtil::InitTransform(illust);
    illust->GetNode()->SetActive(true);
    illust->Apply(card);
    illust->GetNode()->SetActive(false);
    createdIllust.Set(card->ID, illust);
  }
  List<Ref<MasterCard>> ordered = candidates;
  // Heroes that can be taken come first; the stable sort keeps the given order within both groups.
  std::stable_sort(ordered.Items().begin(), ordered.Items().end(), [&](const auto& x, const auto& y) {
    return !cantSelect.Contains(x->ID) && cantSelect.Contains(y->ID);
  });
  ordered.Insert(0, nullptr);
  takeBtn->SetInteractable(false);
  // With candidates 11, 12, 13 and 11 barred, the rows are empty, 12, 13, 11, so a firstID of 13
  // starts at index 2. An ID that isn't found gives the empty row at 0.
  const int first = std::max(0, ordered.FindIndex([&](const auto& card) { return card && card->ID == firstID; }));
  // MythCardSelectorItem hides its touch guide once this key exists; the value itself isn't read
  // there.
  if (firstID >= 0) Preferences::SetInt("SelectMythCard", 1);
  cardList->Apply(ordered, first, BindWeak(&MythCardSelector::OnCenterChanged));
  // The row widgets come from the list, so they can be marked only after it is applied.
  for (const auto& row : cardList->GetAllItems<UIListItem_MythCardSelector>()) {
    row->ShowSelectBlocker(row->GetData() && cantSelect.Contains(row->GetData()->ID));
  }
}

void MythCardSelector::OnCenterChanged(Handle<UIListItemBase> oldItem, Handle<UIListItemBase> newItem) {
  // The old row is paused before the new one resumes, so a row reported as both ends up playing.
  if (const auto old = oldItem.As<UIListItem_MythCardSelector>()) old->OnCenter(false);
  const auto row = newItem.As<UIListItem_MythCardSelector>();
  if (row) row->OnCenter(true);
  curSelected = row;
  const Ref<MasterCard> card = row ? row->GetData() : nullptr;
  if (curIllust) curIllust->GetNode()->SetActive(false);
  curIllust = card ? createdIllust.GetOr(card->ID) : Handle<SimpleIllustViewer>{};
  if (curIllust) curIllust->GetNode()->SetActive(true);
  takeBtn->SetInteractable(card && !cantSelectMasterIDs.Contains(card->ID));
  selectDesc->SetActive(!card);
}

void MythCardSelector::Take() {
  const Ref<MasterCard> card = curSelected ? curSelected->GetData() : nullptr;
  // Checks the bar again rather than relying on the button's state.
  if (card && !cantSelectMasterIDs.Contains(card->ID) && onTake) onTake(card->ID);
}

void MythCardSelector::ShowCardMenu(const Handle<UIListItem_MythCardSelector>& row) {
  const Ref<MasterCard> card = row ? row->GetData() : nullptr;
  if (!card) return;
  const Handle<MythCardSelector> self = this;
  const Handle<Node> target = row->cardViewer->GetNode();
  ClientUtil::LoadScene<MythCardMenu>(
      "MythCardMenu",
      [self, card, target](Handle<MythCardMenu> menu) {
        // The menu's scene loads asynchronously, so the selector may be gone by the time it
        // arrives.
        if (!self) return;
        self->SendToFather(EPopupMsg::ShowBackBtnUILayer, {Ref<Object>(menu.Get())});
        menu->GetNode()->SetLayerWithChildren(self->GetNode()->Layer());
        const Ref<CardInfo> preview = CardInfo::CreateMockCardInfo(-1, card->ID, 1, 0, true, false, 0, -1, true);
        menu->SetSort(200);
        menu->SetDepth(self->maxDepth + 5);
        menu->Open(List<Ref<CardInfo>>{preview}, preview, target);
        menu->ShowBackground();
      },
      this);
}
