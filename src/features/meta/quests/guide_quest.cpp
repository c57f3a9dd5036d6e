/*
 * Fills the guide quest's toast and drives its slide-in panel. The panel runs on two named delayed
 * calls: opening schedules "close", and closing schedules "progressbar", which brings the button
 * back after the slide's duration. A claim goes to the server, and its outcome travels to the
 * father as popup messages.
 */
#include "features/meta/quests/guide_quest.h"

#include "data/master/master_quest.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/meta/quests/toast_count.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/label.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/screen.h"

void GuideQuestToast::Apply(const Ref<MasterQuest>& quest, int64_t oldValue, int64_t newValue, bool append) {
  desc->SetText(quest->GetDesc(quest->Desc));
  animating = true;
  RollToastCount(progressBar, progress, finishEff, oldValue, newValue, quest->Repeat, append,
                 BindWeak([this] { animating = false; }), "{0} / {1}");
}

void GuideQuestViewer::OnEnable() {
  // The exchange clears canShow on the first enable, so a later enable leaves the panel as it
  // stands unless the flag has been set again.
  if (!std::exchange(canShow, false)) return;
  Open();
}

void GuideQuestViewer::Open() {
  tweenPos->PlayForward();
  btnProgressbar->SetActive(false);
  // A close left over from an earlier opening would otherwise cut this one short.
  CancelCalls("close");
  After(showDuration, &GuideQuestViewer::Close).Named("close");
}

void GuideQuestViewer::Close() {
  tweenPos->PlayReverse();
  CancelCalls("progressbar");
  After(tweenPos->duration, &GuideQuestViewer::ShowBtnProgressbar).Named("progressbar");
}

void GuideQuestViewer::ShowBtnProgressbar() { btnProgressbar->SetActive(true); }

// The button's visibility doubles as the folded flag: shown means folded, so the panel opens.
void GuideQuestViewer::Toggle() { btnProgressbar->IsActive() ? Open() : Close(); }

void GuideQuestViewer::UserinfoUpdated(const Ref<UserInfo>& player) {
  user = player;
  GetNode()->SetActive(false);
}

void GuideQuestViewer::ClaimReward() {
  if (!user) return;
  const auto tell = [this](EPopupMsg msg, const List<Value>& param = {}) {
    if (father) father->OnMessage(father.Lock(), msg, param);
  };
  tell(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction("ClaimGuideQuestReward", {}, BindWeak([this, tell](const CloudResult& result) {
                            tell(EPopupMsg::WaitBoxOff);
                            // A refusal (a quest not finished yet) reaches the player as a failure does.
                            if (!result.Succeeded()) {
                              GetNode()->SetActive(false);
                              return tell(EPopupMsg::RequireToastMsg, {RefusalText(result)});
                            }
                            // A success without "Rewards" ends here: no popup opens and
                            // NewUserInfoReceived is not sent.
                            if (!result.reply.Contains("Rewards")) return;
                            StartRoutine(ClientUtil::ShowRewardPopup(father, result.reply["Rewards"].AsList()));
                            tell(EPopupMsg::NewUserInfoReceived);
                          }));
}
