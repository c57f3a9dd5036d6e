/*
 * Hands a text or a picture to the system's chooser and holds off further shares until the game
 * has its focus back. Both entry points test isProcessing, which the Share routine sets and
 * clears.
 */
#include "data/client/outside/share_manager.h"

#include "core/services/singleton.h"
#include "platform/device/app_folders.h"
#include "platform/device/outside_services.h"
#include "platform/render/image.h"

Handle<ShareManager> ShareManager::Instance() { return Singleton<ShareManager>(); }

void ShareManager::OnShare(const std::string& sheetTitle, const std::string& title, const std::string& message) {
  const std::shared_ptr<ShareSheet> sheet = OutsideServices::Get().shareSheet;
  if (!sheet) return Log::Warning("This device cannot share a text");
  if (!isProcessing)
    StartRoutine(Share([sheet, sheetTitle, text = title + " - " + message] { sheet->ShareText(sheetTitle, text); }));
}

std::optional<std::string> ShareManager::ShareImage(const std::string& sheetTitle, const Image& picture,
                                                    const std::string& fileName) {
  const std::shared_ptr<ShareSheet> sheet = OutsideServices::Get().shareSheet;
  // Tested before the file is written, so that a second share cannot replace a picture still being
  // handed over. Without a chooser the flag is never set.
  if (sheet && isProcessing) return std::nullopt;
  // The chooser's receiver reads the file later, so it stays until the next share of that name.
  const std::string path = (sheet ? AppFolders::Cache() : AppFolders::Pictures()) + "/" + fileName;
  File::WriteAtomic(path, EncodeJpeg(picture));
  if (!sheet) return path;
  StartRoutine(Share([sheet, sheetTitle, path] { sheet->ShareFile(sheetTitle, path); }));
  return std::nullopt;
}

Routine ShareManager::Share(std::function<void()> handOver) {
  isProcessing = true;
  handOver();
  // The focus is not lost within the hand-over itself. Without this frame the wait below could
  // find isFocus still true and end at once.
  co_await NextFrame();
  co_await Until([this] { return isFocus; });
  isProcessing = false;
}
