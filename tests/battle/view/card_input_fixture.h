#pragma once

#include "battle/model/card_combination_info.h"
#include "battle/model/user_action.h"
#include "battle/model/user_buff.h"
#include "battle/rules/artifacts/passive_artifacts.h"
#include "battle/view/board_fixture.h"
#include "battle/view/widgets/card_control_center.h"
#include "platform/widgets/layouts.h"
#include "ui/framework/display/small_widgets.h"

// Takes the board's actions in place of the engine, so that the battle stays as it was.
class StandInHandler : public Component, public UserActionHandler {
 public:
  List<std::string> actions;

  void Action(const Ref<UserAction>& act) override {
    actions.Add(Format("{0} {1} {2}", act->Action, act->Param1, act->Param2));
  }
};

// Hears what a live match would send to the opponent.
class StandInListener : public Component, public TouchListener {
 public:
  List<std::string> heard;

  void OnPressStateChange(PressState state) override { heard.Add(Format("press {0}", static_cast<int>(state))); }
  void OnHoverStateChange(HoverState state) override { heard.Add(Format("hover {0}", static_cast<int>(state))); }
};

// The player's side of the board with the battle's field and hand on it, laid out as the battle screen does.
class CardInput : public BoardTest {
 protected:
  CardInput() {
    ccc = Place<CardControllCenter>("CardBoard", 0, 0);
    const Handle<Grid> row = ccc->GetNode()->FindDeep("handGrid")->Get<Grid>();
    for (int index = 0; index < state->hand.Count(); ++index) {
      const Handle<HandCardPlace> place = Resources::Spawn("Battle/HandPlace", row)->Get<HandCardPlace>();
      place->GetNode()->SetName(Format("HandPlace{0}", index));
      place->index = index;
      ccc->hands.Add(place);
    }
    row->GetNode()->SetLocalX(-40);  // where the battle screen puts a row of three
    row->Reposition();
    for (const Handle<CardPlace> place : Places()) place->Init(master, board.As<BattleBoard>());
    ccc->Init(board.As<BattleBoard>(), master, true);
    handler = board->Add<StandInHandler>();
    ccc->UserActionHandler = handler.As<UserActionHandler>();

    for (int index = 0; index < cards.Count(); ++index) {
      cards[index]->fieldIndex = index;
      cards[index]->SetCardInputable(false);
      ccc->SetFieldCard(index, cards[index]->GetNode(), true);
    }
    for (int index = 0; index < state->hand.Count(); ++index) {
      const auto card = Place<CardViewer>("Card", 0, -500);
      card->SetCib(master->GetBCB(state->hand[index]));
      card->Init();
      card->ImmidateFlip(true);
      card->fieldIndex = index;
      card->SetCardInputable(false);
      hand.Add(card);
      ccc->SetHandCard(index, card->GetNode(), state->hand.Count(), true);
      card->GetNode()->SetLocalScale(1);  // as the screen's move to the hand does
    }
    engine->StepFor(1.5f);                                   // the cards come to rest
    for (const auto card : cards) card->ImmidateFlip(true);  // as the screen's flips do once a card has come in
    for (const auto card : hand) card->ImmidateFlip(true);
    board->heard.Clear();
  }

  List<Handle<CardPlace>> Places() {
    List<Handle<CardPlace>> all;
    for (const auto place : ccc->fields) all.Add(place);
    for (const auto place : ccc->hands) all.Add(place);
    return all;
  }

  std::string Actions() { return Text::Join(std::exchange(handler->actions, {}), ", "); }
  bool Heard(const std::string& what) { return board->heard.Contains(what); }
  int Times(const std::string& what) {
    return board->heard.Count([&](const std::string& each) { return each == what; });
  }
  bool AnyCopyShown() {
    return Places().Any([](const Handle<CardPlace>& place) { return place->cursorCard->GetNode()->IsActive(); });
  }

  Handle<CardControllCenter> ccc;
  Handle<StandInHandler> handler;
  List<Handle<CardViewer>> hand;
};
