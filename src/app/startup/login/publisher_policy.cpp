/*
 * Collects the player's consent before the game starts and stores the choices. The state lives in
 * the tick nodes themselves: toggling changes which are active, and the "all" tick and the night
 * button are then worked out from them. StartGame reads the same nodes, refuses to go on without
 * the two required ones, and otherwise saves the answers, calls back and closes.
 */
#include "app/startup/login/publisher_policy.h"

#include "app/startup/settings/push_message_settings.h"
#include "platform/device/desktop.h"
#include "platform/device/outside_services.h"
#include "platform/device/preferences.h"
#include "platform/widgets/label.h"
#include "ui/framework/screen.h"

using ClientUtil::GetLocalStr;

void PublisherPolicy::Init(Callback agreed) {
  onAgree = std::move(agreed);
  items = {termAndPolicy, privacyPolicy};
  const bool korean = Localization::Language() == "Korean";
  adDayRoot->SetActive(korean);
  adNightRoot->SetActive(false);
  // The board shrinks by the rows that are hidden, one for Korean and two otherwise. With a cell
  // height of 40.5 that is 40 or 81, as the product is truncated and not the height.
  board->SetHeight(board->Height() - std::trunc(grid->cellHeight * (korean ? 1 : 2)));
  if (korean) items.Add(adDay);
  SetAll(false);
}

void PublisherPolicy::SetAll(bool checked) {
  all->SetActive(checked);
  for (const Handle<Node>& tick : items) tick->SetActive(checked);
  UpdateNightButton();
}

void PublisherPolicy::ToggleAgree(const std::string& tickName) {
  const Handle<Node> tick = GetNode()->FindDeep(tickName);
  tick->SetActive(!tick->IsActive());
  if (tick == adDay && tick->IsActive()) adNight->SetActive(true);
  // Worked out afresh after each toggle, so clearing one tick clears "all", and setting the last
  // one sets it.
  all->SetActive(items.All([](const Handle<Node>& item) { return item->IsActive(); }));
  UpdateNightButton();
}

void PublisherPolicy::UpdateNightButton() {
  const bool byDay = adDay->IsActive();
  adNightBtn->SetInteractable(byDay);
  adNightBtn->Face()->SetAlpha(byDay ? 1 : 0.5f);
  // The night consent depends on the day one and cannot outlast it.
  if (!byDay) adNight->SetActive(false);
}

void PublisherPolicy::StartGame() {
  // Only these two are required; the advertising ticks may stay clear.
  if (!termAndPolicy->IsActive() || !privacyPolicy->IsActive()) {
    return SendToFather(EPopupMsg::RequireToastMsg, {GetLocalStr("NEED_PUBLISHER_POLICY_AGREE"), 50.0f});
  }
  Preferences::SetInt("AgreePublisherPolicy", 1);
  // A device may have no push service; the choices are stored below all the same.
  if (const auto& push = OutsideServices::Get().push) push->SetEnabled(adDay->IsActive());
  PushMessageSettings::Store(PushMessageType::DailyReward, adDay->IsActive());
  PushMessageSettings::Store(PushMessageType::DailyRewardNight, adNight->IsActive());
  // Called without a check, so Init must have been given a callback.
  onAgree();
  Close();
}

// A publisher names its page in each language's texts. Without one the game shows its own wording.
void PublisherPolicy::OpenPolicy(const std::string& key) {
  const std::string page = GetLocalStr(key + "_URL", true);
  if (page.empty()) return ClientUtil::ShowPopupBox(GetLocalStr(key + "_TEXT"), this, {}, false, TextAlignment::Left);
  Links::Open(page);
}

void PublisherPolicy::OpenAdDay() { ClientUtil::ShowPopupBox(GetLocalStr("AD_DAY_DESC"), this); }

void PublisherPolicy::OpenAdNight() { ClientUtil::ShowPopupBox(GetLocalStr("AD_NIGHT_DESC"), this); }

namespace {

Handle<Label> LabelIn(const Handle<Node>& root, const std::string& name) {
  const Handle<Node> node = root->FindDeep(name);
  // An unknown name gives an empty handle, on which both callers do nothing.
  return node ? node->Get<Label>() : Handle<Label>();
}

}  // namespace

void PublisherPolicy::OnPressButton(const std::string& labelName) {
  const Handle<Label> label = LabelIn(GetNode(), labelName);
  if (!label) return;
  // Alpha 0 means that no colour was taken yet. Without this test, a second press during the first
  // would store the lit colour as the normal one.
  if (oriColor.a == 0) oriColor = label->GetColor();
  label->SetColor({1.1f, 1.1f, 1.1f, 1.1f});
}

// Every row is given back the colour of the first one pressed: the rows share one.
void PublisherPolicy::OnReleaseButton(const std::string& labelName) {
  const Handle<Label> label = LabelIn(GetNode(), labelName);
  if (label && oriColor.a != 0) label->SetColor(oriColor);
}
