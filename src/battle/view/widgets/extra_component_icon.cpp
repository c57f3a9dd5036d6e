/*
 * Shows the rules in force as a row of icons that can be collapsed or expanded. Adding, updating
 * and tapping lead to Expand, which stores the wanted state, places the cell for further icons and
 * restarts a routine. That routine shows or hides icons one by one and resizes the background as
 * it goes. The list and the order of the nodes in the grid are kept alike by sorting.
 */
#include "battle/view/widgets/extra_component_icon.h"

#include "platform/scene/tweener.h"
#include "ui/widgets/optional_widgets.h"

void ExtraComponentIcon::Apply(int id, const std::string& icon, int lifetime, const std::string& value) {
  ID = id;
  ClientUtil::SetTexture(TEX_Icon, "SkillIcon", icon);
  LB_Value->SetText(value);
  UpdateTurn(lifetime);
  tween->Replay();
}

void ExtraComponentIcon::UpdateTurn(int lifetime) {
  LB_Lifetime->SetText(std::to_string(lifetime));
  TEX_Twinkle->SetActive(lifetime < 1);
}

// Depths are shifted relative to their current value, so each focus needs exactly one matching
// focus off: two in a row would raise the parts by 60. Focusing off plays the same growth
// backwards.
void ExtraComponentIcon::Focus(bool focused) {
  for (Widget* part :
       std::initializer_list<Widget*>{TEX_Icon.Get(), TEX_Twinkle.Get(), LB_Lifetime.Get(), LB_Value.Get()}) {
    part->depth += focused ? 30 : -30;
  }
  tween->from = {1, 1, 1};
  tween->to = {1.5f, 1.5f, 1.5f};
  focused ? tween->Replay() : tween->PlayReverse();
}

// Also resets the scale, since a tween stopped midway would leave the icon partly grown.
void ExtraComponentIcon::StopGrowing() {
  tween->SetEnabled(false);
  GetNode()->SetLocalScale(1);
}

void ExtraComponentIconController::AddIcon(int id, const std::string& icon, int lifetime, int64_t value, bool isEternal,
                                           bool isDebuff) {
  AddIcon(id, icon, lifetime, std::to_string(value), isEternal, isDebuff);
}

void ExtraComponentIconController::AddIcon(int id, const std::string& icon, int lifetime, const std::string& value,
                                           bool isEternal, bool isDebuff) {
  // Has to come before Expand, which starts its routine only on an active row.
  SetActive(true);
  const Handle<ExtraComponentIcon> added = Instantiate(iconTemplate, grid);
  added->Apply(id, icon, lifetime, value);
  if (isDebuff) added->LB_Value->color = ViewColor::kWorse;
  added->LB_Lifetime->SetActive(!isEternal);
  iconList.Add(added);
  Expand(showAll);
  // Sorting after Expand is early enough, because the routine waits a frame before it reads the
  // list.
  SortIcon();
}

// Returns an empty handle for an unknown id, which callers check. A miss is logged only if the row
// has icons.
Handle<ExtraComponentIcon> ExtraComponentIconController::FindIcon(int id) const {
  const auto found = iconList.Find([id](const Handle<ExtraComponentIcon>& icon) { return icon->ID == id; });
  if (!found && !iconList.Empty()) Log::Error("Can not found icon");
  return found;
}

void ExtraComponentIconController::UpdateIcon(int id, int lifetime, bool isEternal) {
  const Handle<ExtraComponentIcon> icon = FindIcon(id);
  if (!icon) return;
  icon->UpdateTurn(lifetime);
  icon->LB_Lifetime->SetActive(!isEternal);
  Expand(showAll);
}

void ExtraComponentIconController::DestroyIcon(int id) {
  const Handle<ExtraComponentIcon> icon = FindIcon(id);
  if (!icon) return;
  iconList.Remove(icon);
  ClientUtil::ClearChildObjects({icon->GetNode()});
  // Going from four icons to three makes the extra cell unnecessary.
  dummyChild->SetActive(iconList.Count() > SHOW_ICON_COUNT);
  grid->Reposition();
  iconList.Empty() ? SetActive(false) : UpdateBackgroundSize(iconList.Count());
}

void ExtraComponentIconController::ClearIcons() {
  for (const Handle<ExtraComponentIcon> icon : iconList) ClientUtil::ClearChildObjects({icon->GetNode()});
  iconList.Clear();
  SetActive(false);
}

void ExtraComponentIconController::FocusIcon(int id) {
  if (const auto icon = FindIcon(id)) icon->FocusIcon();
}

void ExtraComponentIconController::FocusOffIcon(int id) {
  if (const auto icon = FindIcon(id)) icon->FocusOffIcon();
}

// The extra cell sits in the grid only while there are more than three icons. Otherwise it is
// moved out under the row, so that it takes no place among them.
void ExtraComponentIconController::PlaceMoreCell(bool expanded) {
  const bool more = iconList.Count() > SHOW_ICON_COUNT;
  dummyChild->SetActive(more);
  dummyChild->SetParent(more ? grid->GetNode() : GetNode());
  moreInfoON->SetActive(!expanded);
  moreInfoOFF->SetActive(expanded);
}

void ExtraComponentIconController::Expand(bool expanded) {
  showAll = expanded;
  PlaceMoreCell(expanded);
  // Restarting replaces a run in progress, so two runs never work on the icons at once. A hidden
  // row only stores the state, and OnEnable starts the routine later.
  if (IsActiveInScene()) RestartRoutine(UpdateIconVisible(), "UpdateIconVisible");
}

void ExtraComponentIconController::ForceUpdateIcon() {
  for (int index = 0; index < iconList.Count(); ++index) {
    iconList[index]->StopGrowing();
    iconList[index]->SetActive(index < SHOW_ICON_COUNT);
  }
  PlaceMoreCell(false);
  grid->Reposition();
}

// By the text of the turns, so 9 comes before 10.
void ExtraComponentIconController::SortIcon() {
  // Sorts in descending order, with the higher ID first among equal texts.
  iconList.Sort([](const Handle<ExtraComponentIcon>& a, const Handle<ExtraComponentIcon>& b) {
    return std::tie(a->LB_Lifetime->GetText(), a->ID) > std::tie(b->LB_Lifetime->GetText(), b->ID);
  });
  // Moving each icon to the end in turn gives the nodes the order of the list.
  for (const Handle<ExtraComponentIcon> icon : iconList) icon->GetNode()->MoveToLast();
}

// Counts the extra cell too and rounds the lines up: five items with four cells per line make six
// cells, so two lines and a width of four cells plus the grid's own offset.
void ExtraComponentIconController::UpdateBackgroundSize(int itemCount) {
  const int cells = itemCount + (iconList.Count() > SHOW_ICON_COUNT ? 1 : 0);
  const int lines = Divide(cells + grid->maxPerLine - 1, grid->maxPerLine);
  const float width = grid->GetNode()->LocalPosition().x + grid->cellWidth * std::min(cells, grid->maxPerLine);
  background->SetSize({std::trunc(width), std::trunc(grid->cellHeight) * lines});
}

Routine ExtraComponentIconController::UpdateIconVisible() {
  co_await NextFrame();
  const int target = showAll ? iconList.Count() : std::min(iconList.Count(), SHOW_ICON_COUNT);
  const int start = iconList.Where([](const Handle<ExtraComponentIcon>& icon) { return icon->IsActive(); }).Count();
  if (start == target) {
    UpdateBackgroundSize(start);
    co_return;
  }
  const int step = start < target ? 1 : -1;
  // Runs through both ends, so the target state is applied too. Expanding five icons from three
  // passes 3, 4 and 5; collapsing passes 5, 4 and 3. The visible icons are the last ones in the
  // list: with three shown, indexes 2 to 4.
  for (int shown = start; shown != target + step; shown += step) {
    for (int index = 0; index < iconList.Count(); ++index) {
      const bool visible = index >= iconList.Count() - shown;
      iconList[index]->SetActive(visible);
      if (!visible && shown != start) iconList[index]->StopGrowing();
    }
    grid->Reposition();
    UpdateBackgroundSize(shown);
    co_await Seconds(0.01f);
  }
}
