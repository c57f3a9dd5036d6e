#pragma once

#include "platform/widgets/input.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/framework/scene_popup_controller.h"

class BasicSprite;
class Button;
class Picture;
class Gauge;
class Label;
class Grid;
class ScaleEffect;
class ScrollView;
class SearchInputField;
class Sprite;
class Widget;
struct CardInfo;
struct UserInfo;

class HeroPieceSynthesisMenu;

// One hero of the synthesis: the pieces it can give, and how many of them go in. Holding a button steps faster and
// faster.
class UIListItemHeroPieceSynthesis : public UIListItem<Ref<CardInfo>>, public PointerListener {
 public:
  static constexpr float START_DELAY = 0.35f;
  static constexpr float MIN_DELAY = 0.1f;

  Handle<HeroPieceSynthesisMenu> mom;  // [optional] set by the menu on the row template
  Handle<Picture> cardImage;
  Handle<Picture> shadowImage;
  Handle<Label> cardName;
  Handle<Label> inputCountLabel;
  Handle<Label> levelLabel;
  Handle<Label> btLevelLabel;
  Handle<Sprite> heroPieceSprite;
  Handle<Node> onSynthesisTargetRoot;
  Handle<Widget> blocker;         // over the row while the hero has no pieces, it takes the presses on its buttons
  Handle<Widget> buttonCollider;  // the row's own touch area
  int InputCount = 0;
  std::string NameForSearch;
  bool isInit = false;

  using UIListItem::Apply;
  void Apply(const Ref<CardInfo>& card) override;
  int Available() const;  // the pieces it holds, with those of the hero that shares them
  // Sets the count within what it holds; answers whether it changed.
  bool SetOutputCount(int count);
  void AddOutputValue() { SetOutputCount(InputCount + 1); }
  void SubOutputValue() { SetOutputCount(InputCount - 1); }
  void OnPressAdd();
  void OnReleaseAdd() { StopRepeats(); }
  void OnPressRemove();
  void OnReleaseRemove() { StopRepeats(); }
  // A drag of the row ends a repeat.
  void OnDragStart() override { StopRepeats(); }
  void OnDrag(Vec2 delta) override { StopRepeats(); }

 private:
  Routine Repeat(float amount);
  void StopRepeats();
};

// One tier group's tab: its piece and whether it is chosen.
class HeroPieceSynthesisTabBtn : public Component {
 public:
  Handle<Widget> btnWidget;
  Handle<Sprite> pieceSprite;
  Handle<Node> selectedRoot;
  Handle<HeroPieceSynthesisMenu> menu;  // [optional] the copies' owner
  int key = 0;

  void Init(int groupKey, int tier, int subTier);
  void OnTap();
};

// Hides its objects while a summon plays.
class HideWhenGacha : public Component {
 public:
  List<Handle<Node>> objs;

  void StartGacha();
  void EndGacha();
};

// The laboratory's little mechanic, who walks from one repair spot to another and mends at each, for ever.
class LabFixAnim : public Component {
 public:
  List<Handle<Node>> points;  // at least three
  Handle<Node> moveRoot;
  Handle<Node> fix;  // [optional] what plays the repair: its clip player
  Handle<BasicSprite> image;
  Handle<Node> prevPoint;  // [optional]
  Handle<Node> curPoint;   // [optional]
  float moveSeconds = 0.35f;
  float turnSeconds = 0.14f;

  void MoveAndFix();

 protected:
  void OnEnable() override;

 private:
  void Face(bool left);
  void Arrived();
};

// The effect that a finished synthesis plays over its tier group's piece.
struct SynthesisEffSet : Object {
  int key = 0;
  Handle<Node> effTemplate;  // [optional]
};

// Hero pieces of one tier group put in by the required count become pieces of other heroes of the group, at the
// group's price for each. The scene "HeroPieceSynthesisMenu".
class HeroPieceSynthesisMenu : public ScenePopupController {
 public:
  Handle<Node> canSynthesisRoot;
  Handle<Node> canNotSynthesisRoot;
  Handle<Node> mainHeroPieceIconEffTemplate;  // [optional]
  Handle<Label> mainOutputCountLabel;
  Handle<Label> priceLabel;
  Handle<ScaleEffect> mainOutputCountScaleEffect;
  Handle<Sprite> mainHeroPieceIcon;
  Handle<Sprite> inputHeroPieceIcon;
  Handle<Sprite> priceIcon;
  List<Ref<SynthesisEffSet>> synthesisEffList;
  Handle<Gauge> synthesisGaugeBar;
  Handle<Node> outputIncreaseCountEffRoot;
  Handle<Node> outputIconEffRoot;
  Handle<Label> synthesisGaugeLabel;
  Handle<Label> inputCountLabel;
  Handle<Label> outputCountLabel;
  Handle<Label> outputIncreaseCountEffTemplate;
  Handle<Node> outputIconEffTemplate;  // [optional]
  Handle<Node> gaugeUpEffTemplate;     // [optional]
  Handle<HeroPieceSynthesisTabBtn> tabBtnTemplate;
  Handle<Grid> tabBtnGrid;
  Handle<Widget> tabBtnWidget;
  Handle<UIList> targetCardUIList;
  Handle<SearchInputField> searchCard;
  Handle<ScrollView> cardListScrollView;
  Handle<Node> scrollViewBottomSpacer;  // [optional]
  Handle<Node> emptyCard;

  Ref<UserInfo> user;
  Map<int, List<Ref<CardInfo>>> cardInfobyTier;
  List<Handle<HeroPieceSynthesisTabBtn>> tabBtnList;
  List<Handle<UIListItemHeroPieceSynthesis>> allItemList;
  Handle<HeroPieceSynthesisTabBtn> curSubTabBtn;  // [optional]
  int synthesisPrice = 0;
  List<int> tierKeyList = {0, 10, 20, 30, 31, 40};
  int lastSelectedKey = 0;
  int lastOutputCount = 0;
  int lastTotalInput = 0;
  float lastIncreaseOutputEffTime = std::numeric_limits<float>::lowest();
  bool isGaugeUp = true;
  float resultDelay = 1.22f;

  void Init(const Ref<UserInfo>& player);
  void InitTabBtns();
  void OnSelectTabBtn(const Handle<HeroPieceSynthesisTabBtn>& tab);
  void SetCardList(int key);
  void OnChangeExtractValue(bool isAdd);
  void FilterCard(bool resetScrollViewPosition);
  void OnChangeSearchText() { FilterCard(true); }
  void ShowSynthesisChancePopup();
  void ReqSynthesis();
  void ReqClose() override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

  // The rows that give pieces, and how many each gives once the leftover beyond whole outputs is taken back from
  // the last rows first.
  static List<int> TrimmedInputs(List<int> counts, int required);
  // Pieces shown on the gauge of the next output and outputs shown, as the gauge rolls from one total to another.
  int GaugeShown() const { return gaugeShown; }

 private:
  void OnFrame() override;
  void GroupCards();
  void SelectTab(const Handle<HeroPieceSynthesisTabBtn>& tab);
  void SetGaugeLabel(int pieces);
  bool AnyInput() const;
  void Synthesise(List<Handle<UIListItemHeroPieceSynthesis>> targets);
  void Ask(const std::string& question, Callback yes);
  Routine ShowResult(List<Value> rewards);

  int gaugeShown = 0;  // C: the total that the gauge stands for
  bool gaugePlaying = false;
};
