/*
 * Lays out a player's deck presets as rows of a pop-up list, with an extra row at the end for
 * buying another when that is possible. Apply builds rawData and the rows from it, and
 * OnCenterChanged then sets selectedIndex and the buttons from whichever row is in the middle.
 * Purchases must keep rawData and popList in step, since a later paste renews the list from
 * rawData. Rows pass messages up to the pop-up, which also fades itself and the charts while a
 * skin or card back selector is open.
 */
#include "features/cards/decks/battle_setting_selector_popup.h"

#include "core/client_util.h"
#include "data/master/const_value.h"
#include "data/master/master_records.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/battle_setting.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/cards/decks/deck_screens.h"
#include "platform/device/preferences.h"
#include "platform/render/renderers.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/panel.h"
#include "ui/framework/lists/pop_list_closing.h"
#include "ui/framework/screen.h"
#include "ui/framework/skins/ui_skin.h"
#include "ui/widgets/cards/card_back.h"
#include "ui/widgets/decks/battle_setting_picker.h"
#include "ui/widgets/decks/deck_pictures.h"
#include "ui/widgets/decks/mastery_viewer.h"
#include "ui/widgets/decks/ui_list_item_deck.h"
#include "ui/widgets/decks/user_stat_viewer.h"
#include "ui/widgets/equipment/user_equip_viewer.h"
#include "ui/widgets/runes/rune_board.h"

using ClientUtil::GetLocalStr;

namespace {

constexpr float kPopScale = 0.01f;
constexpr float kFadeSeconds = 0.25f;
// The delay applies to fading out alone: the pop-up is gone after 0.35 + 0.25 = 0.6 seconds, while
// coming back takes 0.25.
constexpr float kFadeOutDelay = 0.35f;

// The selectors are recognised by their pop-up names, so renaming either one would stop the fade.
// A message without a sender does not count.
bool IsSkinPreview(const Ref<IPopup>& sender) {
  if (!sender) return false;
  const std::string name = sender->GetName();
  return name == "UISkinSelector" || name == "CardBackSelector";
}

}  // namespace

// Looked up anew on each call, so a row follows a preset that was replaced in the player's list.
// The index must not be negative; callers that can meet the purchase entry test for it first.
Ref<BattleSetting> BattleSettingListItem::Deck() const { return data->UserInfo->BattleSetting[data->index]; }

void BattleSettingListItem::Apply(const Ref<UserInfoBattleSetting>& entry) {
  UIPopupListItem::Apply(entry);
  // The purchase entry has a negative index and no deck behind it, so nothing below may run for
  // it.
  if (entry->index < 0) return;
  const Ref<UserInfo>& user = entry->UserInfo;
  const Ref<BattleSetting> deck = Deck();
  if (textName) textName->SetText(deck->GetDeckName());
  if (settingNumber) settingNumber->SetText(ToText(entry->index + 1));
  if (runePanel) runePanel->Apply(user, deck->RuneSetting);
  if (allMasteryViewer) {
    // A deck with no mastery spent shows none rather than twelve empty icons.
    const bool spent = deck->Mastery.Any([](int level) { return level > 0; });
    allMasteryViewer->GetNode()->SetActive(spent);
    if (spent) allMasteryViewer->Apply(deck->Mastery);
  }
  userStat->Apply(deck, user, true);
  if (totalCardStat) totalCardStat->Apply(deck, user);
  if (equipViewer) {
    // The equipment takes both bonus switches from userStat, so the two displays count the same
    // bonuses.
    equipViewer->Apply(user, deck, user->GetEquips(deck->EquippedItems), {}, true, userStat->useTeamBonus,
                       userStat->useAllGuildSkills);
  }
  if (guildSkillList) guildSkillList->Apply(deck->GuildSkills, user);
  UpdateUISkin();
  UpdateCardBack();
}

// The chart draws with renderers of its own, which do not follow the panel's order. They are put
// one step above it: a row at order 10 has its chart at 11, in front of its own panel.
void BattleSettingListItem::SetSortingOrder(int order) {
  panel->depth = order;
  panel->sortingOrder = order;
  if (!totalCardStat) return;
  totalCardStat->renderer->sortingOrder = order + 1;
  totalCardStat->LineRenderer->sortingOrder = order + 1;
}

void BattleSettingListItem::UpdateUISkin() {
  if (data->index < 0) return;
  // The skinned elements are searched for once and then reused, inactive ones included. Elements
  // added to the row after the first call are not picked up, and the null test below passes over
  // destroyed ones.
  if (!std::exchange(uiSkinObjsCollected, true)) uiSkinObjs = GetAllInChildren<UISkinBase>(Search::WithInactive);
  const SkinList skins = UISkinBase::GetSkinChangeData(Deck()->UISkinID);
  for (const Handle<UISkinBase>& element : uiSkinObjs) {
    if (element) element->Apply(skins);
  }
  // The standard skin ID stands for whatever GetDefaultSkinID returns, so it is resolved before
  // the lookup of the background picture.
  const int skinID = Deck()->UISkinID == kStandardSkinID ? GetDefaultSkinID() : Deck()->UISkinID;
  if (!skinImage) return;
  if (const auto skin = FindByID(MasterTable::Instance().UISkin, skinID)) ClientUtil::LoadTexture(skin->Img, skinImage);
}

void BattleSettingListItem::UpdateCardBack() {
  if (data->index < 0 || !cardBackImage) return;
  // If no card back is found for the ID, the picture already there stays.
  if (const auto back = FindShownCardBack(Deck()->CardBackID)) ClientUtil::LoadTexture(back->Img, cardBackImage);
}

void BattleSettingListItem::OnNameEdit() {
  if (!input) return;
  // The field starts from the stored name, the same value OnNameSubmit compares with to tell
  // whether anything was changed.
  input->SetText(Deck()->CardDeckName, false);
  input->SetActive(true);
  input->SetFocused(true);
}

void BattleSettingListItem::OnNameSubmit(const std::string& text) {
  const Ref<BattleSetting> deck = Deck();
  if (text == deck->CardDeckName) return;
  const int index = data->index;
  // The deck and its index are held from the time of submission, so the reply applies to the deck
  // that was named even if the row has been given another entry since.
  data->UserInfo->CallCloudFunction("SaveCardDeckName", {{"CardDeckName", text}, {"BattleSettingIndex", index}},
                                    BindWeak([this, deck, index, text](const CloudResult& result) {
                                      input->SetFocused(false);
                                      input->SetActive(false);
                                      if (!result.Succeeded()) {
                                        // The stored name was not touched, so setting the label
                                        // from it restores the old title after a refusal.
                                        if (textName) textName->SetText(deck->GetDeckName());
                                        return AppServices::Get().Toast(RefusalText(result));
                                      }
                                      // The local deck takes the new name only once the server has
                                      // accepted it, and before the messages go out, so listeners
                                      // that read the deck find the new name.
                                      deck->CardDeckName = text;
                                      if (textName) textName->SetText(deck->GetDeckName());
                                      father->Send(EPopupMsg::DeckName, {index, text});
                                      father->Send(EPopupMsg::NewUserInfoReceived);
                                    }));
}

void BattleSettingListItem::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  // The pop-up sets father only after the list has made its rows, so a row can exist for a while
  // without one.
  if (father) father->OnMessage(sender, msg, param);
  if (msg == EPopupMsg::UISkinChanged) UpdateUISkin();
  if (msg == EPopupMsg::CardBackChanged) UpdateCardBack();
}

void BattleSettingListItem::StackingRequest(const Ref<IPopup>& popup, const Ref<RequestData>& req) {
  if (father) father->StackingRequest(popup, req);
}

int BattleSettingSelectorPopup::GetPrice(int curCount) { return BattleSettingListPopup::GetPrice(curCount); }

// There is one price for each preset that can be owned. With eight prices, a player with seven can
// buy one more and a player with eight cannot.
bool BattleSettingSelectorPopup::MaySellMore() const {
  return user->BattleSetting.Count() < MasterTable::Const()->BattleSettingUnlockPrice.Count();
}

// The list template stands for all rows here, because the charts share its materials. The result
// is null when the template is not a deck row or has no chart.
Handle<TotalCardStatViewer> BattleSettingSelectorPopup::TemplateChart() const {
  const auto row = popList->itemTemplate.As<BattleSettingListItem>();
  return row ? row->totalCardStat : Handle<TotalCardStatViewer>();
}

void BattleSettingSelectorPopup::OnDestroy() {
  // The materials are shared and can outlive the pop-up, so closing in the middle of a fade would
  // leave them transparent for the next user. Both colours are recorded together, which is why
  // testing one is enough.
  if (const auto chart = TemplateChart(); chart && oriMeshColor) {
    chart->renderer->material->SetColor("_Color", *oriMeshColor);
    chart->LineRenderer->material->SetColor("_Color", *oriLineColor);
  }
  ScenePopupController::OnDestroy();
}

void BattleSettingSelectorPopup::Apply(const Ref<UserInfo>& player, bool onlySelect, float blockerAlpha,
                                       const std::string& indexKey) {
  user = player;
  cachedIndexKey = indexKey;
  // This entry keeps its default index, which the rest of the code relies on being negative. It is
  // held as a member so that OnBought can find it and remove it by identity.
  addPageData = New<UserInfoBattleSetting>();
  addPageData->UserInfo = user;
  pasteBtn->SetInteractable(false);
  rawData.Clear();
  for (int index = 0; index < user->BattleSetting.Count(); ++index) {
    const auto entry = New<UserInfoBattleSetting>();
    entry->index = index;
    entry->UserInfo = user;
    rawData.Add(entry);
  }
  if (blockerAlpha > 0) blocker->to = blockerAlpha;
  if (user->IsLocalUser()) {
    // The purchase entry goes last: three presets give the indexes 0, 1 and 2, followed by the
    // negative one. It is left out for mere selection, for other players and when no price
    // remains.
    if (!onlySelect && MaySellMore()) rawData.Add(addPageData);
    selectedIndex = usingIndex = Preferences::GetInt(cachedIndexKey, selectedIndex);
  } else {
    usingObj->SetActive(false);
  }
  // The saved choice may point past this player's presets, and the list needs a valid row to open
  // at.
  if (!user->BattleSetting.HasIndex(usingIndex)) selectedIndex = usingIndex = 0;
  addPagePrice->SetText(ToText(GetPrice(user->BattleSetting.Count())));
  // The add entry has a row of its own kind.
  popList->customInstantiateFunc = [list = popList, add = addPage](const Value& item) -> Handle<UIListItemBase> {
    const bool adds = item.As<Ref<UserInfoBattleSetting>>()->index < 0;
    const Handle<UIListItemBase> row = Instantiate(adds ? add : list->itemTemplate, list->grid);
    row->GetNode()->MoveToLast();  // in the order of the entries, after the templates
    row->SetActive(true);
    return row;
  };
  const Callback started = BindWeak([this] { Request(New<CameraBlurRequest>(true)); });
  const Callback closing = BindWeak([this] {
    infoBox->SetActive(false);
    blocker->PlayReverse();
  });
  popList->Apply(rawData, usingIndex, BindWeak(&BattleSettingSelectorPopup::OnCenterChanged), started, closing, popPos,
                 {}, kPopScale);
  // The colours are recorded once only. A second Apply during a fade would otherwise take the
  // half-transparent colours for the original ones.
  if (const auto chart = TemplateChart(); chart && !oriMeshColor) {
    oriMeshColor = chart->renderer->material->GetColor("_Color", Color{});
    oriLineColor = chart->LineRenderer->material->GetColor("_Color", Color{});
  }
  // Purchase rows fail the cast and are passed over. The Contains test keeps panels free of
  // duplicates when Apply runs again.
  for (const auto& row : popList->GetAllItems()) {
    if (const auto preset = row.As<BattleSettingListItem>()) {
      preset->father = this;
      if (!panels.Contains(preset->panel)) panels.Add(preset->panel);
    }
  }
}

void BattleSettingSelectorPopup::OnCenterChanged(Handle<UIListItemBase> oldRow, Handle<UIListItemBase> newRow) {
  if (!newRow) return;
  const bool mine = user->IsLocalUser();
  const auto entry = newRow->Data().As<Ref<UserInfoBattleSetting>>();
  // On the purchase row selectedIndex keeps the last deck that was centred, and the buttons that
  // act on a deck are hidden.
  if (entry->index < 0) {
    if (mine) {
      useBtn->SetActive(false);
      usingObj->SetActive(false);
      buyBtn->SetActive(true);
    }
    copyAndPasteRoot->SetActive(false);
    return;
  }
  selectedIndex = entry->index;
  if (mine) {
    useBtn->SetActive(selectedIndex != usingIndex);
    usingObj->SetActive(selectedIndex == usingIndex);
    // With nothing copied, copy is on and paste is off. After copying preset 2, both are off while
    // preset 2 is centred and both are on at any other preset.
    copyBtn->SetInteractable(copiedIndex < 0 || copiedIndex != selectedIndex);
    pasteBtn->SetInteractable(copiedIndex >= 0 && copiedIndex != selectedIndex);
  }
  buyBtn->SetActive(false);
  copyAndPasteRoot->SetActive(mine);
}

void BattleSettingSelectorPopup::OnUse() {
  Preferences::SetInt(cachedIndexKey, selectedIndex);
  SendToFather(EPopupMsg::BattleSettingSelected, {selectedIndex});
  useBtn->SetActive(false);
  ReqClose();
}

void BattleSettingSelectorPopup::OnBuy() {
  const int price = GetPrice(user->BattleSetting.Count());
  if (!user->OnUsing("Cash", price, {.listener = this})) return;
  ClientUtil::ShowYesNoPopupBox(FormatLocal("BUY_CONFIRM", GetLocalStr("NEW_SETTING_PAGE")), this,
                                BindWeak(&BattleSettingSelectorPopup::_OnBuy));
}

void BattleSettingSelectorPopup::_OnBuy() {
  buyBtn->SetInteractable(false);
  user->CallCloudFunction("AddBattleSetting", {{"BattleSettingCount", user->BattleSetting.Count()}},
                          Bind(&BattleSettingSelectorPopup::OnBought));
}

void BattleSettingSelectorPopup::OnBought(const CloudResult& result) {
  // A reply after closing leaves the list and its widgets alone.
  if (sceneClosed) return;
  buyBtn->SetInteractable(true);
  if (!result.Succeeded()) return Toast(RefusalText(result));
  addPagePrice->SetText(ToText(GetPrice(user->BattleSetting.Count())));
  const auto entry = New<UserInfoBattleSetting>();
  entry->index = user->BattleSetting.Count() - 1;
  entry->UserInfo = user;
  // The new preset takes the place of the purchase entry and pushes it back, so purchases stay
  // last: 0, 1, 2, purchase becomes 0, 1, 2, 3, purchase. The same place serves both rawData and
  // popList.
  const int place = rawData.IndexOf(addPageData);
  rawData.Insert(place, entry);
  popList->Insert(entry, place, user);
  // The inserted row was made without a father, so it could not pass messages up until this is
  // set.
  for (const auto& row : popList->GetAllItems<BattleSettingListItem>()) row->father = this;
  // The limit is tested with the new preset counted. The purchase entry is removed only now
  // because its position was needed for the insertion above.
  if (!MaySellMore()) {
    rawData.Remove(addPageData);
    popList->Remove(Value(addPageData));
  }
  SendToFather(EPopupMsg::NewUserInfoReceived);
}

// Only the index is remembered. The contents are copied by the server at paste time, so edits made
// to the source in between are pasted too.
void BattleSettingSelectorPopup::OnCopy() {
  copiedIndex = selectedIndex;
  copiedSettingName->SetText(DeckTitle(*user, copiedIndex));
  copyBtn->SetInteractable(false);
  pasteBtn->SetInteractable(false);
}

void BattleSettingSelectorPopup::OnPaste() {
  if (copiedIndex < 0) return Toast(GetLocalStr("Nothing_To_Paste"));
  if (copiedIndex == selectedIndex) return Toast(GetLocalStr("Same_Page"));
  const auto paste = BindWeak([this] {
    Send(EPopupMsg::WaitBoxOn);
    // The target is fixed when the call goes out, so scrolling during the wait does not change
    // which preset is reported as changed.
    const int target = selectedIndex;
    user->CallCloudFunction("CopyBattleSetting", {{"Original", copiedIndex}, {"Target", target}},
                            Bind([this, target](const CloudResult& result) {
                              Send(EPopupMsg::WaitBoxOff);
                              if (result.Succeeded()) {
                                popList->Renew(rawData, user);
                                Send(EPopupMsg::OnBattleSettingChanged, {target});
                                Toast(GetLocalStr("DECK_SETTING_PASTED"));
                              } else {
                                Toast(RefusalText(result));
                              }
                              // The copy is used up whether the server accepted or refused it, so
                              // pasting again needs a new copy. The index is cleared even if the
                              // scene has closed; the widgets are not.
                              copiedIndex = -1;
                              if (sceneClosed) return;
                              copiedSettingName->SetText("");
                              pasteBtn->SetInteractable(false);
                            }));
  });
  ClientUtil::ShowYesNoPopupBox(
      FormatLocal("POPUP_DECK_SETTING_PASTE", DeckTitle(*user, copiedIndex), DeckTitle(*user, selectedIndex)), this,
      paste);
}

void BattleSettingSelectorPopup::Open(const PopupListener& listener) {
  ScenePopupController::Open(listener);
  SendToFather(EPopupMsg::ShowMyHomeUI, {false});
}

void BattleSettingSelectorPopup::ReqClose() {
  // Once the rows are on their way back, further requests to close are ignored, so the closing
  // does not start twice.
  if (!popList->IsClosing()) ScenePopupController::ReqClose();
}

void BattleSettingSelectorPopup::Close() { CloseAfterRowsReturn(*this, *popList); }

void BattleSettingSelectorPopup::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  // Opening a skin or card back selector fades this pop-up out, and closing it fades it back in.
  if ((msg == EPopupMsg::Opened || msg == EPopupMsg::Closed) && IsSkinPreview(sender)) Fade(msg == EPopupMsg::Opened);
}

// While a skin or card back selector is open over it, the pop-up steps aside so that the preview behind shows; the
// charts' shared materials fade with it, so every row's chart goes at once.
void BattleSettingSelectorPopup::Fade(bool out) {
  // A fade still running is stopped, and the new one starts from the present alpha. Closing the
  // selector at alpha 0.4 therefore goes from 0.4 to 1 without a jump.
  Tween::CancelAll(widget);
  const float from = widget->GetAlpha();
  const float to = out ? 0.f : 1.f;
  const Handle<TotalCardStatViewer> chart = TemplateChart();
  std::function<void(float)> fadeChart = [](float) {};
  if (chart && oriMeshColor) {
    const Ref<Material> mesh = chart->renderer->material;
    const Ref<Material> line = chart->LineRenderer->material;
    const Color meshFrom = mesh->GetColor("_Color"), lineFrom = line->GetColor("_Color");
    // Only the alpha goes to zero; the recorded colour is kept, so the chart does not change hue
    // as it fades.
    const Color meshTo = out ? oriMeshColor->WithAlpha(0) : *oriMeshColor;
    const Color lineTo = out ? oriLineColor->WithAlpha(0) : *oriLineColor;
    // Captured by value, since the tween calls this after Fade has returned.
    fadeChart = [=](float v) {
      mesh->SetColor("_Color", Lerp(meshFrom, meshTo, v));
      line->SetColor("_Color", Lerp(lineFrom, lineTo, v));
    };
  }
  Tween::Number(widget, 0, 1, kFadeSeconds,
                [this, from, to, fadeChart](float v) {
                  // v runs from 0 to 1 in both directions and the ends decide the direction:
                  // fading out from 1, a v of 0.25 gives an alpha of 0.75. The chart uses the same
                  // v, so both finish together.
                  widget->SetAlpha(from + (to - from) * v);
                  fadeChart(v);
                })
      .Eased(Ease::OutSine)
      .Delay(out ? kFadeOutDelay : 0);
}
