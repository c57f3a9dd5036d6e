#include "features/meta/events/snowman_entry.h"

#include "battle/model/card_info.h"
#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/client/outside/ad_manager.h"
#include "data/master/const_value.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/user_info.h"
#include "platform/widgets/label.h"
#include "ui/framework/app_services.h"
#include "ui/framework/screen.h"

namespace {

constexpr const char* kSnowman = "Snowman";

const ConstValue& Tunables() { return *MasterTable::Const(); }

}  // namespace

Ref<UserInfo> EnterSnowmanPopup::Player() const { return AppServices::CurrentUser(); }

int EnterSnowmanPopup::GetEnterPrice(int used) {
  const ConstValue& tune = Tunables();
  const int paid = std::max(used - tune.SnowmanFreeEnterCount - tune.SnowmanAdEnterCount, 0);
  return tune.SnowmanEnterPriceBase + paid * tune.SnowmanEnterPriceInc;
}

List<Ref<MasterCard>> EnterSnowmanPopup::GetNeedSnowmanCard(const UserInfo& user) {
  const auto snowmen = MasterTable::Instance().MasterCard.Where(
      [](const Ref<MasterCard>& card) { return card && card->Type == kSnowman; });
  const auto owned = snowmen.Where([&](const Ref<MasterCard>& card) {
    return user.allCards.Any([&](const Ref<CardInfo>& mine) { return mine->MasterCardID == card->ID; });
  });
  if (!owned.Empty()) return owned;
  return snowmen.Where([](const Ref<MasterCard>& card) { return card->Enabled; });
}

void EnterSnowmanPopup::Refresh() {
  const Ref<UserInfo> user = Player();
  if (!user) return;
  const DateTime now = Util::GetServerTime();
  const TimeSpan toReset = now.Date().AddDays(1) - now;
  if (resetTime && toReset.ticks > 0) {
    resetTime->SetText(FormatLocal("POPUP_ARENA_RESET_TIME", Format("{0:D2}:{1:D2}:{2:D2}", toReset.Hours(),
                                                                    toReset.Minutes(), toReset.Seconds())));
  }
  const ConstValue& tune = Tunables();
  const int free = tune.SnowmanFreeEnterCount;
  const int ads = tune.SnowmanAdEnterCount;
  if (initTimer) {
    std::string text = FormatLocal("SNOWMAN_ENTER_TIMER_DESC", free);
    if (now < user->SnowmanEnterInitDate) {
      text += "\n" + FormatLocal("SNOWMAN_ENTER_TIMER", ClientUtil::GetRemainTimeStr(user->SnowmanEnterInitDate - now));
    }
    initTimer->SetText(text);
  }
  const int used = user->GetSnowmanEnterCount();
  if (freeEnterCount) freeEnterCount->SetText(Format("( {0} / {1} )", free - used, free));
  if (adEnterCount) adEnterCount->SetText(Format("( {0} / {1} )", free + ads - used, ads));
  if (cashEnterPrice) cashEnterPrice->SetText(std::to_string(GetEnterPrice(used)));
  if (freeEnter) freeEnter->SetActive(used < free);
  const bool byAd = used >= free && used < free + ads;
  if (adEnter) adEnter->SetActive(byAd);
  if (adImg) adImg->SetActive(byAd && !user->IsDoubleMember());
  if (membershipImg) membershipImg->SetActive(byAd && user->IsDoubleMember());
  if (cashEnter) cashEnter->SetActive(used >= free + ads);
}

Routine EnterSnowmanPopup::UpdateByTimer() {
  while (true) {
    Refresh();
    co_await Seconds(1);
  }
}

bool EnterSnowmanPopup::PassesRequirement() {
  const Ref<UserInfo> user = Player();
  if (GetUsingSnowmanCard().Count() >= GetNeedSnowmanCard(*user).Count()) return true;
  ClientUtil::ShowPopupBox(GetLocalStr("SNOWMAN_REQUIRED"), GetNode()->GetInParents<ScenePopupController>());
  return false;
}

void EnterSnowmanPopup::OnChocoEnter() { StartSnowManEventDungeon(); }

void EnterSnowmanPopup::OnChocoEnterAd() { StartSnowManEventDungeonWithAd(); }

// The checks come first; starting the dungeon itself is the snowman event's own screen's.
void EnterSnowmanPopup::StartSnowManEventDungeon() {
  const Ref<UserInfo> user = Player();
  if (!user || !PassesRequirement()) return;
  const int used = user->GetSnowmanEnterCount();
  if (used >= Tunables().SnowmanFreeEnterCount) {
    user->OnUsing("Cash", GetEnterPrice(used),
                  {.listener = Ref<Object>(GetNode()->GetInParents<ScenePopupController>().Lock())});
  }
}

void EnterSnowmanPopup::StartSnowManEventDungeonWithAd() {
  const Ref<UserInfo> user = Player();
  if (!user || !PassesRequirement() || user->IsDoubleMember()) return;
  AdManager::Instance().ShowAd("EnterSnowman", [] {});
}

void EnterSnowmanPopup::ShowMonsterCards() {
  ClientUtil::LoadScene<ScenePopupController>("RelativeCardPopup", {}, GetNode()->GetInParents<ScenePopupController>());
}
