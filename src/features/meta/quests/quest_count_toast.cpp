/*
 * Fills a quest's toast with its heading and text, and hands the count to RollToastCount, whose
 * callback ends the animating state.
 */
#include "features/meta/quests/quest_count_toast.h"

#include "core/local_text.h"
#include "data/master/master_quest.h"
#include "features/meta/quests/toast_count.h"
#include "platform/widgets/label.h"

void QuestCountToast::Apply(const Ref<MasterQuest>& quest, int64_t oldVal, int64_t newVal, bool append) {
  prefix->SetText(ClientUtil::GetLocalStr(quest->DescPrefix));
  desc->SetText(quest->GetDesc(quest->Desc));  // the prefix has its own line
  // Set before the roll, so a callback run at once would still leave it false.
  animating = true;
  RollToastCount(progressBar, progress, finishEff, oldVal, newVal, quest->Repeat, append,
                 BindWeak([this] { animating = false; }));
}
