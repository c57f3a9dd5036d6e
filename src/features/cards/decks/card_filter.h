#pragma once

#include "platform/scene/node.h"

class ToggleBtnBase;

// Three rows of toggles that narrow a card list by tier, element and job: the first of each row stands for every
// value, and the active value clicked again goes back to it.
class CardFilter : public Component {
 public:
  using Changed = std::function<void(int tier, int atb, int job)>;  // -1 for any

  List<Handle<ToggleBtnBase>> tierBtnList;
  List<Handle<ToggleBtnBase>> atbBtnList;
  List<Handle<ToggleBtnBase>> jobBtnList;
  int tierIndex = -1;
  int atbIndex = -1;
  int jobIndex = -1;

  void Init(Changed onChanged);  // tells it the present choice at once
  void OnTierClicked(int index);
  void OnAtbClicked(int index);
  void OnJobClicked(int index);
  static void UpdateToggleBtns(const List<Handle<ToggleBtnBase>>& toggles, int targetIndex);

 protected:
  void OnEnable() override;
  void OnDestroy() override { onFilterChanged = nullptr; }

 private:
  void Clicked(int& rowIndex, const List<Handle<ToggleBtnBase>>& toggles, int index);

  Changed onFilterChanged;
};
