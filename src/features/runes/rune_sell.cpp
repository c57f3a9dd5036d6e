/*
 * Gathers runes dropped from the inventory, shows them with their total price and sells them after
 * a question. The selection in targetRuneInfos is the state behind it all: taking or removing a
 * rune changes it and then calls UpdateUI, which refills the list, picks Ready or Use and informs
 * the menu. Sell only asks; SendSell makes the server call once the player agrees.
 */
#include "features/runes/rune_sell.h"
#include "data/client/game_server_client.h"
#include "data/master/master_rune.h"
#include "data/master/record_helpers.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/runes/rune_info.h"
#include "features/runes/rune_manage.h"
#include "features/runes/rune_rows.h"
#include "platform/scene/tween.h"
#include "platform/widgets/layouts.h"
#include "ui/framework/screen.h"

void RuneSellArea::Apply(const Ref<UserInfo>& player) {
  RuneDropArea::Apply(player);
  UpdateUI();
}

int RuneSellArea::TotalPrice() const {
  int total = 0;
  for (const Ref<RuneInfo>& rune : targetRuneInfos) total += rune->GetMasterRune()->SellPrice;
  return total;
}

// The new row comes in from where the rune was let go.
bool RuneSellArea::OnRuneDrop(IDraggedRune& row) {
  // Read before the base class handles the drop, so nothing done there can shift the starting
  // point.
  const Vec3 letGo = row.DragTarget()->WorldPosition();
  if (!RuneDropArea::OnRuneDrop(row)) return false;
  const auto rows = targetRuneList->GetAllItems<UIListItemRune>();
  if (rows.Empty()) return true;
  // The grid places the row itself; what the row shows starts at the finger and settles into it.
  targetRuneList->grid->Reposition();
  // TakeRune adds at the end, so the last row is the new one. Only its contents are moved, as the
  // row itself belongs to the grid.
  const Handle<Node> shown = rows.Last()->runeInfo;
  shown->SetWorldPosition(letGo);
  Tween::Move(shown, Vec3{0, 0, 0}, 0.2f).Eased(Ease::OutCubic);
  return true;
}

bool RuneSellArea::TakeRune(const Ref<RuneInfo>& rune) {
  hover->SetActive(false);
  // Once kMostSold runes are held, a further one is refused and the selection stays as it was.
  if (!rune || targetRuneInfos.Count() >= kMostSold) return false;
  if (!runeManageMenu->CheckValidTarget(rune, RuneManageType::Sell)) return false;
  // A rune dropped a second time moves to the end instead of being listed and priced twice.
  targetRuneInfos.RemoveAll([&](const Ref<RuneInfo>& held) { return held->objectId == rune->objectId; });
  targetRuneInfos.Add(rune);
  UpdateUI();
  runeManageMenu->runeInfoViewer->Close();
  return true;
}

// An id that is not held removes nothing; the area is just redrawn.
void RuneSellArea::RemoveItemByID(const std::string& objectId) {
  targetRuneInfos.RemoveAll([&](const Ref<RuneInfo>& held) { return held->objectId == objectId; });
  UpdateUI();
}

void RuneSellArea::RemoveAllItem() {
  targetRuneInfos.Clear();
  UpdateUI();
}

void RuneSellArea::ChangeState(EState state) {
  if (state == EState::Block) targetRuneInfos.Clear();
  RuneDropArea::ChangeState(state);
}

void RuneSellArea::UpdateUI() {
  // Kept because ChangeState below overwrites curState, and the menu needs both the old and the
  // new state.
  const EState before = curState;
  targetRuneList->Apply(targetRuneInfos, user);
  // A line of the rows shrinks to fit the width; an empty one, or one that fits, keeps its size.
  const Handle<Grid> grid = targetRuneList->grid.Lock().Cast<Grid>();
  int perLine = targetRuneInfos.Count();
  if (grid->maxPerLine > 0) perLine = std::min(perLine, grid->maxPerLine);
  // With a limit of 510 and cells 100 wide, ten in a line give 500 / 1000, a scale of 0.5; four
  // would give 1.25 and stay at 1. The zero case avoids a division by zero.
  const float scale = perLine == 0 ? 1.0f : std::min(1.0f, (gridLimit->Width() - 10) / (grid->cellWidth * perLine));
  Tween::Scale(grid, Vec3{scale, scale, scale}, 0.15f);
  if (targetRuneInfos.Empty()) {
    ChangeState(EState::Ready);
  } else {
    ChangeState(EState::Use);
    sellDesc->SetText(FormatLocal("CODE_SELL_RUNE_DESC", targetRuneInfos.Count(), TotalPrice()));
    sellBtn->SetInteractable(true);
  }
  // A third rune added to two leaves the state at Use, so the menu hears of no change; the
  // inventory's check marks are refreshed regardless, since the selection may differ.
  if (before != curState && runeManageMenu) runeManageMenu->OnMenuStateChanged(before, curState, -1);
  if (runeManageMenu) runeManageMenu->UpdateInvenChecked();
}

void RuneSellArea::Sell() {
  const List<Ref<MasterRune>> uncollected = NotCollectedRunes(*user, targetRuneInfos);
  const std::string question = FormatLocal("LABEL_RUNE_SELL_MANY_CONFIRM", targetRuneInfos.Count(), TotalPrice());
  // Ticking the box clears reqUseNonCollectedRune, so later sales in this area go straight to the
  // plain question.
  if (!uncollected.Empty() && reqUseNonCollectedRune) {
    ClientUtil::ShowYesNoPopupWithCheckBox(
        FormatLocal("LABEL_CONFIRM_USE_NOTCOLLECTED_RUNE", RuneNames(uncollected)) + "\n\n" + question, runeManageMenu,
        BindWeak(&RuneSellArea::SendSell), BindWeak([this](bool ticked) { reqUseNonCollectedRune = !ticked; }));
    return;
  }
  ClientUtil::ShowYesNoPopupBox(question, runeManageMenu, BindWeak(&RuneSellArea::SendSell));
}

void RuneSellArea::SendSell() {
  // The ids are fixed when the call is sent, so Spent gets exactly the runes that were sent, even
  // if the selection changes before the reply.
  const List<std::string> ids = targetRuneInfos.Select([](const Ref<RuneInfo>& r) { return r->objectId; });
  GameServerClient::Instance().CallCloudFunc("RuneSell", BindWeak([this, ids](bool success, Dict& reply) {
                                               if (!success) {
                                                 // A refusal leaves the selection in place, and a
                                                 // toast appears only if the reply carries an error
                                                 // number.
                                                 if (reply.Contains("ErrNo"))
                                                   runeManageMenu->Toast(RefusalText(CloudResult{.reply = reply}));
                                                 return;
                                               }
                                               Spent(ids);
                                               ShowSaleRewards(reply, runeManageMenu.Lock());
                                             }),
                                             {{"RuneIDs", RuneIdsValue(ids)}});
}
