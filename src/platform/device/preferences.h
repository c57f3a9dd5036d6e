#pragma once

#include "base/base.h"

// Small settings by key, kept in the data folder. A key holds one kind of value: reading it as another kind gives the
// fallback. While an engine runs, changes are saved within a second and when it ends. Main thread only.
namespace Preferences {

int GetInt(std::string_view key, int fallback = 0);
float GetFloat(std::string_view key, float fallback = 0);
std::string GetString(std::string_view key, std::string_view fallback = {});

void SetInt(std::string_view key, int value);
void SetFloat(std::string_view key, float value);
void SetString(std::string_view key, std::string_view value);

bool HasKey(std::string_view key);
void DeleteKey(std::string_view key);
void DeleteAll();

// Writes what has changed, now. A kill leaves the old file or the new one; a failure is logged.
void Save();
// Forgets unsaved changes and reads the file again, as a new start does.
void Reload();

}  // namespace Preferences
