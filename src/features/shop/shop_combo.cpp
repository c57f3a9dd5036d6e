/*
 * Builds a chain of packages and shows it as one stack of boxes. Init must come first: it stores
 * the player and the screen, fills the list from GetShopData and remembers where the fold button
 * stands. UpdateUserInfo then refreshes the boxes, drops hidden ones from oneTimeShopItems and
 * folds the stack. SetFold switches isFold and the grid's cell height, on which the placing, the
 * combo's height and the glide depend.
 */
#include "features/shop/shop_box.h"

#include "data/master/enchant_event.h"
#include "data/master/master_iap_package.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/master/rules_host.h"
#include "data/player/mode_records.h"
#include "data/player/user_info.h"
#include "features/shop/purchase_popups.h"
#include "features/shop/random_box.h"
#include "platform/scene/spring.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/scroll_view.h"
#include "ui/framework/load_scene.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/ui_infos.h"

// Combos: a chain of packages bought in order, one stack of boxes that folds and unfolds.

namespace {

constexpr float kPullBackDelay = 0.3f;
constexpr float kFoldButtonSpring = 15;
constexpr float kButtonRoom = 30;  // below the fold button's middle

// Follows PrevItem from `first`: row 1, row 2 after 1 and row 3 after 2 give 1, 2, 3. Disabled
// rows are removed at the end, so with 2 disabled the result is 1, 3 instead of a chain broken off
// at 1. An unknown first ID gives an empty chain.
template <class Row>
List<Ref<MasterIAP_Package>> Chain(const List<Ref<Row>>& table, int first) {
  List<Ref<MasterIAP_Package>> chain;
  const Ref<Row> start = table.GetOr(first);
  if (!start) return chain;
  chain.Add(start);
  while (true) {
    const int last = chain.Last()->ID;
    const Ref<Row> next = table.Find([&](const Ref<Row>& row) { return row && row->PrevItem == last; });
    // Rows that link in a ring would otherwise keep the loop running for ever.
    if (!next || chain.Any([&](const Ref<MasterIAP_Package>& linked) { return linked->ID == next->ID; })) break;
    chain.Add(next);
  }
  return chain.Where([](const Ref<MasterIAP_Package>& package) { return package->Enabled; });
}

}  // namespace

void UIListItem_ShopComboBox::Apply(const Ref<MasterIAP_Package>& package) {
  if (!panel) panel = GetNode()->Get<Panel>();
  UIListItem_ShopBox::Apply(package);
  blockerTooltip = reqBlocker ? reqBlocker->GetInChildren<TooltipBtn>(Search::WithInactive) : nullptr;
}

void UIListItem_ShopComboBox::UpdateUserInfo() {
  UIListItem_ShopBox::UpdateUserInfo();
  // Assumes a folded stack; SetFold passes the real state to the shown boxes afterwards.
  SetOnTooltipBtn(true);
}

void UIListItem_ShopComboBox::SetOnTooltipBtn(bool isFold) {
  if (blockerTooltip) blockerTooltip->SetEnabled(!(isFold && reqBlocker && reqBlocker->IsActive()));
}

List<Ref<MasterIAP_Package>> ShopCombo::GetShopData() const {
  const MasterTable& tables = MasterTable::Instance();
  return dataType == DataType::OneTime ? Chain(tables.OneTimeShop, id) : Chain(tables.TimeLimitShop, id);
}

List<Handle<UIListItem_ShopComboBox>> ShopCombo::ShownRows() const {
  // SetBoxState hides a box whose layout has no cover for its state, so the list can hold more
  // rows than are shown.
  return shopItemList->GetAllItems<UIListItem_ShopComboBox>().Where(
      [](const Handle<UIListItem_ShopComboBox>& row) { return row->IsActive(); });
}

void ShopCombo::Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& screen,
                     const Handle<LayoutContainer>& table, DataType type) {
  user = player;
  listener = screen;
  parentTable = table;
  dataType = type;
  scrollView = table ? table->GetInParents<ScrollView>() : nullptr;
  if (shopItemList->itemTemplate) {
    rowHeight_ = shopItemList->itemTemplate->GetNode()->Get<Widget>()->Height();
    shopItemList->itemTemplate->SetActive(false);
  }
  shopItemList->Apply(GetShopData(), user, listener);
  oneTimeShopItems = ShownRows();
  SetActive(!oneTimeShopItems.Empty());
  SetFoldButton(true);
  PlaceGrid();
  shopItemGrid->Reposition();
  FitHeight();
  UpdatePrice();
}

void ShopCombo::UpdateUserInfo() {
  // Earlier boxes are drawn in front of later ones: each shown box takes the template's panel order and depth, one
  // less than the box before it.
  const Handle<Panel> model =
      shopItemList->itemTemplate ? shopItemList->itemTemplate->GetNode()->Get<Panel>() : nullptr;
  int order = model ? model->sortingOrder : 0;
  int depth = model ? model->depth : 0;
  for (const Handle<UIListItem_ShopComboBox>& row : oneTimeShopItems) {
    row->_userInfo = user;
    row->UpdateUserInfo();
    // A hidden box uses up no place: from order 10, the shown ones get 10, 9, 8.
    if (!row->IsActive()) continue;
    if (row->panel) {
      row->panel->sortingOrder = order;
      row->panel->depth = depth;
    }
    --order;
    --depth;
  }
  // Read again, because the updates above may have hidden boxes, and the fold button's place
  // depends on the count.
  oneTimeShopItems = ShownRows();
  SetActive(!oneTimeShopItems.Empty() && CheckShowReqItem());
  SetFoldButton(false);
  SetFold(true);
}

void ShopCombo::UpdatePrice() {
  for (const Handle<UIListItem_ShopComboBox>& row : shopItemList->GetAllItems<UIListItem_ShopComboBox>()) {
    row->UpdatePrice();
  }
}

bool ShopCombo::CheckShowReqItem() const {
  if (dataType == DataType::OneTime) return true;
  const Ref<MasterTimeLimitShopItem> first = MasterTable::Instance().TimeLimitShop.GetOr(id);
  return !first || first->CheckShowReqItem(user);
}

void ShopCombo::SetFoldButton(bool init) {
  foldBtn->SetActive(oneTimeShopItems.Count() >= 2);
  if (!foldBtn->IsActive()) return;
  // Remembered during Init and not later, because SetFold moves the button.
  if (init) foldBtnPos = foldBtn->LocalPosition();
  unFoldBtnPos = foldBtnPos;
  // Each box after the first moves the button down by one gap: 3 boxes at 190 put it 380 lower.
  unFoldBtnPos.y -= static_cast<float>(unFoldGap * (oneTimeShopItems.Count() - 1));
}

void ShopCombo::SetFold(bool fold) {
  isFold = fold;
  Vec3 angles = foldIcon->LocalEuler();
  angles.z = fold ? 0 : 180;
  foldIcon->SetLocalEuler(angles);
  for (const Handle<UIListItem_ShopComboBox>& row : oneTimeShopItems) row->SetOnTooltipBtn(isFold);
  shopItemGrid->cellHeight = static_cast<float>(fold ? foldGap : unFoldGap);
  PlaceGrid();
  if (IsActiveInScene()) {
    // A new toggle replaces the running glide of the same name, so two do not pull at the boxes at
    // once.
    RestartRoutine(UpdateAnimateGrid(), "UpdateAnimateGrid");
  } else {
    shopItemGrid->Reposition();
    FitHeight();
    if (foldBtn->IsActive()) foldBtn->SetLocalPosition(isFold ? foldBtnPos : unFoldBtnPos);
  }
}

// The grid centres each box in its cell: it stands lower by what a box reaches beyond its cell, so that the front box's
// top is the combo's.
void ShopCombo::PlaceGrid() {
  // With a box of 200 and a cell of 16 the grid stands (200 - 16) / 2 = 92 lower.
  shopItemGrid->GetNode()->SetLocalPosition({0, -(rowHeight_ - shopItemGrid->cellHeight) / 2, 0});
}

// The combo takes the room of its front box and of the edges or boxes after it, and of its button.
void ShopCombo::FitHeight() {
  const Handle<Widget> self = GetNode()->Get<Widget>();
  if (!self) return;
  const int rows = std::max(oneTimeShopItems.Count(), 1);
  // Three boxes of 200 take 200 + 16 * 2 = 232 folded and 200 + 190 * 2 = 580 unfolded.
  const float stack = rowHeight_ + static_cast<float>((isFold ? foldGap : unFoldGap) * (rows - 1));
  // y is negative below the top, so its negation is the depth: at -250 the button needs 250 + 30 =
  // 280.
  const float button = foldBtn->IsActive() ? -(isFold ? foldBtnPos : unFoldBtnPos).y + kButtonRoom : 0;
  self->SetHeight(std::max(stack, button));
  if (parentTable) parentTable->RepositionLater();
}

// The boxes glide to their new places while the page closes or opens the room around them.
Routine ShopCombo::UpdateAnimateGrid() {
  List<std::pair<Handle<Node>, Vec3>> before;
  // The old places are noted before Reposition moves the boxes; each box is then put back and sent
  // by a spring to where the grid placed it.
  for (const Handle<Node>& row : shopItemGrid->ArrangedChildren()) before.Add({row, row->LocalPosition()});
  shopItemGrid->Reposition();
  List<Handle<Spring>> springs;
  for (const auto& [row, from] : before) {
    const Vec3 to = row->LocalPosition();
    row->SetLocalPosition(from);
    springs.Add(Spring::Move(row, to, rowSpring));
  }
  FitHeight();
  if (foldBtn->IsActive()) Spring::Move(foldBtn, isFold ? foldBtnPos : unFoldBtnPos, kFoldButtonSpring);
  if (isFold && scrollView) {
    const Handle<ScrollView> view = scrollView;
    // Folding shortens the page, which may leave the view scrolled beyond its end. The handle is
    // copied in and tested, as the view may be gone after the delay.
    After(kPullBackDelay, [view] {
      if (view) view->RestrictWithinBounds(false);
    });
  }
  // A box's spring switches itself off once the box has arrived.
  while (springs.Any([](const Handle<Spring>& spring) { return spring && spring->IsEnabled(); })) {
    if (parentTable) parentTable->Reposition();
    co_await NextFrame();
  }
  if (parentTable) parentTable->Reposition();
}
