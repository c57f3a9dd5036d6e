/*
 * Shows which logins an account has and hands out short-lived codes for logging in on another
 * device. The link page picks its rows from the linked providers and the time zone and resizes its
 * board to fit. The code popup runs a countdown against the server's clock; when it ends, a new
 * code is requested, and applying that code starts the next countdown.
 */
#include "app/startup/settings/account_popups.h"

#include "core/server_clock.h"
#include "data/client/game_server_client.h"
#include "data/player/user_info.h"
#include "platform/device/device_info.h"
#include "ui/framework/screen.h"

using ClientUtil::GetLocalStr;

void AccountLinkButton::SetLinked(bool linked) {
  // Only the e-mail row shows who is linked, since the user name is then the address.
  const bool showsAddress = linked && GetNode()->Name() == "email";
  state->SetText(showsAddress ? GameServerClient::Instance().GetUsername()
                              : GetLocalStr(linked ? "LABEL_ACCOUNT_LINKED" : "LABEL_ATTACH"));
  if (linked) state->SetColor(linkedColor);
}

void AccountLinkPage::Init() {
  const List<std::string> linked = GameServerClient::Instance().GetLinkedAuthList();
  const bool byCode = linked.Contains("steam_code");
  List<std::string> shown{"Title", "google", "facebook", "twitter", "email", "guest"};
  // An account linked by code sees that row alone. The removals below apply to either list and do
  // nothing where the name is absent.
  if (byCode) shown = {"Title", "steam_code"};
  if (Util::IsEuropeTimeZone()) shown.Remove("email");
  if (!linked.Contains("twitter")) shown.Remove("twitter");  // such a link can be kept, but no longer made

  float height = board->Height();
  for (const Handle<Node>& row : grid->GetNode()->Children()) {
    const bool show = shown.Contains(row->Name());
    // The difference is 1 for a row that appears, -1 for one that goes and 0 for one that stays,
    // so a second Init with the same rows leaves the height alone. With cells of 50.5, hiding two
    // rows takes off 100.
    height += std::trunc(grid->cellHeight) * (show - row->IsActive());
    row->SetActive(show);
  }
  // The test for an active row makes this happen once; otherwise each Init would shrink the board
  // further.
  if (byCode && mobileAuthCode->IsActive()) {
    const float freed = mobileAuthCode->Height() + 6;
    height -= freed;
    inner->anchors.bottom.absolute -= freed;
    mobileAuthCode->SetActive(false);
  }
  grid->Reposition();
  board->SetHeight(height);
}

void AccountLinkPage::OnEnable() {
  PopupController::OnEnable();
  UpdateButtons();
}

void AccountLinkPage::UpdateButtons() {
  const List<std::string> linked = GameServerClient::Instance().GetLinkedAuthList();
  for (const Handle<AccountLinkButton>& row : grid->GetAllInChildren<AccountLinkButton>(Search::WithInactive)) {
    row->SetLinked(linked.Contains(row->GetNode()->Name()));
  }
}

void ReqAuthCodePopup::RequestCode(const Ref<UserInfo>& player, const PopupListener& listener,
                                   std::function<void(const Dict&)> onCode) {
  listener->OnMessage({}, EPopupMsg::WaitBoxOn, {});
  player->CallCloudFunction("RequestLoginAuthCode", {{"UID", Device::UniqueId()}, {"Platform", "Mobile"}},
                            [listener, onCode](const CloudResult& result) {
                              // The wait box goes away before success and failure part, so neither
                              // can leave it standing.
                              listener->OnMessage({}, EPopupMsg::WaitBoxOff, {});
                              if (!result.failed) return onCode(result.reply);
                              listener->OnMessage({}, EPopupMsg::RequireToastMsg, {GetLocalStr(result.error)});
                            });
}

void ReqAuthCodePopup::OnCreate() {
  // Taken before the countdown first narrows the bar, as this is the width that stands for the
  // full time.
  oriGaugeWidth = timerGaugeFG->Width();
  desc->SetText(GetLocalStr("LABEL_AUTH_CODE_DESC"));
}

void ReqAuthCodePopup::Open(const PopupListener& listener, const Dict& reply, const Ref<UserInfo>& player) {
  // Opened first, because Apply starts the countdown only on an open popup.
  Open(listener);
  user = player;
  Apply(reply);
}

void ReqAuthCodePopup::Apply(const Dict& reply) {
  authCode->SetText(reply["Code"].ToString());
  codeCreatedAt = reply["CreatedAt"].To<DateTime>();
  // The countdown of the previous code must end first, or two would run and each ask for a new
  // code.
  StopRoutine("UpdateTimer");
  if (IsOpen()) StartRoutine(UpdateTimer(), "UpdateTimer");
}

Routine ReqAuthCodePopup::UpdateTimer() {
  while (true) {
    const TimeSpan remaining = codeCreatedAt.AddSeconds(maxTimer) - Util::GetServerTime();
    if (remaining.TotalSeconds() <= 0) break;
    timer->SetText(ClientUtil::GetRemainTimeStr(remaining));
    // With 45 of 180 seconds left, a bar of 400 is drawn 100 wide.
    timerGaugeFG->SetWidth(std::trunc(remaining.TotalSeconds() * oriGaugeWidth / maxTimer));
    co_await RealSeconds(1);
  }
  // Reached only when the time has run out. The reply comes back through Apply, which starts this
  // routine anew; after a failed request no countdown is running.
  ReqNewAuthCode();
}
