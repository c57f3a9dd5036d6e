#include "data/client/outside/share_manager.h"

#include "core/services/singleton.h"
#include "platform/device/outside_services.h"

Handle<ShareManager> ShareManager::Instance() { return Singleton<ShareManager>(); }

void ShareManager::OnShare(const std::string& sheetTitle, const std::string& title, const std::string& message) {
  if (!OutsideServices::Get().shareSheet) return Log::Warning("This device cannot share a text");
  if (!isProcessing) StartRoutine(ShareText(sheetTitle, title + " - " + message));
}

Routine ShareManager::ShareText(std::string sheetTitle, std::string text) {
  isProcessing = true;
  OutsideServices::Get().shareSheet->ShareText(sheetTitle, text);
  co_await NextFrame();
  co_await Until([this] { return isFocus; });
  isProcessing = false;
}
