#include "ui/widgets/decks/battle_setting_picker.h"
#include <cmath>
#include "core/record_copy.h"
#include "data/master/master_card.h"
#include "data/master/record_helpers.h"
#include "data/player/battle_setting.h"
#include "data/player/battle_setting_packet.h"
#include "data/player/owned_items.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "platform/device/desktop.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/scroll_view.h"
#include "ui/framework/screen.h"
#include "ui/framework/skins/ui_skin.h"
#include "ui/widgets/cards/card_viewer_simple.h"
#include "ui/widgets/decks/battle_setting_viewer.h"
#include "ui/widgets/decks/ui_list_item_deck.h"

using ClientUtil::GetLocalStr;

std::string DeckTitle(const UserInfo& user, int index) {
  return Format("{0}. {1}", index + 1, user.BattleSetting[index]->GetDeckName());
}

namespace {

constexpr float kDotSeconds = 0.5f;
constexpr size_t kMostDots = 3;
// The list's background grows with its rows up to these heights; a little more room is left for the copied deck's row
// when there is a current deck to paste over.
constexpr float kListMostHeight = 333;
constexpr float kListMostHeightWithCopied = 365;
constexpr float kListPadding = 15;
// Where the list stands in the panel, and the room the panel keeps below it (as the scene lays them out).
constexpr float kListTop = 72;
constexpr float kBodyMargin = 16;
constexpr float kBelowCodeButton = 90;
constexpr float kBelowCopiedRow = 160;

}  // namespace

void UIListItemBattleSettingSimple::Apply(const Ref<BattleSetting>& deck) {
  UIListItem::Apply(deck);
  deckName->SetText(deck->GetDeckName());
  number->SetText(ToText(idx + 1));
  if (!skinsGathered_) uiSkinObjs = GetAllInChildren<UISkinBase>(Search::WithInactive);
  skinsGathered_ = true;
  UpdateUISkin();
}

void UIListItemBattleSettingSimple::UpdateUISkin() {
  const SkinList skins = UISkinBase::GetSkinChangeData(data->UISkinID);
  for (const Handle<UISkinBase>& element : uiSkinObjs) element->Apply(skins);
}

void UIListItemBattleSettingSimple::OnSelect() {
  const Handle<SimpleBattleSettingSelector> picker = GetInParents<SimpleBattleSettingSelector>();
  if (GetNode()->Name() == "copiedSetting") return picker->OnCopiedBattleSettingSelected();
  picker->OnSelectBattleSetting(this);
}

// The dots step from the pop-up's creation: a routine asked for while it is only loaded, never yet active, would not
// run, and the wait for a code would stand without its words.
void SimpleBattleSettingSelector::OnCreate() {
  ScenePopupController::OnCreate();
  StartRoutine(StepDots());
}

void SimpleBattleSettingSelector::Apply(const Ref<UserInfo>& player, OnSelect onSelectAction, int curSelectedIdx,
                                        const std::string& titleKey) {
  user = player;
  battleSettingList->Apply(user->BattleSetting, user);
  _onSelect = std::move(onSelectAction);
  title->SetText(GetLocalStr(titleKey));
  copiedSetting->SetActive(false);
  if (curSelectedIdx < 0) return FitInnerBG(kListMostHeight);

  selectedIdx = curSelectedIdx;
  curBS = user->BattleSetting[selectedIdx];
  for (const auto& row : battleSettingList->GetAllItems<UIListItemBattleSettingSimple>()) {
    const bool current = row->idx == selectedIdx;
    row->selectBtn->SetInteractable(!current);
    const Color color = current ? Color{0.5f, 0.5f, 0.5f, 1} : Color{};
    row->number->SetColor(color);
    row->deckName->SetColor(color);
  }
  Send(EPopupMsg::ReqGetCopiedBattleSettingOther, {CallbackObject<Ref<Object>>(BindWeak([this](Ref<Object> copied) {
         copiedBSP = copied.Cast<BattleSettingPacket>();
         if (copiedBSP && !copiedBSP->CardList.Empty()) {
           copiedSetting->SetActive(true);
           copiedSetting->_userInfo = user;
           copiedSetting->Apply(copiedBSP->toBattleSetting(user));
           copiedSetting->number->SetText("");
           copiedSetting->deckName->SetText(GetLocalStr("Format_Deck_Name", false, copiedBSP->Nickname));
         }
         FitInnerBG(kListMostHeightWithCopied);
       }))});
  StartRoutine(ResetScroll());
}

Routine SimpleBattleSettingSelector::ResetScroll() {
  co_await NextFrame();
  scrollView->ResetPosition();
}

// The background takes its rows' height, rounded half to even, and the panel around it follows.
void SimpleBattleSettingSelector::FitInnerBG(float mostHeight) {
  const List<Handle<UIListItemBattleSettingSimple>> rows =
      battleSettingList->GetAllItems<UIListItemBattleSettingSimple>();
  float cellHeight = 0;
  if (const Handle<Widget> row = rows.Empty() ? Handle<Widget>() : rows[0]->Get<Widget>()) cellHeight = row->Height();
  if (const Handle<Table> table = battleSettingList->grid.As<Table>()) cellHeight += table->gap.y;
  const float rowsHeight = std::nearbyint(cellHeight * static_cast<float>(rows.Count()));
  innerBG->SetHeight(std::min(mostHeight, rowsHeight + kListPadding));
  FitBody();
}

// The panel ends below the list, the copied deck's row and the deck code button, whichever of them are shown.
void SimpleBattleSettingSelector::FitBody() {
  float below = kBodyMargin;
  if (copiedSetting->IsActive())
    below = kBelowCopiedRow;
  else if (deckCodeBtn->IsActive())
    below = kBelowCodeButton;
  body->SetHeight(kListTop + innerBG->Height() + below);
}

void SimpleBattleSettingSelector::ShowDeckCodeButton(bool show) {
  deckCodeBtn->SetActive(show && selectedIdx >= 0);
  FitBody();
}

void SimpleBattleSettingSelector::OnSelectBattleSetting(const Handle<UIListItemBattleSettingSimple>& row) {
  if (_onSelect) _onSelect(row->data, this);
}

void SimpleBattleSettingSelector::OnCopiedBattleSettingSelected() {
  if (copiedBSP) SaveBattleSetting(copiedBSP);
}

void SimpleBattleSettingSelector::SaveBattleSetting(const Ref<BattleSettingPacket>& packet) {
  const auto confirm = BindWeak([this, packet] {
    const Ref<BattleSetting> deck = packet->toBattleSetting(user);
    deck->CardDeckName = curBS->CardDeckName;
    deck->UISkinID = curBS->UISkinID;
    deck->CardBackID = curBS->CardBackID;
    SaveBattleSetting(deck);
  });
  const int index = selectedIdx;
  ClientUtil::LoadScene<ReqSaveBattleSettingPopup>(
      "ReqSaveBattleSettingPopup", BindWeak([this, packet, index, confirm](Handle<ReqSaveBattleSettingPopup> popup) {
        popup->Apply(packet, user, index, confirm);
      }),
      this);
}

// Nothing of the deck is kept until the server has checked it.
void SimpleBattleSettingSelector::SaveBattleSetting(const Ref<BattleSetting>& deck) {
  GetNode()->SetActive(false);  // the wait box holds the screen meanwhile
  Send(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction("SaveBattleSetting", {{"TargetIndex", selectedIdx}, {"TargetBS", ToJson(deck)}},
                          Bind(&SimpleBattleSettingSelector::OnSaved));
}

void SimpleBattleSettingSelector::OnSaved(const CloudResult& result) {
  Send(EPopupMsg::WaitBoxOff);
  if (!result.Succeeded()) {
    Toast(RefusalText(result));
    if (!sceneClosed) GetNode()->SetActive(true);
    return;
  }
  Send(EPopupMsg::NewUserInfoReceived);
  Send(EPopupMsg::OnBattleSettingChanged, {selectedIdx});
  Toast(GetLocalStr("DECK_SETTING_PASTED"));
  Close();
}

void SimpleBattleSettingSelector::OpenInputCodePopup() {
  if (selectedIdx < 0 || ShowCopyBattleSettingPopup()) return;
  inputPop->Open(this);
}

// The clipboard is outside input: only a code that reads whole comes in, and the server still checks what it makes.
bool SimpleBattleSettingSelector::ShowCopyBattleSettingPopup() {
  const std::string text = Clipboard::GetText();
  if (!BattleSettingPacket::IsValidCode(text)) return false;
  try {
    const Ref<BattleSettingPacket> packet = BattleSettingPacket::FromCode(text);
    SaveBattleSetting(packet);
    return true;
  } catch (const FormatError& error) {
    Toast(GetLocalStr(error.what()));
    return false;
  }
}

void SimpleBattleSettingSelector::OnAppFocus(bool focused) {
  if (focused && inputPop->IsOpen() && ShowCopyBattleSettingPopup()) inputPop->Close();
}

void SimpleBattleSettingSelector::UpdateDots() {
  if (!inputPop->IsOpen()) return;
  dots = dots.size() >= kMostDots ? "" : dots + ".";
  inputPopWaiting->SetText(GetLocalStr("COPY_DECK_CODE_TO_CLIPBOARD") + dots);
}

Routine SimpleBattleSettingSelector::StepDots() {
  while (true) {
    co_await Seconds(kDotSeconds);
    UpdateDots();
  }
}

void ReqSaveBattleSettingPopup::Apply(const Ref<BattleSettingPacket>& bsp, const Ref<UserInfo>& user, int curIndex,
                                      Callback onOk) {
  onOkAction = std::move(onOk);
  const Ref<BattleSetting> replaced = user->BattleSetting[curIndex];
  const Ref<BattleSetting> result = bsp->toBattleSetting(user);
  result->UISkinID = replaced->UISkinID;
  result->CardDeckName = replaced->CardDeckName;
  result->CardBackID = replaced->CardBackID;

  bsv->useTeamBonus = true;  // as the deck list shows the deck it replaces
  bsv->Apply(result, user, curIndex);

  // Each list holds the heroes of one job category; its row k stands for the k-th place of that category, in slot
  // order, whichever hero it shows.
  for (const Handle<Node>& mark : std::exchange(marks_, {})) Destroy(mark);
  const BattleSettingCardListViewer& viewer = *bsv->cardListViewer;
  for (const auto& [list, offset] : {std::pair{viewer.swordList, 0}, {viewer.magicList, 3}, {viewer.faithList, 6}}) {
    const List<Handle<UIListItemCardViewer>> rows = list->GetAllItems<UIListItemCardViewer>();
    for (int k = 0; k < rows.Count(); ++k) {
      const int slot = k / 3 * 9 + k % 3 + offset;
      if (rows[k]->data->MasterCardID == bsp->CardList.GetOr(slot, -1)) continue;
      const Handle<Node> mark = Instantiate(cardDiffPrefab, rows[k]->GetNode());
      mark->SetLocalPosition({});
      mark->SetLocalRotation({});
      mark->SetLocalScale({1, 1, 1});
      mark->SetActive(true);
      marks_.Add(mark);
    }
  }
  for (int slot = 0; slot < RuneDiffObjs.Count(); ++slot) {
    const Ref<RuneInfo> rune = user->GetRuneInfo(result->RuneSetting.GetOr(slot));
    RuneDiffObjs[slot]->SetActive((rune ? rune->MasterID : -1) != bsp->RuneList.GetOr(slot, -1));
  }
  const List<Ref<EquipmentInfo>> pieces = user->GetEquips(result->EquippedItems);
  for (int slot = 0; slot < EquipDiffObjs.Count(); ++slot) {
    const Ref<EquipmentInfo> piece = pieces.GetOr(slot);
    EquipDiffObjs[slot]->SetActive((piece ? piece->MasterID : -1) != bsp->EquipList.GetOr(slot, -1));
  }
}

void ReqSaveBattleSettingPopup::Yes() {
  if (onOkAction) onOkAction();
  ReqClose();
}
