/*
 * Asks for leave to notify, registers the channel once that question is settled, and schedules or
 * cancels reminders. The notifier is looked up anew on each call.
 */
#include "data/client/outside/notification_manager.h"

#include "platform/device/outside_services.h"

Routine NotificationManager::RegisterChannel() {
  // A shared pointer of its own keeps the notifier alive over the frames that the wait below
  // takes.
  const std::shared_ptr<LocalNotifier> notifier = OutsideServices::Get().notifier;
  if (!notifier) co_return;
  notifier->RequestPermission();
  co_await Until([&] { return !notifier->IsPermissionPending(); });
  // Also after a refusal: the player may allow them later, outside the game.
  notifier->RegisterChannel(
      {.id = NOTIFICATION_CHANNEL, .name = "Alarm", .description = "Game Alarm", .highImportance = true});
}

void NotificationManager::SendNotification(int id, const std::string& title, const std::string& text, double seconds) {
  const auto& notifier = OutsideServices::Get().notifier;
  if (!notifier) return;
  // The delay becomes a fixed time, counted from this call: 90 seconds means a minute and a half
  // from now.
  notifier->Schedule({.id = id,
                      .channel = NOTIFICATION_CHANNEL,
                      .title = title,
                      .text = text,
                      .fireTime = DateTime::Now().AddSeconds(seconds),
                      .smallIcon = "small_icon",
                      .largeIcon = "large_icon",
                      .group = "Alarm"});
}

void NotificationManager::CancelAllNotifications() {
  if (const auto& notifier = OutsideServices::Get().notifier) notifier->CancelAll();
}
