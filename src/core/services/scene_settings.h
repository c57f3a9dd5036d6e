#pragma once

#include "platform/scene/component.h"

// Carries the build's date from the start scene to the title screen. A scene that sets none has the day the build
// was set up.
class GlobalValues : public Component {
 public:
  static inline std::string buildTime;

  std::string BuildTime = BuildDate();

 protected:
  void OnCreate() override { buildTime = BuildTime; }

 private:
  static std::string BuildDate();
};

// Switches the language, for a scene that is looked at on its own.
class LanguageSetter : public Component {
 public:
  std::string language = "Korean";

 protected:
  void OnFirstFrame() override { Localization::SetLanguage(language); }
};

// Marks a node that only helps to lay a scene out: it takes no part in the running game.
class DestroyOnPlaying : public Component {
 protected:
  void OnCreate() override;
};

// Marks a node that players must not get.
class DevOnly : public DestroyOnPlaying {};

// Marks where the operators' tools would be loaded; the players' game has none.
class AdminToolLoader : public DestroyOnPlaying {};

// Marks the node on which a developer keeps settings of their own.
class PersonalSettings : public Component {};
