#pragma once

#include "platform/scene/node.h"
#include "ui/framework/popup.h"

class AudioClip;
class Button;
class Count;
class Label;
class MenuCardViewer;
class Sprite;
class Tweener;
struct CardInfo;
struct ExpeditionInfo;
struct FreeExpeditionInfo;
struct GameMaster;
struct SkipInfo;
struct UserInfo;

// The pick that follows a won dungeon or a skip: three cards that the server chose are dealt face down, turn up one by
// one with the multiplier of their combination, and may be marked to be changed before the claim. The owner hears the
// claim as ThreeCardPickerClaim, calls the server, and then asks for the final cards with Mulligan. The template
// "Results/ThreeCardPicker".
class ThreeCardPicker : public Component {
 public:
  Handle<Sprite> membershipIcon1;  // [optional]
  Handle<Sprite> membershipIcon2;  // [optional]
  Handle<Node> cardTemplate;       // a MenuCardViewer with a Button for marking
  Handle<Node> origin;
  List<Handle<Node>> field;
  Handle<Count> multiplier;
  Ref<AudioClip> cardMoveSnd;
  Handle<Node> claimBtn;
  Handle<Button> btnMembership;
  Handle<Button> btnSpend;
  Handle<Button> btnAds;
  Handle<Button> btnJustClaim;
  Handle<Button> btnTutorial;
  Handle<Sprite> currencyIcon;
  Handle<Label> currencyAmount;
  std::string sortingLayerName;
  PopupListener father;  // [no-reflect]
  Ref<UserInfo> user;
  std::string currency;
  int amount = 0;
  Dict TrSkillSlotStates;  // by card id in decimal
  List<Handle<MenuCardViewer>> list;
  List<Handle<Tweener>> cardTweeners;
  List<int> discarded;
  List<Handle<Node>> xs;
  float lastMultiplier = 1;
  List<Ref<CardInfo>> oldCardInfos;

  void Init(PopupListener owner, const Ref<UserInfo>& player, const std::string& currencyName, int price,
            const List<int>& cardIDs, const Dict& trSkillSlotStates, const std::string& sortingLayer);
  // Card back, starting cards and base multipliers come from the source. A battle's base multipliers are held to
  // what the highest mastery gives; an expedition's or a skip's are taken as the server set them.
  Routine Peek(List<Ref<CardInfo>> cards, bool inputable, Ref<GameMaster> source);
  Routine Peek(List<Ref<CardInfo>> cards, bool inputable, Ref<ExpeditionInfo> source);
  Routine Peek(List<Ref<CardInfo>> cards, bool inputable, Ref<FreeExpeditionInfo> source);
  Routine Peek(List<Ref<CardInfo>> cards, bool inputable, Ref<SkipInfo> source);
  Routine Mulligan(List<Ref<CardInfo>> cards, Ref<GameMaster> source);
  Routine Mulligan(List<Ref<CardInfo>> cards, Ref<ExpeditionInfo> source);
  Routine Mulligan(List<Ref<CardInfo>> cards, Ref<FreeExpeditionInfo> source);
  Routine Mulligan(List<Ref<CardInfo>> cards, Ref<SkipInfo> source);
  // The common forms.
  Routine Peek(List<Ref<CardInfo>> cards, int cardBackID, List<int> startingCards, List<double> baseMultiplier,
               bool inputable);
  Routine Mulligan(List<Ref<CardInfo>> cards, int cardBackID, List<int> startingCards, List<double> baseMultiplier);

  void HandleCallback(const Handle<MenuCardViewer>& view);
  void CancelAllDiscarded();
  void BlockCardInput() { SetCardInput(false); }
  void UnblockCardInput() { SetCardInput(true); }
  void OnClaim();
  void OnClaimDoubleMember();
  void OnClaimAds();
  void OnClaimTutorial();
  void Hide();
  void ShowAdBtn();

  static float GetMultiplier(const List<double>& baseMultiplier, const List<Ref<CardInfo>>& cards,
                             const List<int>& startingCards);
  static List<double> GetLimitedBaseMultiplier(const List<double>& baseMultiplier);

 protected:
  void OnCreate() override;

 private:
  Handle<MenuCardViewer> CreateCardView(int cardID, int cardBackID, const List<int>& startingCards);
  void SortInFront(const Handle<MenuCardViewer>& view);
  void MoveToSlot(const Handle<MenuCardViewer>& view, int slot);
  void PlayMoveSound();
  void SetCardInput(bool enabled);
  void UpdateButtons();
  void SendClaim(bool free, bool byAd);
  void RollMultiplier(float value);
  int created_ = 0;
};
