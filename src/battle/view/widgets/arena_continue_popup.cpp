#include "battle/view/widgets/arena_continue_popup.h"

#include "battle/engine/game_master.h"
#include "battle/engine/in_game_popup_box.h"
#include "battle/model/battle_model.h"
#include "battle/model/user_action.h"
#include "battle/rules/monsters/monster_drop.h"
#include "battle/view/widgets/monster_skill_view.h"
#include "battle/view/widgets/user_info_viewer.h"
#include "data/master/general_reward.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/layouts.h"
#include "ui/framework/screen.h"
#include "ui/widgets/results/reward_bar.h"

namespace {

constexpr const char* kCoin = "ArenaContentCoin";
constexpr float kRowsInSight = 5.5f;  // of a list that scrolls

}  // namespace

List<ArenaContinuePopup::TakenRow> ArenaContinuePopup::Rows(const List<Ref<GeneralReward>>& taken,
                                                            const List<int>& stages) {
  List<TakenRow> rows;
  int coins = 0;
  for (int i = 0; i < taken.Count(); ++i) {
    const Ref<GeneralReward>& reward = taken[i];
    if (!reward) continue;
    if (reward->RewardType == kCoin) {
      coins += reward->RewardValue;
    } else {
      rows.Add({reward, stages.GetOr(i, -1)});
    }
  }
  if (coins > 0) rows.Add({New<GeneralReward>(kCoin, coins), -1});
  return rows;
}

List<int> ArenaContinuePopup::TakenAt(const List<Ref<GeneralReward>>& taken,
                                      const List<List<Ref<GeneralReward>>>& given) {
  List<List<bool>> used;
  for (const List<Ref<GeneralReward>>& stage : given) used.Add(List<bool>::Filled(stage.Count(), false));
  const auto same = [](const Ref<GeneralReward>& a, const Ref<GeneralReward>& b) {
    return a && b && a->RewardType == b->RewardType && a->RewardValue == b->RewardValue && a->Extra == b->Extra;
  };
  List<int> stages;
  int reached = 0;
  for (const Ref<GeneralReward>& reward : taken) {
    bool found = false;
    for (int s = reached; s < given.Count() && !found; ++s) {
      for (int k = 0; k < given[s].Count() && !found; ++k) {
        if (used[s][k] || !same(given[s][k], reward)) continue;
        used[s][k] = true;
        reached = s;
        found = true;
      }
    }
    stages.Add(reached);
  }
  return stages;
}

List<List<Ref<GeneralReward>>> ArenaContinuePopup::GivenBy(const Ref<BattleUser>& player, int stages) {
  List<List<Ref<GeneralReward>>> given;
  for (int stage = 0; stage < stages; ++stage) {
    List<Ref<GeneralReward>> gave;
    if (player && player->reservedRewards.GetOr(stage)) gave.Add(player->reservedRewards[stage]);
    if (player && player->coinRewards.GetOr(stage)) gave.Add(player->coinRewards[stage]);
    given.Add(gave);
  }
  return given;
}

bool ArenaContinuePopup::Scrolls(int rows, int perLine) { return perLine > 0 && (rows - 1) / perLine > 1; }

int ArenaContinuePopup::PerLine(const Handle<LayoutContainer>& grid) {
  if (const Handle<Grid> cells = grid.As<Grid>()) return cells->maxPerLine;
  if (const Handle<Table> table = grid.As<Table>()) return table->columns;
  return 0;
}

void ArenaContinuePopup::OnOpen(const Ref<GameMaster>& engine, const Handle<BattleBoard>& view,
                                const Ref<InGamePopupBox>& box) {
  master = engine;
  gv = view;
  InGamePopupView::OnOpen(engine, view, box);
  SetActive(true);
  Apply(box);
}

void ArenaContinuePopup::Apply(const Ref<InGamePopupBox>& box) {
  data = box ? box.As<IGPB_ArenaContinue>() : nullptr;
  InGamePopupView::Apply(box);
  for (const Handle<RewardBar>& row : rows_) {
    row->GetNode()->SetActive(false);  // gone from the list's layout now; destroyed at the frame's end
    Destroy(row->GetNode());
  }
  rows_.Clear();
  if (rowTemplate) rowTemplate->SetActive(false);
  List<Ref<GeneralReward>> taken;
  for (const Ref<DroppedItem>& item : master->battleStatus->takenItems) {
    if (item && item->Reward) taken.Add(item->Reward);
  }
  // What each stage cleared so far gave, to name each row by its stage as the stage counter numbers it, from one.
  const int cleared = data && data->data ? data->data->StageNum : 0;
  const Ref<BattleUser> player = master->User();
  const List<TakenRow> rows = Rows(taken, TakenAt(taken, GivenBy(player, cleared)));
  for (const TakenRow& entry : rows) {
    const Handle<RewardBar> original = rowTemplate ? rowTemplate : arenaStageReward;
    const Handle<Node> copy = Instantiate(original->GetNode(), rewardGrid->GetNode());
    copy->SetActive(true);
    copy->SetLocalPosition({});
    copy->SetLocalScale({1, 1, 1});
    const Handle<RewardBar> row = copy->Get<RewardBar>();
    row->ApplyReserved(entry.stage + 1, entry.reward->ToDictionary());
    // The coins of every stage together are no one stage's: their row is named by what they are.
    if (entry.stage < 0) row->SetName(entry.reward->GetName());
    rows_.Add(row);
  }
  rewardGrid->Reposition();
  const bool scrolls = Scrolls(rows.Count(), PerLine(rewardGrid));
  if (scrollView) {
    scrollView->SetEnabled(scrolls);
    FitList(rows.Count(), scrolls);
  }
  if (data && data->data && data->data->reward) {
    // Numbered from one, as the battle's own bar of the stage's reward is.
    arenaStageReward->ApplyReserved(data->data->StageNum + 1, data->data->reward->ToDictionary());
  }
  // Dragging over the offer scrolls the scouter's list of the skills of the monsters ahead.
  if (scouter) {
    const Handle<UserInfoViewer> status = gv ? gv->GetUserInfo() : Handle<UserInfoViewer>();
    scouter->target = status && status->monsterSkillView ? status->monsterSkillView->scrollView : Handle<Node>();
    scouter->SetEnabled(bool(scouter->target));  // without the list, the area would drag itself
  }
}

// The list is as high as its rows, so that no empty band parts it from the coming stage's reward, up to five and a
// half rows: a run's longest list of eight scrolls, and the half row says that more lie below.
void ArenaContinuePopup::FitList(int rows, bool scrolls) {
  scrollView->GetNode()->SetActive(rows > 0);
  if (rows == 0) return;
  const float extent = rewardGrid->Extent().y;
  const float row = extent / static_cast<float>(rows);  // a row with its share of the gaps
  scrollView->SetHeight(scrolls ? std::min(extent, row * kRowsInSight) : extent);
  scrollView->ResetPosition();
}

void ArenaContinuePopup::Answer(const std::string& action, int param1) {
  if (!gv || !data) return;
  gv->SendUserAction(New<UserAction>(action, param1, data->ID));
}

void ArenaContinuePopup::Yes() {
  if (master->Replaying) return;
  Answer("Go", 1);
}

void ArenaContinuePopup::No() {
  if (master->Replaying) return;
  const Handle<ArenaContinuePopup> self = this;
  ClientUtil::ShowYesNoPopupBox(ClientUtil::GetLocalStr("LABEL_STOP_CONFIRM"), this, [self] {
    if (self) self->ReallyNo();
  });
}

void ArenaContinuePopup::ReallyNo() { Answer("Stop", 0); }

void ArenaContinuePopup::StartScouter() { Send(EPopupMsg::ScouterCameraOn); }

void ArenaContinuePopup::EndScouter() { Send(EPopupMsg::ScouterCameraOff); }

void ArenaContinuePopup::OnDisable() {
  InGamePopupView::OnDisable();
  EndScouter();
}
