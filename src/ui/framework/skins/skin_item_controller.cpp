/*
 * Spawns copies of the player's items for one skin until the table holds as many as the player
 * owns. The settling wait and new user data both lead to UpdateItems, which compares the owned
 * list with the counts in created and adds the difference.
 */
#include "ui/framework/skins/skin_item_controller.h"

#include "core/math_util.h"
#include "core/radio_station.h"
#include "data/player/user_info.h"
#include "ui/framework/app_services.h"

namespace {

constexpr int kSettleFrames = 90;
constexpr float kStackGap = 0.4f;

}  // namespace

void SkinItemController::OnEnable() {
  RadioStation::OnUserDataUpdated.Subscribe(this, &SkinItemController::OnUserDataUpdated);
  AfterFrames(kSettleFrames, [this] {
    ready = true;
    UpdateItems();
  });
}

void SkinItemController::OnDisable() {
  RadioStation::OnUserDataUpdated.Unsubscribe(this, &SkinItemController::OnUserDataUpdated);
}

void SkinItemController::UpdateItems() {
  const Ref<UserInfo> user = ready && IsActiveInScene() ? AppServices::CurrentUser() : nullptr;
  if (!user) return;
  const auto owned = user->SkinItems.Find([&](const Ref<SkinItemInfo>& items) { return items->SkinType == skinType; });
  if (!owned) return;
  bool added = false;
  for (std::string name : owned->Items.Distinct()) {
    const Handle<Node> original = itemPrefabRoot->Find(name);
    // Duplicates count: two of a name owned and one already in created leave 1 to spawn. Zero or
    // less is skipped, so nothing is taken off the table.
    const int missing = owned->Items.Count([&](const std::string& item) { return item == name; }) - created.GetOr(name);
    if (!original || missing <= 0) continue;
    for (int i = 0; i < missing; ++i) {
      const Handle<Node> item = Instantiate(original, this);
      item->ResetLocalPose();
      item->SetLocalEuler({0, 0, static_cast<float>(Util::RandomUnit() * 360 - 180)});
      item->SetWorldPosition(spawnPos->WorldPosition());
      // Copies made in one pass would otherwise share a point; three of them get offsets of 0, 0.4
      // and 0.8.
      item->SetLocalZ(item->LocalPosition().z + kStackGap * static_cast<float>(i));
    }
    created.Set(name, created.GetOr(name) + missing);
    added = true;
  }
  if (added) onItemsAdded();
}
