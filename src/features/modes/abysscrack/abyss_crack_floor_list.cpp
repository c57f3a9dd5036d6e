/*
 * Draws a season's floors as a centred list and leads from a row to the menu's ready screen. The
 * page finds the season through the user, picks the row to centre and gives each row the menu; a
 * row then works out its own state by comparing its index with the length of ClearHistory. The
 * glow passes through centerItem, which centre changes replace and drags only switch off and on.
 * The drag hooks are held from OnEnable to OnDisable, so the page needs its list by the time it is
 * enabled.
 */
#include "features/modes/abysscrack/abyss_crack_menu.h"

#include "data/master/master_abyss_crack.h"
#include "data/master/record_helpers.h"
#include "data/player/user_info.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/rewards/tooltip.h"

namespace {

constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1};
constexpr Color kWhite{1, 1, 1, 1};

}  // namespace

// ---- The floor row ----

void UIListItem_AbyssCrackDungeon::Apply(const Ref<MasterAbyssCrackDungeon>& dungeon) {
  UIListItem::Apply(dungeon);
  const Ref<AbyssCrackInfo> record = _userInfo->CurAbyssCrack;
  const int cleared = record->ClearHistory.Count();
  startDeco->SetActive(idx == 0);
  title->SetText(ToText(idx + 1));
  title->SetActive(!dungeon->IsBoss);
  bossTitle->SetActive(dungeon->IsBoss);
  // Floors open one at a time: with 2 cleared, rows 0 to 2 can be entered, row 2 carries the
  // effect for the newest one, and row 3 on are locked.
  const bool locked = cleared < idx;
  enterBtn->SetName(Format("enter{0}", idx));  // a name a floor apart, so that each can be found
  lockedRoot->SetActive(locked);
  enterBtn->SetActive(!locked);
  lastEnterableDungeonEff->SetActive(!locked && idx == cleared);
  onCenterEff->SetActive(false);
  normalBG->SetColor(locked ? kGrey : kWhite);
  std::string best = "--";
  std::string key = "CODE_BESTRECORD";
  if (dungeon->IsBoss) {
    moveRoot->SetLocalPosition({0, -15, 0});
    bossBG->SetActive(true);
    normalBG->SetActive(false);
    if (record->MaxClearBossLV >= 1) best = ToText(_userInfo->LastAbyssCrackRecord->HighestScore);
    key = "CODE_BESTRECORD_SCORE";
  } else {
    // ClearHistory has one entry per cleared floor, so the index is checked first; an open but
    // uncleared floor keeps the dashes.
    if (idx < cleared) best = ToText(record->ClearHistory[idx]);
    moveRoot->SetLocalPosition({0, 0, 0});
    bossBG->SetActive(false);
    normalBG->SetActive(true);
  }
  minTurn->SetText(FormatLocal(key, best));
}

void UIListItem_AbyssCrackDungeon::OnCenter() {
  // The same bound as the lock in Apply, turned round, so a locked row never glows even when it is
  // centred.
  onCenterEff->SetActive(_userInfo && _userInfo->CurAbyssCrack->ClearHistory.Count() >= idx);
}

void UIListItem_AbyssCrackDungeon::AwayFromCenter() { onCenterEff->SetActive(false); }

void UIListItem_AbyssCrackDungeon::OnEnter() {
  const Handle<AbyssCrackMenu> menu = father ? father : listener.As<AbyssCrackMenu>();
  if (!menu || !data) return;
  if (data->IsBoss) {
    menu->ShowBossDungeonMenu(data);
  } else {
    menu->ShowDungeonMenu(data);
  }
}

// ---- The floor page ----

void AbyssCrackDungeonListMenu::Apply(const Ref<UserInfo>& user, int targetDungeonID,
                                      const Handle<AbyssCrackMenu>& menu) {
  const Ref<MasterAbyssCrack> mac = AbyssSeasonOf(user);
  if (!mac) return;
  const List<Ref<MasterAbyssCrackDungeon>> floors = AbyssFloorsOf(*mac);
  int first =
      targetDungeonID < 0 ? user->CurAbyssCrack->ClearHistory.Count() : mac->DungeonIDs.IndexOf(targetDungeonID);
  // A record with every floor cleared, or a floor entered last that the season no longer lists, centres the nearest.
  first = std::clamp(first, 0, std::max(floors.Count() - 1, 0));
  dungeonList->Apply(floors, first, BindWeak([this](Handle<UIListItemBase> oldRow, Handle<UIListItemBase> newRow) {
                       OnCenterChange(oldRow, newRow);
                     }),
                     user);
  const List<Handle<UIListItem_AbyssCrackDungeon>> rows = dungeonList->GetAllItems<UIListItem_AbyssCrackDungeon>();
  for (const Handle<UIListItem_AbyssCrackDungeon>& row : rows) row->father = menu;
  // A centre already held is kept, so one set through OnCenterChange is not overridden. The check
  // after it covers a list without rows.
  if (!centerItem) centerItem = rows.GetOr(first);
  if (centerItem) centerItem->OnCenter();
}

void AbyssCrackDungeonListMenu::OnCenterChange(const Handle<UIListItemBase>& oldRow,
                                               const Handle<UIListItemBase>& newRow) {
  if (const Handle<UIListItem_AbyssCrackDungeon> old = oldRow.As<UIListItem_AbyssCrackDungeon>()) old->AwayFromCenter();
  centerItem = newRow.As<UIListItem_AbyssCrackDungeon>();
  if (centerItem) centerItem->OnCenter();
}

void AbyssCrackDungeonListMenu::OnPress() {
  if (centerItem) centerItem->AwayFromCenter();
}

void AbyssCrackDungeonListMenu::OnRelease() {
  if (centerItem) centerItem->OnCenter();
}

void AbyssCrackDungeonListMenu::OnEnable() {
  if (!scrollView) scrollView = dungeonList->scrollView;
  if (!scrollView) return;
  // The keys are kept because OnDisable needs them to take these same two callbacks off again;
  // without that, each enabling would add another pair.
  pressKey = scrollView->onDragStarted.Add(BindWeak([this] { OnPress(); }));
  releaseKey = scrollView->onDragFinished.Add(BindWeak([this] { OnRelease(); }));
}

void AbyssCrackDungeonListMenu::OnDisable() {
  if (!scrollView) return;
  scrollView->onDragStarted.Remove(pressKey);
  scrollView->onDragFinished.Remove(releaseKey);
}
