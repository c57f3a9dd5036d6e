#pragma once

#include "features/cards/growth/enchanting_hold.h"
#include "ui/framework/scene_popup_controller.h"

class AlphaTweener;
class CardManageBoxSpinner;
class CardUpgradeResult;
class ClippingChecker;
class EvolveMenu;
class MenuCardViewer;
class Picture;
class Sprite;
class UIPopList;
class UIPopupListItemBase;
class Widget;
struct CardInfo;
struct IllustrationInfo;
struct MasterCard;
struct UserInfo;

// What every card menu shares: the row of cards that pops out of the opener and flies back into it, the pages of the
// card in the middle with the result of an upgrade over them, and the lock while a growth plays. And the illustration
// of that card beside the list, tinted by its element, with its full view while the player holds a button; the skin
// pop-up hides, replaces and restores it.
class CardMenuBase : public ScenePopupController {
 public:
  Handle<UIPopList> cardPopList;
  Handle<CardManageBoxSpinner> cardManageBox;
  Handle<CardUpgradeResult> upgradeResult;
  Handle<Node> blocker;                      // over the list while a page is open
  Handle<Node> enchantingBlocker;            // over everything while a growth plays
  Handle<Node> illustrationFullRoot;         // [optional]
  Handle<Node> illustrationRoot;             // [optional]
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
  Handle<ClippingChecker> particleClipper;  // [optional] keeps an animated form's effects inside its frame
  RoutineHandle firstShowIllustration;      // the display that waits for the list to settle
  bool enchanting = false;
  Callback closeCallback;  // [no-reflect]

  // Back goes from the upgrade's result to the card's details, from another page to the details, then out, unless the
  // rows are flying back already.
  void ReqClose() override;
  bool CanClose() override { return !enchanting; }
  void SetSort(int sortOrder) override;  // the rows stand in the middle of the screen's range
  virtual void ShowCardDetail() = 0;
  virtual void CloseUpgradeResult() = 0;
  // The screen is locked while a growth plays, and runs fast while held when `applyFFMode`. Each start is ended once,
  // by an EnchantingHold; the lock and the fast-forward end with the last start that asked for them.
  void OnStartEnchant(bool applyFFMode);
  virtual void OnEndEnchant(bool applyFFMode);
  bool IsEnchanting() const { return enchanting; }

  virtual void OnReleaseFullIllustration();
  virtual void ShowIllustration(const Ref<CardInfo>& ci);
  virtual void ShowIllustration(int cardID, const Ref<IllustrationInfo>& illustrationInfo, const Ref<MasterCard>& mc);
  void OnPressFullIllustration();
  void OnPressCardViewer();
  void OnReleaseCardViewer();

  // Moves it, and gives its effects a place just above the panel it is now in.
  static void SetIllustParent(const Handle<Node>& illustObj, const Handle<Node>& parent);
  void SetFullModeShowParts(const Ref<IllustrationInfo>& info, bool isFull);
  // The skin pop-up of the card that `viewer` shows: the viewer stands above the pop-up while it is open.
  void OpenSkinPopup(const Ref<UserInfo>& player, const Handle<MenuCardViewer>& viewer);

 protected:
  // The card in the middle, and the illustration its view shows (a previewed skin's while one is previewed).
  virtual Ref<CardInfo> CentredCard() const { return nullptr; }
  virtual Ref<IllustrationInfo> SelectedIllustration() const { return nullptr; }
  // Shows the card in the middle once the list has stopped opening and the finger is lifted.
  void ShowIllustrationWhenSettled(std::function<bool()> settling);
  // An effect made once from its template and shown again wherever it is asked for.
  Handle<Node> ShowEffect(const Handle<Node>& templ, Handle<Node>& made, const NodeLike& parent);
  // The evolve page over `card`, its viewer in front and its row's new-mark put out. A transcendence grade changes the
  // hero while a search for an opponent has it in the offered deck: that step is refused with a toast, and false.
  bool OpenEvolvePage(const Ref<CardInfo>& card, const Handle<MenuCardViewer>& viewer, const Handle<Node>& newBlink,
                      const Handle<EvolveMenu>& page, const Ref<UserInfo>& player);
  // Flies the rows back onto `row` and closes behind them, with `whileFlying` run as they go, or closes at once when
  // they cannot fly. Either way the fast-forward ends and the closing callback runs; `closed` runs once the screen
  // has closed.
  void CloseOntoRow(const Handle<UIPopupListItemBase>& row, const Callback& whileFlying, const Callback& closed = {});

  // The myth heroes' screen shows an animated form whole and lets its full image linger a little longer.
  bool showsFullModeParts = true;
  bool hidesIllustrationFirst = true;  // the card menu hides the shown illustration before it looks at the next
  bool fadesFullImageUnderScroll = false;
  float fullImageFadeOutSeconds = 0.2f;
  bool easesScrollIntoFullView = false;  // the scroll's cross-fade into the full view eases out
  EnchantHolds enchantHolds;             // [no-reflect]

 private:
  void ResizeIllustration(const Ref<IllustrationInfo>& info, bool full);
  Routine WaitAndShow(std::function<bool()> settling);
};
