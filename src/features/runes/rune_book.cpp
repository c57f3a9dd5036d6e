/*
 * Fills two rune screens from the master tables: the book of single runes with its filters, and
 * the page of rune combinations that can be picked and mounted. The book builds its rows once and
 * then shows or hides them as filters change, while the combination page builds its list anew when
 * its equippable filter is toggled. Combination rows keep no selection of their own: they ask the
 * page which row is selected and what is mounted, so the page changes its state first and then
 * calls UpdateUI on the rows. Bookmarks gather in a list on the page and go to the server when it
 * closes.
 */
#include "features/runes/rune_book.h"
#include "core/bit_set.h"
#include "core/text_util.h"
#include "data/master/master_rune.h"
#include "data/master/master_rune_combination.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/master/tier_color.h"
#include "data/player/battle_setting.h"
#include "data/player/owned_items.h"
#include "data/player/user_info.h"
#include "features/runes/rune_combination.h"
#include "features/runes/rune_menu.h"
#include "ui/framework/parts/combo_box.h"
#include "ui/framework/screen.h"
#include "ui/framework/stacking_request.h"
#include "ui/widgets/optional_widgets.h"
#include "ui/widgets/runes/rune_board.h"

using ClientUtil::GetLocalStr;

namespace {

// Both InLevelRange and LevelRanges build on this step, so an entry's position in the drop-down is
// also its range number.
constexpr int kLevelStep = 5;  // the level filter's ranges
constexpr Color kUnknownGrey{0.67f, 0.67f, 0.67f, 1};

// Makes a rune with nothing set but its master ID, enough to draw a place of a combination whether
// or not the player has such a rune.
Ref<RuneInfo> BareRune(int masterId) {
  const auto rune = New<RuneInfo>();
  rune->MasterID = masterId;
  return rune;
}

}  // namespace

// The book.

void UIListItemRuneBook::Apply(const Ref<MasterRune>& row) {
  UIListItem::Apply(row);
  runeType->SetText(GetLocalStr(Format("FILTER_RUNE_TYPE_{0}", row->Type)));
  reqLv->GetNode()->SetActive(row->ShowReqLevel());
  reqLv->SetText(Format("{0}", row->ReqLv));
  ability->SetText(row->GetDesc());
  runeName->SetText(row->GetName());
  ClientUtil::SetTexture(stone, "MasteryAtlas", row->StoneImg());
  ClientUtil::SetTexture(rune, "MasteryAtlas", row->Img);
  // Kept in the form that OnChangeFilter also gives to the typed text, so that the two can be
  // compared directly. The qualified call takes MasterData's own GetName.
  forSearchName = Util::ToForSearchString(row->MasterData::GetName());
  GetNode()->SetName(Format("BookRune{0}", row->ID));
}

void UIListItemRuneBook::UpdateUnknown(const Ref<UserInfo>& player) {
  UpdateUnknown(player->CheckRuneHistory(data->ID));
}

// Recolours both ways, so a row drawn as unknown returns to white when it is updated as known.
void UIListItemRuneBook::UpdateUnknown(bool known) {
  unknown->SetActive(!known);
  rune->GetNode()->SetActive(known);
  const Color colour = known ? ViewColor::kWhite : kUnknownGrey;
  background->color = colour;
  stone->color = colour;
  runeName->color = colour;
}

// Drops null and disabled entries, then orders by SortOrder, required level, tier and at last ID,
// which settles ties so that the order does not vary between runs.
List<Ref<MasterRune>> RuneBook::GetSortedRunes(const List<Ref<MasterRune>>& runes) {
  List<Ref<MasterRune>> sorted = runes.Where([](const Ref<MasterRune>& rune) { return rune && rune->Enabled; });
  sorted.Sort([](const Ref<MasterRune>& a, const Ref<MasterRune>& b) {
    if (a->SortOrder != b->SortOrder) return a->SortOrder < b->SortOrder;
    if (a->ReqLv != b->ReqLv) return a->ReqLv < b->ReqLv;
    if (a->Tier != b->Tier) return a->Tier < b->Tier;
    return a->ID < b->ID;
  });
  return sorted;
}

// The lower bound is open and the upper one closed: range 1 takes levels 6 to 10, so level 5
// belongs to range 0 and level 10 to range 1. Level 0 falls in no range.
bool RuneBook::InLevelRange(int range, int level) {
  return kLevelStep * range < level && level <= kLevelStep * range + kLevelStep;
}

// Lists as many ranges as the highest required level needs. With a highest level of 12 these are 1
// ~ 5, 6 ~ 10 and 11 ~ 15; with 10 the loop stops after two, as 10 < 10 fails.
List<std::string> RuneBook::LevelRanges() {
  int highest = 0;
  for (const Ref<MasterRune>& rune : MasterTable::Instance().MasterRune) {
    if (rune) highest = std::max(highest, rune->ReqLv);
  }
  List<std::string> ranges;
  for (int k = 0; kLevelStep * k < highest; ++k)
    ranges.Add(Format("{0} ~ {1}", kLevelStep * k + 1, kLevelStep * k + kLevelStep));
  return ranges;
}

// The player's own book: each row is shown as known or unknown by the rune history. The total
// counts the listed rows, so disabled runes are not part of it.
void RuneBook::Apply(const Ref<UserInfo>& player) {
  bookList->Apply(GetSortedRunes(MasterTable::Instance().MasterRune), player, this);
  allItems = bookList->GetAllItems<UIListItemRuneBook>();
  filled = true;
  for (const auto& row : allItems) row->UpdateUnknown(player);
  knownRune->SetText(Format("{0}", UserInfo::GetHistorySize(player->RuneTakeHistory)));
  totalRune->SetText(Format("{0}", allItems.Count()));
  InitLevelFilter();
  OnChangeFilter();
}

// A book of given runes without a player: there is no history to ask, so every row counts as known
// and the bottom menu is hidden.
void RuneBook::Apply(const List<Ref<MasterRune>>& runes) {
  bookList->Apply(GetSortedRunes(runes), {}, this);
  allItems = bookList->GetAllItems<UIListItemRuneBook>();
  filled = true;
  for (const auto& row : allItems) row->UpdateUnknown(true);
  bottomMenu->SetActive(false);
  InitLevelFilter();
  OnChangeFilter();
}

void RuneBook::InitLevelFilter() { FillLevelFilter(levelFilter, levelFilterItemTemplate); }

// Each range is a copy of the hidden entry under the drop-down's list, and the drop-down grows to hold them all.
void RuneBook::FillLevelFilter(const Handle<ComboBox>& filter, const Handle<Node>& entryTemplate) {
  constexpr float kHeadHeight = 45;
  constexpr float kEntryHeight = 35;
  entryTemplate->SetActive(false);
  const Handle<Node> grid = filter->grid->GetNode();
  const List<std::string> ranges = LevelRanges();
  // Each pass adds an entry and none are removed, so a drop-down is to be filled once.
  for (const std::string& range : ranges) {
    const Handle<Node> entry = Instantiate(entryTemplate, grid);
    entry->SetActive(true);
    entry->GetInChildren<Label>()->SetText(range);
  }
  // Three ranges give 45 + 35 * 3 = 150.
  filter->dropDownHeight = ToInt32(kHeadHeight + kEntryHeight * ranges.Count());
  filter->grid->Reposition();
}

void RuneBook::OnChangeFilter() {
  // Until Apply has built the rows there is nothing to filter, and a filter that reports a change
  // early is ignored.
  if (!filled) return;
  const int t = tierFilter->GetSelectedIndex();
  const int y = typeFilter->GetSelectedIndex();
  const int k = levelFilter->GetSelectedIndex();
  const std::string search = Util::ToForSearchString(searchName ? searchName->GetText() : "");
  const int shown = bookList->ShowOnly(allItems, [&](const Handle<UIListItemRuneBook>& item) {
    const Ref<MasterRune>& rune = item->data;
    // All four conditions must hold, and a filter left at kAll or an empty search lets every row
    // pass. Once a level range is chosen, runes that do not show their level drop out, even if
    // ReqLv would fit.
    return (t == ComboBox::kAll || t == rune->Tier) && (y == ComboBox::kAll || y == rune->Type) &&
           (k == ComboBox::kAll || (rune->ShowReqLevel() && InLevelRange(k, rune->ReqLv))) &&
           (search.empty() || item->forSearchName.find(search) != std::string::npos);
  });
  empty->SetActive(shown == 0);
}

void RuneBook::Open(const PopupListener& listener) {
  ScenePopupController::Open(listener);
  Request(New<CameraBlurRequest>(true));
}

// A combination.

Handle<RuneCombinationPage> UIListItemRuneCombinationBase::Page() const {
  // The row's mom comes first and the listener is only the fallback. The result is null when
  // neither gives a combination page, so callers test it.
  if (mom) return mom;
  return listener ? listener.Lock().Cast<RuneCombinationPage>() : nullptr;
}

void UIListItemRuneCombinationBase::Apply(const Ref<MasterRuneCombination>& row) {
  UIListItem::Apply(row);
  const Ref<UserInfo> player = _userInfo;
  const Color tierColour = GetTierColor(row->Tier);
  combinationName->SetText(row->GetName());
  combinationName->color = tierColour;
  const std::string desc = row->GetDesc();
  combinationDesc->SetText(desc);
  if (scouterDesc) {
    scouterDesc->SetText(desc);
    scouterDesc->color = tierColour;
  }
  // Without a player the row is darkened as well, just like a combination the player cannot equip.
  dark->SetActive(!player || !row->IsEquippable(player));
  if (notEnoughLv) notEnoughLv->SetActive(false);
  GetNode()->SetName(Format("RuneCombination{0}", row->ID));
  UpdateUI();
}

// Redraws what depends on the page: the mounted and the selected combination. Both marks are
// cleared first, so a page without a rune menu, which can only be browsed, shows neither mark nor
// the mount group.
void UIListItemRuneCombinationBase::UpdateUI() {
  const Handle<RuneCombinationPage> page = Page();
  const Ref<UserInfo> player = _userInfo;
  const bool withMenu = page && page->runeMenu;
  mountGroup->SetActive(withMenu);
  usingMark->SetActive(false);
  selectedMark->SetActive(false);
  if (withMenu) {
    const Ref<MasterRuneCombination> current = page->CurrentCombination();
    const bool inUse = current && current->ID == data->ID;
    usingMark->SetActive(inUse);
    // The combination in use hides its mount button; the others keep it, but it can be pressed
    // only if the player can equip them.
    mountBtn->GetNode()->SetActive(!inUse);
    mountBtn->SetInteractable(player && data->IsEquippable(player));
    selectedMark->SetActive(page->IsSelectedCombination(this));
  }
  if (btnTable) btnTable->Reposition();
}

void UIListItemRuneCombinationBase::OnSelect() {
  if (const auto page = Page()) page->OnSelectCombination(this);
}

void UIListItemRuneCombinationBase::OnMountBtn() {
  const auto page = Page();
  if (!page || !page->runeMenu) return;
  // Selecting a row that is already selected would deselect it, and OnMount would then find
  // nothing to mount, so only an unselected row is selected here.
  if (!page->IsSelectedCombination(this)) page->OnSelectCombination(this);
  page->OnMount();
}

void UIListItemRuneCombination::Apply(const Ref<MasterRuneCombination>& row) {
  UIListItemRuneCombinationBase::Apply(row);
  // Makes the next Activate draw the runes again, as the row may now hold another combination.
  setted = false;
}

// Draws the runes of the combination once per Apply; further calls skip to the base class. Rune
// slots beyond the combination's length are hidden.
bool UIListItemRuneCombination::Activate() {
  if (!setted && data) {
    setted = true;
    const Ref<UserInfo> player = _userInfo;
    const List<int>& places = data->Combination;
    for (int i = 0; i < runes.Count(); ++i) {
      runes[i]->GetNode()->SetActive(i < places.Count());
      if (i >= places.Count()) continue;
      const int id = places[i];
      runes[i]->SetRune(BareRune(id));
      Ref<RuneInfo> found;
      if (player) {
        // The collection's rune, found by its prefixed ID, is preferred; otherwise the first rune
        // with that master ID among the player's runes is taken.
        found = player->GetRuneInfo(Format("{0}{1}", RuneInfo::kCollectionPrefix, id));
        if (!found) found = player->allRunes.Find([&](const Ref<RuneInfo>& rune) { return rune->MasterID == id; });
      }
      bool lit = found != nullptr;
      // For runes with a UseCount, one owned rune lights one place. In a combination 7, 7, 9 with
      // a single rune 7, the first place needs 1 and is lit, while the second needs 2 and stays
      // dark. Other runes light every place they fill once they are found.
      if (found && found->GetMasterRune()->UseCount > 0) {
        int needed = 0;
        for (int j = 0; j <= i; ++j) needed += places[j] == id ? 1 : 0;
        lit = found->Count >= needed;
      }
      runes[i]->stone->color = lit ? ViewColor::kWhite : ViewColor::kBlack;
      runes[i]->rune->color = lit ? ViewColor::kWhite : ViewColor::kGrey;
    }
  }
  return UIListItemRuneCombinationBase::Activate();
}

void UIListItemRuneCombination::UpdateUI() {
  UIListItemRuneCombinationBase::UpdateUI();
  const Handle<RuneCombinationPage> page = Page();
  const Ref<UserInfo> player = _userInfo;
  if (lockBtn) lockBtn->SetActive(false);
  if (unlockBtn) unlockBtn->SetActive(false);
  // Without a player the list stays empty, so no place counts as held and each shows its rune's
  // required level.
  const List<Ref<RuneInfo>> fitting = player ? data->GetEquipableRuneInfos(player) : List<Ref<RuneInfo>>{};
  bool anyMark = false;
  for (int i = 0; i < data->Combination.Count(); ++i) {
    const int id = data->Combination[i];
    const Ref<MasterRune> master = FindByID(MasterTable::Instance().MasterRune, id);
    const bool held = fitting.Any([&](const Ref<RuneInfo>& r) { return r && r->MasterID == id; });
    // The icon and label lists are set up apart from the combination, so each is checked for index
    // i before use; a row may have fewer of them than the combination has places.
    if (lockIcons.HasIndex(i)) lockIcons[i]->SetActive(false);
    if (collectedIcons.HasIndex(i)) {
      collectedIcons[i]->SetActive(
          fitting.Any([&](const Ref<RuneInfo>& r) { return r && r->MasterID == id && r->IsCollectionRune(); }));
    }
    if (runeLvs.HasIndex(i)) {
      runeLvs[i]->GetNode()->SetActive(!held);
      // A rune that is unknown to the table or has no required level of at least 1 gets an empty
      // label.
      runeLvs[i]->SetText(master && master->ReqLv >= 1 ? Format("{0}:{1}", GetLocalStr("CODE_LEVEL"), master->ReqLv)
                                                       : "");
      runeLvs[i]->color = ViewColor::kWhite;
    }
    if (notEnoughLvs.HasIndex(i)) notEnoughLvs[i]->SetActive(false);
    anyMark = anyMark || (lockIcons.HasIndex(i) && lockIcons[i]->IsActive()) ||
              (notEnoughLvs.HasIndex(i) && notEnoughLvs[i]->IsActive());
  }
  if (notEnoughLv) notEnoughLv->SetActive(anyMark);
  bookMark->SetSprite(page && page->IsMarked(data->ID) ? bookMarkedSpriteName : nonMarkedSpriteName);
}

void UIListItemRuneCombination::OnBookMark() {
  if (const auto page = Page()) page->SetBookMark(this);
}

namespace {

// RRGGBBAA, for a colour tag.
std::string HexWithAlpha(const Color& colour) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // Rounded and clamped so that it always fits two hex digits: an alpha of 0.5 gives 127.5,
  // rounded to 128, which is written as 80.
  const int alpha = Clamp(ToInt32(RoundHalfAway(colour.a * 255)), 0, 255);
  return colour.ToHex() + kDigits[alpha / 16] + kDigits[alpha % 16];
}

}  // namespace

void UIListItemRuneTypeCombination::Apply(const Ref<MasterRuneCombination>& row) {
  UIListItemRuneCombinationBase::Apply(row);
  combinationName->SetText(FormatLocal("BASE_RUNE_COMBI", row->GetName()));
  const List<int>& places = row->TypeCombination;
  for (int i = 0; i < typeLBs.Count(); ++i) {
    typeLBs[i]->GetNode()->SetActive(i < places.Count());
    // Labels beyond the number of types are hidden and left unset: with four labels and three
    // types, the fourth is skipped.
    if (i >= places.Count()) continue;
    const int type = places[i];
    // A type without an entry in typeColors is written in white.
    const Color colour = typeColors.HasIndex(type) ? typeColors[type] : ViewColor::kWhite;
    typeLBs[i]->SetText("[" + HexWithAlpha(colour) + "]" + GetLocalStr(Format("RUNE_TYPE_{0}", type)) + "[-]");
  }
}

// The page.

bool RuneCombinationPage::Contains(const MasterRuneCombination& combination, const List<int>& ids) {
  // One shared rune is enough: a combination 3, 5, 9 matches the list 5, 8. An empty list of IDs
  // matches nothing.
  return combination.Combination.Any([&](int id) { return ids.Contains(id); });
}

// The part that both Init methods do first. The page's bookmarks begin as the user's saved ones,
// which Close compares them with. Nothing is selected yet, so the use button starts disabled.
void RuneCombinationPage::Start(const Ref<UserInfo>& player, const Handle<RuneMenu>& menu) {
  user = player;
  runeMenu = menu;
  curBookMark = user->RuneCombinationBookMark;
  useBtn->SetInteractable(false);
}

void RuneCombinationPage::OnLoaded() {
  ScenePopupController::OnLoaded();
  typeCombinationTemplate->GetNode()->SetActive(false);
  // A combination by types has rows of its own kind, in the order of the entries after the templates.
  combinationList->customInstantiateFunc = [this](const Value& item) -> Handle<UIListItemBase> {
    const bool byTypes = !item.As<Ref<MasterRuneCombination>>()->TypeCombination.Empty();
    const Handle<UIListItemBase> shape =
        byTypes ? Handle<UIListItemBase>(typeCombinationTemplate) : combinationList->itemTemplate;
    const Handle<UIListItemBase> row = Instantiate(shape, combinationList->grid);
    row->GetNode()->MoveToLast();
    row->SetActive(true);
    return row;
  };
}

// The last step of both Init methods, which must have set the user, runeIDs and general by then,
// because the list is built from them. Without a menu to mount into, the use button goes and the
// close button moves to x = 0.
void RuneCombinationPage::Finish() {
  UpdateRuneCombination(false);
  if (!runeMenu) {
    useBtn->GetNode()->SetActive(false);
    closeBtn->SetLocalPosition(Vec3{0, closeBtn->LocalPosition().y, 0});
  }
}

// The general page, built on every rune in the player's history. The count shows the combinations
// with at least one such rune out of all enabled ones made of named runes; combinations by type
// alone are not counted.
void RuneCombinationPage::Init(const Ref<UserInfo>& player, const Handle<RuneMenu>& menu) {
  Start(player, menu);
  general = true;
  runeIDs = user->GetRuneTakeHistory();
  const auto& all = MasterTable::Instance().MasterRuneCombination;
  const auto listed = [](const Ref<MasterRuneCombination>& c) { return c && c->Enabled && !c->Combination.Empty(); };
  const int met = all.Count([&](const auto& c) { return listed(c) && Contains(*c, runeIDs); });
  combinationCount->SetText(Format("{0} / {1}", met, all.Count(listed)));
  combinationCountRoot->SetActive(true);
  relatedRuneCount->GetNode()->SetActive(false);
  Finish();
}

// The page for a single rune. Its title gives the number of enabled combinations that contain the
// rune, which is also the length of the unfiltered list.
void RuneCombinationPage::Init(const Ref<UserInfo>& player, int masterRuneId, const Handle<RuneMenu>& menu) {
  Start(player, menu);
  general = false;
  runeIDs = {masterRuneId};
  const auto& all = MasterTable::Instance().MasterRuneCombination;
  const int n = all.Count([&](const auto& c) { return c && c->Enabled && c->Combination.Contains(masterRuneId); });
  const Ref<MasterRune> master = FindByID(MasterTable::Instance().MasterRune, masterRuneId);
  relatedRuneCount->SetText(FormatLocal("RELATIVE_RUNE_COMBINATION_TITLE", master ? master->GetName() : "", n));
  combinationCountRoot->SetActive(false);
  relatedRuneCount->GetNode()->SetActive(true);
  Finish();
}

void RuneCombinationPage::UpdateRuneCombination(bool onlyEquippable) {
  equippableOnly = onlyEquippable;
  equippableOnlyCheck->SetActive(equippableOnly);
  const auto& all = MasterTable::Instance().MasterRuneCombination;
  List<Ref<MasterRuneCombination>> rows = all.Where([&](const Ref<MasterRuneCombination>& c) {
    return c && c->Enabled && !c->Combination.Empty() && Contains(*c, runeIDs) &&
           (!equippableOnly || c->IsEquippable(user));
  });
  const List<int>& saved = user->RuneCombinationBookMark;
  // Bookmarked combinations come first, judged by the user's saved list and not by the page's own,
  // so a mark changed here does not move its row while the saved list stays the same.
  rows.Sort([&](const auto& a, const auto& b) {
    if (saved.Contains(a->ID) != saved.Contains(b->ID)) return saved.Contains(a->ID);
    if (a->SortOrder != b->SortOrder) return a->SortOrder < b->SortOrder;
    if (a->Tier != b->Tier) return a->Tier < b->Tier;
    return a->ID < b->ID;
  });
  // Combinations by type name no runes that could be matched with runeIDs, so only the general
  // page has them. They are added after the sort and so stand below the others, in table order.
  if (general) {
    for (const Ref<MasterRuneCombination>& c : all) {
      if (c && !c->TypeCombination.Empty() && (!equippableOnly || c->IsEquippable(user))) rows.Add(c);
    }
  }
  // Cleared before the list is filled, because rows ask the page for the selection when they are
  // drawn.
  selectedCombination = nullptr;
  combinationList->Apply(rows, user, this);
  for (const auto& row : combinationList->GetAllItems<UIListItemRuneCombinationBase>()) row->Activate();
}

void RuneCombinationPage::ToggleEquippableOnly() {
  UpdateRuneCombination(!equippableOnly);
  // The filtered list may be much shorter, so scrolling starts again from the top.
  combinationScrollView->ResetPosition();
}

// Read from the setting under edit in the rune menu at each call, so the rows see a newly mounted
// combination as soon as they are redrawn. Null without a menu.
Ref<MasterRuneCombination> RuneCombinationPage::CurrentCombination() const {
  return runeMenu ? user->GetRuneCombination(runeMenu->editRuneSetting) : nullptr;
}

bool RuneCombinationPage::IsSelectedCombination(const Handle<UIListItemRuneCombinationBase>& row) const {
  return selectedCombination && selectedCombination == row;
}

// Selecting works as a toggle: a second press on the same row clears the selection and disables
// the use button. Without a rune menu nothing can be selected.
void RuneCombinationPage::OnSelectCombination(const Handle<UIListItemRuneCombinationBase>& row) {
  if (!runeMenu) return;
  const Handle<UIListItemRuneCombinationBase> previous = selectedCombination;
  if (previous == row) {
    selectedCombination = nullptr;
    useBtn->SetInteractable(false);
    row->UpdateUI();
    return;
  }
  selectedCombination = row;
  // The old row is redrawn only after selectedCombination has changed; before that it would still
  // find itself selected and keep its mark.
  if (previous) previous->UpdateUI();
  const Ref<MasterRuneCombination> current = CurrentCombination();
  // The use button stays disabled for the combination already mounted and for one that the player
  // cannot equip.
  useBtn->SetInteractable((!current || current->ID != row->data->ID) && row->data->IsEquippable(user));
  row->UpdateUI();
}

void RuneCombinationPage::OnMount() {
  if (!selectedCombination || !runeMenu) return;
  runeMenu->Mount(selectedCombination->data);
  useBtn->SetInteractable(false);
  // All rows are redrawn, since the mark of use leaves one row and appears on another.
  for (const auto& row : combinationList->GetAllItems<UIListItemRuneCombinationBase>()) row->UpdateUI();
}

// Changes only the page's own list; the server hears of it in Close, with one call for all the
// changes.
void RuneCombinationPage::SetBookMark(const Handle<UIListItemRuneCombinationBase>& row) {
  const int id = row->data->ID;
  const bool marked = curBookMark.Contains(id);
  if (marked) {
    curBookMark.Remove(id);
  } else {
    curBookMark.Add(id);
  }
  Toast(FormatLocal(marked ? "TOAST_UNSET_BOOKMARK_RUNE_COMBINATION" : "TOAST_SET_BOOKMARK_RUNE_COMBINATION",
                    row->data->GetNameWithTierColor()));
  row->UpdateUI();
}

void RuneCombinationPage::Close() {
  if (sceneClosed) return;
  // No call is made when the marks are as they were saved, for instance after one was set and
  // taken back.
  if (curBookMark != user->RuneCombinationBookMark) {
    // The answer can arrive after this page has closed, so it goes to the father, captured here,
    // and not to the page.
    const Ref<IPopupMsgListener> up = father;
    user->CallCloudFunction("SaveRuneCombinationBookMark",
                            {{"RuneCombinationBookMark", Value(curBookMark.Select([](int id) { return Value(id); }))}},
                            [up](const CloudResult& result) {
                              if (!up) return;
                              if (result.Succeeded()) {
                                up->OnMessage(nullptr, EPopupMsg::NewUserInfoReceived, {});
                              } else {
                                // The server's message as it stands, not looked up.
                                up->OnMessage(nullptr, EPopupMsg::RequireToastMsg, {result.ErrNo()});
                              }
                            });
  }
  ScenePopupController::Close();
}
