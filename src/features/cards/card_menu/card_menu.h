#pragma once

#include "features/cards/card_menu/card_menu_base.h"
#include "ui/framework/lists/centered_lists.h"

class AlphaTweener;
class ClippingChecker;
class MenuCardViewer;
class Picture;
class Sprite;
struct UserInfo;
class Widget;

class CardMenu;

// A card of the menu's pop list.
class UIListItemCardMenuItem : public UIPopupListItem<Ref<CardInfo>> {
 public:
  Handle<CardMenu> cardMenu;
  Handle<MenuCardViewer> cardViewer;
  Handle<Node> startingMemberMark;     // [optional]
  Handle<Node> newStartingMemberMark;  // [optional]
  Handle<Node> newblink;               // [optional]

  void Apply(const Ref<CardInfo>& card) override;
  void UpdateNewNoti(const Ref<UserInfo>& user);
  void OnStart() override;
  void SetSortingOrder(int order) override;
};

// The screen on which the player looks at one card out of a row of cards and works on it.
class CardMenu : public CardMenuBase {
 public:
  Handle<AlphaTweener> illustrationTweener;  // [optional] fades the normal illustration in
  Handle<Node> illustrationFullBtn;
  Handle<Node> illustrationImgRoot;      // the illustration's parent in the normal view
  Handle<Node> illustrationFullImgRoot;  // and in the full view
  Handle<Node> illustrationLive2D;       // [optional] the animated form
  Handle<Sprite> illustrationAtb;
  Handle<Node> illustrationImageRoot;
  Handle<Picture> illustrationImage;
  Handle<Picture> fullIllustrationImage;
  Handle<Widget> illustrationScrollRoot;
  Handle<Picture> illustrationScrollImage;
  Handle<ClippingChecker> particleClipper;

  Ref<UserInfo> user;
  Ref<List<int>> cardList;  // in deck slot mode, the preset's cards, changed in place; none otherwise
  Dict trSkillSlotStates;   // a card's ID as text to the index of its transcendence skill slot
  Handle<UIListItemCardMenuItem> selectedItem;  // [optional] the centred row
  RoutineHandle firstShowIllustration;

  int GetTrSkillIdx(int cardId) const;

  void ShowIllustration(const Ref<CardInfo>& ci) override;
  void ShowIllustration(int cardID, const Ref<IllustrationInfo>& info, const Ref<MasterCard>& mc) override;
  void OnReleaseFullIllustration() override;
  void OnPressFullIllustration();
  void OnPressCardViewer();
  void OnReleaseCardViewer();

  // Moves it, and gives its effects a place just above the panel it is now in.
  static void SetIllustParent(const Handle<Node>& illustObj, const Handle<Node>& parent);
  void SetFullModeShowParts(const Ref<IllustrationInfo>& info, bool isFull);

 private:
  Ref<IllustrationInfo> SelectedIllustration() const;
  void ResizeIllustration(const Ref<IllustrationInfo>& info, bool full);
};
