#pragma once

class ScenePopupController;
class UIPopList;

// Closes a screen whose rows popped out of its opener's button: the father hears of it at once and the home's UI comes
// back, and the scene goes once the rows have flown back into the button. False when the screen is closed already or
// its rows are on their way.
bool CloseAfterRowsReturn(ScenePopupController& screen, UIPopList& rows);
