/*
 * Lets a player trade uses of some runes for uses of a target rune, previewing the result before
 * anything is sent. Init copies the target and one rune of each other kind, and the viewers change
 * the counts of those copies. After each step UpdateResultRune adds up the viewers' use counts to
 * show the target's new count. Recharge sends the chosen counts to the server and, on success,
 * starts again from the player's updated runes.
 */
#include "features/runes/rune_recharge.h"
#include "data/master/master_rune.h"
#include "data/player/owned_items.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "ui/framework/screen.h"
#include "ui/widgets/optional_widgets.h"
#include "ui/widgets/runes/rune_board.h"

using ClientUtil::GetLocalStr;

namespace {

constexpr int kUsesPerCharge = 3;  // a material's uses given up for each use the target gains

// The screen changes Count as the player tries things out, so it works on copies and the player's
// own runes keep their real counts.
Ref<RuneInfo> CopyOf(const Ref<RuneInfo>& rune) {
  const auto copy = New<RuneInfo>();
  copy->objectId = rune->objectId;
  copy->MasterID = rune->MasterID;
  copy->Count = rune->Count;
  return copy;
}

void Grey(const Handle<RuneImg>& img, bool grey) {
  const Color colour = grey ? ViewColor::kGrey : ViewColor::kWhite;
  img->stone->color = colour;
  img->rune->color = colour;
  if (img->runeName) img->runeName->color = colour;
}

}  // namespace

// A material.

void RuneRechargeMaterial::SetRune(const Ref<RuneInfo>& copy) {
  // Must be a copy, since Use and Cancel write to its Count.
  shown = copy;
  runeImg->SetRune(copy);
  useCount = 0;
  oriRuneCount = copy->Count;
  UpdateRuneName();
  UpdateButtons();
  Grey(runeImg, copy->Count < kUsesPerCharge);
}

void RuneRechargeMaterial::UpdateButtons() {
  useBtn->SetInteractable(shown && shown->Count >= kUsesPerCharge);
  cancelBtn->SetInteractable(useCount > 0);
}

void RuneRechargeMaterial::Use() {
  // A rune with 7 uses goes to 4 and then to 1, giving the target 2; the third call stops here
  // because fewer than kUsesPerCharge are left.
  if (!shown || shown->Count < kUsesPerCharge) return;
  ++useCount;
  shown->Count -= kUsesPerCharge;
  UpdateRuneName();
  UpdateButtons();
}

void RuneRechargeMaterial::Cancel() {
  if (useCount <= 0) return;
  --useCount;
  shown->Count += kUsesPerCharge;
  UpdateRuneName();
  UpdateButtons();
}

void RuneRechargeMaterial::UpdateRuneName() {
  if (!runeImg->runeName || !shown) return;
  runeImg->UpdateRuneName();
  runeImg->runeName->color = shown->Count < oriRuneCount ? ViewColor::kWorse : ViewColor::kWhite;
}

void RuneRechargeMaterial::OnUse() {
  // Goes through the menu instead of calling Use directly, so the target's count is updated as
  // well.
  if (const auto menu = GetInParents<RuneRechargeMenu>()) menu->Use(this);
}

void RuneRechargeMaterial::OnCancel() {
  if (const auto menu = GetInParents<RuneRechargeMenu>()) menu->Cancel(this);
}

// The screen.

void RuneRechargeMenu::Init(const Ref<UserInfo>& player, const Ref<RuneInfo>& target) {
  user = player;
  resultRuneInfo = CopyOf(target);
  oriResultRuneCount = target->Count;
  materialInfos.Clear();
  for (const int kind : kMaterialKinds) {
    // A rune can't be its own material.
    if (kind == target->MasterID) continue;
    const Ref<RuneInfo> owned = user->allRunes.Find([&](const Ref<RuneInfo>& rune) { return rune->MasterID == kind; });
    if (owned) {
      materialInfos.Add(CopyOf(owned));
    } else {
      // A kind the player doesn't own still takes a place, with an empty objectId, so materials
      // and viewers keep the same indexes.
      const auto none = New<RuneInfo>();
      none->MasterID = kind;
      materialInfos.Add(none);
    }
  }
  resultRune->SetRune(resultRuneInfo);
  for (int i = 0; i < materialViewers.Count(); ++i) {
    materialViewers[i]->GetNode()->SetActive(i < materialInfos.Count());
    if (i < materialInfos.Count()) materialViewers[i]->SetRune(materialInfos[i]);
  }
  UpdateResultRune();
}

void RuneRechargeMenu::Use(const Handle<RuneRechargeMaterial>& viewer) {
  viewer->Use();
  UpdateResultRune();
}

void RuneRechargeMenu::Cancel(const Handle<RuneRechargeMaterial>& viewer) {
  viewer->Cancel();
  UpdateResultRune();
}

void RuneRechargeMenu::UpdateResultRune() {
  int previewed = oriResultRuneCount;
  for (const auto& viewer : materialViewers) {
    // Hidden viewers are skipped, as they may still hold a count from an earlier Init.
    if (viewer->GetNode()->IsActive()) previewed += viewer->GetUseCount();
  }
  resultRuneInfo->Count = previewed;
  resultRune->UpdateRuneName();
  // Grey also sets the name's colour, so it must come before the green that marks a gain.
  Grey(resultRune, previewed < 1);
  if (resultRune->runeName && previewed > oriResultRuneCount) resultRune->runeName->color = Color{0, 0.8f, 0, 1};
  rechargeBtn->SetInteractable(previewed > oriResultRuneCount && !sending);
}

void RuneRechargeMenu::Recharge() {
  if (sending || resultRuneInfo->Count <= oriResultRuneCount) return;
  List<Value> ids;
  List<Value> counts;
  for (int i = 0; i < materialInfos.Count(); ++i) {
    // The ids and counts are read as pairs by index, so a material that isn't owned sends an empty
    // value instead of being left out.
    ids.Add(materialInfos[i]->objectId.empty() ? Value() : Value(materialInfos[i]->objectId));
    counts.Add(i < materialViewers.Count() ? materialViewers[i]->GetUseCount() : 0);
  }
  sending = true;
  SendToFather(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction(
      "RechargeRune",
      {{"TargetRuneID", resultRuneInfo->objectId}, {"MaterialRuneIDs", Value(ids)}, {"MaterialCounts", Value(counts)}},
      Bind([this](const CloudResult& result) {
        // Cleared before UpdateResultRune, which keeps the button off while a request is under
        // way.
        sending = false;
        SendToFather(EPopupMsg::WaitBoxOff);
        if (!result.Succeeded()) {
          if (!sceneClosed) UpdateResultRune();
          return Toast(RefusalText(result));
        }
        List<std::string> changed;
        for (const Ref<RuneInfo>& material : materialInfos) {
          if (!material->objectId.empty()) changed.Add(material->objectId);
        }
        changed.Add(resultRuneInfo->objectId);
        // Sent even if this screen has closed meanwhile, because the screens below show these
        // counts too.
        SendToFather(EPopupMsg::RuneCountUpdated, {Value(changed)});
        const Ref<RuneInfo> now = user->GetRuneInfo(resultRuneInfo->objectId);
        // Starting over sets the use counts back to zero and takes the new counts as the base for
        // the next recharge.
        if (!sceneClosed && now) Init(user, now);
      }));
}
