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

}  // namespace

List<Ref<GeneralReward>> ArenaContinuePopup::Rows(const List<Ref<GeneralReward>>& taken) {
  List<Ref<GeneralReward>> rows;
  int coins = 0;
  for (const Ref<GeneralReward>& reward : taken) {
    if (!reward) continue;
    if (reward->RewardType == kCoin) {
      coins += reward->RewardValue;
    } else {
      rows.Add(reward);
    }
  }
  if (coins > 0) rows.Add(New<GeneralReward>(kCoin, coins));
  return rows;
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
  for (const Handle<RewardBar>& row : rows_) Destroy(row->GetNode());
  rows_.Clear();
  if (rowTemplate) rowTemplate->SetActive(false);
  List<Ref<GeneralReward>> taken;
  for (const Ref<DroppedItem>& item : master->battleStatus->takenItems) {
    if (item && item->Reward) taken.Add(item->Reward);
  }
  const List<Ref<GeneralReward>> rows = Rows(taken);
  for (int index = 0; index < rows.Count(); ++index) {
    const Handle<RewardBar> original = rowTemplate ? rowTemplate : arenaStageReward;
    const Handle<Node> copy = Instantiate(original->GetNode(), rewardGrid->GetNode());
    copy->SetActive(true);
    copy->SetLocalPosition({});
    copy->SetLocalScale({1, 1, 1});
    const Handle<RewardBar> row = copy->Get<RewardBar>();
    row->ApplyReserved(0, rows[index]->ToDictionary());
    row->SetName(rows[index]->GetName());
    rows_.Add(row);
  }
  rewardGrid->Reposition();
  if (scrollView) scrollView->SetEnabled(Scrolls(rows.Count(), PerLine(rewardGrid)));
  if (data && data->data && data->data->reward) {
    // Numbered from one, as the battle's own bar of the stage's reward is.
    arenaStageReward->ApplyReserved(data->data->StageNum + 1, data->data->reward->ToDictionary());
  }
  // The stage gives its arena coins besides: the battle's bar shows them beside its reward, and so does the offer.
  if (arenaCoinReward) {
    const int stage = data && data->data ? data->data->StageNum : -1;
    const Ref<BattleUser> player = master->User();
    const bool coins = player && stage >= 0 && stage < player->coinRewards.Count() && player->coinRewards[stage];
    arenaCoinReward->SetActive(coins);
    if (coins) arenaCoinReward->ApplyReserved(stage + 1, player->coinRewards[stage]->ToDictionary());
  }
  // Dragging over the offer scrolls the scouter's list of the skills of the monsters ahead.
  if (scouter) {
    const Handle<UserInfoViewer> status = gv ? gv->GetUserInfo() : Handle<UserInfoViewer>();
    scouter->target = status && status->monsterSkillView ? status->monsterSkillView->scrollView : Handle<Node>();
    scouter->SetEnabled(bool(scouter->target));  // without the list, the area would drag itself
  }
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
