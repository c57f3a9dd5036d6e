#pragma once

#include "data/player/player_host.h"

// Everything the server client needs of the screens and of the managers above it. The game installs one at start-up.
// Texts arrive translated; a listener is the screen that a box opens over, and empty means the hub.
class ServerClientHost {
 public:
  virtual ~ServerClientHost() = default;

  static void Install(ServerClientHost* host);  // Not owned; null removes it.
  static ServerClientHost& Get();               // Throws when none is installed.

  virtual void ShowWaitBox(bool shown) = 0;  // Not counted: the first to hide it hides it.
  virtual void ShowMessage(const std::string& text, Callback onOk, const Ref<Object>& listener) = 0;
  virtual void ShowCriminalPopup() = 0;
  virtual void ShowSpecialEventReward(const Dict& reward, const std::string& titleKey) = 0;
  virtual void ShowShortage(const std::string& message, const ShortagePrompt& prompt) = 0;
  virtual void OfferCharging(const Ref<UserInfo>& user, const std::string& currency, const std::string& question,
                             const ShortagePrompt& prompt) = 0;
  virtual void QuitApp() = 0;

  // Reply keys whose owners stand above the client.
  virtual void ApplyMyFriendInfo(const Dict& values) = 0;
  virtual void ApplyBlockedContents(const List<std::string>& tags) = 0;  // A block of "Haptic" stops the haptics.
  virtual void NoteNewRune(const std::string& runeID) = 0;

  virtual void LogAnalyticsEvent(const std::string& name, const Dict& parameters) = 0;
};
