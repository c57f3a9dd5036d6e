#pragma once

#include "ui/widgets/localized_component.h"

#include "platform/widgets/input.h"
#include "ui/framework/lists/centered_lists.h"
#include "ui/framework/lists/ui_list.h"

class AlphaTweener;
class Button;
class CardDetailStat;
class CardPieceBook;
class CardSkillMenu;
class Gauge;
class Label;
class Picture;
class ScrollView;
class Sprite;
struct MasterCard;
struct UserCardPiece;

// One card's pieces: its picture, frame, job and name, and a gauge of the pieces held against those one card takes.
class UIListItemCardPiece : public UIPopupListItem<Ref<UserCardPiece>> {
 public:
  Handle<Picture> image;
  Handle<Picture> shadow;  // [optional]
  Handle<Sprite> color;
  Handle<Sprite> jobIcon;
  Handle<Label> cardName;          // [optional]
  Handle<Gauge> countGauge;        // [optional]
  Handle<Sprite> countGaugeColor;  // [optional]
  Handle<Panel> panel;             // [optional]

  void Apply(const Ref<UserCardPiece>& stack) override;
  void UpdateUserInfo(const Ref<UserInfo>& user);
  void SetData(const Ref<UserCardPiece>& stack) { data = stack; }  // drawn later, by Apply
  void SetSortingOrder(int order) override;                        // the depth of its panel
};

// A row of the piece book.
class UIListItemCardPieceBook : public UIListItem<Ref<UserCardPiece>>, public PointerListener {
 public:
  Handle<CardPieceBook> cardPieceBook;  // [optional] set by the book
  Handle<UIListItemCardPiece> mv;
  Ref<UserInfo> user;
  Ref<UserCardPiece> cp;
  bool setted = false;

  void Apply(const Ref<UserCardPiece>& stack) override;
  void UpdateCardPieceViewer(const Ref<UserInfo>& player, bool isMyCard);
  bool Activate() override;
  void OnClick() override;
};

// The player's hero pieces, or every hero that pieces make; a tap opens the summon of that hero.
class CardPieceBook : public ScenePopupController {
 public:
  Handle<Label> allCardPiece;
  Handle<Label> myCardPiece;
  Handle<Label> title;
  Handle<UIList> cardPieceList;
  Handle<ScrollView> scrollView;
  Handle<Node> empty;

  Ref<UserInfo> user;
  Callback onClose;  // [no-reflect]
  bool isMyCardPieces = true;
  List<Handle<UIListItemCardPieceBook>> allItems;  // [optional]
  Handle<UIListItemCardPieceBook> selectedICB;     // [optional]

  static int CalcOrder(const MasterCard& card);
  // The player's stacks, the fullest first; every card that pieces make, by tier, element and job.
  static List<Ref<UserCardPiece>> MyStacks(const UserInfo& user);
  static List<Ref<UserCardPiece>> AllStacks();

  void Init(const Ref<UserInfo>& player, Callback closed);
  void ShowMyCardPieces();
  void ShowAllCardPieces();
  void ShowCardPieceInfo(const Handle<UIListItemCardPieceBook>& row);
  void UpdateCardPieceList(const List<Ref<UserCardPiece>>& stacks);
  void UpdateCardPieceVisible();  // every row shown and laid out, the list scrolled to its start

  void Open(const PopupListener& listener) override;
  void Close() override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
};

// One hero of the piece book at its best, its skills, and the summon that turns its pieces into the hero.
class CardPieceMenu : public ScenePopupController {
 public:
  Handle<UIPopList> cardPiecePopList;
  Handle<Widget> infoBox;
  Handle<CardSkillMenu> skillMenu;
  Handle<Label> cardName;  // [optional]
  Handle<Label> cost;
  List<Handle<CardDetailStat>> cardDetailStat;
  Handle<Button> summonBtn;
  Handle<Label> summonCountLabel;
  Handle<Node> summonDesc;
  Handle<AlphaTweener> bgTween;  // [optional]

  Ref<UserInfo> user;
  bool isMyCardPieces = true;
  Handle<UIListItemCardPiece> selectedItem;  // [optional]
  std::string summonCountFormat;

  // Whole cards that a stack makes.
  static int SummonCount(const UserCardPiece& stack);

  void Apply(bool myPieces, const Ref<UserInfo>& player, const Ref<UserCardPiece>& stack, const NodeLike& target,
             const Handle<Camera>& targetCam = {});
  void UpdateSelectedPieceInfo(const Handle<UIListItemCardPiece>& row);
  void SummonByPiece();

  void Open(const PopupListener& listener) override;
  void ReqClose() override;
  void Close() override;

  // The cost and the count, written again in a new language.
  void OnLocalize();

 private:
  void OnCenterChanged(Handle<UIListItemBase> oldRow, Handle<UIListItemBase> newRow);
  void OnLateFrame() override;
  void ShowSummonCount();

  LanguageWatch language_;
};
