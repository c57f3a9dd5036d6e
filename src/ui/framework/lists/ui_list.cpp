/*
 * Turns a list of values into rows of widgets and switches off the content of rows that are out of
 * view. Fill, Refill, Add and Insert get rows from CreateRow, hand each its value through Apply
 * and keep it in `created`, shown or hidden. Rows that pass through Cull start in deactivateItems,
 * and UpdateVisible moves them to activateItems and back as the scroll view moves. SetUp must
 * precede this work, so CreateRow and RePositionGrid call it themselves.
 */
#include "ui/framework/lists/ui_list.h"

#include "platform/widgets/layouts.h"
#include "platform/widgets/scroll_view.h"

namespace {

constexpr float kSizeWithoutWidget = 100;

void DestroyRow(const Handle<UIListItemBase>& row) {
  if (!row) return;
  row->SetActive(false);
  Destroy(row->GetNode());
}

// Walks `from` backwards and moves the rows that `moves` picks. A row's hooks may refill the list meanwhile.
template <class Test>
void MoveRows(List<Handle<UIListItemBase>>& from, List<Handle<UIListItemBase>>& to, Test moves) {
  for (int i = from.Count() - 1; i >= 0; --i) {
    const Handle<UIListItemBase> row = from.GetOr(i);
    // Going from the end, RemoveAt shifts no entry that is still to be visited. The list is read
    // again after `moves`, because an Activate that refills it may leave another row, or none, at
    // i.
    if (row && row->boundWidget && moves(*row) && from.GetOr(i) == row) to.Add(from.RemoveAt(i));
  }
}

}  // namespace

void UIListItemBase::Apply(const Value& item, const Handle<UIList>& list, int index) {
  owner = list;
  idx = index;
}

void UIListItemBase::Apply(const Value& item, const Handle<UIList>& list, int index, const Ref<UserInfo>& user,
                           const Handle<ScenePopupController>& screen) {
  // Both are set before the three-argument Apply, because the override in UIListItem fills the
  // widgets from there and may read them.
  _userInfo = user;
  listener = screen;
  Apply(item, list, index);
}

void UIListItemBase::Renew() { Apply(Data(), owner, idx); }

bool UIListItemBase::Activate() {
  if (activateRoot) activateRoot->SetActive(true);
  return true;
}

bool UIListItemBase::Deactivate() {
  if (activateRoot) activateRoot->SetActive(false);
  return true;
}

float UIListItemBase::GetItemWidth() const { return boundWidget ? boundWidget->Width() : kSizeWithoutWidget; }

float UIListItemBase::GetItemHeight() const { return boundWidget ? boundWidget->Height() : kSizeWithoutWidget; }

void UIList::OnLoaded() {
  if (!grid) grid = GetInChildren<LayoutContainer>(Search::WithInactive);
  if (!itemTemplate && grid) itemTemplate = grid->GetInChildren<UIListItemBase>(Search::WithInactive);
  // Already now, so that the template's own hooks never run.
  if (itemTemplate) itemTemplate->SetActive(false);
}

// Also from the first filling, which may come while the list is hidden and not yet created.
void UIList::SetUp() {
  // The flag is raised first and everything below is settled once: a scroll view or an
  // activateRoot that turns up later no longer switches culling on.
  if (std::exchange(isSetUp, true)) return;
  if (itemTemplate) itemTemplate->SetActive(false);
  sv = GetInParents<ScrollView>();
  if (!sv && grid) sv = grid->GetInParents<ScrollView>();
  checkBound = sv && itemTemplate && itemTemplate->activateRoot && itemTemplate->boundWidget;
}

void UIList::OnFixedStep() {
  // The first step can come before the first layout.
  if (std::exchange(firstFrame, false) && checkBound) sv->UpdateLayout();
  UpdateVisible();
}

Handle<UIListItemBase> UIList::CreateRow(const Value& item) {
  SetUp();
  const Handle<UIListItemBase> row =
      customInstantiateFunc ? customInstantiateFunc(item) : Instantiate(itemTemplate, grid);
  if (!row) return {};
  if (customInstantiateFunc) row->GetNode()->SetParent(grid, Keep::LocalPose);
  row->GetNode()->ResetLocalPose();
  return row;
}

// A freshly applied row starts switched off and waits in deactivateItems until UpdateVisible finds
// it in view.
void UIList::Cull(const Handle<UIListItemBase>& row) {
  if (!checkBound) return;
  row->Deactivate();
  deactivateItems.Add(row);
}

// Rows are reused by position: 3 items over 5 created rows apply rows 0 to 2 and hide rows 3 and
// 4, which stay in `created` for a later filling.
void UIList::Fill(const List<Value>& items, const Ref<UserInfo>& user, const Handle<ScenePopupController>& listener) {
  if (customInstantiateFunc) DestroyAllItems();
  dataListCount = items.Count();
  activateItems.Clear();
  deactivateItems.Clear();

  int index = 0;
  for (const Value& item : items) {
    if (index >= created.Count()) {
      const Handle<UIListItemBase> made = CreateRow(item);
      if (!made) continue;
      created.Add(made);
    }
    const Handle<UIListItemBase> row = created[index];
    row->SetActive(true);
    row->Apply(item, this, index++, user, listener);
    Cull(row);
  }
  for (int i = dataListCount; i < created.Count(); ++i) created[i]->SetActive(false);

  RePositionGrid();
  // Forced, because the rows need a pass although the view has not moved. Before the first fixed
  // step this is left to OnFixedStep, which brings the scroll view's layout up to date first.
  if (!firstFrame) UpdateVisible(true);
}

// Rows are matched by item, not by position. With rows A, B, C and the items B, D, B is renewed, D
// is appended, A and C are hidden, and the count is 2.
void UIList::Refill(const List<Value>& items, const Ref<UserInfo>& user) {
  int count = 0;
  for (const Value& item : items) {
    if (const auto kept = created.Find([&](const auto& row) { return row->Data() == item; })) {
      kept->SetActive(true);  // an item may come back
      kept->Renew();
      ++count;
    } else if (const Handle<UIListItemBase> row = CreateRow(item)) {
      row->SetActive(true);
      row->Apply(item, this, count++, user);
      created.Add(row);
      Cull(row);
    }
  }
  for (const Handle<UIListItemBase>& row : created) {
    if (!items.Contains(row->Data())) row->SetActive(false);
  }

  dataListCount = count;
  RePositionGrid();
  if (!firstFrame) UpdateVisible(true);
}

void UIList::Add(const Value& data, bool reposition, Vec3 pos, const Ref<UserInfo>& user) {
  const Handle<UIListItemBase> row = CreateRow(data);
  if (!row) return;
  row->GetNode()->SetLocalPosition(pos);
  row->SetActive(true);
  row->Apply(data, this, dataListCount++, user);
  created.Add(row);
  if (reposition) RePositionGrid();
}

void UIList::AddOrUpdate(const Value& data, int index, const Ref<UserInfo>& user) {
  if (index >= created.Count()) return Add(data, true, {}, user);
  created[index]->SetActive(true);
  created[index]->Apply(data, this, index, user);
}

void UIList::Insert(const Value& data, int index, const Ref<UserInfo>& user) {
  const Handle<UIListItemBase> row = CreateRow(data);
  if (!row) return;
  row->SetActive(true);
  row->Apply(data, this, dataListCount++, user);
  // Has to come before the insertion, after which created[index] would be the new row itself.
  // Together the two steps put the row at the same place among the nodes and in `created`.
  if (index < created.Count()) row->GetNode()->SetSiblingIndex(created[index]->GetNode()->SiblingIndex());
  created.Insert(std::min(index, created.Count()), row);
  RePositionGrid();
}

void UIList::Remove(const RowTest& matches) {
  // Only shown rows are searched, so a row hidden earlier is not counted out a second time.
  const Handle<UIListItemBase> row = ShownRows().Find(matches);
  if (!row) return;
  row->SetActive(false);
  --dataListCount;
  RePositionGrid();
}

void UIList::RemoveAll(const RowTest& matches) {
  const List<Handle<UIListItemBase>> rows = ShownRows().Where(matches);
  if (rows.Empty()) return;
  for (const Handle<UIListItemBase>& row : rows) row->SetActive(false);
  dataListCount -= rows.Count();
  RePositionGrid();
}

void UIList::Remove(const Value& data) {
  const int index = created.FindIndex([&](const Handle<UIListItemBase>& row) { return row->Data() == data; });
  if (index >= 0) Remove(index);
}

void UIList::Remove(int index) {
  if (index >= created.Count()) return;
  DestroyRow(created.RemoveAt(index));
  --dataListCount;
  RePositionGrid();
}

void UIList::DestroyAllItems() {
  while (!created.Empty()) DestroyRow(created.RemoveAt(created.Count() - 1));
  activateItems.Clear();
  deactivateItems.Clear();
  dataListCount = 0;
  RePositionGrid();
}

List<Handle<UIListItemBase>> UIList::ShownRows() const {
  return created.Where([](const Handle<UIListItemBase>& row) { return row && row->IsActive(); });
}

void UIList::RePositionGrid() {
  SetUp();
  if (bottomSpacer) {
    bottomSpacer->SetActive(!created.Empty());
    // Rows made since the last layout may stand behind the spacer, so it goes to the end again
    // before the grid is laid out.
    bottomSpacer->MoveToLast();
  }
  if (grid) grid->Reposition();
  if (empty) empty->SetActive(dataListCount < 1);
}

void UIList::RePositionFromStart() {
  RePositionGrid();
  if (sv) sv->ResetPosition();
}

// In the scroll view's space, and measured anew for each pass, since the window may change its shape.
Rect UIList::VisibleArea() const {
  if (boundWidget) return boundWidget->BoundsIn(sv);
  const bool vertical = sv->movement == Movement::Vertical;
  const Handle<Grid> cells = grid.As<Grid>();
  const float cell = cells ? std::abs(vertical ? cells->cellHeight : cells->cellWidth)
                           : (vertical ? itemTemplate->GetItemHeight() : itemTemplate->GetItemWidth());
  // UpdateVisible tests the centre of a row, so without this margin a row would vanish while
  // almost half of it could still be seen.
  return sv->LocalRect().Grown(cell, cell);
}

void UIList::UpdateVisible(bool force) {
  // An empty lastView equals no rect, so the first pass runs even without `force`.
  if (!checkBound || (!force && lastView == sv->LocalRect())) return;
  lastView = sv->LocalRect();

  const Rect area = VisibleArea();
  const Mat4 toView = sv->GetNode()->WorldMatrix().Inverse();
  const auto isInView = [&](const UIListItemBase& row) {
    return row.IsActive() && area.Contains(toView.Point(row.boundWidget->WorldCenter()).XY());
  };
  // Activate is asked only for rows in view, and one that answers false stays in deactivateItems
  // for the next pass. Hidden rows count as out of view, so the second call switches them off too.
  MoveRows(deactivateItems, activateItems, [&](UIListItemBase& row) { return isInView(row) && row.Activate(); });
  MoveRows(activateItems, deactivateItems, [&](UIListItemBase& row) { return !isInView(row) && row.Deactivate(); });
}

int UIList::maxPerLine() const {
  if (const Handle<Grid> cells = grid.As<Grid>()) return cells->maxPerLine;
  if (const Handle<Table> table = grid.As<Table>()) return table->columns;
  // LinedLayout is not a base of LayoutContainer, so this casts across to it and gives null for a
  // container without it.
  if (auto* const lined = dynamic_cast<LinedLayout*>(grid.Get())) return lined->ItemsPerLine();
  return -1;
}

void UIList::SetMaxPerLine(int count) {
  if (const Handle<Grid> cells = grid.As<Grid>()) cells->maxPerLine = count;
  if (const Handle<Table> table = grid.As<Table>()) table->columns = count;
  if (auto* const lined = dynamic_cast<LinedLayout*>(grid.Get())) lined->ItemsPerLine() = count;
}
