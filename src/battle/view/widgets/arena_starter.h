#pragma once

#include "ui/framework/scene_popup_controller.h"

class AudioClip;
class DeckPreviewer;
class GameView;
class Label;

// "ArenaStarter": the opening of an arena run. It names the arena, shows the starting cards, waits for the player to
// go on and deals the cards onto the deck pile. A replay goes on at once.
class ArenaStarter : public ScenePopupController {
 public:
  Handle<Label> title;
  Handle<DeckPreviewer> previewer;
  Handle<Node> nextBtn;
  Ref<AudioClip> showCardsSound;  // [optional]
  bool next = false;

  Routine Show(Handle<GameView> view, bool wait);
  void OnNext();
  bool CanClose() override { return false; }

 protected:
  void OnCreate() override;
};
