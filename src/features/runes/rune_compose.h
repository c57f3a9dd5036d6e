#pragma once

#include "features/runes/rune_manage.h"
#include "features/runes/rune_rows.h"
#include "ui/framework/lists/localized_list_item.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/framework/scene_popup_controller.h"
#include "ui/widgets/runes/mounted_rune.h"

class Button;
class Count;
class Label;
class RuneImg;
class RuneInfoViewer;
class ScrollView;
class Sprite;
class Tweener;
class UIListItemRuneComposeSlot;
struct MasterRuneCompose;
struct RuneInfo;
struct UserInfo;

// The show of a composition: the three stones fly together, a light by the result's tier, and they meet.
class RuneCompose : public Component {
 public:
  Handle<Node> readyEff;
  List<Handle<Node>> tierEff;  // by the result's tier
  List<float> tierWait;        // seconds, by the result's tier
  List<Handle<RuneImg>> runes;
  Handle<Tweener> backgroundTween;
  Handle<Node> centerPos;

  // `finish` runs as the stones meet, before the background fades out.
  Routine Compose(Handle<RuneManageMenu> listener, Handle<UIList> slots, int tier, Callback finish);

 protected:
  void OnCreate() override;
};

// Three runes of one tier in, one drawn rune out, for gold; the higher the level, the better the odds and the dearer.
class RuneComposeArea : public RuneDropArea {
 public:
  Handle<UIList> targetRuneList;
  Handle<UIList> runeChanceList;
  Handle<ScrollView> runeChanceScrollView;
  List<Handle<Node>> moreRuneGroup;
  List<Handle<Node>> completeGroup;
  Handle<Label> btnText;
  Handle<Label> expectLevel;
  Handle<Label> expectChanceLabel;
  List<Handle<Label>> expectChances;  // by the result's tier
  Handle<Count> price;
  Handle<Sprite> priceIcon;      // what the price is paid in
  Handle<Label> priceUp;         // [optional] put away when the area is made; nothing brings it back yet
  Handle<Node> composeLevelEff;  // [optional] likewise
  Handle<Button> plusBtn;
  Handle<Button> minusBtn;
  Handle<Button> composeBtn;
  Handle<RuneCompose> runeCompose;
  Handle<RuneInfoViewer> runeTooltip;
  int curComposeLevel = 1;
  int maxComposeLevel = 1;
  List<double> curChances;
  bool reqUseNonCollectedRune = true;

  void Apply(const Ref<UserInfo>& player) override;
  bool TakeRune(const Ref<RuneInfo>& rune) override;
  using RuneDropArea::OnRuneDrop;
  bool OnRuneDrop(const Ref<RuneInfo>& rune, int slot);  // a drop on one slot
  void Preview(const Ref<RuneInfo>& rune, int slot);
  void RemoveItem(const Handle<UIListItemRuneComposeSlot>& row);  // the slot's tap
  void RemoveItemByID(const std::string& objectId) override;
  void RemoveAllItem() override;
  void UpdateUI(bool animate = false);
  void Gold_Plus();
  void Gold_Minus();
  void Compose();
  void ShowRuneTooltip(const Handle<UIListItemRuneChanceItem>& row);
  void CloseRuneTooltip();
  void ChangeState(EState state) override;
  bool IsBusy() const override;
  List<Ref<RuneInfo>> Filled() const;

  static Ref<MasterRuneCompose> GetComposeInfo(const List<Ref<RuneInfo>>& slots, int level);
  static double GetResultLevel(const List<Ref<RuneInfo>>& slots);
  static int GetPrice(const List<Ref<RuneInfo>>& slots, int level);
  static std::string GetChanceByTierString(const List<double>& chances);

 protected:
  void OnCreate() override;

 private:
  void ShowExpectation(const List<Ref<RuneInfo>>& slots, bool animate, bool candidates);
  void FillCandidates(const Ref<MasterRuneCompose>& row, double level);
  void SandCompose();
  void Finish(const Dict& reply, const List<std::string>& ids);
};

// One of the three places of the composition; a rune can be dropped on it.
class UIListItemRuneComposeSlot : public UIListItemRune, public IRuneDrop {
 public:
  Handle<Node> hover;
  Handle<Label> tier;

  using UIListItemRune::Apply;
  void Apply(const Ref<RuneInfo>& item) override;
  void SetTierStr(const std::string& text);
  void OnTap();
  bool OnRuneDrop(IDraggedRune& row) override;
  void OnRuneHover(IDraggedRune& row) override;
  void OnRuneLeave(IDraggedRune& row) override;
  bool IsMagnet() override { return true; }

 protected:
  void OnCreate() override;

 private:
  Handle<RuneComposeArea> Area() const;
};
