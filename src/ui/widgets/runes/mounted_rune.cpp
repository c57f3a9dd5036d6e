/*
 * Shows the runes mounted in the slots of a rune screen, the combination they make and the buttons
 * for the player's decks. A slot changes nothing by itself: clicks, drops and hovers go to the
 * IRuneSlotOwner above it. Apply draws the settled state, while Preview draws a possible change
 * through Apply and then recolours it: grey for what would go, the better colour for what would
 * come.
 */
#include "ui/widgets/runes/mounted_rune.h"

#include "core/radio_station.h"
#include "data/client/game_server_client.h"
#include "data/master/master_records.h"
#include "data/master/tier_color.h"
#include "data/player/user_info.h"
#include "ui/widgets/optional_widgets.h"
#include "ui/widgets/runes/rune_board.h"

namespace {

void ShowOnly(const Handle<Label>& shown, const Handle<Label>& hidden) {
  shown->SetActive(true);
  hidden->SetActive(false);
}

}  // namespace

Handle<IRuneSlotOwner> MountedRune::runeMenu() const { return GetInParents<IRuneSlotOwner>(); }

// A combination that is not Additional takes the place of the runes' own abilities, so the ability
// text is left out and the name fades to half. Grey for a used-up rune is set last and overrides
// both the tier colour and the fade.
void MountedRune::Apply(const Ref<RuneInfo>& rune, const Ref<MasterRuneCombination>& combination) {
  runeInfo = rune;
  if (runeImg) runeImg->SetRune(rune);
  if (!rune) {
    runeName->SetText("");
    ability->SetTextKey("EMPTY_GET_ITEM");
    ability->color = ViewColor::kGrey;
    return;
  }
  const Ref<MasterRune> master = rune->GetMasterRune();
  const bool replaced = combination && !combination->Additional;
  runeName->SetText(RuneNameWithCount(*rune));
  ability->SetText(replaced ? "" : master->GetDesc());
  runeName->color = ViewColor::kWhite;
  ability->color = GetTierColor(master->Tier);
  if (replaced) runeName->color.a = ability->color.a = 0.5f;
  if (master->UseCount > 0 && IsBeyondItsUses()) runeName->color = ability->color = ViewColor::kGrey;
}

// A rune that wears out may sit in several slots, and each of them takes one use.
bool MountedRune::IsBeyondItsUses() const {
  // Counts the slots up to and including this one that hold the same rune. With one use left and
  // the rune in slots 0 and 2, slot 0 keeps its colour and slot 2 turns grey. Earlier slots must
  // therefore hold their runes before this one is applied.
  const auto users = runeMenu()->Slots().Where([this](const Handle<MountedRune>& slot) {
    return slot->runePos <= runePos && slot->runeInfo && slot->runeInfo->objectId == runeInfo->objectId;
  });
  return runeInfo->Count < users.Count();
}

// Apply also stores the previewed rune in `runeInfo`, so the slot has to be applied again with its
// real rune when the preview ends. The same rune in both arguments keeps the colours that Apply
// gave it.
void MountedRune::Preview(const Ref<RuneInfo>& oldRune, const Ref<RuneInfo>& newRune) {
  Apply(newRune ? newRune : oldRune, nullptr);
  if (oldRune && !newRune) runeName->color = ability->color = ViewColor::kGrey;
  if (newRune && (!oldRune || oldRune->objectId != newRune->objectId)) {
    runeName->color = ability->color = ViewColor::kBetter;
  }
}

void MountedRune::ShowRuneName() { ShowOnly(runeName, ability); }
void MountedRune::ShowAbility() { ShowOnly(ability, runeName); }

void MountedRune::OnClick() {
  if (!runeInfo) return;
  runeMenu()->UnMount(runePos);
  SoundManager::Instance()->PlaySfx(unmountSound);
}

bool MountedRune::OnRuneDrop(IDraggedRune& row) {
  runeMenu()->CancelPreview();
  runeMenu()->CloseRuneInfo();
  return runeMenu()->Mount(row.DraggedRune(), runePos);
}

// The dragged picture is hidden while the slot itself previews the rune; OnRuneLeave brings it
// back.
void MountedRune::OnRuneHover(IDraggedRune& row) {
  row.DragTarget()->SetActive(false);
  runeMenu()->Preview(row.DraggedRune(), runePos);
}

void MountedRune::OnRuneLeave(IDraggedRune& row) {
  row.DragTarget()->SetActive(true);
  runeMenu()->CancelPreview();
}

void MountedRuneCombination::Apply(const Ref<MasterRuneCombination>& combination, const Ref<UserInfo>& user) {
  if (!combination) {
    combinationName->SetText("");
    ability->SetText("");
    return;
  }
  combinationName->SetText(combination->GetName());
  ability->SetText(combination->GetDesc(user));
  combinationName->color = ability->color = GetTierColor(combination->Tier);
}

// Combinations are compared by ID, so one that stays the same keeps its tier colour.
void MountedRuneCombination::Preview(const Ref<MasterRuneCombination>& oldOne, const Ref<MasterRuneCombination>& newOne,
                                     const Ref<UserInfo>& user) {
  Apply(newOne ? newOne : oldOne, user);
  if (oldOne && !newOne) combinationName->color = ability->color = ViewColor::kGrey;
  if (newOne && (!oldOne || oldOne->ID != newOne->ID)) combinationName->color = ability->color = ViewColor::kBetter;
}

void MountedRuneCombination::ShowRuneName() { ShowOnly(combinationName, ability); }
void MountedRuneCombination::ShowAbility() { ShowOnly(ability, combinationName); }

void RuneSlotSelector::Apply(const Ref<UserInfo>& user) {
  // A button without a deck is hidden: with 3 decks, only buttons 0 to 2 show.
  for (int i = 0; i < SlotBtns.Count(); ++i) SlotBtns[i]->SetActive(i < user->BattleSetting.Count());
  slotIndexText->SetText("");
}

void RuneSlotSelector::OnSlotBtn(int) {
  RadioStation::UserDataUpdated(AppServices::CurrentUser());
  GameServerClient::Instance().CallCloudFuncNonBlock("ApplyRuneSetting", {});
}
