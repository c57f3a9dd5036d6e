#pragma once

#include "ui/framework/lists/ui_list.h"
#include "ui/widgets/cards/card_viewer_simple.h"

class Button;
class ComboBox;
class ScrollView;
class SearchInputField;
class SelectCardPopup;

// A card of the picker: a tap chooses it, a long press shows what it is.
class UIListItemSelectCardViewer : public UIListItemCardViewer, public PointerListener {
 public:
  Handle<SelectCardPopup> father;  // [optional] set by the picker
  float showCardInfoPressTime = 0.5f;
  bool isShowCardInfo = false;
  Handle<Node> selectedMark;
  Handle<Node> bannedMark;

  void Apply(const Ref<CardInfo>& card) override;
  void UpdateSelectState(bool selected) { selectedMark->SetActive(selected); }
  void SetBanned(bool banned) { bannedMark->SetActive(banned); }

  void OnPress(bool down) override;
  void OnClick() override;
  void OnDragStart() override;

 private:
  Routine StartShowCardInfo();
  RoutineHandle longPress_;
};

// Chooses one card out of a set, with tier, element and job filters that each caller keeps under its own prefix, a
// search and banned cards; the caller hears the chosen master card, or -1 for none.
class SelectCardPopup : public ScenePopupController {
 public:
  static constexpr int kWildJobEntry = 9;

  Handle<Label> title;
  Handle<UIList> cardList;
  Handle<ScrollView> scrollView;
  Handle<ComboBox> tier;
  Handle<ComboBox> element;
  Handle<ComboBox> job;
  Handle<Node> empty;
  Handle<Button> selectBtn;
  Handle<SearchInputField> searchCard;
  std::function<void(int)> onSave;                // [no-reflect]
  Handle<UIListItemSelectCardViewer> selectedCV;  // [optional]
  List<Handle<UIListItemSelectCardViewer>> allItems;
  List<int> bancardMIDs;
  int oldSelectMID = -1;
  std::string prefix;
  bool allowUnselect = true;

  void Init(const std::string& titleKey, const List<Ref<CardInfo>>& cards, int selectedMID, const List<int>& banned,
            std::function<void(int)> save, bool useOriginJob, bool useOriginAtb, bool unselect,
            const std::string& preferencePrefix);
  void UpdateCardList(const List<Ref<CardInfo>>& cards);
  void UpdateCardVisible();
  void UpdateFilterComboBoxItem(const List<Ref<CardInfo>>& cards);
  static int CalcOrder(const CardInfo& card);
  void OnSearchTextChanged() { UpdateCardVisible(); }
  void OnFilterChanged() { UpdateCardVisible(); }
  void Select(const Handle<UIListItemSelectCardViewer>& row);
  void ShowCardInfo(const Handle<UIListItemSelectCardViewer>& row);
  void HideCardInfo();
  void Save();
  void ReqClose() override;
  void Close() override;

  // Whether a card of that master tier and sub-tier passes the tier entry: 3 and 4 split tier 3 by sub-tier.
  static bool TierEntryAdmits(int entry, int masterTier, int subTier);
};
