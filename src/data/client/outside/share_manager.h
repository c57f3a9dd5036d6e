#pragma once

#include "platform/scene/component.h"

// Shares a text through the system's chooser, one at a time. Without a chooser it says so in the log.
class ShareManager : public Component {
 public:
  static Handle<ShareManager> Instance();

  void OnShare(const std::string& sheetTitle, const std::string& title, const std::string& message);

 protected:
  void OnAppFocus(bool focused) override { isFocus = focused; }

 private:
  Routine ShareText(std::string sheetTitle, std::string text);

  bool isFocus = true;
  bool isProcessing = false;
};
