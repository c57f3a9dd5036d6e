#pragma once

#include "battle/view/widgets/in_game_popup_view.h"

class DragObject;
class LayoutContainer;
class RewardBar;
class ScrollView;
struct GeneralReward;
struct IGPB_ArenaContinue;

// "ArenaContinuePopup": before an arena stage, what the run has taken so far and what the coming stage would add, and
// the choice to fight on or to stop and keep it all. A replay answers from its record.
class ArenaContinuePopup : public InGamePopupView {
 public:
  Handle<RewardBar> arenaStageReward;  // the coming stage's reward
  Handle<RewardBar> rowTemplate;       // [optional] a row of the list, inside the grid; else a copy of the above
  Handle<LayoutContainer> rewardGrid;
  Handle<ScrollView> scrollView;
  Handle<DragObject> scouter;  // [optional] drags the scouter's list of the monsters' skills
  Ref<GameMaster> master;
  Handle<BattleBoard> gv;
  Ref<IGPB_ArenaContinue> data;

  void OnOpen(const Ref<GameMaster>& engine, const Handle<BattleBoard>& view, const Ref<InGamePopupBox>& box) override;
  void Apply(const Ref<InGamePopupBox>& box) override;
  void Yes();
  void No();
  void ReallyNo();
  void StartScouter();
  void EndScouter();

  // A row of what was taken, labelled by its place among the rewards taken.
  struct Row {
    int index = 0;
    Ref<GeneralReward> reward;
  };
  // Each reward but the arena's coins at its own place, then one row of all the coins, placed after the last reward,
  // when there are any.
  static List<Row> Rows(const List<Ref<GeneralReward>>& taken);
  // Whether rows in lines of `perLine` need scrolling: more than two lines.
  static bool Scrolls(int rows, int perLine);
  // The rows that one line of the grid holds: a column's one, a table's columns, a grid's cells.
  static int PerLine(const Handle<LayoutContainer>& grid);

 protected:
  void OnDisable() override;

 private:
  void Answer(const std::string& action, int param1);
  List<Handle<RewardBar>> rows_;
};
