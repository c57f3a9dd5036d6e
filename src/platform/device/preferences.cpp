/*
 * Keeps the settings as one map in memory, read from a JSON file on first use and written back
 * whole. Getters and setters reach it through Current(). A change goes through NoteChange(), which
 * marks the map and, if an engine exists, brings in AutoSave to write it after a frame; without an
 * engine, changes wait for a call to Save().
 */
#include "platform/device/preferences.h"

#include "platform/device/app_folders.h"
#include "platform/scene/engine.h"

namespace {

constexpr double kSaveInterval = 1;  // seconds

struct Store {
  std::string root;  // the AppFolders::Root() that it was read under
  std::string path;
  Dict values;
  bool changed = false;
};

std::optional<Store> loaded;

Dict ReadValues(const std::string& path) {
  const std::optional<std::string> text = File::TryRead(path);
  try {
    return text ? ParseJson(*text).AsMap() : Dict();
  } catch (const Error& error) {
    Log::Error("{0} is damaged and is started afresh: {1}", path, error.what());
    return {};
  }
}

Store& Current() {
  // A changed root replaces the store, and changes not yet saved under the old root go with it.
  if (!loaded || loaded->root != AppFolders::Root()) {
    const std::string path = AppFolders::Data() + "/preferences.json";
    loaded = Store{AppFolders::Root(), path, ReadValues(path)};
  }
  return *loaded;
}

// Gathers changes, so that a dragged slider does not write the file every frame.
class AutoSave final : public EngineSystem {
 public:
  ~AutoSave() override { Preferences::Save(); }

  void AfterLateFrame() override {
    // After a save at 10.0 s, a change at 10.2 s waits for the first frame from 11.0 s on.
    if (!loaded || !loaded->changed || Clock::MonotonicSeconds() < nextSave_) return;
    // Moved on before the save, so that a failing write is tried again after the interval and not
    // every frame.
    nextSave_ = Clock::MonotonicSeconds() + kSaveInterval;
    Preferences::Save();
  }

 private:
  double nextSave_ = 0;
};

void NoteChange() {
  Current().changed = true;
  if (Engine::Exists()) Engine::Current().Use<AutoSave>();
}

void Set(std::string_view key, const Value& value) {
  const std::string validKey = Text::Repair(key);  // One bad byte would make the whole file unreadable.
  // Setting an equal value again marks nothing and so causes no write.
  if (Current().values.GetOr(validKey) == value) return;
  Current().values.Set(validKey, value);
  NoteChange();
}

}  // namespace

namespace Preferences {

int GetInt(std::string_view key, int fallback) {
  const Value value = Current().values.GetOr(key);
  return value.Kind() == ValueKind::Int32 ? value.As<int>() : fallback;
}

float GetFloat(std::string_view key, float fallback) {
  const Value value = Current().values.GetOr(key);
  return value.IsReal() ? value.As<float>() : fallback;
}

std::string GetString(std::string_view key, std::string_view fallback) {
  const Value value = Current().values.GetOr(key);
  return value.IsText() ? value.AsText() : std::string(fallback);
}

void SetInt(std::string_view key, int value) { Set(key, value); }

void SetFloat(std::string_view key, float value) { Set(key, static_cast<double>(value)); }

void SetString(std::string_view key, std::string_view value) { Set(key, Text::Repair(value)); }

bool HasKey(std::string_view key) { return Current().values.Contains(key); }

void DeleteKey(std::string_view key) {
  if (Current().values.Remove(key)) NoteChange();
}

void DeleteAll() {
  Current().values.Clear();
  NoteChange();
}

void Save() {
  // Values read under another root are not written once the root has changed.
  if (!loaded || !loaded->changed || loaded->root != AppFolders::Root()) return;
  try {
    File::WriteAtomic(loaded->path, ToPrettyJson(loaded->values), File::Access::OwnerOnly);
    // Cleared only after the write: an IoError leaves the mark, and a later save tries again.
    loaded->changed = false;
  } catch (const IoError& error) {
    Log::Error("The preferences cannot be saved: {0}", error.what());
  }
}

void Reload() { loaded.reset(); }

}  // namespace Preferences
