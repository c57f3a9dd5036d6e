/*
 * Changes the typewriter's speed on press and release; typer must be set before OnCreate reads it.
 */
#include "app/tutorial/tutorial_blocker.h"

#include "platform/widgets/label.h"

void TutorialBlocker::OnCreate() { oriSpeed = typer->charsPerSecond; }

void TutorialBlocker::OnEnable() { Input::CancelPress(); }

void TutorialBlocker::OnPress(bool down) { typer->charsPerSecond = down ? kPressedSpeed : oriSpeed; }
