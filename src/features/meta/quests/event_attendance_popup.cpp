/*
 * Shows an event's attendance calendar and lets the player take each day's gift. Init keeps the
 * player, the record and its event, fits in the wide cell, then has UpdateUI fill the cells and
 * starts the countdown. A cell's ReqReward passes its day to the board, which asks the server,
 * picks up the fresh record and draws the cells again. Days are counted from 0 throughout, except
 * in the label the player reads.
 */
#include "features/meta/quests/event_attendance_popup.h"

#include "core/local_text.h"
#include "core/math_util.h"
#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/master/master_attendance.h"
#include "data/player/event_records.h"
#include "data/player/player_host.h"
#include "data/player/user_info.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/rewards/record_pictures.h"
#include "ui/framework/ui_infos.h"
#include "ui/widgets/cards/card_illustration.h"

using ClientUtil::GetLocalStr;

// ---- one day ----

void EventAttendanceReward::Apply(const Ref<EventAttendanceInfo>& record, const Ref<AttendanceReward>& reward,
                                  int dayIndex) {
  // Kept before ShowPicture runs, which reads it, as does OnEnable when the cell is shown again.
  data = reward;
  day = dayIndex;
  dayLabel->SetText(GetLocalStr("CODE_DAY", false, dayIndex + 1));
  // A day without listed rewards falls back on the localized name of the entry itself.
  rewardName->SetText(reward->Rewards.Empty() ? GetLocalStr(reward->Name) : reward->GetName());
  rewardDesc->SetText(GetLocalStr(reward->Desc));
  ShowPicture();
  img_texture->GetNode()->SetLocalPosition(
      {reward->ImgPosX, reward->ImgPosY, img_texture->GetNode()->LocalPosition().z});
  if (img_sprite) {
    // The sprite stands in when there is an image name but the texture widget holds no texture, so
    // this test must come after ShowPicture.
    img_sprite->SetActive(!reward->Img.empty() && !img_texture->GetTexture());
    if (img_sprite->IsActive()) img_sprite->SetSprite(reward->Img);
  }
  // RewardedDays holds day indexes while AttendanceCnt is a number of days, hence the + 1. With a
  // count of 3 and days 0 and 1 taken, day 2 can be taken (3 >= 3) and day 3 is still to come (3 <
  // 4). An untaken day to come lights up only if its data asks for it.
  const bool taken = record->RewardedDays.Contains(dayIndex);
  const bool reached = record->AttendanceCnt >= dayIndex + 1;
  received->SetActive(taken);
  canTake->SetActive(reached && !taken);
  highlight->SetActive(!taken && (reached || reward->Highlight));
  // Zero keeps the size set in the scene; a size of 20 gives a font of 20 in a label 24 high.
  if (reward->DescSize > 0) {
    rewardDesc->fontSize = static_cast<float>(reward->DescSize);
    rewardDesc->SetHeight(static_cast<float>(reward->DescSize + 4));
  }
  // Text that names no alignment leaves both labels as they are.
  if (const auto alignment = TryParseEnum<TextAlignment>(reward->TextAlign)) {
    rewardDesc->alignment = *alignment;
    rewardName->alignment = *alignment;
  }
}

void EventAttendanceReward::ShowPicture() {
  // With several pictures one is drawn at random. The empty check also keeps the modulo from
  // dividing by zero.
  const std::string img = data->Imgs.Empty() ? data->Img : data->Imgs[Util::RandomInt() % data->Imgs.Count()];
  SetImg(img, img_texture);
  for (const Handle<Widget>& picture : List<Handle<Widget>>{img_texture, img_sprite}) {
    if (!picture) continue;
    picture->GetNode()->SetLocalScale(Vec3::All(data->Scale));
    // A width or height of 0 keeps the widget's own measure; the scale is applied in any case.
    if (data->Width > 0) picture->SetWidth(static_cast<float>(data->Width));
    if (data->Height > 0) picture->SetHeight(static_cast<float>(data->Height));
  }
}

void EventAttendanceReward::OnEnable() {
  // Picks a picture anew when the cell is enabled. Before the first Apply there is no data, and a
  // single picture needs no new draw.
  if (data && !data->Imgs.Empty()) ShowPicture();
}

void EventAttendanceReward::ReqReward() {
  const Handle<EventAttendancePopup> board = father ? father : GetInParents<EventAttendancePopup>();
  if (board) board->ReqAttendancePresent(day);
}

// ---- the board ----

void EventAttendancePopup::OnCreate() { tables = GetNode()->GetAllInChildren<LayoutContainer>(Search::WithInactive); }

void EventAttendancePopup::Init(const Ref<UserInfo>& player, const Ref<EventAttendanceInfo>& record) {
  user = player;
  cea = record;
  info = record ? record->GetMasterEvent() : nullptr;
  if (!info) return Close();
  title->SetText(info->GetName());
  desc->SetText(info->GetDesc());
  // Done once, as a second Init would insert the same cell again. An index equal to the count is
  // allowed and appends. At index 6 the wide cell becomes rewards[6], showing day 7, and later
  // cells move back by one; the sibling indexes keep the scene in the same order.
  if (!initialized && wideReward && info->WideRewardIndex >= 0 && info->WideRewardIndex <= rewards.Count()) {
    rewards.Insert(info->WideRewardIndex, wideReward);
    wideReward->GetNode()->SetSiblingIndex(info->WideRewardIndex);
    if (gridDummyObject) gridDummyObject->SetSiblingIndex(info->WideRewardIndex + 1);
  }
  initialized = true;
  ClientUtil::ApplyUIInfos(this, info->UIInfos, tables);
  if (cardIllustration) {
    cardIllustration->SetActive(static_cast<bool>(info->Illustration));
    if (info->Illustration) cardIllustration->Apply(info->Illustration, false, IllustrationInfo::ImageType::Default);
  }
  UpdateUI();
  SendToFather(EPopupMsg::ShowBackBtnUILayer, {Value(Ref<IPopup>(this))});
  // An inactive board leaves the start to OnEnable, which finds initialized and cea set by then.
  if (IsActiveInScene()) RestartRoutine(UpdateTimer(), "UpdateTimer");
}

void EventAttendancePopup::UpdateUI() {
  for (int index = 0; index < rewards.Count(); ++index) {
    const Handle<EventAttendanceReward>& cell = rewards[index];
    // Cells beyond the event's days are hidden: with 28 cells and 14 rewards, indexes 0 to 13
    // stay.
    const bool shown = index < info->Rewards.Count();
    cell->SetActive(shown);
    if (!shown) continue;
    cell->Apply(cea, info->Rewards[index], index);
    ClientUtil::ApplyUIInfos(cell, info->RewardUIInfos);
  }
  // The wide cell shows whatever its place: past the last day it keeps its own look and the wide overrides.
  if (wideReward) {
    wideReward->SetActive(true);
    // Applied after the overrides common to all cells, so the wide cell's own come last.
    ClientUtil::ApplyUIInfos(wideReward, info->WideRewardUIInfos);
  }
  // Comes after the cells are switched on or off, so the grid is laid out for the final set.
  if (rewardGrid) rewardGrid->Reposition();
}

void EventAttendancePopup::ReqAttendancePresent(int dayIndex) {
  SendToFather(EPopupMsg::WaitBoxOn);
  // Copied so that the reply is matched to the event asked about, even if info has changed in the
  // meantime.
  const int masterID = info->ID;
  user->CallCloudFunction("ReqAttendancePresnet", {{"Day", dayIndex}, {"MasterID", masterID}},
                          Bind([this, masterID](const CloudResult& result) {
                            // Comes before the early returns, so the wait box is also lifted after
                            // a failure or once the scene is closed.
                            SendToFather(EPopupMsg::WaitBoxOff);
                            if (sceneClosed) return;
                            if (result.failed)
                              return SendToFather(EPopupMsg::RequireToastMsg, {GetLocalStr(result.error)});
                            const Ref<EventAttendanceInfo> fresh = user->CurEventAttendanceList.Find(
                                [&](const Ref<EventAttendanceInfo>& one) { return one->MasterID == masterID; });
                            // If the player's list has no such record, the board keeps the one it
                            // had.
                            if (fresh) cea = fresh;
                            // With rewards to show, this is handed to the reward popup as its
                            // callback; without them it runs at once.
                            const auto finish = Bind([this] {
                              UpdateUI();
                              SendToFather(EPopupMsg::NewUserInfoReceived, {user});
                            });
                            if (!result.reply.Contains("Rewards")) return finish();
                            // Over the board: at its highest sorting order and depth.
                            StartRoutine(ClientUtil::ShowRewardPopup(this, result.reply["Rewards"].AsList(), {}, {},
                                                                     finish, false, {}, maxSortOrder, maxDepth));
                          }));
}

void EventAttendancePopup::OnEnable() {
  // Does nothing before Init, when there is no end date to count towards.
  if (initialized && cea) RestartRoutine(UpdateTimer(), "UpdateTimer");
}

Routine EventAttendancePopup::UpdateTimer() {
  // Read once, so a record with another end date needs the routine restarted.
  const DateTime end = cea->EndDate.ToServerTime();
  while (true) {
    const TimeSpan left = end - Util::GetServerTime();
    // Time past the end is shown as zero: at -3 seconds the label gets an empty span, and the loop
    // then stops.
    timer->SetText(ClientUtil::GetRemainTimeStr(left.TotalSeconds() > 0 ? left : TimeSpan(), false, true));
    if (left.TotalSeconds() <= 0) co_return;
    co_await RealSeconds(1);
  }
}
