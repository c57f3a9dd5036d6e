/*
 * Keeps one shared table of notes, where a key's new value replaces its old one, and prints it on
 * request.
 */
#include "core/services/crash_notes.h"

namespace {

Map<std::string, std::string> notes;

}  // namespace

void CrashNotes::SetUserMetadata(const std::string& key, std::string value) { notes.Set(key, std::move(value)); }

std::string CrashNotes::Describe() {
  std::string text;
  for (const auto& [key, value] : notes) text += Format("{0}: {1}\n", key, value);
  return text;
}
