/*
 * Connects the game to the desktop: clipboard, links and installed applications. SDL's video
 * subsystem decides which clipboard is read, the system's or the process's own text. Links pass
 * the scheme check before they reach either the replacement opener or SDL.
 */
#include "platform/device/desktop.h"

#include <SDL.h>

namespace {

std::string ownClipboard;
std::function<void(const std::string&)> linkOpener;

bool IsWebOrMail(const std::string& url) {
  const std::string scheme = Text::ToLower(Text::Repair(url.substr(0, url.find(':'))));
  return url.size() > scheme.size() && (scheme == "http" || scheme == "https" || scheme == "mailto");
}

}  // namespace

std::string Clipboard::GetText() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return ownClipboard;
  // SDL allocates this text, so it has to go back through SDL_free.
  const std::unique_ptr<char, decltype(&SDL_free)> text(SDL_GetClipboardText(), SDL_free);
  return text ? Text::Repair(text.get()) : "";
}

void Clipboard::SetText(const std::string& text) {
  // Kept even with a window, so the text is still there for GetText once video has shut down.
  ownClipboard = text;
  if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_SetClipboardText(text.c_str()) != 0) {
    Log::Error("Cannot copy to the clipboard: {0}", SDL_GetError());
  }
}

bool Links::Open(const std::string& url) {
  if (!IsWebOrMail(url)) {
    Log::Error("Refused to open the link \"{0}\"", url);
    return false;
  }
  if (linkOpener) {
    linkOpener(url);
  } else if (SDL_OpenURL(url.c_str()) != 0) {
    Log::Error("Cannot open {0}: {1}", url, SDL_GetError());
    return false;
  }
  return true;
}

void Links::SetOpener(std::function<void(const std::string&)> opener) { linkOpener = std::move(opener); }

bool Applications::IsInstalled(std::string_view id) {
  const auto setting = [](const char* variable, const std::string& fallback) {
    const char* value = SDL_getenv(variable);
    // A variable that is set but empty counts as unset, as the XDG rules ask.
    return value && *value ? std::string(value) : fallback;
  };
  List<std::string> folders = Text::Tokens(setting("XDG_DATA_DIRS", "/usr/local/share:/usr/share"), ":");
  folders.Add(setting("XDG_DATA_HOME", setting("HOME", "") + "/.local/share"));
  // The id becomes part of a path, so it is checked before any file is looked up. The id
  // "org.example.App" is sought as /usr/share/applications/org.example.App.desktop, among others.
  return File::StaysInside(id) && folders.Any([id](const std::string& folder) {
    return File::Exists(Format("{0}/applications/{1}.desktop", folder, id));
  });
}
