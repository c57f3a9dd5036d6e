#pragma once

#include "ui/framework/screen.h"
#include "ui/widgets/cards/skill_box.h"

// A card menu as its skill boxes see it: the player it names, and the upgrades it was told of.
class StandInCardMenu : public ScenePopupController, public ISkillBoxMenu {
 public:
  Ref<UserInfo> player;
  List<std::string> upgrades;

  Ref<UserInfo> MenuUser() override { return player; }
  std::optional<List<int>> JudgedCardList() override { return std::nullopt; }
  Handle<Node> SkillUpEffect() override { return GetNode()->Find("effect"); }
  Routine OnUpgradeComplete(Dict, std::string type) override {
    upgrades.Add(type);
    co_return;
  }
};
