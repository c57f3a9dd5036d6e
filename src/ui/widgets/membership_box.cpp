#include "ui/widgets/membership_box.h"

#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/player/user_info.h"
#include "platform/widgets/label.h"

void MembershipBox::Apply(const Ref<UserInfo>& player) {
  user = player;
  Refresh();
  StopRoutine("Tick");
  if (IsActiveInScene()) StartRoutine(Tick(), "Tick");
}

bool MembershipBox::IsRunning() const { return user && user->GetMembershipDate(type) > Util::GetServerTime(); }

void MembershipBox::OnEnable() {
  if (user) StartRoutine(Tick(), "Tick");
}

void MembershipBox::Refresh() {
  const bool running = IsRunning();
  timeLabel->SetActive(running);
  if (running)
    timeLabel->SetText(
        ClientUtil::GetRemainTimeStr(user->GetMembershipDate(type) - Util::GetServerTime(), false, true));
  if (activeRoot) activeRoot->SetActive(running);
  if (inactiveRoot) inactiveRoot->SetActive(!running);
}

Routine MembershipBox::Tick() {
  while (true) {
    Refresh();
    co_await RealSeconds(1);
  }
}
