/*
 * Plays a player's experience gain on a result screen and, when the level rose, celebrates it in a
 * popup. UserNameExpBar keeps a copy of the player from before the rewards; its coroutine measures
 * the gain against that copy, moves the gauge, then loads UserLevelupPopup and waits. The popup
 * lists the statistics that grew and, on closing, asks for a guide or a package through the bar.
 * The bar counts the popups reported to it and waits until none is left. Its Init has to run
 * before ShowUserExpGauge.
 */
#include "ui/widgets/results/user_level_up.h"

#include "data/master/master_records.h"
#include "data/player/noti_data.h"
#include "data/player/user_info.h"
#include "ui/framework/counters/count.h"
#include "ui/widgets/guide_popup.h"
#include "ui/widgets/optional_widgets.h"

namespace {

Ref<MasterUserLevel> LevelRow(int level) {
  return FindRow(MasterTable::Instance().MasterUserLevel,
                 [level](const MasterUserLevel& row) { return row.level() == level; });
}

// One slot comes with each full `levelsPerSlot` levels: at 5, level 17 adds 17 / 5 = 3. A setting
// of 0 adds none and skips the division.
int FriendLimit(int level, int extraSlots) {
  const auto constants = MasterTable::Const();
  const int levelsPerSlot = constants->IncMaxFriendCountLevel;
  return constants->BaseMaxFriendCount + (levelsPerSlot > 0 ? level / levelsPerSlot : 0) + extraSlots;
}

// Sums the rest of the old level, the whole of each level passed on the way and the progress in
// the new one. From 80 of 100 at level 3 to 30 at level 5, with 150 for level 4: 30 - 80 + 100 +
// 150 = 200.
int64_t ExpGained(const UserInfo& before, const UserInfo& after) {
  int64_t gain = after.CurrentExp - before.CurrentExp;
  if (before.Level < after.Level) gain += before.GetMaxExp();
  for (int level = before.Level + 1; level < after.Level; ++level) gain += LevelRow(level)->Exp;
  return gain;
}

}  // namespace

void ChangedUserStat::Apply(const std::string& titleKey, int oldValue, int newValue) {
  title->SetTextKey(titleKey);
  oldValueLabel->SetText(ToText(oldValue));
  newValueLabel->SetText(ToText(newValue));
}

void UserLevelupPopup::OnFirstFrame() {
  After(1, [this] { enableClose = true; });
}

void UserLevelupPopup::Init(const Ref<UserInfo>& before, const Ref<UserInfo>& after) {
  user = after;
  SetActive(true);
  level->SetText(ToText(user->Level));
  stamina->SetText(Format("+{0}", LevelRow(user->Level)->ChargeStamina));
  userStats = {New<UserStat>("LABEL_MAX_STAMINA", before->GetMaxStamina(), user->GetMaxStamina()),
               New<UserStat>("LABEL_MAX_COST", before->GetTotalCost(), user->GetTotalCost())};
  // Both limits use the new extra slots, so that only growth caused by the level itself makes a
  // line.
  const int friendsBefore = FriendLimit(before->Level, user->ExtraFriendSlot);
  const int friendsAfter = FriendLimit(user->Level, user->ExtraFriendSlot);
  if (friendsBefore < friendsAfter) userStats.Add(New<UserStat>("LABEL_MAX_FRIEND_CNT", friendsBefore, friendsAfter));
  for (const Ref<UserStat>& stat : userStats) {
    if (stat->prev >= stat->curr) continue;
    const Handle<ChangedUserStat> line = Instantiate(changedStat, statGrid);
    // A copy starts from the grid's own origin, whatever the template's place, turn or size.
    const Handle<Node> node = line->GetNode();
    node->SetLocalPosition({0, 0, 0});
    node->SetLocalRotation({});
    node->SetLocalScale(1);
    line->SetActive(true);
    line->Apply(stat->title, stat->prev, stat->curr);
  }
  staminaFull->MoveToLast();
  // The arranged children share a height of 120, with 30 as the floor: two get 60 each, three get
  // 40, four or more get 30.
  statGrid->cellHeight = std::max(30.f, 120.f / static_cast<float>(statGrid->ArrangedChildren().Count()));
  statGrid->Reposition();
  skillGrid->Reposition();
}

void UserLevelupPopup::ReqClose() {
  if (enableClose) Close();
}

// First the guide to new content, if there is one, and then the level's package.
void UserLevelupPopup::ShowWhatTheLevelOpens() const {
  // Holds copies of the listener and the level instead of `this`, because a guide calls it when it
  // closes, which may be after this popup has gone.
  const Callback offerPackage = [listener = father, reached = user->Level] {
    listener->OnMessage(nullptr, EPopupMsg::ShowConditionalPackagePopup, {"UserLevel", reached, listener.As<Object>()});
  };
  // Only an exact level matches: a jump from 4 to 6 finds content of level 6, not of 5.
  const auto opened = MasterTable::Instance().OpenCondition.Find([this](const Ref<OpenCondition>& content) {
    return content->ReqLevel == user->Level && !content->Guide.empty() && user->CheckOpen(content);
  });
  if (!opened) return offerPackage();
  const auto fill = [opened, offerPackage, player = user](Handle<GuidePopup> guide) {
    guide->Init(opened->Guide, player, nullptr);
    guide->onClose = offerPackage;
  };
  ClientUtil::LoadScene<GuidePopup>("GuidePopup", fill, father);
}

void UserLevelupPopup::Close() {
  if (father && user) {
    SendToFather(EPopupMsg::NewUserInfoReceived);
    ShowWhatTheLevelOpens();
  }
  ScenePopupController::Close();
}

void UserNameExpBar::Init(const Ref<UserInfo>& user, const Handle<ScenePopupController>& screen) {
  owner = screen;
  // A copy, so that later changes to the player's object leave the starting point of the gain
  // alone.
  lastUser = Clone(user);
  ShowName(*user);
  expBar->Init();
  expBar->SetGauge(user->CurrentExp, static_cast<double>(user->GetMaxExp()), true);
}

void UserNameExpBar::ShowName(const UserInfo& user) {
  userNameLv->SetText(ClientUtil::GetLocalStr("CODE_LV", false, user.Level) + "   " + user.GetNickname());
}

Routine UserNameExpBar::ShowUserExpGauge(Ref<UserInfo> user) {
  co_await Seconds(0.25f);
  const int64_t gain = ExpGained(*lastUser, *user);
  if (gain < 1) co_return;
  expUp->SetText(Format("+{0}", gain));
  expUp->SetActive(true);
  co_await Seconds(0.25f);

  // A gauge refuses a maximum of 0, and would keep whoever waits for it waiting.
  const bool levelRose = lastUser->Level < user->Level;
  const auto oldMax = static_cast<double>(lastUser->GetMaxExp());
  const auto newMax = static_cast<double>(user->GetMaxExp());
  // The bar runs to its end once, however many levels were gained, and then starts again from 0 on
  // the new maximum.
  if (levelRose) {
    if (oldMax > 0) expBar->SetGauge(oldMax, oldMax);
    while (oldMax > 0 && expBar->mValue < 1) co_await NextFrame();
    co_await Seconds(0.3f);
    ShowName(*user);
    if (newMax > 0) expBar->SetGauge(0, newMax, true);
    co_await Seconds(0.02f);
  }
  if (newMax > 0) expBar->SetGauge(user->CurrentExp, newMax);
  // Waits until the moving bar is within one point of its target: for 50 of 200, once `mValue`
  // passes 0.245. Experience above the maximum is awaited only up to a full bar, and a maximum of
  // 0 ends the loop at once.
  while (std::ceil(expBar->mValue * newMax) < std::min<double>(user->CurrentExp, newMax)) {
    SoundManager::Instance()->PlaySfx(expSound);
    co_await Seconds(0.05f);
  }
  co_await Seconds(0.15f);
  if (levelRose) co_await ShowLevelUp(user);
  while (expUp->IsActive()) co_await NextFrame();
}

Routine UserNameExpBar::ShowLevelUp(Ref<UserInfo> user) {
  const auto fill = [before = lastUser, user](Handle<UserLevelupPopup> popup) { popup->Init(before, user); };
  co_await ClientUtil::LoadSceneAndWait<UserLevelupPopup>("UserLevelUpPopup", fill, this);
  while (popupCount >= 1) co_await Frames(3);
  co_await Seconds(0.15f);
}

// Hiding the label is what releases the last wait of ShowUserExpGauge.
void UserNameExpBar::ExpUpFinish() { expUp->SetActive(false); }

void UserNameExpBar::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  if (owner) owner->OnMessage(sender, msg, param);
  if (msg == EPopupMsg::Opened) ++popupCount;
  if (msg == EPopupMsg::Closed) --popupCount;
}
