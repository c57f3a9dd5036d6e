#pragma once

#include "ui/framework/lists/centered_lists.h"
#include "ui/framework/scene_popup_controller.h"

class AlphaTweener;
class Label;
struct MasterIAPItemEx;
struct MasterUISkinSet;
struct UserInfo;

// What the carousels of UI skins and of card backs share: the rows that pop out of the opener's button and fly back
// into it, the preview of a skin or a card back on the home table with its camera turn, and the practice battle.
struct CloudResult;

class CosmeticSelector : public ScenePopupController {
 public:
  Handle<Node> infoBox;
  Handle<AlphaTweener> blocker;
  Handle<Node> popPos;  // the opener moves it onto its button
  Handle<Node> previewPanel;
  Handle<Label> previewTitle;
  List<Handle<Node>> grayParts;  // [optional]

  // The row of `ids` that the carousel opens on: the asked id's (-1: none) where it is in the carousel; without one
  // asked, the first that is offered (owned or for sale) and not owned yet; else the worn one's, else the first.
  static int OpeningRow(const List<int>& ids, const List<int>& owned, const List<int>& offered, int asked, int worn);
  // The ids of `rows` that a carousel offers: the enabled ones, and of the old ones those still offered. Owned ones
  // come first in the player's order, then discounted ones, then the rest, each by the shop's order. For the rows of
  // UI skins and of card backs.
  template <class Row>
  static List<int> OfferedInOrder(const List<Ref<Row>>& rows, const List<int>& owned, const List<int>& offered,
                                  DateTime now);

  void Open(const PopupListener& listener) override;
  void Close() override;
  void ReqClose() override;

  // The table wears the skin (-1: the deck's) and the card back (-1: the deck's) until CancelPreview.
  void Preview_(int skinID, int cardBackID, Callback onFinish);
  void CancelPreview();
  void ChangeCamera();

 protected:
  void OnCreate() override { previewPanel->SetActive(false); }
  virtual Handle<UIPopList> Carousel() const = 0;
  virtual std::string PreviewTitle(int skinID, int cardBackID) const = 0;
  virtual void RefreshRows() = 0;  // hiding the rows ended their countdowns
  virtual void AfterClosing() {}   // once the rows have started back
  void FillCarousel(const List<int>& ids, int focus, UICenterOnList::CenterChanged onCenter);
  // Puts `id` on the deck by the cloud function, which names it as `idKey`. Once the server has it, `worn` keeps it on
  // the player's deck and tells the opener; while the screen is open, `showWorn` shows it on the centred row, the
  // carousel marks it in use, and the screen closes.
  void WearOnDeck(const std::string& function, const std::string& idKey, int id, Callback worn, Callback showWorn);
  // The set that sells `item` together with its partner: bought by the set pop-up, or `buyAlone`, and previewed whole.
  void OfferSet(const Ref<MasterUISkinSet>& set, const Ref<MasterIAPItemEx>& item, Callback buyAlone);
  bool IsBattleScene(const Ref<IPopup>& sender) const;
  // A purchase's answer, once the wait box is down: a refusal is said and `refresh` shows the row as it stands; a
  // success shows the rewards it names, then tells of the new player data and sends `added` with the item's id.
  void AnswerPurchase(const CloudResult& result, EPopupMsg added, int id, Callback refresh);

  Ref<UserInfo> user;
  int settingIndex = 0;
  Callback onFinishPreview;
  int previewSkinID = -1;
  int previewCardBackID = -1;
  bool showWorldmap = false;
};
