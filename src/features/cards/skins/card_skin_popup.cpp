/*
 * Lets the player look through a hero's skins, then wear or buy one. Centring a row makes it the
 * selected item, previews it on the card viewer that the caller lent and redraws the buttons.
 * Wearing and buying go through the server, while the ShowTRSkin switch changes the card at once
 * and is sent only when the pop-up closes. Closing also takes the preview off the viewer. The
 * viewer and the card menu belong to the screen below and can disappear, so they are tested before
 * many uses.
 */
#include "features/cards/skins/card_skin_popup.h"

#include "battle/model/card_info.h"
#include "core/bit_set.h"
#include "core/record_copy.h"
#include "core/server_clock.h"
#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "data/master/master_card_skin.h"
#include "data/master/master_table.h"
#include "data/player/player_host.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/card_viewer_base.h"
#include "ui/widgets/cards/menu_card_viewer.h"

using ClientUtil::GetLocalStr;

// Rows.

void UIListItemCardSkin::Init(const Ref<CardInfo>& card) {
  const Ref<MasterCard> master = card->GetMasterCard();
  // A row without data is treated as skin 0, both for its picture and for its name.
  const std::string image = CardInfo::GetCardImageString(master, card, data ? data->ID : 0);
  CardViewerBase::SetCardImage(image, master->ImageScale, img, shadow);
  img->GetNode()->SetLocalScale(master->ImageScale);
  GetNode()->SetName("skin" + ToText(data ? data->ID : 0));
}

void UIListItemCardSkin::OnTap() {
  if (const Handle<CardSkinPopup> popup = GetInParents<CardSkinPopup>()) popup->SetCenter(this);
}

// The pop-up.

List<Ref<MasterCardSkin>> CardSkinPopup::SkinsFor(const CardInfo& card, const Ref<UserInfo>& user) {
  const List<int> owned = Util::ConvertBitArray(user->CardSkinList);
  // Read once, so that all the skins are judged at the same moment.
  const DateTime now = Util::GetServerTime();
  return MasterTable::Instance().MasterCardSkin.Where([&](const Ref<MasterCardSkin>& skin) {
    // A CardID of -1 fits every card; the others must pass IsSuitable for this card, the user's
    // skins and the time.
    return skin && (skin->CardID == -1 || skin->IsSuitable(card.MasterCardID, user, owned, now));
  });
}

// Null once the viewer is gone, and always the viewer's present card, which can differ from the
// one that the pop-up opened for.
Ref<CardInfo> CardSkinPopup::Card() const { return cardViewer ? cardViewer->ci : nullptr; }

void CardSkinPopup::Apply(const Ref<UserInfo>& player, const Handle<MenuCardViewer>& viewer, Callback closed,
                          const Handle<CardMenuBase>& menu) {
  user = player;
  cardViewer = viewer;
  onClose = std::move(closed);
  cardMenu = menu;
  const Ref<CardInfo> card = Card();
  // Remembered so that Close can tell whether the switch ended up different from where it began.
  initShowTRSkin = card->ShowTRSkin;
  const List<Ref<MasterCardSkin>> skins = SkinsFor(*card, user);
  // If the worn skin isn't in the list, the search's negative result is raised to 0 and the first
  // row is centred.
  const int centre = std::max(0, skins.FindIndex([&](const auto& skin) { return skin->ID == card->SkinID; }));
  cardSkinList->Apply(skins, centre, BindWeak(&CardSkinPopup::OnCenterChanged));
  // Needs the rows that Apply has just made, since Init draws each from its own skin and the card.
  for (const auto& row : cardSkinList->GetAllItems<UIListItemCardSkin>()) row->Init(card);
}

void CardSkinPopup::SetCenter(const Handle<UIListItemCardSkin>& row) { cardSkinList->SetCenter(row); }

void CardSkinPopup::ShowSelectedIllustration() {
  if (!cardMenu || !selectedItem || !selectedItem->GetData()) return;
  const Ref<CardInfo> card = Card();
  const Ref<MasterCard> master = card->GetMasterCard();
  cardMenu->ShowIllustration(card->ID, CardInfo::GetIllustrationInfo(master, selectedItem->GetData()->ID), master);
}

void CardSkinPopup::OnCenterChanged(Handle<UIListItemBase>, Handle<UIListItemBase> newItem) {
  const auto row = newItem.As<UIListItemCardSkin>();
  if (!row || !row->GetData() || !cardViewer) return;
  selectedItem = row;
  skinName->SetText(row->GetData()->GetName());
  // A full-size illustration still open would show the previous skin, so it is put away before the
  // new one is previewed.
  if (cardMenu && cardMenu->illustrationFullRoot && cardMenu->illustrationFullRoot->IsActive())
    cardMenu->OnReleaseFullIllustration();
  cardViewer->PreviewCardSkin(row->GetData());
  ShowSelectedIllustration();
  UpdateBtns();
}

void CardSkinPopup::UpdateBtns() {
  if (!selectedItem || !selectedItem->GetData()) return;
  if (!cardViewer || !cardViewer->ci) return Close();
  const Ref<MasterCardSkin> skin = selectedItem->GetData();
  const Ref<CardInfo> card = Card();
  buySkinBtn->SetActive(false);
  // The switch concerns only skins without a picture of their own, and only cards below the myth
  // tier.
  showTRSkinLabel->GetNode()->SetActive(skin->Img.empty() && card->tier() < MYTH_TIER);
  // Half grey tells the player that the switch can't be used yet; ChangeShowTRSkin answers a tap
  // with a toast in that case.
  const float x = card->IsTr ? 1.f : 0.5f;
  showTRSkinLabel->SetColor({x, x, x, 1});
  showTRSkinCheck->SetActive(card->IsTr && card->ShowTRSkin);
  // Skin 0 counts as owned without being in the player's list. The result is one of three states:
  // worn shows the mark, owned but not worn shows the use button, and not owned shows the buy
  // button.
  const bool owned = skin->ID == 0 || Util::ConvertBitArray(user->CardSkinList).Contains(skin->ID);
  if (owned) {
    useSkinBtn->SetActive(card->SkinID != skin->ID);
  } else {
    buySkinBtn->SetActive(true);
    useSkinBtn->SetActive(false);
    if (skin->Price) {
      skinPriceLabel->SetText(ToText(skin->Price->RewardValue));
      skinPriceSprite->SetSprite(skin->Price->RewardType);
    }
  }
  skinUsing->SetActive(owned && skin->ID == card->SkinID);
  // Comes after the buttons have been switched on or off, so that the grid is laid out for the
  // ones now visible.
  buttonGrid->Reposition();
}

// Changes only the local card; Close sends the outcome. Switching on and off again therefore ends
// where it began and sends nothing.
void CardSkinPopup::ChangeShowTRSkin() {
  if (!cardViewer || !cardViewer->ci) return Close();
  const Ref<CardInfo> card = Card();
  const Ref<MasterCardSkin> skin = selectedItem ? selectedItem->GetData() : nullptr;
  if (!card->GetMasterCard()->TRable || (skin && !skin->Img.empty())) return UpdateBtns();
  if (!card->IsTr) {
    if (cardMenu) cardMenu->OnMessage(this, EPopupMsg::RequireToastMsg, {GetLocalStr("TOAST_TR_SKIN_CONDITION")});
    return;
  }
  card->ShowTRSkin = !card->ShowTRSkin;
  // The switch can change the picture for the same skin, so each row is drawn again from the card.
  for (const auto& row : cardSkinList->GetAllItems<UIListItemCardSkin>()) row->Init(card);
  if (skin) cardViewer->PreviewCardSkin(skin);
  UpdateBtns();
  const std::string look = GetLocalStr(card->ShowTRSkin ? "LABEL_TR" : "CARD_SORT_STANDARD");
  if (cardMenu) {
    cardMenu->OnMessage(this, EPopupMsg::RequireToastMsg, {GetLocalStr("TOAST_CHANGE_SHOW_TR_SKIN", false, look)});
  }
}

void CardSkinPopup::ChangeCardSkin() {
  if (!cardViewer || !cardViewer->ci) return Close();
  if (!selectedItem || !selectedItem->GetData()) return;
  const Ref<CardInfo> card = Card();
  // The reply may come after the user's cards were replaced, so the card is found again by its
  // objectId and not through the old reference.
  const std::string objectId = card->objectId;
  const int trSlot = cardViewer->TrSkillIdx;
  SendToFather(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction("ChangeCardSkin", {{"UserCardID", card->ID}, {"SkinID", selectedItem->GetData()->ID}},
                          BindWeak([this, objectId, trSlot](const CloudResult& result) {
                            if (cardMenu) cardMenu->OnMessage(this, EPopupMsg::WaitBoxOff, {});
                            if (!result.Succeeded()) {
                              if (cardMenu) cardMenu->OnMessage(this, EPopupMsg::RequireToastMsg, {result.ErrNo()});
                              return;
                            }
                            const Ref<CardInfo> own =
                                user->allCards.Find([&](const auto& each) { return each->objectId == objectId; });
                            // The card may have left the player's list meanwhile, and then there
                            // is nothing to update.
                            if (!own) return;
                            if (result.reply.Contains("UpdatedCard"))
                              Util::CopySameNameValues(result.reply["UpdatedCard"], own);
                            // Runs after the reply's values are copied in, with the skill slot
                            // that the viewer had when the request was made.
                            own->UpdateBasicInfo(trSlot, false);
                            SendToFather(EPopupMsg::CardInfoUpdated, {own});
                            UpdateBtns();
                            cardViewer->PlayAnimation("skill");
                            if (own->GetIllustrationInfo() && cardMenu) cardMenu->ShowIllustration(own);
                            if (own->tier() > 3) Send(EPopupMsg::CardListUpdated, {Value(), own->ID});
                            Close();
                          }));
}

void CardSkinPopup::BuyCardSkin() {
  if (!cardViewer || !cardViewer->ci) return Close();
  // A skin without a price can't be bought, so no question is asked.
  if (!selectedItem || !selectedItem->GetData() || !selectedItem->GetData()->Price) return;
  const Ref<MasterCardSkin> skin = selectedItem->GetData();
  const Ref<CardInfo> asked = Card();
  ClientUtil::ShowYesNoPopupBox(
      GetLocalStr("BUY_CONFIRM", false, skin->GetName()), this, BindWeak([this, skin, asked] {
        // The card menu under the pop-up may have closed or moved to another hero while the question stood: the look
        // is bought for the hero it was asked for, or not at all.
        if (Card() != asked) return Close();
        // OnUsing gets the currency and the amount first; if it returns false, no request is sent.
        if (!user->OnUsing(skin->Price->RewardType, skin->Price->RewardValue, {.listener = Ref<Object>(this)})) return;
        SendToFather(EPopupMsg::WaitBoxOn);
        user->CallCloudFunction(
            "BuyCardSkin", {{"UserCardID", asked->ID}, {"SkinID", skin->ID}},
            BindWeak([this](const CloudResult& result) {
              if (cardMenu) cardMenu->OnMessage(this, EPopupMsg::WaitBoxOff, {});
              if (!result.Succeeded()) {
                if (cardMenu) {
                  cardMenu->OnMessage(this, EPopupMsg::RequireToastMsg, {result.ErrNo()});
                }
                return;
              }
              if (result.reply.Contains("Rewards")) {
                StartRoutine(ClientUtil::ShowRewardPopup(this, result.reply["Rewards"].As<List<Value>>()));
              }
              Send(EPopupMsg::NewUserInfoReceived);
            }));
      }));
}

// Pressing the viewer hides the illustration so that the card can be seen, and releasing it brings
// the selected skin's illustration back.
void CardSkinPopup::OnPressCardViewer() {
  if (cardMenu && cardMenu->illustrationRoot) cardMenu->illustrationRoot->SetActive(false);
}

void CardSkinPopup::OnReleaseCardViewer() { ShowSelectedIllustration(); }

void CardSkinPopup::Close() {
  if (sceneClosed) return;
  const Ref<CardInfo> card = Card();
  // Saved only if it differs from the value at opening. The reply is ignored, and the message to
  // the parent goes out without waiting for it.
  if (card && card->ShowTRSkin != initShowTRSkin) {
    user->CallCloudFunction("SetShowTRSkin", {{"UserCardID", card->ID}, {"ShowTRSkin", showTRSkinCheck->IsActive()}},
                            [](const CloudResult&) {});
    SendToFather(EPopupMsg::CardInfoUpdated, {card});
  }
  if (cardMenu && cardMenu->illustrationFullRoot && cardMenu->illustrationFullRoot->IsActive())
    cardMenu->OnReleaseFullIllustration();
  ScenePopupController::Close();
  if (cardMenu && card) cardMenu->ShowIllustration(card);
  // Returns the viewer to the card's real look, so a skin that was only tried on doesn't stay
  // visible.
  if (cardViewer && card) {
    cardViewer->SetCharAni(card->GetCardImageString());
    cardViewer->PreviewCardSkin(nullptr);
  }
  if (onClose) {
    // Moved out and cleared before the call, so the callback runs once even if it leads back to
    // this pop-up.
    const Callback closed = std::move(onClose);
    onClose = {};
    closed();
  }
}

void CardSkinPopup::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  // After a purchase this is what turns the buy button into the use button, because UpdateBtns
  // reads the player's skin list again.
  if (!sceneClosed && msg == EPopupMsg::NewUserInfoReceived) UpdateBtns();
}
