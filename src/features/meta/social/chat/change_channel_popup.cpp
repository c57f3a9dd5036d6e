/*
 * Hands the typed channel name to the callback given at opening, then closes; a check on each
 * frame moves the board with the input's focus.
 */
#include "features/meta/social/chat/change_channel_popup.h"

#include "platform/scene/tween.h"
#include "platform/widgets/controls.h"

namespace {

constexpr float kRaisedBoardY = 202;
constexpr float kBoardMoveSeconds = 0.15f;

}  // namespace

void ChangeChannelPopup::Open(const PopupListener& listener, std::function<void(std::string)> summit) {
  onSummit = std::move(summit);
  inputBox->SetText("");
  inputBox->SetFocused(false);
  Open(listener);
}

void ChangeChannelPopup::OnFrame() {
  const bool focused = inputBox->IsFocused();
  // Only a change of focus starts a move, not each frame.
  if (focused == isSelected) return;
  isSelected = focused;
  if (board) Tween::MoveY(board, focused ? kRaisedBoardY : 0, kBoardMoveSeconds);
}

void ChangeChannelPopup::OnSummit() {
  if (const auto summit = onSummit) summit(Text::Trim(inputBox->GetText()));
  Close();
}
