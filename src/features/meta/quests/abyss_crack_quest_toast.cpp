/*
 * Writes the two text lines and hands the count to RollToastCount; animating goes up before that
 * call, so a callback that ran at once would still leave it false.
 */
#include "features/meta/quests/abyss_crack_quest_toast.h"

#include "data/master/master_abyss_crack.h"
#include "data/master/record_helpers.h"
#include "features/meta/quests/toast_count.h"
#include "platform/widgets/label.h"

void AbyssCrackQuestToast::Apply(const Ref<MasterAbyssCrackQuest>& info, int64_t oldVal, int64_t newVal, bool append) {
  prefix->SetText(ClientUtil::GetLocalStr(info->DescPrefix));
  desc->SetText(info->GetDesc(info->Desc));  // the prefix has its own line
  animating = true;
  RollToastCount(progressBar, progress, finishEff, oldVal, newVal, info->Repeat, append,
                 BindWeak([this] { animating = false; }));
}
