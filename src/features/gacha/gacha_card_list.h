#pragma once

#include "ui/framework/scene_popup_controller.h"
#include "ui/widgets/cards/card_viewer_simple.h"

class ComboBox;
class ScrollView;
class UIList;
struct CardGachaShop;
struct CardInfo;
struct GachaChance;
struct MasterCard;
struct UserInfo;

// A hero of the list: a press shows its details, the release hides them.
class UIListItemGachaListCard : public UIListItemCardViewer {
 public:
  void OnPress();
  void OnRelease();
};

// Every hero that a card gacha can give, by tier, element and job, the filters kept for the next time. The scene
// "GachaCardListMenu".
class GachaCardListMenu : public ScenePopupController {
 public:
  Handle<UIList> cardList;
  Handle<ScrollView> scrollView;
  Handle<ComboBox> tier;
  Handle<ComboBox> element;
  Handle<ComboBox> job;
  Handle<Node> empty;
  Ref<UserInfo> user;
  Ref<CardGachaShop> gachaInfo;
  List<Ref<GachaChance>> targetChanceList;
  Callback onClose;
  List<Handle<UIListItemCardViewer>> allItems;

  void Init(const Ref<UserInfo>& player, const Ref<CardGachaShop>& gacha, Callback closed);
  void ShowAllCards();
  void UpdateCardList(const List<Ref<CardInfo>>& cards);
  void UpdateCardVisible();
  static int CalcOrder(const MasterCard& card);
  void ShowCardInfo(const Handle<UIListItemCardViewer>& row);
  void HideCardInfo();
  void Close() override;
};
