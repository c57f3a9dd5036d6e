#pragma once

#include "ui/framework/lists/localized_list_item.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/framework/scene_popup_controller.h"
#include "ui/widgets/runes/mounted_rune.h"

class ComboBox;
class Label;
class Picture;
class Sprite;
class TextInput;
struct MasterRune;
struct UserInfo;

// One master rune in the book; covered while the player has never had it.
class UIListItemRuneBook : public UIListItem<Ref<MasterRune>, LocalizedListItemBase> {
 public:
  Handle<Picture> stone;
  Handle<Picture> rune;
  Handle<Node> unknown;
  Handle<Label> runeName;
  Handle<Label> runeType;
  Handle<Label> reqLv;
  Handle<Label> ability;
  Handle<Sprite> background;
  std::string forSearchName;

  using UIListItem::Apply;
  void Apply(const Ref<MasterRune>& row) override;
  void UpdateUnknown(const Ref<UserInfo>& player);
  void UpdateUnknown(bool known);
};

// Every rune there is, by a fixed order, with filters by tier, type and level range and a search by name.
class RuneBook : public ScenePopupController {
 public:
  Handle<UIList> bookList;
  Handle<Label> totalRune;
  Handle<Label> knownRune;
  Handle<Label> title;
  Handle<ComboBox> tierFilter;
  Handle<ComboBox> typeFilter;
  Handle<ComboBox> levelFilter;
  Handle<Node> bottomMenu;
  Handle<Node> empty;
  Handle<TextInput> searchName;
  Handle<Node> levelFilterItemTemplate;  // one range of the level filter, kept hidden
  List<Handle<UIListItemRuneBook>> allItems;
  bool filled = false;  // [no-reflect] the filters wait for the first fill

  void Apply(const Ref<UserInfo>& player);
  void Apply(const List<Ref<MasterRune>>& runes);
  static List<Ref<MasterRune>> GetSortedRunes(const List<Ref<MasterRune>>& runes);
  // "1 ~ 5", "6 ~ 10", ... up to the highest requirement level of all runes.
  static List<std::string> LevelRanges();
  static bool InLevelRange(int range, int level);  // `range` is an option of the level filter
  // One copy of the entry for each of the ranges.
  static void FillLevelFilter(const Handle<ComboBox>& filter, const Handle<Node>& entryTemplate);
  void InitLevelFilter();
  void OnChangeFilter();
  void OnSearchTextChanged() { OnChangeFilter(); }
  void Open(const PopupListener& listener) override;
};
