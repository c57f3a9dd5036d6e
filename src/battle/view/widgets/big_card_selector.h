/*
 * Declares the card-pick pop-up, a second kind of slot and an empty marker component. The pop-up
 * faces two ways: as an InGamePopupView it is opened with a box and plays the battle's messages,
 * and as a CardSelector it is called for presses, hovers and drops. OnOpen has to come before all
 * other calls, since the board, master and box data are empty until then.
 */
#pragma once

#include "battle/view/widgets/card_selector.h"
#include "battle/view/widgets/in_game_popup_view.h"
#include "platform/audio/audio_clip.h"

class Button;
class CandidateCardPlace;
class InBattleLeaderCardViewer;
class Label;
class Sprite;
class UserStatViewer;
struct BigCardSelectorData;
struct IGPB_BigCardSelector;

// A pick of new cards for the deck: drag candidates onto the pick areas, redraw the rest, confirm. The template
// "InBattlePopup/BigCardSelector". Its candidate views outlive redraws; a redraw changes the card a view shows.
class BigCardSelector : public InGamePopupView, public CardSelector {
 public:
  // Public because a free function outside the class springs the cards with it.
  static constexpr float kSpringStrength = 50;

  Handle<Label> title;
  Handle<Label> desc;
  Handle<Label> mulliganText;
  Handle<Button> btnConfirm;
  Handle<Button> btnMulligan;
  Handle<Button> btnAdMulligan;
  Handle<Node> adIcon;
  Handle<Node> doubleMemberIcon;
  Handle<Sprite> membershipIcon;
  Handle<InBattleLeaderCardViewer> skillViewer;
  // A place's position in these lists is the index used in actions and messages, so the order must
  // not change. Both lists are cut to the offer's size when the box is applied.
  List<Handle<ArenaCardSelectArea>> areas;
  List<Handle<CandidateCardPlace>> candidates;
  // The copy that follows the finger, and the card it was lifted from. Both are set by a press and
  // belong to the same slot.
  Handle<CardViewer> cursorCard;        // [optional]
  Handle<CardViewer> selectedRealCard;  // [optional]
  Handle<UserStatViewer> userStatViewer;
  Ref<AudioClip> soundCardAdded;
  Ref<AudioClip> soundCardSelect;
  Ref<AudioClip> soundCardUnSelect;

  void OnOpen(const Ref<GameMaster>& master_, const Handle<BattleBoard>& view,
              const Ref<InGamePopupBox>& info) override;
  void Apply(const Ref<InGamePopupBox>& info) override;
  // Fills the slots with views, made or reused; Changed instead keeps the views where they are and
  // exchanges their cards.
  void Apply(const List<Ref<CardInfoInBattle>>& candidates_);
  void Changed(const List<Ref<CardInfoInBattle>>& candidates_);

  Handle<CardViewer> selectedRealCard_() override { return selectedRealCard; }
  Handle<CardViewer> cursorCard_() override { return cursorCard; }
  void CandidatePressed(int index, bool press) override;
  void ToggleLeaderCardView(bool b) override;
  void OnSelect(int candidateIndex, int selectedAreaIndex) override;
  void OnUnselect(int index) override;
  void OnHover(int candidateIndex, int selectedAreaIndex, bool bOn) override;

  // The three button calls send an action and change nothing on screen themselves; in a replay
  // they do nothing.
  void OnMulligan();
  void OnAdMulligan();
  void OnConfirm();

  // The meaning of Param1 and Param2 changes with the message: an area in CardUnselected, a slot
  // in Refreshed, counts in Mulliganed.
  Routine Mulliganed(Ref<GameMessage> m);
  Routine Refreshed(Ref<GameMessage> m);
  Routine CardSelected(Ref<GameMessage> m);
  Routine CardUnselected(Ref<GameMessage> m);
  Routine CardAdded(Ref<GameMessage> m);
  Routine CardSkill(Ref<GameMessage> m);
  Routine MakeCard(Ref<GameMessage> m);
  Routine Recycle(Ref<GameMessage> m);
  Routine MakeCardSkillParticle(Ref<GameMessage> m);
  Routine MaxHPChange(Ref<GameMessage> m);

  void UpdateLeaderCardView(const Handle<CardViewer>& cv);
  void PreviewStat();
  static void SetParticleSortingLayer(const Handle<Node>& effObj);

  const Ref<IGPB_BigCardSelector>& data() const { return data_; }
  const Map<int, Handle<CardViewer>>& created() const { return created_; }

 protected:
  std::optional<Routine> Handlers(const std::string& type, const Ref<GameMessage>& message) override;

 private:
  void SendAction(const std::string& verb, int param1, int param3);
  void ShowRerollButtons(int freeLeft, int adLeft);
  void UpdateConfirm();
  // Takes candidate indices in area order, not card ids.
  void ShowStat(const List<int>& picks);
  void ShowAsTaken(int index);
  void BackToSlot(const Handle<CardViewer>& card);

  Handle<BattleBoard> gv;
  Ref<GameMaster> master;
  Ref<IGPB_BigCardSelector> data_;
  // The offer inside data_. Both are set together in Apply and must go on describing the same box.
  Ref<BigCardSelectorData> bigCardSelectorData;
  Map<int, Handle<CardViewer>> created_;  // candidate views by battle card id
};

// A second kind of candidate slot, which a click marks.
class BigCardSelectorCardPlace : public Component, public PointerListener {
 public:
  // Without an owner a press is ignored, while a click still switches the mark.
  Handle<BigCardSelector> mom;  // [optional]
  int index = 0;
  Handle<Node> selectedIndicator;
  Handle<CardViewer> cv;  // [optional]

  void Apply(const Handle<CardViewer>& cv_, int index_);
  // Only the mark changes: the click is not reported to mom, so a marked slot is not a pick.
  void OnClick() override { selectedIndicator->SetActive(!selectedIndicator->IsActive()); }
  void OnPress(bool pressed) override {
    if (mom) mom->CandidatePressed(index, pressed);
  }
};

// Marks the pop-up in which a monster is chosen.
class MonsterSelectPopup : public Component {};
