#pragma once

#include "platform/scene/node.h"
#include "platform/scene/signal.h"

struct UserInfo;

// Drops the items that the player has bought for one skin onto the home card table. It only ever adds.
class SkinItemController : public Component {
 public:
  std::string skinType = "Skin1";
  Handle<Node> itemPrefabRoot;  // one child for each item, named like it
  Handle<Node> spawnPos;
  Signal<> onItemsAdded;  // for a water surface, which must learn what floats on it

  void UpdateItems();

 protected:
  void OnCreate() override { itemPrefabRoot->SetActive(false); }
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override { onItemsAdded.Clear(); }

 private:
  void OnUserDataUpdated(const Ref<UserInfo>& user) { UpdateItems(); }

  Map<std::string, int> created;
  bool ready = false;  // the table has had time to settle
};
