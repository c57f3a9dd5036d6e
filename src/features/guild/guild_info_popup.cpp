/*
 * Lets a member view the guild's details and edit its join type, notice and greeting, with
 * user->GuildInfo as the saved state that each edit is compared to. Edits live only in the inputs
 * and curReviewJoin until OnSave sends those that differ, and Init then fills everything again
 * from the saved state. The pop-ups for a single notice, greeting or name follow the same pattern
 * on a smaller scale: OnChange sets the button, OnSummit checks again and sends, and Answered
 * handles the reply.
 */
#include "features/guild/guild_info_popup.h"

#include "data/master/const_value.h"
#include "data/master/master_guild.h"
#include "data/master/master_table.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/guild/create_guild_popup.h"
#include "features/guild/guild_mark_popup.h"
#include "features/guild/guild_row.h"
#include "platform/scene/tween.h"
#include "ui/framework/screen.h"

namespace {

constexpr Color kEdited{0, 1, 0, 1};
constexpr Color kAsSaved{1, 1, 1, 1};

void Tint(const Handle<TextInput>& input, bool changed) {
  if (input->display) input->display->SetColor(changed ? kEdited : kAsSaved);
}

// The answer of a single-purpose pop-up: it closes on success and keeps what was typed otherwise.
CloudCallback Answered(ScenePopupController& popup) {
  return popup.Bind([&popup](const CloudResult& result) {
    // The wait box was raised by OnSummit before the call, so it is lowered first, whatever the
    // result.
    popup.SendToFather(EPopupMsg::WaitBoxOff);
    if (!result.Succeeded()) {
      return popup.SendToFather(EPopupMsg::RequireToastMsg, {RefusalText(result)});
    }
    popup.SendToFather(EPopupMsg::GuildInfoUpdated);
    popup.SendToFather(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr("TOAST_CHANGE_NICKNAME")});
    popup.Close();
  });
}

}  // namespace

// Parts that come to zero are left out: 3725 seconds give 1 hour, 2 minutes (62 less 60) and 5
// seconds, while 3600 give the hour alone. Hours are not split into days, so 90000 seconds read as
// 25 hours. Zero gives an empty text.
std::string GuildInfoPopup::WaitText(int seconds) {
  List<std::string> parts;
  if (seconds >= 3600) parts.Add(ClientUtil::GetLocalStr("CODE_HOUR", false, seconds / 3600));
  if (const int minutes = seconds / 60 - seconds / 3600 * 60; minutes > 0) {
    parts.Add(ClientUtil::GetLocalStr("TIME_M", false, minutes));
  }
  if (seconds % 60 > 0) parts.Add(ClientUtil::GetLocalStr("TIME_S", false, seconds % 60));
  return Text::Join(parts, " ");
}

// Runs again after a save as well, replacing whatever is in the inputs with the saved values.
void GuildInfoPopup::Init(const Ref<UserInfo>& player) {
  user = player;
  const Ref<GuildInfo>& guild = user->GuildInfo;
  curReviewJoin = guild->ReviewJoin;
  reviewJoinLabel->SetColor(kAsSaved);
  freeJoinLabel->SetColor(kAsSaved);
  ShowJoinType();
  notice->SetText(guild->Notice, false);
  desc->SetText(guild->Hello, false);
  Tint(notice, false);
  Tint(desc, false);
  // Also turns the save and revert buttons off, which fits as everything above has just been set
  // to the saved state.
  ApplyGuildInfo(guild);
  createDate->SetText(guild->createdAt.date.ToString("d"));  // the day of the device's own calendar
}

void GuildInfoPopup::ApplyGuildInfo(const Ref<GuildInfo>& guild) {
  guildInfoViewer->Apply(guild);
  level->SetText(ToText(guild->Level));
  const Ref<MasterGuild> row = guild->GetMasterData();
  // A level without a master row shows 0 as the experience needed.
  exp->SetText(Format("{0}/{1}", guild->Exp, row ? row->Exp : 0));
  btnSave->SetInteractable(false);
  btnRevert->SetInteractable(false);
}

void GuildInfoPopup::ShowJoinType() {
  reviewJoinCheck->SetActive(curReviewJoin);
  freeJoinCheck->SetActive(!curReviewJoin);
}

void GuildInfoPopup::ChangeReviewJoin() {
  curReviewJoin = true;
  ShowJoinType();
  // The label is coloured only while the choice differs from the saved one. If the guild is saved
  // as free to join, choosing review turns this label green, and going back to free leaves both
  // white.
  reviewJoinLabel->SetColor(curReviewJoin != user->GuildInfo->ReviewJoin ? kEdited : kAsSaved);
  freeJoinLabel->SetColor(kAsSaved);
  OnChangeChanged();
}

void GuildInfoPopup::ChangeFreeJoin() {
  curReviewJoin = false;
  ShowJoinType();
  freeJoinLabel->SetColor(curReviewJoin != user->GuildInfo->ReviewJoin ? kEdited : kAsSaved);
  reviewJoinLabel->SetColor(kAsSaved);
  OnChangeChanged();
}

void GuildInfoPopup::OnNoticeChanged() {
  // The text is compared as typed, without trimming, so a trailing space alone counts as a change.
  Tint(notice, notice->GetText() != user->GuildInfo->Notice);
  OnChangeChanged();
}

void GuildInfoPopup::OnHelloChanged() {
  Tint(desc, desc->GetText() != user->GuildInfo->Hello);
  OnChangeChanged();
}

// Compares all three values anew on every edit, so undoing a change by hand turns the buttons off
// again, unless another value still differs.
void GuildInfoPopup::OnChangeChanged() {
  const Ref<GuildInfo>& guild = user->GuildInfo;
  const bool changed =
      desc->GetText() != guild->Hello || notice->GetText() != guild->Notice || curReviewJoin != guild->ReviewJoin;
  btnSave->SetInteractable(changed);
  btnRevert->SetInteractable(changed);
}

// One wait box for all the calls; the pop-up is filled again once the last has answered.
void GuildInfoPopup::OnSave() {
  const Ref<GuildInfo>& guild = user->GuildInfo;
  // The calls are collected before any is sent, so their number is known when the first answer
  // arrives.
  List<std::pair<std::string, Dict>> calls;
  if (curReviewJoin != guild->ReviewJoin) calls.Add({"ChangeReviewJoin", {{"ReviewJoin", curReviewJoin}}});
  if (desc->GetText() != guild->Hello) calls.Add({"SetGuildHelloMsg", {{"HelloMsg", desc->GetText()}}});
  if (notice->GetText() != guild->Notice) {
    // A notice saved from here always asks for a push; SetGuildNoticePopup leaves that to its
    // check mark.
    calls.Add({"SetGuildNotice", {{"Notice", notice->GetText()}, {"SendPush", true}}});
  }
  // This must come before the wait box is raised: with no calls there would be no answer to lower
  // it.
  if (calls.Empty()) return;
  SendToFather(EPopupMsg::WaitBoxOn);
  // The counter is shared by all the callbacks and has to outlive this method, which returns
  // before the answers come.
  const auto answered = New<int>(0);
  const int count = calls.Count();
  for (const auto& [function, parameters] : calls) {
    user->CallCloudFunction(function, parameters, Bind([this, answered, count](const CloudResult& result) {
                              // Failures are counted too, or one refusal would leave the wait box
                              // up for good. With three calls, whichever answer comes third lowers
                              // it, and each refused call still shows its own toast.
                              if (++*answered == count) {
                                SendToFather(EPopupMsg::WaitBoxOff);
                                SendToFather(EPopupMsg::GuildInfoUpdated);
                                // The messages above go out even if the scene has closed, but the
                                // widgets are filled only while it is open.
                                if (!sceneClosed) Init(user);
                              }
                              if (!result.Succeeded()) SendToFather(EPopupMsg::RequireToastMsg, {RefusalText(result)});
                            }));
  }
}

void GuildInfoPopup::LeaveGuild() {
  // The question tells the player how long the wait before joining a guild is; a setting of 5400
  // seconds would read as 1 hour and 30 minutes.
  const std::string question =
      Format(ClientUtil::GetLocalStr("POPUP_LEAVE_GUILD"), WaitText(MasterTable::Const()->GuildJoinCooltimeSec));
  ClientUtil::ShowYesNoPopupBox(question, this, BindWeak(&GuildInfoPopup::Leave));
}

void GuildInfoPopup::Leave() {
  SendToFather(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction("LeaveGuild", {{"GuildID", user->GuildInfo->objectId}},
                          Bind([this](const CloudResult& result) {
                            // A refusal leaves the guild and this pop-up as they were.
                            if (!result.Succeeded()) {
                              SendToFather(EPopupMsg::WaitBoxOff);
                              return SendToFather(EPopupMsg::RequireToastMsg, {RefusalText(result)});
                            }
                            // Cleared before the messages go out, so whoever handles them already
                            // finds the player without a guild. The guild's ID was read for the
                            // call while it was still set.
                            user->GuildInfo = nullptr;
                            SendToFather(EPopupMsg::WaitBoxOff);
                            Close();
                            SendToFather(EPopupMsg::ExitGuildHome);
                            SendToFather(EPopupMsg::LeaveGuildRoom);
                            SendToFather(EPopupMsg::GuildChanged);
                          }));
}

void GuildInfoPopup::ShowGuildNoticePopup() {
  // The callback takes its own reference to the player, as it runs only after the scene has loaded
  // and doesn't rely on this pop-up's fields.
  ClientUtil::LoadScene<SetGuildNoticePopup>(
      "SetGuildNoticePopup", [player = user](auto popup) { popup->Init(player); }, this);
}

void GuildInfoPopup::ShowGuildHelloPopup() {
  ClientUtil::LoadScene<SetGuildHelloMsgPopup>(
      "SetGuildHelloMsgPopup", [player = user](auto popup) { popup->Init(player); }, this);
}

void GuildInfoPopup::ShowGuildNameChangePopup() {
  ClientUtil::LoadScene<GuildNameChangePopup>(
      "GuildNameChangePopup", [player = user](auto popup) { popup->Init(player); }, this);
}

void GuildInfoPopup::ShowGuildMarkPopup() {
  ClientUtil::LoadScene<GuildMarkPopup>("GuildMarkPopup", [player = user](auto popup) { popup->Init(player); }, this);
}

void GuildInfoPopup::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  GuildSubMenu::OnMessage(sender, msg, param);
  switch (msg) {
    // The pop-up only fades out under its sub-menu and is not closed, so it can fade back in with
    // its edits intact.
    case EPopupMsg::GuildInfoSubMenuOpened: Tween::Alpha(this, 0, 0.5f); break;
    case EPopupMsg::GuildInfoSubMenuClosed: Tween::Alpha(this, 1, 0.5f); break;
    case EPopupMsg::GuildInfoUpdated:
      // The guild may be null here, since Leave clears it.
      if (user && user->GuildInfo) ApplyGuildInfo(user->GuildInfo);
      break;
    default: break;
  }
}

void SetGuildNoticePopup::Init(const Ref<UserInfo>& player) {
  user = player;
  inputBox->SetText(user->GuildInfo->Notice, false);
  changeBtn->SetInteractable(false);
  // The push is off until the player ticks it, and OnSummit sends whatever the check shows at that
  // moment.
  check->SetActive(false);
}

void SetGuildNoticePopup::OnChange() {
  // Trimmed here just as in OnSummit, so the button and the sending agree: added spaces around the
  // saved notice don't count as a change.
  changeBtn->SetInteractable(Text::Trim(inputBox->GetText()) != user->GuildInfo->Notice);
}

void SetGuildNoticePopup::ToggleCheck() { check->SetActive(!check->IsActive()); }

void SetGuildNoticePopup::OnSummit() {
  const std::string text = Text::Trim(inputBox->GetText());
  if (text == user->GuildInfo->Notice) return;
  SendToFather(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction("SetGuildNotice", {{"Notice", text}, {"SendPush", check->IsActive()}}, Answered(*this));
}

void SetGuildHelloMsgPopup::Init(const Ref<UserInfo>& player) {
  user = player;
  inputBox->SetText(user->GuildInfo->Hello, false);
  changeBtn->SetInteractable(false);
}

void SetGuildHelloMsgPopup::OnChange() {
  changeBtn->SetInteractable(Text::Trim(inputBox->GetText()) != user->GuildInfo->Hello);
}

void SetGuildHelloMsgPopup::OnSummit() {
  const std::string text = Text::Trim(inputBox->GetText());
  // Only an unchanged text is stopped. An empty one is sent if a greeting was saved, which is how
  // a greeting is cleared.
  if (text == user->GuildInfo->Hello) return;
  SendToFather(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction("SetGuildHelloMsg", {{"HelloMsg", text}}, Answered(*this));
}

void GuildNameChangePopup::Init(const Ref<UserInfo>& player) {
  user = player;
  price->SetText(ToText(MasterTable::Const()->GuildNameChangePrice));
  // Sets the button from what the name input already holds, so it is right before the first edit.
  OnChange();
}

void GuildNameChangePopup::OnChange() {
  const std::string name = Text::Trim(nameInput->GetText());
  okBtn->SetInteractable(!name.empty() && name != user->GuildInfo->Name);
}

void GuildNameChangePopup::OnSummit() {
  const std::string name = Text::Trim(nameInput->GetText());
  // The button's state carries OnChange's verdict, and that is what stops the guild's current name
  // from being sent.
  if (name.empty() || !okBtn->IsInteractable()) return;
  // The check gets both the trimmed name and the text as typed, though only the trimmed one is
  // sent.
  if (!IsSendableGuildName(name, nameInput->GetText())) {
    return SendToFather(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr("TOAST_INVALID_NICKNAME")});
  }
  // Guild money equal to the price is enough. This test spares a call that can't be paid for; the
  // price is not part of the request.
  if (user->GuildInfo->Money < MasterTable::Const()->GuildNameChangePrice) {
    return ClientUtil::ShowPopupBox(ClientUtil::GetLocalStr("SHORTAGE_GUILDMONEY"), this);
  }
  SendToFather(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction("ChangeGuildName", {{"GuildID", user->GuildInfo->objectId}, {"GuildName", name}},
                          Answered(*this));
}
