#pragma once

#include "ui/framework/lists/localized_list_item.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/framework/scene_popup_controller.h"
#include "ui/widgets/runes/mounted_rune.h"

class Button;
class Label;
class LayoutContainer;
class RuneCombinationPage;
class RuneImg;
class RuneMenu;
class ScrollView;
class Sprite;
struct MasterRuneCombination;
struct UserInfo;

// What every row of the combination page has: a set's name and ability, whether the player can put it together, and
// the buttons to choose it and put it on the board.
class UIListItemRuneCombinationBase : public UIListItem<Ref<MasterRuneCombination>, LocalizedListItemBase> {
 public:
  Handle<RuneCombinationPage> mom;  // [optional] the page, set on the row templates; else the list's screen
  Handle<Label> combinationName;
  Handle<Label> combinationDesc;
  Handle<Label> scouterDesc;  // [optional]
  Handle<Sprite> background;
  Handle<Node> dark;
  Handle<Node> notEnoughLv;  // [optional]
  Handle<Node> mountGroup;
  Handle<LayoutContainer> btnTable;  // [optional]
  Handle<Button> mountBtn;
  Handle<Node> usingMark;
  Handle<Node> selectedMark;

  using UIListItem::Apply;
  void Apply(const Ref<MasterRuneCombination>& row) override;
  virtual void UpdateUI();
  void OnSelect();
  void OnMountBtn();

 protected:
  Handle<RuneCombinationPage> Page() const;
};

// One combination of three named runes: its places with the player's runes, and a mark to keep it at the top.
class UIListItemRuneCombination : public UIListItemRuneCombinationBase {
 public:
  Handle<Sprite> bookMark;
  List<Handle<RuneImg>> runes;
  List<Handle<Label>> runeLvs;
  List<Handle<Node>> lockIcons;
  List<Handle<Node>> notEnoughLvs;
  List<Handle<Node>> collectedIcons;
  Handle<Node> lockBtn;    // [optional]
  Handle<Node> unlockBtn;  // [optional]
  std::string bookMarkedSpriteName = "star_on";
  std::string nonMarkedSpriteName = "star_off";
  bool setted = false;  // the rune pictures are filled

  using UIListItemRuneCombinationBase::Apply;
  void Apply(const Ref<MasterRuneCombination>& row) override;
  bool Activate() override;
  void UpdateUI() override;
  void OnBookMark();
};

// A combination of any runes of the given types, one type for each place.
class UIListItemRuneTypeCombination : public UIListItemRuneCombinationBase {
 public:
  List<Color> typeColors;  // by rune type
  List<Handle<Label>> typeLBs;

  using UIListItemRuneCombinationBase::Apply;
  void Apply(const Ref<MasterRuneCombination>& row) override;
};

// The combinations the player can aim for: those of runes they have had, or of one rune; marked ones first.
class RuneCombinationPage : public ScenePopupController {
 public:
  Handle<UIList> combinationList;
  Handle<Node> combinationCountRoot;
  Handle<Label> combinationCount;
  Handle<Label> relatedRuneCount;
  Handle<ScrollView> combinationScrollView;
  Handle<UIListItemRuneTypeCombination> typeCombinationTemplate;
  Handle<Node> equippableOnlyCheck;
  Handle<Button> useBtn;
  Handle<Node> closeBtn;
  Ref<UserInfo> user;
  Handle<RuneMenu> runeMenu;  // [optional]
  List<int> runeIDs;
  List<int> curBookMark;
  bool equippableOnly = false;
  bool general = true;
  Handle<UIListItemRuneCombinationBase> selectedCombination;  // [optional]

  void Init(const Ref<UserInfo>& player, const Handle<RuneMenu>& menu);
  void Init(const Ref<UserInfo>& player, int masterRuneId, const Handle<RuneMenu>& menu);
  void UpdateRuneCombination(bool onlyEquippable);
  void ToggleEquippableOnly();
  void OnSelectCombination(const Handle<UIListItemRuneCombinationBase>& row);
  bool IsSelectedCombination(const Handle<UIListItemRuneCombinationBase>& row) const;
  void OnMount();
  void SetBookMark(const Handle<UIListItemRuneCombinationBase>& row);
  bool IsMarked(int combinationId) const { return curBookMark.Contains(combinationId); }
  Ref<MasterRuneCombination> CurrentCombination() const;
  static bool Contains(const MasterRuneCombination& combination, const List<int>& ids);

  void OnLoaded() override;
  void Close() override;

 private:
  void Start(const Ref<UserInfo>& player, const Handle<RuneMenu>& menu);
  void Finish();
};
