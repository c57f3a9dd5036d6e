#pragma once

#include "battle/model/card_info.h"
#include "platform/scene/node.h"
#include "ui/framework/popup.h"

class CenterOnChild;
class Label;
class ScrollView;
class UICenterOnList;
class UIListItemBase;
class UIListItemDeck;
class Widget;
struct BattleSetting;

// A carousel of decks, which opens up while it is held. It tells its father of each change with BattleSettingSelected.
class DeckCarousel : public Component {
 public:
  Handle<UICenterOnList> deckList;
  Handle<CenterOnChild> centerer;
  List<Handle<UIListItemDeck>> created;  // [optional]
  Handle<Label> deckNum;                 // [optional] of the deck it opened with
  Handle<Label> comfortLevel;            // [optional]
  Handle<ScrollView> v;
  Handle<Widget> arrowRoot;
  Handle<Widget> arrowPrev;
  Handle<Widget> arrowNext;
  float openHeight = 200;
  int battleSettingIndex = 0;
  int oriBSIdx = 0;
  Ref<IPopupMsgListener> father;
  List<Ref<CardInfo>> extraCards;  // counted in the selected row's totals

  int GetSelectedIndex() const { return battleSettingIndex; }
  bool IsChanged() const { return battleSettingIndex != oriBSIdx; }
  Handle<UIListItemDeck> currentStatViewer() const { return created[battleSettingIndex]; }
  bool IsStaffOrBookUnequiped() const;

  void SetExtraCard(const Ref<CardInfo>& card) { SetExtraCards({card}); }
  void SetExtraCards(const List<Ref<CardInfo>>& cards);
  void ClearExtraCard() { SetExtraCards({}); }
  void UpdateSelectedViewer();

  static void UpdateComfortLevel(const Handle<Label>& label, float level);
  void UpdateSkinColor(const Ref<BattleSetting>& deck);
  void UpdateArrow();
  void SetInteractable(bool interactable);
  void SelectPrev() { Step(-1); }
  void SelectNext() { Step(1); }
  void OnPressItem() { Resize(openHeight, 0.15f, 0); }
  void OnReleaseItem() { Resize(closedHeight_.value_or(openHeight), 0.1f, 1); }

 protected:
  DeckCarousel() = default;
  void OnDestroy() override { father = nullptr; }
  // An index outside the list stands for the first deck.
  void Choose(const PopupListener& listener, const List<Ref<BattleSetting>>& decks, int index);
  void Fill(const Ref<UserInfo>& owner);
  void Relay(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param);
  Ref<BattleSetting> SelectedDeck() const { return decks_[battleSettingIndex]; }

 private:
  void OnRowChanged(Handle<UIListItemBase> oldRow, Handle<UIListItemBase> newRow);
  void OnRowCentered(Handle<Node> row);
  void Step(int direction);
  void Resize(float height, float seconds, float arrowAlpha);

  List<Ref<BattleSetting>> decks_;
  std::optional<float> closedHeight_;  // known from the first filling on
};

// The player's decks on a screen that starts a battle: the template "Decks/Selector". It saves nothing.
class BattleSettingSelector : public DeckCarousel, public IPopupMsgListener {
 public:
  static constexpr char kCachedIndexKey[] = "CACHED_BATTLE_SETTING_INDEX";

  Handle<UIListItemDeck> prefab;  // the row template
  Ref<UserInfo> user;             // a copy under a revise type
  std::string cachedIndexKey = kCachedIndexKey;

  void Apply(const Ref<UserInfo>& player, const PopupListener& listener, int defaultSettingIndex,
             CardInfo::StatReviseType reviseType = CardInfo::StatReviseType::None);
  // Starts at the index stored under the key, or else under the general one.
  void Apply(const Ref<UserInfo>& player, const PopupListener& listener, const std::string& indexKey,
             CardInfo::StatReviseType reviseType = CardInfo::StatReviseType::None);

  const Ref<UserInfo>& GetUser() const { return user; }
  bool IsOverCost();
  double GetOverCostStatRatio();

  using DeckCarousel::UpdateComfortLevel;
  void UpdateComfortLevel();
  void SetUseTeamBonus(bool use);
  void UpdateDeckStat(const Ref<BattleSetting>& targetBS, int bsIndex);
  void SelectImmediately(int index);
  void ShowBattleSettingList();
  void OnSelectBattleSetting(const Ref<BattleSetting>& deck, const Ref<IPopup>& popup);

  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
  void StackingRequest(const Ref<IPopup>& popup, const Ref<RequestData>& req) override;
};

// The same over decks that belong to no player. Its rows carry no stat viewer.
class BattleSettingSelectorNoUserStat : public DeckCarousel {
 public:
  List<Ref<BattleSetting>> userBattleSetting;

  void Apply(const PopupListener& listener, const List<Ref<BattleSetting>>& decks, int index, float comfort);
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) { Relay(sender, msg, param); }
  void StackingRequest(const Ref<IPopup>& popup, const Ref<RequestData>& req);
};
