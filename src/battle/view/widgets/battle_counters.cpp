/*
 * Small displays for numbers and stages in a battle. The gas and turn counters replay their motion
 * when the number changes, the score runs up to its new value, and the deck counter polls its
 * parents every frame. The stage indicator picks its text at the moment it is enabled, so its
 * stage number, keys and engine must be set before it is shown.
 */
#include "battle/view/widgets/battle_counters.h"

#include "battle/view/widgets/card_viewer.h"
#include "battle/view/widgets/widget_support.h"
#include "ui/framework/motion/tweener_helpers.h"

namespace {

void ShowNumber(Label& label, ResetTweener& motion, int64_t number) {
  // The label's own text serves as the memory of the last number, so setting the same one again
  // causes no motion.
  if (label.GetText() == std::to_string(number)) return;
  label.SetText(std::to_string(number));
  motion.Reset();
}

}  // namespace

void GasDamageUI::SetDamage(int64_t dmg) {
  SetActive(true);
  ShowNumber(*turnCnt, *resetTweener, dmg);
}

void TurnLimitUI::SetCnt(int remain) {
  SetActive(true);
  ShowNumber(*turnCnt, *resetTweener, remain);
}

void TurnLimitUI::SetCntDesc(const std::string& key) { turnCntDesc->SetTextKey(key); }

void TurnLimitUI::SetRed() {
  turnBg->SetSprite("DungeonBar_11");
  turnCnt->color = turnCntDesc->color = ViewColor::kWorse;
}

void ScoreUI::SetScore(int64_t score) {
  tween.Cancel();
  // The new score is stored at once, so a call during the count starts from the previous target,
  // not from the number on screen.
  const int64_t from = std::exchange(prevScore, score);
  // Counted back from the end, which is then exact for any score.
  tween = Tween::Number(this, 1, 0, 0.5f, [this, from, score](float left) {
            // From 100 to 250, half way gives 250 - 150 * 0.5 = 175.
            text->SetText(Format("{0:#,##0}", score - ToInt64(static_cast<double>(score - from) * left)));
          }).Eased(Ease::OutQuad);
}

void StageIndicator::SetStageKeys(const std::string& stageKey, const std::string& finalStageKey,
                                  const std::string& bossStageKey) {
  if (!stageKey.empty()) StageKey = stageKey;
  if (!finalStageKey.empty()) FinalStageKey = finalStageKey;
  if (!bossStageKey.empty()) BossStageKey = bossStageKey;
}

void StageIndicator::OnEnable() {
  for (const Handle<Tweener> tweener : GetAll<Tweener>()) tweener->Replay();
  const Ref<DungeonInfo> dungeon = master ? master->battleStatus->DungeonInfo : nullptr;
  // The stage number starts at 0, so in a dungeon of 5 stages number 4 is the last. Without an
  // engine or dungeon the plain numbered text is used.
  if (dungeon && dungeon->Stages.Count() == stageNum + 1) {
    label->SetTextKey(dungeon->isBossDungeon ? BossStageKey : FinalStageKey);
  } else {
    label->SetText(ClientUtil::GetLocalStr(StageKey, false, stageNum + 1));
  }
}

void DeckCounter::OnCreate() {
  diff = 0;
  for (const Handle<Node>& root : rootTransform) {
    // Children that are not cards are remembered as an offset: with 3 of them and 11 cards, 14
    // children show as 11.
    for (const Handle<Node>& child : root->Children()) diff += child->Get<CardViewer>() ? 0 : 1;
  }
}

void DeckCounter::OnFrame() {
  int count = -diff;
  for (const Handle<Node>& root : rootTransform) count += root->ChildCount();
  if (count == lastCnt) return;
  lastCnt = count;
  text->SetText(ToText(count));
}
