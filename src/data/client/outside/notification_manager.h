#pragma once

#include "platform/scene/component.h"

// The channel to the device's own reminders. A device without them ignores every call.
class NotificationManager : public Component {
 public:
  static constexpr const char* NOTIFICATION_CHANNEL = "Vorendal";

  static void SendNotification(int id, const std::string& title, const std::string& text, double seconds);
  static void CancelAllNotifications();

 protected:
  void OnFirstFrame() override { StartRoutine(RegisterChannel()); }

 private:
  Routine RegisterChannel();
};
