#pragma once

#include "ui/framework/scene_popup_controller.h"

class Button;
class MainCardTable;
class Texture;
class Widget;
struct BattleSetting;
struct CloudResult;
struct UserInfo;

// The cards of one deck changed where they lie, on the home's table: a tap on a card opens the card menu on its slot,
// which changes the editor's copy; closing keeps the copy on the server when anything changed.
class DeckEditor : public ScenePopupController {
 public:
  Handle<Widget> root;
  Handle<Button> fastUseCardBtn;
  Handle<Node> collectionNoti;
  Handle<Node> synthesisBtn;
  Ref<UserInfo> user;
  std::shared_ptr<List<int>> editCardList = std::make_shared<List<int>>();  // [no-reflect]
  std::shared_ptr<Dict> editTrSkillSlotStates = std::make_shared<Dict>();   // [no-reflect]
  int editMythCard = 0;
  int battleSettingIndex = 0;
  Handle<MainCardTable> cardTable;  // [optional] given by the home
  bool cardMenuShowing = false;

  void Apply(const Ref<UserInfo>& player, int deckIndex, const Handle<MainCardTable>& table);
  void Save(Callback finishCallBack);
  bool CanFastUseCard() const;
  void FastUseCard();
  void UpdateCardBtns();
  void UpdateNoti();
  void OpenDeckBuilder();
  void OpenCardBook();
  void OpenEssenceExtract();
  void OpenCardCollection();
  void OpenHeroPieceSynthesisMenu();
  void OnCardClick(int slot, const Handle<Node>& card);
  void OpenMythCardMenu(const Handle<Node>& card);

  // The deck's own transcendence choices: those of the cards in it.
  static Dict DeckTrStates(const List<int>& cards, const Dict& states);
  bool IsChanged() const;

  void Open(const PopupListener& listener) override;
  void Close() override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 private:
  Ref<BattleSetting> Deck() const;
  void DressOpened(const Handle<ScenePopupController>& screen);
  List<Value> PreviewParams() const;
  void SendCostWarning(const Ref<BattleSetting>& deck);
  void OnSaved(Callback finishCallBack, const CloudResult& result);
  void ShowTable();

  Ref<Texture> oriCardTex;
};
