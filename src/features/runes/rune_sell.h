#pragma once

#include "features/runes/rune_manage.h"
#include "ui/framework/lists/localized_list_item.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/framework/scene_popup_controller.h"
#include "ui/widgets/runes/mounted_rune.h"

class Button;
class Label;
struct RuneInfo;
struct UserInfo;

// Up to twenty runes sold at once for their prices.
class RuneSellArea : public RuneDropArea {
 public:
  static constexpr int kMostSold = 20;

  Handle<UIList> targetRuneList;  // its grid shrinks to fit a line of the rows into `gridLimit`
  Handle<Widget> gridLimit;
  Handle<Label> sellDesc;
  Handle<Button> sellBtn;
  bool reqUseNonCollectedRune = true;

  void Apply(const Ref<UserInfo>& player) override;
  bool OnRuneDrop(IDraggedRune& row) override;
  bool TakeRune(const Ref<RuneInfo>& rune) override;
  void RemoveItemByID(const std::string& objectId) override;
  void RemoveAllItem() override;
  void ChangeState(EState state) override;
  void UpdateUI();
  void Sell();
  int TotalPrice() const;

 private:
  void SendSell();
};
