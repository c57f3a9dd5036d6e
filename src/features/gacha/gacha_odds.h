#pragma once

#include "data/master/gacha_shop_price.h"
#include "data/master/general_reward.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/framework/scene_popup_controller.h"

class Label;
class ScrollView;

// The odds of a card or equipment gacha: each tier, the picked-up cards, and every card or piece that it can give.
// The scenes "CardGachaChancePopup" and "EquipGachaChancePopup".
class GachaChancePopup : public ScenePopupController {
 public:
  Handle<Label> title;
  Handle<Label> desc;
  Handle<UIList> chanceUIList;
  Handle<ScrollView> scrollView;

  void Apply(const Ref<CardGachaShop>& shop);
  void ApplyEquip(const Ref<EquipGacha>& gacha);
  void ApplySynthesisChance(const List<List<std::string>>& rows);

  // The rows of a card gacha: picked-up cards first, from the highest tier down, then the others from the lowest up.
  static List<List<std::string>> CardRows(const CardGachaShop& shop);
  static List<List<std::string>> EquipRows(const EquipGacha& gacha);
};
