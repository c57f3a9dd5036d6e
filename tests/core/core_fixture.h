#pragma once

#include <gtest/gtest.h>

#include "base/shared_dict.h"
#include "base/shared_text.h"
#include "core/client_util.h"
#include "core/util.h"

// Small records with one field of each kind that the readers and copies treat differently.
enum class Temper { Calm, Angry = 3 };

struct Trait : Object {
  int Power = 1;
  int Reach = 1;
};

struct Venom : Trait {
  double Dose = 0;
};

struct Beast : Object {
  std::string objectId;
  int Hp = 7;
  int64_t Score = 0;
  float Scale = 1;
  Temper Mood = Temper::Calm;
  DateTime Born;
  ServerDateTime createdAt;
  List<int> Drops = {9};
  List<int64_t> Records;
  Ref<Trait> Main;
  List<Ref<Trait>> Traits;
  Dict Params;
  List<Dict> Tables;
  std::optional<List<int>> Extra;
};

// One sign's words as plain texts and as shared ones, which every reader and writer must treat alike.
struct PlainSign : Object {
  std::string word;
  int size = 0;
  std::string note;
};

struct SharedSign : Object {
  SharedText word;
  int size = 0;
  SharedText note;
};

// One pouch's contents as a plain dictionary and as a shared one, likewise.
struct PlainPouch : Object {
  Dict contents;
  int size = 0;
};

struct SharedPouch : Object {
  SharedDict contents;
  int size = 0;
};

// A device nine hours east of Greenwich, whose clock stands still until a test moves it.
class CoreTest : public testing::Test {
 protected:
  CoreTest() {
    Clock::SetSource([this] { return utcNow; });
    SetZone(9);
  }
  ~CoreTest() override {
    Clock::SetSource({});
    Clock::SetZone(std::nullopt);
    Util::ResetServerClock();
    Localization::Clear();
    Localization::SetLanguage("English");
  }

  static void SetZone(double hoursEast) {
    Clock::SetZone(TimeSpan::FromHours(hoursEast));
    Util::SetTimeZoneOffset();
  }
  // JSON with single quotes, which keeps the tests readable.
  static std::string Quoted(std::string_view json) { return Text::Replace(json, "'", "\""); }
  static Value Json(std::string_view json) { return ParseJson(Quoted(json)); }

  DateTime utcNow = DateTime(2024, 3, 1);
};
