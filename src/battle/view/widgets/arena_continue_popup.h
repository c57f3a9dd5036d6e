#pragma once

#include "battle/view/widgets/in_game_popup_view.h"

class DragObject;
class LayoutContainer;
class RewardBar;
class ScrollView;
struct BattleUser;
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

  // A row of what was taken, and the stage (from 0) that gave it; -1 for the coins of every stage added up.
  struct TakenRow {
    Ref<GeneralReward> reward;
    int stage = -1;
  };
  // What was taken so far: a row for each reward in the order taken, but the arena's coins, which add up into one
  // last row. `stages` holds the stage of each taken reward (TakenAt).
  static List<TakenRow> Rows(const List<Ref<GeneralReward>>& taken, const List<int>& stages);
  // The stage (from 0) at which each reward was taken. Each cleared stage gives what `given` lists for it (its
  // reserved reward, then its arena coins), in stage order; a reward that no stage gives, a monster's drop, was taken
  // at the stage reached so far. A reward's place in the list is no stage's number: a stage gives one or two.
  static List<int> TakenAt(const List<Ref<GeneralReward>>& taken, const List<List<Ref<GeneralReward>>>& given);
  // What each of the first `stages` stages gives the player: its reserved reward, then its arena coins.
  static List<List<Ref<GeneralReward>>> GivenBy(const Ref<BattleUser>& player, int stages);
  // Whether rows in lines of `perLine` need scrolling: more than two lines.
  static bool Scrolls(int rows, int perLine);
  // The rows that one line of the grid holds: a column's one, a table's columns, a grid's cells.
  static int PerLine(const Handle<LayoutContainer>& grid);

 protected:
  void OnDisable() override;

 private:
  void Answer(const std::string& action, int param1);
  void FitList(int rows, bool scrolls);
  List<Handle<RewardBar>> rows_;
};
