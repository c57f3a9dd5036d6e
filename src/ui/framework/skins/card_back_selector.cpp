/*
 * Runs a carousel of card backs for one battle setting. Apply must come first: it stores the
 * player and the setting index and fills the carousel. A change of the centred row then arrives in
 * OnCenterChanged and goes on to UpdateSelected, which keeps the row in `selectedItem` and redraws
 * the details. OnUse, BuyCardBack and Preview act on that row. Wearing and buying end in cloud
 * calls, whose replies are handled with helpers of the base class, and a successful purchase comes
 * back as a message through OnMessage.
 */
#include "ui/framework/skins/card_back_selector.h"

#include "data/master/master_records.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/battle_setting.h"
#include "data/player/skin_prices.h"
#include "data/player/user_info.h"
#include "platform/scene/tweener.h"
#include "ui/framework/load_scene.h"
#include "ui/framework/screen.h"
#include "ui/framework/skins/preview_battle.h"
#include "ui/framework/skins/skin_rows.h"
#include "ui/framework/skins/ui_skin.h"
#include "ui/framework/skins/ui_skin_set_popup.h"

List<int> CardBackSelector::ListCardBacks(const Ref<UserInfo>& user, DateTime now) {
  return OfferedInOrder(Tables().MasterCardBack, user->GetCardBackList(false), user->GetCardBackList(true), now);
}

int CardBackSelector::PriceNow(const MasterCardBack& back, DateTime now) {
  // 0 stands for "has no price", not for "free": UpdateSelected hides the buy button in that case.
  return back.Price ? DiscountedPrice(*back.Price, RunningDiscount(back, now)) : 0;
}

void CardBackSelector::Apply(const Ref<UserInfo>& player, int battleSettingIndex, int focusItemID) {
  // Set before the carousel is filled, because UpdateSelected reads both.
  user = player;
  settingIndex = battleSettingIndex;
  const List<int> owned = user->GetCardBackList(false);
  const List<int> offered = user->GetCardBackList(true);
  const List<int> ids = ListCardBacks(user, Util::GetServerTime());
  const int focus = OpeningRow(ids, owned, offered, focusItemID, user->BattleSetting[settingIndex]->CardBackID);

  // Drops the new marks of card backs that are no longer offered. With 3 and 5 offered, marks on 5
  // and 9 lose the 9, so the change is announced and saved; a mark on 5 alone removes nothing and
  // skips both.
  if (user->NotiData && user->NotiData->NewCardBack.RemoveAll([&](int id) { return !offered.Contains(id); }) > 0) {
    SendToFather(EPopupMsg::NewCardBackChanged);
    user->SaveNotiData();
  }
  FillCarousel(ids, focus, BindWeak(&CardBackSelector::OnCenterChanged));
  RefreshRows();
}

void CardBackSelector::OnCenterChanged(Handle<UIListItemBase> oldRow, Handle<UIListItemBase> newRow) {
  UpdateSelected(newRow.As<UIListItemCardBack>());
  // A row loses its new mark when the player moves off it, not when it is centred. There may be no
  // old row, hence the test.
  if (const auto seen = oldRow.As<UIListItemCardBack>(); seen && seen->newNoti) seen->newNoti->SetActive(false);
}

void CardBackSelector::SetCenter(const Handle<UIListItemCardBack>& row) { popList->SetCenter(row); }

// Needs a live row. It also runs again for the same row after wearing or buying, so it works
// everything out from the player's present data.
void CardBackSelector::UpdateSelected(const Handle<UIListItemCardBack>& row) {
  selectedItem = row;
  const Ref<MasterCardBack> back = Tables().MasterCardBack[row->data];
  // One time serves the price, the discount and the sale test, so they cannot disagree when a
  // discount ends in between.
  const DateTime now = Util::GetServerTime();
  const float discount = RunningDiscount(*back, now);
  if (back->Price) {
    selectedPrice->SetText(PriceText(PriceNow(*back, now), discount));
    selectedPriceIcon->SetSprite(back->Price->RewardType);
  }

  const bool owned = user->CardBackList.Contains(back->ID);
  const bool extra = user->AdditionalCardBackList.Contains(back->ID);
  std::string description = back->GetDesc();
  if (const Ref<MasterCardBack> eventBack = row->GetOverrideInfo()) {
    description = FormatLocal("EVENT_UI_SKIN", eventBack->GetName());
  } else if (!owned && !back->HowToGet.empty()) {
    description = Format("{0}\n\n[99CCFF]{1}", description, GetLocalStr(back->HowToGet));
  }
  selectedName->SetText(back->GetName());
  selectedDesc->SetText(description);

  const int current = user->BattleSetting[settingIndex]->CardBackID;
  // Comes before `objNotOwned`, which reads this button's state. A missing card back on sale shows
  // buy and preview; one not on sale shows the not-owned mark and preview. One from the additional
  // list can be applied without being owned, and still be bought.
  buyBtn->SetActive(back->IsSellable(user, now) && !owned && back->Price);
  objNotOwned->SetActive(!owned && !extra && !buyBtn->IsActive());
  previewBtn->SetActive(!owned && !extra);
  objUsing->SetActive(current == back->ID);
  applyBtn->SetActive((owned || extra) && current != back->ID);
  for (Handle<Node> part : grayParts) part->SetActive(row->textureGrayscale->IsActive());
  // Goes out at every redraw, so the father can get the same ID repeatedly.
  SendToFather(EPopupMsg::NewCardBackTouched, {back->ID});
}

void CardBackSelector::OnUse() {
  // Fixed at the press: centring another row before the reply does not change what is worn.
  const int backID = selectedItem->data;
  WearOnDeck(
      "SetCardBack", "CardBackID", backID,
      [this, backID] {
        user->BattleSetting[settingIndex]->CardBackID = backID;
        SendToFather(EPopupMsg::CardBackChanged, {settingIndex, backID});
      },
      [this, row = selectedItem] { UpdateSelected(row); });
}

// A card back sold with a UI skin the player lacks is offered in its set first.
void CardBackSelector::BuyCardBack() {
  const Ref<MasterCardBack> back = Tables().MasterCardBack[selectedItem->data];
  const auto set =
      Tables().UISkinSet.Find([&](const auto& each) { return each->Enabled && each->CardBackID == back->ID; });
  if (!set || user->UISkinList.Contains(set->UISkinID)) return Purchase(back);
  OfferSet(set, back, BindWeak(&CardBackSelector::Purchase, back));
}

void CardBackSelector::Purchase(const Ref<MasterCardBack>& back) {
  const auto buy = BindWeak([this, back] {
    // Read once the player has confirmed, so a discount that ran out while the question stood open
    // no longer counts.
    const DateTime now = Util::GetServerTime();
    if (!user->OnUsing(back->Price->RewardType, PriceNow(*back, now), {.listener = this})) return;
    SendToFather(EPopupMsg::WaitBoxOn);
    user->CallCloudFunction("BuyCardBack", {{"CardBackID", back->ID}, {"Discount", back->IsDiscount(now)}},
                            Bind(&CardBackSelector::OnBought, back->ID));
  });
  ClientUtil::ShowYesNoPopupBox(FormatLocal("BUY_CONFIRM", FormatLocal("CARD_BACK", back->GetName())), this, buy);
}

void CardBackSelector::OnBought(int backID, const CloudResult& result) {
  // The redraw passed here serves a refusal only. After a success the CardBackAdded message
  // reaches OnMessage, which redraws.
  AnswerPurchase(result, EPopupMsg::CardBackAdded, backID, [this] { UpdateSelected(selectedItem); });
}

void CardBackSelector::Preview() {
  // -1 means no skin, which makes BattlePreview try the card back alone.
  previewSkinID = -1;
  previewCardBackID = selectedItem->data;
  BattlePreview();
}

std::string CardBackSelector::PreviewTitle(int skinID, int) const {
  return skinID == -1 ? FormatLocal("CARD_BACK", selectedName->GetText())
                      : FormatLocal("SKIN_SET_NAME", Tables().UISkin[skinID]->GetName());
}

void CardBackSelector::RefreshRows() {
  for (auto row : popList->GetAllItems<UIListItemCardBack>()) row->UpdateUserInfo(user, settingIndex);
}

// With skin -1 and card back 12 on a deck wearing skin 3, the mode is CardBackPreview, its ID 12
// and the skin 3. For a set of skin 5 and card back 12, the mode is SkinSetPreview and both its ID
// and the skin are 5.
void CardBackSelector::BattlePreview() {
  const Ref<BattleSetting> deck = user->BattleSetting[settingIndex];
  const bool set = previewSkinID != -1;
  StartPreviewBattle(*this, *user,
                     {.mode = set ? "SkinSetPreview" : "CardBackPreview",
                      .modeID = set ? previewSkinID : previewCardBackID,
                      .skinID = set ? previewSkinID : deck->UISkinID,
                      .cardBackID = previewCardBackID,
                      .deckCardBackID = deck->CardBackID});
}

void CardBackSelector::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  // The base has passed the message on by now; a closed screen has no widgets left to update.
  if (sceneClosed) return;
  if (msg == EPopupMsg::CardBackAdded && selectedItem) {
    UpdateSelected(selectedItem);
    selectedItem->UpdateUserInfo(user, settingIndex);
  } else if ((msg == EPopupMsg::Opened || msg == EPopupMsg::Closed) && IsBattleScene(sender)) {
    SetActive(msg == EPopupMsg::Closed);
  }
}
