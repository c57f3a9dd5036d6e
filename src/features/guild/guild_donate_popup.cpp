/*
 * Shows the guild's donation options as rows and sends the chosen one to the server. The popup
 * fills the rows and then hands each the player, since Apply draws the option alone and
 * UpdateUserInfo decides whether it is used up. OnDonate checks the price and asks about cash
 * before Donate makes the call; a success runs UpdateUserInfo again, which locks a used row and
 * starts its countdown.
 */
#include "features/guild/guild_donate_popup.h"

#include "core/bit_set.h"
#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/master/master_guild.h"
#include "data/master/master_table.h"
#include "data/master/reward_text.h"
#include "data/player/guild_info.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "platform/scene/engine.h"
#include "ui/framework/screen.h"

void UIListItemGuildDonate::Apply(const Ref<GuildDonate>& option) {
  UIListItem::Apply(option);
  // What the option gives, each amount after the name of what it pays.
  const auto named = [](const std::string& kind, int amount) {
    return Format("{0} {1}", ClientUtil::GetRewardName(kind, 0), amount);
  };
  guildMoney->SetText(named("GuildMoney", option->GuildMoney));
  guildPoint->SetText(named("GuildPoint", option->GuildPoint));
  const bool gold = option->CurrencyType == "Gold";
  goldBtn->SetActive(gold);
  cashBtn->SetActive(!gold);
  (gold ? goldPrice : cashPrice)->SetText(ToText(option->CurrencyValue));
}

// The history of the day is the server's; a donation of an earlier day leaves every option free again.
bool UIListItemGuildDonate::UsedToday(const UserInfo& player, int optionID, DateTime now) {
  if (!player.GuildInfo) return false;
  const Ref<GuildUser> own = player.GuildInfo->GetGuildUser(player.objectId);
  if (!own) return false;
  // A member who has not donated yet has the default LastDonate, and the time the record was
  // created is taken instead.
  const DateTime last = (own->LastDonate != ServerDateTime() ? own->LastDonate : own->createdAt).ToServerTime();
  // Both tests are needed, as the history may still hold yesterday's IDs. A donation at 23:50 is
  // earlier than the day's start of 00:00 when asked at 00:10, so the option is free.
  return last >= now.Date() && Util::ConvertBitArray(own->TodayDonateHistory).Contains(optionID);
}

void UIListItemGuildDonate::UpdateUserInfo(const Ref<UserInfo>& player) {
  user = player;
  const bool used = UsedToday(*user, data->ID, Util::GetServerTime());
  cooltimeRoot->SetActive(used);
  SetUsable(!used);
  // The row is updated again after a donation, so an old countdown goes first; otherwise two could
  // write the same timer.
  StopRoutine("Countdown");
  if (used) StartRoutine(Countdown(), "Countdown");
}

void UIListItemGuildDonate::SetUsable(bool usable) {
  goldBtn->SetInteractable(usable);
  cashBtn->SetInteractable(usable);
}

Routine UIListItemGuildDonate::Countdown() {
  // Taken once, before the loop: at 22:30 it leaves an hour and a half. Taken anew on each turn it
  // would jump a day ahead at midnight, and the loop would not end.
  const DateTime nextDay = Util::GetServerTime().Date().AddDays(1);
  while (true) {
    const TimeSpan left = nextDay - Util::GetServerTime();
    if (left <= TimeSpan()) break;
    timer->SetText(ClientUtil::GetRemainTimeStr(left));
    co_await Seconds(1);
  }
  cooltimeRoot->SetActive(false);
  (data->CurrencyType == "Gold" ? goldBtn : cashBtn)->SetActive(true);
  SetUsable(true);
}

void UIListItemGuildDonate::OnDonate() {
  if (!user->OnUsing(data->CurrencyType, data->CurrencyValue, {.listener = donatePopup.Lock()})) return;
  if (data->CurrencyType != "Cash") return Donate();
  ClientUtil::ShowYesNoPopupBox(ClientUtil::GetLocalStr("ASK_DONATE_CASH", false, data->CurrencyValue),
                                donatePopup.Lock(), BindWeak([this] { Donate(); }));
}

void UIListItemGuildDonate::Donate() {
  const Handle<ScenePopupController> screen = donatePopup;
  SetUsable(false);
  screen->Send(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction("DonateGuildPoint", {{"GuildID", user->GuildInfo->objectId}, {"ID", data->ID}},
                          BindWeak([this, screen](const CloudResult& result) {
                            if (!screen) return;
                            screen->Send(EPopupMsg::WaitBoxOff);
                            // Given back before the result is read, so that a refused donation can
                            // be tried again. After a success UpdateUserInfo locks the row if the
                            // option is used.
                            SetUsable(true);
                            if (!result.Succeeded()) {
                              return screen->Send(EPopupMsg::RequireToastMsg, {RefusalText(result)});
                            }
                            // Started on the engine's host, so the rewards' routine is not tied to
                            // this row.
                            Engine::Current().Host().StartRoutine(ClientUtil::ShowRewardPopup(
                                screen.Lock(), result.reply.GetOr("Rewards", List<Value>()).AsList()));
                            screen->Send(EPopupMsg::GuildInfoUpdated);
                            screen->Send(EPopupMsg::NewUserInfoReceived);
                            UpdateUserInfo(user);
                          }));
}

void DonateGuildPointPopup::Init(const Ref<UserInfo>& player) {
  donateList->Apply(MasterTable::Instance().GuildDonate, player, this);
  for (const Handle<UIListItemGuildDonate>& row : donateList->GetAllItems<UIListItemGuildDonate>()) {
    row->UpdateUserInfo(player);
  }
}
