#pragma once

#include "ui/framework/lists/ui_list.h"

class ItemBox;
class Label;
class ToggleBtnBase;
struct GeneralReward;

// A row that never shows.
class UIListItemEmptyItem : public UIListItem<Value> {
 public:
  void Apply(const Value& item) override;
};

// One text for each label.
class UIListItemLabelList : public UIListItem<List<std::string>> {
 public:
  List<Handle<Label>> labelList;

  void Apply(const List<std::string>& texts) override;
};

// A reward's icon.
class UIListItemReward : public UIListItem<Ref<GeneralReward>> {
 public:
  Handle<Label> title;  // [optional]
  Handle<ItemBox> itemBox;

  void Apply(const Ref<GeneralReward>& reward) override;
  void SetTitle(const std::string& text);
  void Acquired(bool acquired);
};

// A tab; its item is the tab's index.
class UIListItemToggleBtn : public UIListItem<int> {
 public:
  Handle<ToggleBtnBase> btn;
  Handle<ItemBox> highlightRewrad;  // [optional]

  void Apply(const int& index) override;
  void SetTabLabel(const std::string& key);  // a format for the tab's number, from 1
  void SetHighlightReward(const Ref<GeneralReward>& reward);
  void SetHighlightReward(const std::string& productType, int productValue);
  void OnClick(int selectedIndex);
};
