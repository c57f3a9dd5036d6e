#pragma once

#include "battle/engine/in_game_popup_box.h"
#include "battle/model/user_action.h"
#include "battle/view/board_fixture.h"
#include "battle/view/widgets/in_game_popup_view.h"

// A board with one in-battle pop-up opened for a box of the engine, as the battle screen opens it.
class PopupTest : public BoardTest {
 protected:
  // Reserves the box, lets the engine open it and opens its view.
  template <class View>
  Handle<View> OpenBox(const Ref<InGamePopupBox>& box) {
    box->ID = state->GetNextID();
    state->reservedPopupBoxes.Add(box);
    const Ref<GameMessage> opened = Act(New<UserAction>("OnMyTurn"))->Find(MessageType::OpenPopup);
    EXPECT_TRUE(opened) << "the engine opens no box";
    shown = opened->Get<Ref<InGamePopupBox>>("PopupBox");
    const Handle<View> view = Resources::Spawn("InBattlePopup/" + shown->Type, board)->Get<View>();
    view->Open(hub.Get());
    view->OnOpen(master, board.As<BattleBoard>(), shown);
    Settle();
    return view;
  }

  // The engine's answer to an action, which the test then plays.
  Ref<GameMessage> Act(const Ref<UserAction>& act) {
    const Ref<GameMessage> answer = master->Action(act);
    Freeze();
    return answer;
  }
  // Hands the last action that the view sent to the engine.
  Ref<GameMessage> Answer() {
    EXPECT_FALSE(board->actions.Empty()) << "the view sent nothing";
    return Act(board->actions.RemoveAt(board->actions.Count() - 1));
  }

  // Plays the part of the tree that is addressed to the box, as the battle screen does, on a stepped clock.
  void Play(const Handle<InGamePopupView>& view, const Ref<GameMessage>& tree) {
    ASSERT_TRUE(tree) << "the engine refused";
    List<Ref<GameMessage>> mine;
    std::function<void(const Ref<GameMessage>&)> collect = [&](const Ref<GameMessage>& m) {
      if (m->ActorID == shown->ID && m->Type != MessageType::OpenPopup && m->Type != MessageType::ClosePopup) {
        mine.Add(m);
        return;
      }
      for (const Ref<GameMessage>& child : m->children) collect(child);
    };
    collect(tree);
    for (const Ref<GameMessage>& m : mine) {
      const RoutineHandle playing = view->StartRoutine(view->HandleMessage(m));
      for (int frame = 0; frame < 600 && playing.IsRunning(); ++frame) engine->StepFor(1 / 60.f);
      ASSERT_FALSE(playing.IsRunning()) << m->Describe();
    }
    Settle();
  }

  std::string Heard() { return Text::Join(std::exchange(board->heard, {}), ", "); }

  Ref<InGamePopupBox> shown;  // the clone that the view was opened with
};
