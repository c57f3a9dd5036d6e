/*
 * Lets the player edit one deck's runes on a working copy, editRuneSetting, while the deck's own
 * list stays as saved. Apply must run first: it sets the player and deck index that the other
 * methods read, fills the copy and builds the first tab. Mounting, unmounting and deletion change
 * the copy and then call UpdateUI, which redraws the slots, the combination and the rows' marks
 * and sends the new figures out. Preview draws a possible change without touching the copy.
 * Changes made on other screens come in through OnMessage, which refreshes just the parts they
 * affect.
 */
#include "features/runes/rune_menu.h"
#include "core/bit_set.h"
#include "core/record_copy.h"
#include "core/text_util.h"
#include "data/client/game_server_client.h"
#include "data/master/const_value.h"
#include "data/master/extra_ability.h"
#include "data/master/master_rune.h"
#include "data/master/master_rune_combination.h"
#include "data/master/master_table.h"
#include "data/master/open_condition.h"
#include "data/master/record_helpers.h"
#include "data/player/battle_setting.h"
#include "data/player/noti_data.h"
#include "data/player/owned_items.h"
#include "data/player/user_info.h"
#include "features/runes/rune_bag.h"
#include "features/runes/rune_book.h"
#include "features/runes/rune_combination.h"
#include "features/runes/rune_info.h"
#include "features/runes/rune_manage.h"
#include "features/runes/rune_rows.h"
#include "platform/device/preferences.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"
#include "ui/framework/stacking_request.h"

using ClientUtil::GetLocalStr;

namespace {

constexpr int kMostLearningLevel = 20;  // the board's lesson is offered up to this level

// The inventory's collection entries and the collection tab share this filter, so a kind left out
// of one is left out of the other.
bool Listed(const Ref<MasterRune>& master) {
  return master->Enabled && !master->IsExpRune() && !master->IsArtificialRune();
}

// Stands for a collected kind instead of a rune in the bag. The id is built from the master ID
// alone, so the same kind gives the same id each time, and the edit can hold it as text just like
// an owned rune's id.
Ref<RuneInfo> CollectionRune(int masterId) {
  const auto rune = New<RuneInfo>();
  rune->objectId = Format("{0}{1}", RuneInfo::kCollectionPrefix, masterId);
  rune->MasterID = masterId;
  return rune;
}

// Counts bag entries of the kind, not the uses left in them, by going through the whole bag on
// each call.
int OwnedOf(const UserInfo& user, int masterId) {
  return user.allRunes.Count([&](const Ref<RuneInfo>& rune) { return rune->MasterID == masterId; });
}

}  // namespace

// Returns the deck's own list by reference, so a caller that needs the old values after a save
// must copy them first.
const List<std::string>& RuneMenu::Saved() const { return user->BattleSetting[battleSettingIndex]->RuneSetting; }

void RuneMenu::Apply(const Ref<UserInfo>& player, int settingIndex) {
  user = player;
  // An index outside the player's decks falls back to the first deck, so the player must have at
  // least one.
  battleSettingIndex = user->BattleSetting.HasIndex(settingIndex) ? settingIndex : 0;
  // From here on the edit has at least kRuneSlots places, so a deck saved with a shorter list can
  // still take a rune in each slot.
  editRuneSetting = Saved();
  while (editRuneSetting.Count() < BattleSetting::kRuneSlots) editRuneSetting.Add("None");
  // Both spellings of an empty place become "None", because the tutorial check below compares with
  // that text alone.
  for (std::string& id : editRuneSetting.Items()) {
    if (Util::IsNullOrEmptyOrNone(id)) id = "None";
  }
  // On the first call this creates the inventory rows, so it comes before UpdateUI, which marks
  // the rows in use.
  SelectTab(0);
  UpdateUI();
  ShowRuneName();
  // A deck that already wears a rune counts as unlocked even if the feature's own condition isn't
  // met, so its runes can still be changed.
  const bool unlocked =
      user->CheckOpen("Rune") || Saved().Any([](const std::string& id) { return !Util::IsNullOrEmptyOrNone(id); });
  lockRoot->SetActive(!unlocked);
  if (const Ref<OpenCondition> condition = MasterTable::Instance().OpenCondition.Find(
          [](const Ref<OpenCondition>& row) { return row->GameMod == "Rune"; })) {
    reqLevel->SetText(FormatLocal("REQ_LEVEL_TO_USE", condition->ReqLevel));
  }
  collectionNoti->SetActive(unlocked && user->ExistCollectableRune());
  // The lesson needs an empty board and at least one rune that can be mounted; experience runes
  // don't count, since Mount refuses them.
  if (unlocked && !Preferences::HasKey("TutorialDone_EquipRune") && user->Level <= kMostLearningLevel &&
      editRuneSetting.All([](const std::string& id) { return id == "None"; }) &&
      user->allRunes.Any([](const Ref<RuneInfo>& rune) { return !rune->GetMasterRune()->IsExpRune(); })) {
    AppServices::Get().StartTutorial("EquipRune");
  }
  // Checked after the tutorial may have started, so the hint doesn't appear over the lesson. The
  // delayed call is named because Close cancels it by that name.
  if (!AppServices::Get().IsTutorialShowing() && NotiData::ExistEquippableRune(user, battleSettingIndex)) {
    After(0.5f, [this] { ShowEmptySlotToast(); }).Named("ShowEmptySlotToast");
  }
}

void RuneMenu::ShowEmptySlotToast() { Send(EPopupMsg::RequireToastMsg, {GetLocalStr("TOAST_EMPTY_RUNE_SLOT"), 200}); }

void RuneMenu::Open(const PopupListener& listener) {
  ScenePopupController::Open(listener);
  Request(New<CameraRequest>(CamPos::RuneBoard, 0.75f));
  if (father) {
    Send(EPopupMsg::ShowGachaBroadcaster, {false});
    Send(EPopupMsg::ShowMyHomeUI, {false});
    Send(EPopupMsg::SetLeftSideButtonSimpleMode, {true});
  }
}

// Each list is built the first time its tab is shown, which spares the cost of the collection for
// a player who doesn't look at it. Later visits only switch pages; the lists are then refreshed by
// messages.
void RuneMenu::SelectTab(int tab) {
  for (int i = 0; i < tabPages.Count(); ++i) tabPages[i]->SetActive(i == tab);
  if (tab == 0 && !initRuneInven) {
    UpdateRuneInven();
    initRuneInven = true;
  }
  if (tab == 1 && !initRuneCollection) {
    UpdateRuneCollection(true);
    initRuneCollection = true;
  }
}

// Sends the setting to show together with the saved one, so the receiver can compare the two
// without knowing this screen.
void RuneMenu::SendPreview(const List<std::string>& setting) {
  Send(EPopupMsg::RuneSettingUpdated, {Value(setting), Value(Saved())});
}

// Draws everything from the edit again, which is also how a drag preview is undone: CancelPreview
// just calls this.
void RuneMenu::UpdateUI() {
  const Ref<MasterRuneCombination> combination = user->GetRuneCombination(editRuneSetting);
  runeCombination->Apply(combination, user);
  for (int i = 0; i < editRuneSetting.Count(); ++i) {
    const std::string& id = editRuneSetting[i];
    const Ref<RuneInfo> rune = Util::IsNullOrEmptyOrNone(id) ? nullptr : user->GetRuneInfo(id);
    // Slots are matched by their runePos, not by their order in mountedRunes. A null rune is
    // passed on for an empty place, so a slot that has lost its rune is redrawn too.
    for (const auto& slot : mountedRunes) {
      if (slot->runePos == i) slot->Apply(rune, combination);
    }
  }
  for (const auto& row : invenList->GetAllItems<UIListItemDragRune>()) {
    // Rows without data are the empty places that pad out the bag.
    if (row->data) row->UpdateUsingMark(editRuneSetting, Saved());
  }
  SendPreview(editRuneSetting);
  Send(EPopupMsg::TopBarUserStat,
       {"Preview", user->BattleSetting[battleSettingIndex], Value(), RuneIdsValue(editRuneSetting), Value(), -1});
}

// Gives a row what it needs to be dragged, held and tapped on this screen. Both lists use it after
// each rebuild, so a row of either behaves alike; Activate comes last, when the rest is in place.
void RuneMenu::PrepareRow(const Handle<UIListItemDragRune>& row, const List<int>& collectedIds) {
  row->SetListener(this);
  row->dragPanel = dragPanel;
  row->tooltip = rowTooltip;
  row->manageType = RuneManageType::Mount;
  row->UpdateUsingMark(editRuneSetting, Saved());
  row->UpdateUserInfo(user, collectedIds);
  row->SetCallback(BindWeak(&RuneMenu::ShowAbility), BindWeak(&RuneMenu::ShowRuneName));
  row->Activate();
}

void RuneMenu::UpdateRuneInven() {
  const List<int> collected = CollectedRuneIds(*user);
  // A copy of the player's list, so the entries added and the sorting below don't alter the bag
  // itself.
  List<Ref<RuneInfo>> entries = user->allRunes;
  for (const Ref<MasterRune>& master : MasterTable::Instance().MasterRune) {
    if (master && Listed(master) && collected.Contains(master->ID)) entries.Add(CollectionRune(master->ID));
  }
  const auto isNew = [&](const Ref<RuneInfo>& rune) { return user->NotiData && user->NotiData->IsNewRune(rune); };
  entries.Sort([&](const Ref<RuneInfo>& x, const Ref<RuneInfo>& y) {
    const Ref<MasterRune> a = x->GetMasterRune();
    const Ref<MasterRune> b = y->GetMasterRune();
    if (isNew(x) != isNew(y)) return isNew(x);
    if (a->IsExpRune() != b->IsExpRune()) return !a->IsExpRune();
    if (a->UseCount != b->UseCount) return a->UseCount > b->UseCount;
    if (!x->IsCollectionRune() && !y->IsCollectionRune()) {
      const bool cx = collected.Contains(a->ID);
      const bool cy = collected.Contains(b->ID);
      if (cx != cy) return !cx;
    }
    if (a->Tier != b->Tier) return a->Tier > b->Tier;
    if (a->ID != b->ID) return a->ID > b->ID;
    // Reached only by entries of the same kind: the collection's entry goes before the owned ones,
    // and those go from oldest to newest.
    if (x->IsCollectionRune() != y->IsCollectionRune()) return x->IsCollectionRune();
    return x->createdAt < y->createdAt;
  });
  // Null entries stand for free places. With 40 runes, 5 collection entries and a bag size of 50,
  // 5 nulls are added; when the entries already reach the size none are added, and none are cut
  // off.
  List<Ref<RuneInfo>> shown = entries;
  while (shown.Count() < user->RuneInvenSize) shown.Add(nullptr);
  invenList->Apply(shown, user, this);
  const auto rows = invenList->GetAllItems<UIListItemDragRune>();
  for (int n = 0; n < rows.Count(); ++n) {
    // The number is the place after sorting, so the same name can belong to another rune after a
    // rebuild.
    rows[n]->GetNode()->SetName(Format("InvenRune{0}", n));
    PrepareRow(rows[n], collected);
  }
  // Collection entries take up rows but no room in the bag, so they are left out of this count:
  // the example above reads "40 / 50".
  invenCount->SetText(Format("{0} / {1}", user->allRunes.Count(), user->RuneInvenSize));
  if (runeInfoViewer->IsShown()) runeInfoViewer->UpdateButton();
  MarkPanelRow();
}

// The details' own row tells whether any deck wears the rune, not only this one.
void RuneMenu::MarkPanelRow() {
  if (runeInfoViewer->IsShown() && runeInfoViewer->rune) runeInfoViewer->rune->UpdateUsingMark(user->BattleSetting);
}

// With updateList false the rows are neither rebuilt nor reordered; just the count, the mark in
// the details and the bonus text are worked out again.
void RuneMenu::UpdateRuneCollection(bool updateList) {
  const List<int> collected = CollectedRuneIds(*user);
  List<Ref<MasterRune>> masters =
      MasterTable::Instance().MasterRune.Where([](const Ref<MasterRune>& m) { return m && Listed(m); });
  // A kind is ready to collect when it isn't collected yet and the bag holds at least three of it:
  // two give false, three give true. Ready kinds lead the list whatever their tier.
  const auto ready = [&](const Ref<MasterRune>& m) { return !collected.Contains(m->ID) && OwnedOf(*user, m->ID) > 2; };
  masters.Sort([&](const Ref<MasterRune>& a, const Ref<MasterRune>& b) {
    if (ready(a) != ready(b)) return ready(a);
    if (a->Tier != b->Tier) return a->Tier > b->Tier;
    return a->ID > b->ID;
  });
  if (updateList) {
    collectionList->Apply(masters.Select([](const Ref<MasterRune>& m) { return CollectionRune(m->ID); }), user, this);
    const auto rows = collectionList->GetAllItems<UIListItemDragRune>();
    for (int n = 0; n < rows.Count(); ++n) {
      rows[n]->GetNode()->SetName(Format("CollectionRune{0}", n));
      PrepareRow(rows[n], collected);
    }
  }
  collectionCount->SetText(Format("{0} / {1}", collected.Count(), masters.Count()));
  MarkPanelRow();
  // Every collected rune adds its small share to one of the bonuses; the three first always show.
  List<std::pair<std::string, double>> bonus = {
      {"IncreaseAtkRatio", 1e-9}, {"IncreaseHthRatio", 1e-9}, {"IncreaseRcvRatio", 1e-9}};
  for (const int id : collected) {
    const Ref<MasterRune> master = FindByID(MasterTable::Instance().MasterRune, id);
    // A kind that is disabled, gone from the table or without a buff adds nothing to the bonus,
    // though its id is still among the collected.
    if (!master || !master->Enabled || master->CollectionBuff.empty()) continue;
    // Kinds with the same buff share one line. Two collected kinds with IncreaseAtkRatio add twice
    // the constant to its starting 1e-9, while a buff outside the first three gets a new line
    // after them.
    const int at = bonus.FindIndex([&](const auto& b) { return b.first == master->CollectionBuff; });
    if (at >= 0) {
      bonus[at].second += MasterTable::Const()->RuneCollectionBuffValue;
    } else {
      bonus.Add({master->CollectionBuff, MasterTable::Const()->RuneCollectionBuffValue});
    }
  }
  std::string text;
  for (const auto& [magic, value] : bonus) {
    // Built only to get its localized description; it isn't applied to anything.
    ExtraAbility ability;
    ability.Target = "All";
    ability.Magic = magic;
    ability.Param1 = value;
    text += "\n" + ability.GetDesc();
  }
  text += "\n\n[999999]" + GetLocalStr("TOOLTIP_RUNE_COLLECTION") + "[-]";
  collectionTooltip->SetDesc(FormatLocal("CODE_COLLECTION_BONUS", text));
}

// Puts a rune in a slot of the edit and tells the caller whether it went in. On false the edit is
// unchanged, so a drag can be treated as not having happened.
bool RuneMenu::Mount(const Ref<RuneInfo>& rune, int runePos) {
  const Ref<MasterRune> master = rune ? rune->GetMasterRune() : nullptr;
  if (!master || !editRuneSetting.HasIndex(runePos)) return false;
  if (master->IsExpRune()) {
    Send(EPopupMsg::RequireToastMsg, {GetLocalStr("ERR_EXP_RUNE")});
    return false;
  }
  // An owned rune with a UseCount of 0 can be in one slot at a time, so mounting it again moves
  // it: with {A, None, None}, mounting A at 2 gives {None, None, A}. Clearing comes before the
  // write below, or the new place would be emptied too. Collection runes and runes with a UseCount
  // may stay in several slots.
  if (!rune->IsCollectionRune() && master->UseCount == 0) {
    for (std::string& id : editRuneSetting.Items()) {
      if (id == rune->objectId) id = "None";
    }
  }
  editRuneSetting[runePos] = rune->objectId;
  UpdateUI();
  Send(EPopupMsg::RuneEquipEff, {Value(List<int>{runePos})});
  return true;
}

void RuneMenu::Mount(const Ref<MasterRuneCombination>& combination) {
  const List<Ref<RuneInfo>> runes = combination->GetEquipableRuneInfos(user, true);
  // All or nothing: unless there is a rune for each slot, the board stays as it was.
  if (runes.Count() < BattleSetting::kRuneSlots) return;
  editRuneSetting = runes.Select([](const Ref<RuneInfo>& rune) { return rune->objectId; });
  UpdateUI();
  Send(EPopupMsg::RuneEquipEff, {Value(List<int>{0, 1, 2})});
}

void RuneMenu::UnMount(int runePos) {
  if (!editRuneSetting.HasIndex(runePos)) return;
  // The place is emptied, not removed, because the index in the list is the slot's position.
  editRuneSetting[runePos] = "None";
  UpdateUI();
}

// Shows what Mount would do while a rune is held over a slot. Just the drawing and the sent
// figures change, so a cancelled drag has nothing to restore in the edit.
void RuneMenu::Preview(const Ref<RuneInfo>& rune, int runePos) {
  if (!rune || !editRuneSetting.HasIndex(runePos)) return;
  List<std::string> previewSetting = editRuneSetting;
  // The same move rule as in Mount. The two must agree, or the board would change in another way
  // on release than the preview showed.
  if (!rune->IsCollectionRune() && rune->GetMasterRune()->UseCount == 0) {
    for (std::string& id : previewSetting.Items()) {
      if (id == rune->objectId) id = "None";
    }
  }
  previewSetting[runePos] = rune->objectId;
  const auto resolve = [&](const std::string& id) {
    return Util::IsNullOrEmptyOrNone(id) ? nullptr : user->GetRuneInfo(id);
  };
  for (int i = 0; i < previewSetting.Count(); ++i) {
    for (const auto& slot : mountedRunes) {
      // Each slot gets its present and its previewed rune, including the slot that a moved rune
      // would leave empty.
      if (slot->runePos == i) slot->Preview(resolve(editRuneSetting[i]), resolve(previewSetting[i]));
    }
  }
  runeCombination->Preview(user->GetRuneCombination(editRuneSetting), user->GetRuneCombination(previewSetting), user);
  SendPreview(previewSetting);
}

void RuneMenu::CloseRuneInfo() { runeInfoViewer->Close(); }

// Switches the slots and the combination together so they don't show different things;
// ShowRuneName is the way back. Rows receive the two as a pair of callbacks.
void RuneMenu::ShowAbility() {
  for (const auto& slot : mountedRunes) slot->ShowAbility();
  runeCombination->ShowAbility();
}

void RuneMenu::ShowRuneName() {
  for (const auto& slot : mountedRunes) slot->ShowRuneName();
  runeCombination->ShowRuneName();
}

void RuneMenu::OnInvenItemClicked(const Handle<UIListItemDragRune>& row) {
  if (!row || !row->data) return;
  // The details must be open before MarkPanelRow, which does nothing while they are hidden.
  runeInfoViewer->Open(row, user, this);
  MarkPanelRow();
  if (runeInfoViewer->rune) {
    // The row inside the details belongs to neither list, so PrepareRow hasn't given it these
    // callbacks.
    runeInfoViewer->rune->SetCallback(BindWeak(&RuneMenu::ShowAbility), BindWeak(&RuneMenu::ShowRuneName));
  }
}

void RuneMenu::OpenRuneBook() {
  // Two guards cover the whole life of the child screen: isPopupOpening from the request until the
  // scene is loaded, then childPopup until its Closed message. OpenManageMenu shares them, so a
  // second tap or the other button can't open another screen on top.
  if (isPopupOpening || childPopup) return;
  isPopupOpening = true;
  ClientUtil::LoadScene<RuneBook>("RuneBook", BindWeak([this](Handle<RuneBook> book) {
                                    isPopupOpening = false;
                                    childPopup = book;
                                    book->Apply(user);
                                    book->title->SetText(GetLocalStr("TITLE_RUNE_BOOK"));
                                    if (user->BattleSetting.HasIndex(battleSettingIndex))
                                      book->ApplyUISkin(user->BattleSetting[battleSettingIndex]->UISkinID);
                                  }),
                                  this);
}

void RuneMenu::OpenManageMenu(RuneManageType type) {
  if (isPopupOpening || childPopup) return;
  isPopupOpening = true;
  ClientUtil::LoadScene<RuneManageMenu>("RuneManageMenu", BindWeak([this, type](Handle<RuneManageMenu> menu) {
                                          isPopupOpening = false;
                                          childPopup = menu;
                                          // Compose and sale are the same screen told apart by
                                          // type; it also gets this bag's scroll panel.
                                          menu->Apply(user, type, invenScrollPanel);
                                          if (user->BattleSetting.HasIndex(battleSettingIndex))
                                            menu->ApplyUISkin(user->BattleSetting[battleSettingIndex]->UISkinID);
                                        }),
                                        this);
}

void RuneMenu::ShowCombinationPage() {
  ClientUtil::LoadScene<RuneCombinationPage>(
      "RuneCombination", BindWeak([this](Handle<RuneCombinationPage> page) { page->Init(user, this); }), this);
}

void RuneMenu::ExpandInvenSize() {
  // The free places and the count both depend on the bag size, so the list is rebuilt when the
  // step calls back.
  OfferRuneBagStep(*this, user, true, [this] { UpdateRuneInven(); });
}

// A screen over this one hides its board and the top bar's figures, and shows them again as it closes; the
// combinations' page shows the runes' ability while it is open.
void RuneMenu::OnChildShown(const std::string& from, bool opened) {
  if (from == "RuneCombination") opened ? ShowAbility() : ShowRuneName();
  if (from != "RuneBook" && from != "RuneManageMenu") return;
  if (opened) {
    runeInfoViewer->Close();
  } else {
    // Releases the guard in OpenRuneBook and OpenManageMenu; without this neither could open a
    // screen again.
    childPopup = nullptr;
  }
  GetNode()->SetActive(!opened);
  Send(EPopupMsg::TopBarUserStat, {opened ? "Hide" : "Show"});
}

// Runes gone from the player leave the edit too, their places given the replacement sent, or emptied.
void RuneMenu::OnRunesDeleted(const List<Value>& param) {
  if (param.Empty()) return;
  const List<std::string> gone = param[0].As<List<std::string>>();
  // With {A, B, A} on the board, A deleted and C sent as the replacement, the edit becomes {C, B,
  // C}; with no second parameter it becomes {None, B, None}.
  const std::string replacement = param.Count() > 1 ? param[1].ToString() : "None";
  bool changed = false;
  for (std::string& id : editRuneSetting.Items()) {
    if (gone.Contains(id)) {
      id = replacement;
      changed = true;
    }
  }
  // Nothing is redrawn when none of the deleted runes was on the board. The inventory isn't
  // rebuilt here; that has its own message.
  if (changed) UpdateUI();
}

// Refreshes the named runes where they stand, without sorting or rebuilding the list, so the rows
// keep their places under the player's finger.
void RuneMenu::OnRuneCountsUpdated(const List<Value>& param) {
  if (param.Empty()) return;
  const List<std::string> ids = param[0].As<List<std::string>>();
  if (runeInfoViewer->IsShown() && runeInfoViewer->shown && ids.Contains(runeInfoViewer->shown->objectId)) {
    // Looked up again by id, so the details show the player's current record and not the one they
    // were opened with.
    runeInfoViewer->shown = user->GetRuneInfo(runeInfoViewer->shown->objectId);
    runeInfoViewer->UpdateCount();
  }
  for (const auto& row : invenList->GetAllItems<UIListItemDragRune>()) {
    if (!row->data || !ids.Contains(row->data->objectId)) continue;
    row->Apply(user->GetRuneInfo(row->data->objectId));
    row->UpdateCount();
  }
  const auto resolve = [&](const std::string& id) {
    return Util::IsNullOrEmptyOrNone(id) ? nullptr : user->GetRuneInfo(id);
  };
  const Ref<MasterRuneCombination> combination = user->GetRuneCombination(editRuneSetting);
  for (int i = 0; i < editRuneSetting.Count(); ++i) {
    // Empty places hold "None", which isn't a rune's id, so they are passed over along with the
    // slots whose rune didn't change.
    if (!ids.Contains(editRuneSetting[i])) continue;
    for (const auto& slot : mountedRunes) {
      if (slot->runePos == i) slot->Apply(resolve(editRuneSetting[i]), combination);
    }
  }
}

void RuneMenu::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  // The base class still gets messages after closing, but the widgets below are no longer touched.
  if (sceneClosed) return;
  const std::string from = sender ? sender->GetName() : "RuneMenu";
  switch (msg) {
    case EPopupMsg::Opened: OnChildShown(from, true); break;
    case EPopupMsg::Closed: OnChildShown(from, false); break;
    case EPopupMsg::NewUserInfoReceived: {
      const List<int> collected = CollectedRuneIds(*user);
      // The rows stay and just take the new player data, so the order and scroll position hold.
      for (const auto& row : invenList->GetAllItems<UIListItemDragRune>()) row->UpdateUserInfo(user, collected);
      if (runeInfoViewer->IsShown()) runeInfoViewer->UpdateBookmark();
      break;
    }
    case EPopupMsg::NewRuneTouched:
      // Only a touch in the compose or sale screen matters here; the first parameter is the rune's
      // id, and its row here stops blinking as new.
      if (param.Empty() || from != "RuneManageMenu") break;
      for (const auto& row : invenList->GetAllItems<UIListItemDragRune>()) {
        if (row->data && row->data->objectId == param[0].ToString() && row->newBlinker)
          row->newBlinker->SetActive(false);
      }
      break;
    case EPopupMsg::UpdateRuneInven: UpdateRuneInven(); break;
    case EPopupMsg::UpdateRuneCollection:
      collectionNoti->SetActive(user->ExistCollectableRune());
      UpdateRuneCollection(true);
      break;
    case EPopupMsg::RuneDeleted: OnRunesDeleted(param); break;
    case EPopupMsg::CollectionChanged:
      // The edit is the same, but collected runes add to the bonuses, so the figures are asked for
      // again.
      Send(EPopupMsg::TopBarUserStat,
           {"Preview", user->BattleSetting[battleSettingIndex], Value(), RuneIdsValue(editRuneSetting), Value(), -1});
      collectionNoti->SetActive(user->ExistCollectableRune());
      UpdateRuneCollection(false);  // the rows stay where they are: the details may be open on one of them
      break;
    case EPopupMsg::RuneCountUpdated: OnRuneCountsUpdated(param); break;
    default: break;
  }
}
