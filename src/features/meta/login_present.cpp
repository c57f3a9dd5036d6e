/*
 * Runs the daily gift screen: it shows the player's run of login days against a row of dates and
 * rewards, and lets today's gift be taken once. Init draws the run once, then starts three endless
 * routines that each wake every second to refresh the membership boxes, the take button or its
 * countdown, and the amounts. A tap goes through OnReqBtn to the server, and OnReqReply either
 * reopens the button or hands the reply to OnReward. The routines and the reply share the user
 * record, so the taken time written there is what turns the button into a countdown.
 */
#include "features/meta/login_present.h"

#include "core/local_text.h"
#include "core/server_clock.h"
#include "core/text_util.h"
#include "data/player/player_host.h"
#include "data/player/user_info.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/load_scene.h"
#include "ui/widgets/membership_box.h"

using ClientUtil::GetLocalStr;

namespace {

bool IsTakenToday(const UserInfo& user) { return Util::IsToday(user.LoginGiftTakenTime); }

List<Handle<Node>> ChildrenOf(const Handle<LayoutContainer>& grid) {
  List<Handle<Node>> children;
  for (int index = 0; index < grid->GetNode()->ChildCount(); ++index) children.Add(grid->GetNode()->Child(index));
  return children;
}

// A date holds its label; a reward cell its amount ("amount") and its mark of a date reached ("reached").
Handle<Label> LabelOf(const Handle<Node>& cell) {
  // Cells without an "amount" child, such as the dates, are searched from the cell itself,
  // inactive labels included.
  const Handle<Node> amount = cell->Find("amount");
  return (amount ? amount : cell)->GetInChildren<Label>(Search::WithInactive);
}
Handle<Node> MarkOf(const Handle<Node>& cell) { return cell->Find("reached"); }

}  // namespace

void DailyLoginPresent::OnCreate() {
  NpcFuncPopup::OnCreate();
  // The base amounts must be read before UpdateRewardValue first writes to the same labels, or a
  // doubled amount would be taken for the base. Text that is no number counts as 0.
  oriRewardValue.Clear();
  for (const Handle<Node>& cell : ChildrenOf(diaList)) {
    oriRewardValue.Add(Text::TryParseInt(LabelOf(cell)->GetText()).value_or(0));
  }
}

List<Handle<MembershipBox>> DailyLoginPresent::Boxes() const {
  return {diaMemberUsing, loginBoostUsing, goldMemberUsing};
}

void DailyLoginPresent::SendUp(EPopupMsg msg, const List<Value>& param) {
  // Without a father the message is dropped.
  if (father) father->OnMessage(this, msg, param);
}

void DailyLoginPresent::Init(const Ref<UserInfo>& player, Callback closed, const Handle<WorldMapNPC>& character) {
  NpcFuncPopup::Init(player, std::move(closed), character);
  UpdateLoginReward(player);
  StartRoutine(UpdateButton(), "UpdateButton");
  StartRoutine(UpdateEnterTime(), "UpdateEnterTime");
  StartRoutine(UpdateRewardValue(), "UpdateRewardValue");
}

void DailyLoginPresent::UpdateLoginReward(const Ref<UserInfo>& player) {
  const int run = player->ChainLogin;
  const List<Handle<Node>> cells = ChildrenOf(diaList);
  for (int index = 0; index < cells.Count(); ++index) {
    // A run of 3 marks the cells at index 0, 1 and 2.
    if (const Handle<Node> mark = MarkOf(cells[index])) mark->SetActive(index < run);
  }
  const List<Handle<Node>> dates = ChildrenOf(date);
  for (int index = 0; index < dates.Count(); ++index) {
    const Handle<Label> label = LabelOf(dates[index]);
    const std::string text = ClientUtil::DaysText(index + 1);
    // The last date also stands for every longer run, hence its "+".
    label->SetText(index == dates.Count() - 1 ? text + "+" : text);
    const bool reached = index < run;
    dates[index]->SetLocalScale(Vec3::All(reached ? 1 : 0.8f));
    label->SetAlpha(reached ? 1 : 0.5f);
  }
  // A run of 1 gives 0.1, 3 gives 0.55 and 5 gives 1.
  presentBar->SetValue(BarValue(run));
  chainLoginText->SetText(GetLocalStr("LABEL_CHAIN_LOGIN_COUNT", false, run));
}

Routine DailyLoginPresent::UpdateButton() {
  for (const Handle<MembershipBox>& box : Boxes()) box->Apply(user);
  while (true) {
    for (const Handle<MembershipBox>& box : Boxes()) {
      if (const Handle<Widget> widget = box->GetNode()->Get<Widget>()) widget->SetAlpha(box->IsRunning() ? 1 : 0);
    }
    co_await RealSeconds(1);
  }
}

Routine DailyLoginPresent::UpdateRewardValue() {
  List<Handle<Label>> labels;
  for (const Handle<Node>& cell : ChildrenOf(diaList)) labels.Add(LabelOf(cell));
  while (true) {
    // The booster counts as running while its box shows the time label. Reading it on each pass
    // lets amounts double or fall back while the screen is open.
    const bool booster = loginBoostUsing->timeLabel->IsActive();
    for (int index = 0; index < labels.Count(); ++index) {
      const float b = index < user->ChainLogin ? 1 : 0.5f;
      labels[index]->SetColor(booster ? Color{0, b, 0, 1} : Color{b, b, b, 1});
      // Always worked out from the stored base, so passes don't compound: 10 shows as 20 under the
      // booster, however often this runs.
      const int base = oriRewardValue.GetOr(index, 0);
      labels[index]->SetText(std::to_string(booster ? base * 2 : base));
    }
    co_await Seconds(1);
  }
}

Routine DailyLoginPresent::UpdateEnterTime() {
  while (true) {
    // Checked again on each pass, so the button returns by itself once the taken time is no longer
    // today's.
    const bool taken = IsTakenToday(*user);
    informText->SetActive(taken);
    takeBtn->SetActive(!taken);
    if (taken) {
      const DateTime now = Util::GetServerTime();
      const TimeSpan left = now.Date().AddDays(1) - now;
      const std::string clock =
          Format("{0:D2}:{1:D2}:{2:D2}", ToInt32(left.TotalHours()), left.Minutes(), left.Seconds());
      informText->SetText(GetLocalStr("LABEL_LEFT_TIME", false, clock));
    }
    co_await Seconds(1);
  }
}

void DailyLoginPresent::OnReqBtn() {
  // Blocks a second request while one is under way; a failed reply or OnReward unlocks it.
  takeBtn->SetInteractable(false);
  if (!takeBtn->IsActive()) return;
  SendUp(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction("ReqTodayChainLoginReward", {}, Bind(&DailyLoginPresent::OnReqReply));
}

// The wait box comes down whatever the answer, also when the screen has closed meanwhile: the box blocks the map.
void DailyLoginPresent::OnReqReply(const CloudResult& result) {
  if (result.failed) {
    SendUp(EPopupMsg::RequireToastMsg, {GetLocalStr(result.error)});
    if (!sceneClosed) takeBtn->SetInteractable(true);  // the button went with the scene
  } else {
    SendUp(EPopupMsg::NewUserInfoReceived, {user});
    OnReward(result.reply);
  }
  SendUp(EPopupMsg::WaitBoxOff);
}

void DailyLoginPresent::OnReward(const Dict& reply) {
  // A reply without "Rewards" gives an empty list, and the popup still opens.
  const List<Value> rewards = reply.GetOr("Rewards", List<Value>()).AsList();
  ClientUtil::LoadScene<IRewardPopup>(
      "RewardPopup",
      [rewards](Handle<IRewardPopup> popup) {
        popup->SetData(rewards, "", "", {});
        popup->OverrideTitle(GetLocalStr("LOGIN_PRESENT"));
      },
      father ? PopupListener(father) : PopupListener(this));
  // Set before the check for a closed scene, so the shared record knows of the gift even if the
  // player has left.
  user->LoginGiftTakenTime = Util::GetServerTime();
  if (sceneClosed) return;  // the button and the countdown went with the scene; the gift is shown over the hub
  takeTodayChainLoginReward = true;
  takeBtn->SetInteractable(true);
  // Starts the loop afresh, so the countdown replaces the button without waiting out the current
  // second.
  RestartRoutine(UpdateEnterTime(), "UpdateEnterTime");
}

void DailyLoginPresent::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  NpcFuncPopup::OnMessage(sender, msg, param);
  if (msg == EPopupMsg::UserInfoUpdated && user && !sceneClosed) {
    for (const Handle<MembershipBox>& box : Boxes()) box->Apply(user);
  }
}

void DailyLoginPresent::Close() {
  // Kept in a local so that the opener is still at hand after the base class has closed the
  // screen.
  const Ref<IPopupMsgListener> opener = father;
  NpcFuncPopup::Close();
  // Sent only when a gift was taken on this screen, and after the close.
  if (takeTodayChainLoginReward && opener) {
    opener->OnMessage(nullptr, EPopupMsg::ShowConditionalPackagePopup, {"TakeTodayLoginReward", "None", opener});
  }
}
