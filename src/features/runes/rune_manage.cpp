/*
 * Runs the screen where runes are composed or sold, with the player's inventory beside a drop
 * area. `Apply` picks one of two areas by type, and the rest works through `curDropArea`, whose
 * state decides what a tap on a row does. The rows and the area share the player's record: once
 * the server has taken runes, the area deletes them there and sends messages, and the screen
 * rebuilds or refreshes its rows in answer.
 */
#include "features/runes/rune_manage.h"
#include "core/bit_set.h"
#include "data/master/master_rune.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/battle_setting.h"
#include "data/player/noti_data.h"
#include "data/player/owned_items.h"
#include "data/player/user_info.h"
#include "features/runes/rune_bag.h"
#include "features/runes/rune_compose.h"
#include "features/runes/rune_info.h"
#include "features/runes/rune_rows.h"
#include "features/runes/rune_sell.h"
#include "platform/widgets/widget.h"
#include "ui/framework/screen.h"
#include "ui/framework/stacking_request.h"

using ClientUtil::GetLocalStr;

// Opens one popup for each reward. A reply without a reward list is left untouched; without a
// `father` no popup opens, but the rewards are still removed.
void ShowSaleRewards(Dict& reply, const Handle<ScenePopupController>& father) {
  const Value rewards = reply.GetOr("Rewards");
  if (!rewards.IsList()) return;
  if (father) {
    for (const Value& entry : rewards.AsList()) {
      const List<Value> one = {entry};
      ClientUtil::LoadScene<IRewardPopup>(
          "RewardPopup", [one](Handle<IRewardPopup> box) { box->SetData(one, "", "", {}); }, father);
    }
  }
  reply.Remove("Rewards");  // shown here, so the server client's own pass finds none left
}

// The drop area.

void RuneDropArea::OnCreate() {
  // The call is virtual, so a derived area's own `ChangeState` runs here too and must cope with an
  // area that has no player yet.
  hover->SetActive(false);
  ChangeState(EState::Ready);
}

// The drop ends the hover, so the mark goes away whether or not the rune is taken.
bool RuneDropArea::OnRuneDrop(IDraggedRune& row) {
  hover->SetActive(false);
  return TakeRune(row.DraggedRune());
}

void RuneDropArea::OnRuneHover(IDraggedRune&) { hover->SetActive(true); }
void RuneDropArea::OnRuneLeave(IDraggedRune&) { hover->SetActive(false); }

void RuneDropArea::Spent(const List<std::string>& ids) {
  // The player's list must lose the runes first, since the inventory is rebuilt from it on the
  // messages below. The rows' last refresh comes after the area has been emptied.
  user->DeleteRune(ids);
  runeManageMenu->Send(EPopupMsg::RuneDeleted, {Value(ids)});
  runeManageMenu->Send(EPopupMsg::UpdateRuneInven);
  runeManageMenu->Send(EPopupMsg::UpdateRuneCollection);
  RemoveAllItem();
  runeManageMenu->Send(EPopupMsg::NewUserInfoReceived, {user});
}

// A blocked area shows its empty look under the blocker and takes neither drops nor taps.
void RuneDropArea::ChangeState(EState state) {
  curState = state;
  readyState->SetActive(state != EState::Use);
  useState->SetActive(state == EState::Use);
  if (blocker) blocker->SetActive(state == EState::Block);
  if (const Handle<Widget> box = GetNode()->Get<Widget>()) box->touchable = state != EState::Block;
}

// The screen.

void RuneManageMenu::Apply(const Ref<UserInfo>& player, ManageType type, Handle<ScrollView> parentPanel) {
  user = player;
  parentInvenScrollPanel = std::move(parentPanel);
  // Any type but a sale is treated as a composition.
  manageType = type == ManageType::Sell ? ManageType::Sell : ManageType::Compose;
  if (manageType == ManageType::Compose) {
    curDropArea = runeComposeArea.Lock();
  } else {
    curDropArea = runeSellArea.Lock();
  }
  runeInfoViewer->Close();
  // Both areas are hidden first, so applying the other type later leaves no former area on show.
  runeComposeArea->GetNode()->SetActive(false);
  runeSellArea->GetNode()->SetActive(false);
  // Needs `manageType` and `curDropArea` from above: the rows are given the type, and the area's
  // state decides whether some are disabled.
  UpdateRuneInven();
  const Handle<RuneDropArea> area = curDropArea;
  // Set before the area's own `Apply`, as the area reaches the screen through this handle.
  area->runeManageMenu = this;
  area->GetNode()->SetActive(true);
  area->Apply(user);
}

List<Handle<UIListItemDragRune>> RuneManageMenu::AllRows() const {
  return invenList->GetAllItems<UIListItemDragRune>();
}

void RuneManageMenu::UpdateRuneInven() {
  const List<int> collected = CollectedRuneIds(*user);
  List<Ref<RuneInfo>> runes = user->allRunes;
  const auto isNew = [&](const Ref<RuneInfo>& rune) { return user->NotiData && user->NotiData->IsNewRune(rune); };
  // Each rule counts only when those before it tie: new, collected, not an exp rune, unlimited
  // uses, higher tier, higher id. A new rune of tier 1 thus comes before an old one of tier 5. Two
  // copies that tie throughout compare false both ways, as a sort requires.
  runes.Sort([&](const Ref<RuneInfo>& x, const Ref<RuneInfo>& y) {
    const Ref<MasterRune> a = x->GetMasterRune();
    const Ref<MasterRune> b = y->GetMasterRune();
    if (isNew(x) != isNew(y)) return isNew(x);
    const bool cx = collected.Contains(a->ID);
    const bool cy = collected.Contains(b->ID);
    if (cx != cy) return cx;
    if (a->IsExpRune() != b->IsExpRune()) return !a->IsExpRune();
    if ((a->UseCount <= 0) != (b->UseCount <= 0)) return a->UseCount <= 0;
    if (a->Tier != b->Tier) return a->Tier > b->Tier;
    return a->ID > b->ID;
  });
  while (runes.Count() < user->RuneInvenSize) runes.Add(nullptr);
  // Null entries fill the list up to the bag's size: 12 runes in a bag of 30 give 18 empty ones,
  // so code that walks the rows has to check `data`. Runes beyond the size are not cut off.
  invenList->Apply(runes, user, this);
  const auto rows = AllRows();
  for (int n = 0; n < rows.Count(); ++n) {
    const auto& row = rows[n];
    row->GetNode()->SetName(Format("ManageRune{0}", n));
    row->SetListener(this);
    row->dragPanel = dragPanel;
    row->tooltip = tooltipObj;
    row->manageType = manageType;
    row->UpdateUsingMark(user->BattleSetting);
    row->UpdateUserInfo(user, collected);
    // Every row is enabled first; while the area is in use, the loop below then disables those
    // that don't fit.
    row->EnableItem();
    row->Activate();
  }
  // Counts `allRunes`, not the padded list, so empty places are left out.
  invenCount->SetText(Format("{0} / {1}", user->allRunes.Count(), user->RuneInvenSize));
  if (const Handle<RuneDropArea> area = curDropArea; area && area->GetState() == RuneDropArea::EState::Use) {
    // The first rune placed sets the tier for a composition. A sale, or a composition with nothing
    // placed, has no tier to match and passes -1.
    const int tier = manageType == ManageType::Compose && !runeComposeArea->Filled().Empty()
                         ? runeComposeArea->Filled()[0]->GetMasterRune()->Tier
                         : -1;
    for (const auto& row : rows) row->DisableUnTouchableItem(tier);
  }
  UpdateInvenChecked();
  if (runeInfoViewer->IsShown() && runeInfoViewer->rune) runeInfoViewer->rune->UpdateUsingMark(user->BattleSetting);
}

// While the area is in use a tap works as a drop; otherwise it opens the details. Empty rows are
// ignored.
void RuneManageMenu::OnInvenItemClicked(const Handle<UIListItemDragRune>& row) {
  if (!row || !row->data) return;
  const Handle<RuneDropArea> area = curDropArea;
  if (area && area->GetState() == RuneDropArea::EState::Use) {
    area->OnRuneDrop(*row);
    return;
  }
  runeInfoViewer->Open(row, user, this);
  if (runeInfoViewer->rune) runeInfoViewer->rune->UpdateUsingMark(user->BattleSetting);
}

void RuneManageMenu::RemoveItem(const Handle<UIListItemDragRune>& row) {
  if (row && row->data && curDropArea && curDropArea->GetState() == RuneDropArea::EState::Use) {
    curDropArea->RemoveItemByID(row->data->objectId);
  }
}

// The first rule that matches gives the message. A rune in use is refused for both types, while
// artificial and exp runes are refused only for a composition and can be sold if their price is
// above 0.
bool RuneManageMenu::CheckValidTarget(const Ref<RuneInfo>& rune, ManageType type) {
  std::string reason;
  const Ref<MasterRune> master = rune->GetMasterRune();
  if (user->IsUsingRune(rune->objectId)) {
    reason = "ERR_USING_RUNE";
  } else if (type == ManageType::Compose && master->IsArtificialRune()) {
    reason = "ERR_ARTIFICIAL_RUNE";
  } else if (type == ManageType::Compose && master->IsExpRune()) {
    reason = "ERR_EXP_RUNE";
  } else if (type == ManageType::Sell && master->SellPrice <= 0) {
    reason = "ERR_INVALID_RUNE_SELL";
  }
  if (reason.empty()) return true;
  SendToFather(EPopupMsg::RequireToastMsg, {GetLocalStr(reason), 220});
  return false;
}

// Only the steps between Ready and Use touch the rows; going into or out of Block leaves them as
// they are.
void RuneManageMenu::OnMenuStateChanged(RuneDropArea::EState from, RuneDropArea::EState to, int tier) {
  if (from == RuneDropArea::EState::Ready && to == RuneDropArea::EState::Use) {
    for (const auto& row : AllRows()) row->DisableUnTouchableItem(tier);
  } else if (from == RuneDropArea::EState::Use && to == RuneDropArea::EState::Ready) {
    for (const auto& row : AllRows()) row->EnableItem();
  }
}

// Runes are matched by object id, and null entries among the chosen ones are skipped. When the
// area is not in use, every row loses its check.
void RuneManageMenu::UpdateInvenChecked() {
  const Handle<RuneDropArea> area = curDropArea;
  const bool inUse = area && area->GetState() == RuneDropArea::EState::Use;
  for (const auto& row : AllRows()) {
    row->UpdateChecked(inUse && row->data && area->GetRuneInfos().Any([&](const Ref<RuneInfo>& rune) {
      return rune && rune->objectId == row->data->objectId;
    }));
  }
}

void RuneManageMenu::ExpandInvenSize() {
  // The callback asks for a rebuild because the number of empty rows and the count label follow
  // `RuneInvenSize`.
  OfferRuneBagStep(*this, user, false, [this] { Send(EPopupMsg::UpdateRuneInven); });
}

void RuneManageMenu::Open(const PopupListener& listener) {
  ScenePopupController::Open(listener);
  Request(New<CameraBlurRequest>(true));
}

// Each request undoes one layer: the details first, then the chosen runes, then the screen itself,
// which stays open while the area is busy.
void RuneManageMenu::ReqClose() {
  if (runeInfoViewer->IsShown()) return runeInfoViewer->Close();
  if (curDropArea && curDropArea->GetState() == RuneDropArea::EState::Use) return curDropArea->RemoveAllItem();
  if (CanClose()) Close();
}

bool RuneManageMenu::CanClose() { return !curDropArea || !curDropArea->IsBusy(); }

void RuneManageMenu::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  // Checked after the base class has had the message, so the rows are left alone if the screen is
  // closed by then.
  if (sceneClosed) return;
  switch (msg) {
    case EPopupMsg::NewUserInfoReceived: {
      // Refreshes the rows in place; the order and the number of rows change only with
      // `UpdateRuneInven`.
      const List<int> collected = CollectedRuneIds(*user);
      for (const auto& row : AllRows()) row->UpdateUserInfo(user, collected);
      if (runeInfoViewer->IsShown()) runeInfoViewer->UpdateBookmark();
      break;
    }
    case EPopupMsg::UpdateRuneInven: UpdateRuneInven(); break;
    default: break;
  }
}
