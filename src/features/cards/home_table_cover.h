#pragma once

class ScenePopupController;

// The card screens that open over the home table (the book, the collection, the pieces' book) put the table's summon
// news and buttons away while they are open, with the side menu in its simple form, and bring them back as they close.
void CoverHomeTable(ScenePopupController& screen);
void UncoverHomeTable(ScenePopupController& screen);
