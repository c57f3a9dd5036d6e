#pragma once

#include "ui/framework/scene_popup_controller.h"

class AlphaTweener;
class AudioClip;
class Button;
class CardViewerSimple;
class EmptyCardPlace;
class Label;
class LayoutContainer;
class OnOffWidget;
class PvPArenaDeckMaker;
class Sprite;
class UserStatViewer;
class Widget;
struct CloudResult;
struct CardInfo;
struct PvPArenaDeckInfo;
struct UserInfo;

// One group of candidates of a pick: a hero for each slot that the pick fills. A group can be chosen once its
// background has faded in.
// One card of an arena deck, from where it lies to its place in the deck spread open, at `scale`, turning face up: each
// card at a pace of its own. The draft and the arena's page spread their decks alike.
void DealIntoOpenDeck(const Handle<CardViewerSimple>& view, Vec3 scale);

class PvPArenaDeckCandidateGroup : public Component {
 public:
  Handle<CardViewerSimple> cardTemplate;
  Handle<Node> selectedImg;
  Handle<Widget> background;
  Handle<PvPArenaDeckMaker> mom;  // [no-reflect]
  Handle<Node> RespawnPos;
  List<Handle<Node>> CardPos;              // one holder for each candidate, in order
  Handle<Node> CardSaleRoot;               // [optional] the scene's; the draft does nothing with it
  List<Handle<CardViewerSimple>> created;  // [no-reflect] its card views, reused
  List<int> candidates;                    // the master card IDs shown
  bool selectable = true;
  Handle<AlphaTweener> backgroundAlphaTween;  // of the background

  void Apply(const List<int>& masterCardIDs, const List<int>& slots, const Ref<UserInfo>& player);
  void OnSelected();
  void Unselect();
  void Selected();
  void Discard();
  List<Handle<CardViewerSimple>> PassGeneratedCards();
  void StartBGAlphaTween(float from, float to, float seconds, float delay, Callback onEnd = {});
};

// "PvPArenaDeckMaker": the draft of an arena deck. For each pick the server deals groups of three heroes, one for
// each slot that the pick fills; the player chooses a group, or deals them anew while refreshes are left (the last
// ones after an advertisement, which a player of both memberships skips). After a discard the same screen refills
// the three slots in one pick. Closing keeps the draft on the server.
class PvPArenaDeckMaker : public ScenePopupController {
 public:
  float deckCardGap = -1.5f;  // the deck's stacking offset per card, in depth

  Handle<Label> deckCnt;
  Handle<Label> refreshCandidateCnt;
  Handle<Sprite> currentClass;
  Handle<Label> className;
  Handle<Sprite> refreshMembershipIcon;  // [optional]
  List<Handle<PvPArenaDeckCandidateGroup>> groups;
  Handle<LayoutContainer> dotGrid;
  List<Handle<OnOffWidget>> dotList;
  Handle<Node> emptyDeckDesc;
  Handle<UserStatViewer> userstatViewer;
  Handle<Node> deckRoot;
  Handle<CardViewerSimple> cardTemplate;
  Handle<EmptyCardPlace> emptySlotTemplate;
  Ref<AudioClip> shuffleSound;   // [optional]
  Ref<AudioClip> moveCardSound;  // [optional]
  Handle<Button> refreshBtn;
  Handle<Button> selectBtn;
  Handle<Node> refreshAd;
  Handle<Node> refreshDoubleMember;
  Handle<Node> openDeckBg;
  List<Handle<Node>> deckOpenPoss;   // one holder for each slot, in slot order
  Handle<Node> onSelectedEff;        // [optional] spawned on a group as it is chosen
  Handle<Node> notSelectedEff;       // [optional] on the groups that a pick leaves behind
  Handle<Node> selectedEff;          // [optional] on the group whose heroes join the deck
  Handle<Node> summonEffRoot;        // [optional] the draft's summoning, at the arena's token of the map if it has one
  List<Handle<Node>> summonEffList;  // [optional] by attribute row, the last for a refill
  List<Handle<Node>> candidateEffs;  // [optional] played as each pick is dealt, indexed like `summonEffList`
  Handle<Widget> uiAlphaRoot;        // fades the whole screen
  bool deckOpend = false;

  Ref<UserInfo> user;
  List<Handle<CardViewerSimple>> selectedCards;  // the drafted heroes' views, in draft order
  int selectedIndex = -1;
  bool selectAnimPlaying = false;

  using ScenePopupController::Open;
  void Init(const Ref<UserInfo>& player);
  void Open();
  void Apply(const Ref<PvPArenaDeckInfo>& run);
  void OnSelect(const Handle<PvPArenaDeckCandidateGroup>& group);
  void OnConfirm();
  void OnRefreshCandidate();
  void ShowDeck();
  void CloseDeck();
  void OnDragCard(Vec2 step, const Handle<Node>& object);  // a card dragged far enough lets its information box go
  // The refreshes left before the next needs an advertisement.
  static int GetNoAdRefreshCount(const PvPArenaDeckInfo& run);
  // A copy of one of the effect templates at the middle of a group, gone once played.
  void SpawnEffect(const Handle<Node>& effect, const Handle<PvPArenaDeckCandidateGroup>& group);

  // The heroes drafted and these candidates in the slots that the pick covers, as the deck would hold them all: the
  // candidates' cards, in their order.
  List<Ref<CardInfo>> StandingWith(const List<int>& candidates) const;

  void ReqClose() override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 protected:
  void OnDestroy() override;

 private:
  void RefreshCandidate();
  bool TakeRun(const CloudResult& result);
  Routine DealCandidates(Ref<PvPArenaDeckInfo> run);
  Routine ConfirmRoutine();
  Handle<CardViewerSimple> MakeStackCard(const Ref<CardInfo>& card);
  void ShowSummoning(const Ref<PvPArenaDeckInfo>& run, bool dealt);
  void SendInfo(bool show, const Handle<CardViewerSimple>& view);
};
