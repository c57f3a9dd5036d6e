#pragma once

#include "features/runes/rune_rows.h"
#include "ui/framework/lists/localized_list_item.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/framework/scene_popup_controller.h"
#include "ui/widgets/runes/mounted_rune.h"

class ComboBox;
class Label;
class RuneInfoViewer;
class ScrollView;
class TextInput;
struct RuneGacha;

// One group of a rune summon's odds: the runes of a tier and requirement level, or one experience rune.
struct RuneChanceGroupData : Object {
  int tier = 0;
  int level = 0;
  double chance = 0;              // of drawing any rune of the group
  std::string overrideLevelText;  // shown instead of the level, for an experience rune
  List<int> runeIDs;              // master ids, each once

  void AddRuneID(int id) {
    if (!runeIDs.Contains(id)) runeIDs.Add(id);
  }
};

class UIListItemRuneChanceGroup : public UIListItem<Ref<RuneChanceGroupData>, LocalizedListItemBase> {
 public:
  Handle<Label> title;
  Handle<Label> chance;
  Handle<UIList> runeUIList;
  List<Handle<UIListItemRuneChanceItem>> allItems;

  using UIListItem::Apply;
  void Apply(const Ref<RuneChanceGroupData>& group) override;
  bool CheckSearch(const std::string& key);  // marks the runes whose name holds the key; whether any did
  void OffSearched();
};

// The odds of a rune summon: every rune it can give, grouped by tier and requirement level, the chance of each group
// and of each rune, with filters by tier, by a range of levels and by name. The server draws by the same figures.
class RuneChancePopup : public ScenePopupController {
 public:
  Handle<UIList> groupUIList;
  Handle<ScrollView> scrollView;
  List<Handle<UIListItemRuneChanceGroup>> allItems;
  Handle<ComboBox> tierFilter;
  Handle<ComboBox> levelFilter;
  Handle<Node> levelFilterItemTemplate;  // one range of the level filter, kept hidden
  Handle<TextInput> searchName;
  Handle<Node> clearSearchCardInputBtn;
  Handle<Node> empty;
  Handle<Label> desc;
  Handle<RuneInfoViewer> runeTooltip;
  float tooltipLimitY = -1;  // measured at the first press

  void ApplyRuneChance(const Ref<RuneGacha>& gacha);
  void ShowRuneTooltip(const Handle<UIListItemRuneChanceItem>& row);
  void CloseRuneTooltip();
  void OnChangeFilter();
  void OnSearchTextChanged();
  void ClearSearchText();
};
