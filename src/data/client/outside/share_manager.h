#pragma once

#include "platform/scene/component.h"

struct Image;

// Shares a text or a picture through the system's chooser, one at a time. Without a chooser a text is only logged,
// and a picture is kept among the player's pictures instead.
class ShareManager : public Component {
 public:
  static Handle<ShareManager> Instance();

  void OnShare(const std::string& sheetTitle, const std::string& title, const std::string& message);
  // As a JPEG file of that name. Gives the path where it was kept when there is no chooser to hand it to; nothing
  // when it went to the chooser, or another share is still under way.
  std::optional<std::string> ShareImage(const std::string& sheetTitle, const Image& picture,
                                        const std::string& fileName);

 protected:
  void OnAppFocus(bool focused) override { isFocus = focused; }

 private:
  // Runs the hand-over and waits for the chooser to give the game back its focus.
  Routine Share(std::function<void()> handOver);

  bool isFocus = true;
  bool isProcessing = false;
};
