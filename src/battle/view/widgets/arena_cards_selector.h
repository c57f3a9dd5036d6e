#pragma once

#include "battle/view/widgets/card_selector.h"
#include "battle/view/widgets/in_game_popup_view.h"

class Button;
class CandidateCardPlace;
class Count;
class InBattleLeaderCardViewer;
class Label;
struct ExtraComponent;

// The offer of a card-candidate rule: three candidates, of which the player drags one onto the pick area or redraws
// all of them. The template "InBattlePopup/ArenaCardsSelector". Its owner reserves each rule, starts it, and ends it
// after each answer of the engine; it takes the engine's own answers, "OnPickExtraCard" and "DropSelectableCards".
class ArenaCardsSelector : public InGamePopupView, public CardSelector {
 public:
  static constexpr float kDealDelay = 0.5f;  // before the first offer, and before the redraw button wakes

  Handle<Node> cardShowPos;  // where a picked card is shown before it goes into the deck
  Handle<InBattleLeaderCardViewer> skillViewer;
  Handle<Count> totalAtk;
  Handle<Count> totalRcv;
  Handle<Count> totalHlh;
  Handle<Label> tierCount;
  Handle<Node> numEffectTemplate;
  List<Handle<CandidateCardPlace>> candidates;
  List<Handle<ArenaCardSelectArea>> areas;  // where a candidate is dropped to be picked
  Handle<CardViewer> cursorCard;            // [optional]
  Handle<CardViewer> selectedRealCard;      // [optional]
  Handle<Button> btnMulligan;
  Handle<Label> labelMulliganCnt;
  int currentMulliganCnt = 0;
  int currentId = 0;  // the IDInBattle of the rule on offer

  // Hands it the battle, binds its slots and areas to itself, and gives it the music to go back to.
  void Bind(const Ref<GameMaster>& master_, const Handle<BattleBoard>& view, std::string battleMusic_);

  // The flow.
  using InGamePopupView::Apply;
  Routine OnStart();
  void Reserve(const Ref<ExtraComponent>& component);
  void UpdateCandidateComponent(const Ref<ExtraComponent>& component);
  bool Holds(int ruleID) const;
  void Forget(int ruleID);  // takes the rule from the queue
  Routine Apply(Ref<ExtraComponent> component);
  Routine OnCandidates(List<Ref<CardInfoInBattle>> offer);
  Routine OnEnd();
  void UpdateTierIndicator(int tier, int tierTotal, int presetCnt);

  // The player's input.
  void Mulligan();
  Handle<CardViewer> selectedRealCard_() override { return selectedRealCard; }
  Handle<CardViewer> cursorCard_() override { return cursorCard; }
  void CandidatePressed(int index, bool press) override;
  void ToggleLeaderCardView(bool show) override;
  void OnSelect(int candidateIndex, int selectedAreaIndex) override;
  // A pick is made at once, so there is neither a pick to clear nor one to preview.
  void OnUnselect(int index) override {}
  void OnHover(int candidateIndex, int selectedAreaIndex, bool bOn) override {}

  // The engine's answers.
  Routine OnChoose(Ref<GameMessage> m);
  Routine DropSelectableCards(Ref<GameMessage> m);

  void CalcStat(int64_t atk, int64_t rcv, int64_t hlh);
  void UpdateMulliganCnt(const ExtraComponent& component);
  void EnableMulliganBtn(bool on);
  void UpdateLeaderCardView(const Handle<CardViewer>& card);

  const List<Ref<ExtraComponent>>& CandidateComponents() const { return candidateComponents_; }
  const List<Ref<CardInfoInBattle>>& candidateList() const { return candidateList_; }

 protected:
  void OnCreate() override;

 private:
  void GoToCandidate(int cardID, int index);
  void AddCardToDeck(int cardID, int deckIndex);
  Routine MoveIntoDeck(Handle<CardViewer> card, int deckIndex, float strength);
  Routine Closing();
  void ShowChange(const Handle<Count>& total, int64_t change);
  int CandidateIndexOf(int cardID) const;

  Ref<GameMaster> master;
  Handle<BattleBoard> gv;
  std::string battleMusic;
  List<Ref<ExtraComponent>> candidateComponents_;  // the rules still to offer; the first is on offer
  List<Ref<CardInfoInBattle>> candidateList_;      // the candidates on show, by slot
};
