/*
 * Covers or uncovers the slot, at once or by a 0.25 s fade, and passes presses on while it is
 * unlocked and holds a card.
 */
#include "ui/widgets/cards/myth_card_place.h"

#include "ui/framework/display/small_widgets.h"
#include "ui/framework/screen.h"

void MythCardPlace::SetState(bool open) {
  // A fade still running would overwrite the alpha set below.
  Tween::CancelAll(closedImg);
  closedImg->SetAlpha(open ? 0 : 1);
}

void MythCardPlace::ChangeState(bool open, float delay) { Tween::Alpha(closedImg, open ? 0 : 1, 0.25f).Delay(delay); }

void MythCardPlace::OnPress(bool down) {
  if (!bind->IsActive() && cardddd) onMythPressed(down);
}
