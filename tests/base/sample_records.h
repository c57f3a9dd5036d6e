#pragma once

#include "base/base.h"

// Records that exercise the reflection generator. Declaring them is all it takes.

enum class Mood { Calm, Angry = 5, Asleep = -1 };

struct Copyable : Object {};

struct Row : Object {
  int ID = 0;
  std::string Name;
};

struct Greeter {
  virtual ~Greeter() = default;
  virtual std::string Greet() const = 0;
};

struct Pet : Copyable, Greeter {
  struct Collar {
    int size = 1;
  };

  std::string name;
  Mood mood = Mood::Calm;
  Collar collar;
  Weak<struct Keeper> keeper;
  int blinks = 0;  // [no-digest]
  static inline int population = 0;

  std::string Greet() const override { return name + " purrs"; }
  int lives() const { return lives_; }  // [property]
  void LoseLife() { --lives_; }

 private:
  int lives_ = 9;
};

struct Lion : Pet {
  double roar = 1.5;
};

// Cloned by their copy constructors where that gives what the walk of their fields gives.
struct Herd : Copyable {
  using ClonedByCopy = Herd;

  std::string name;
  List<Ref<Pet>> pets;
  Ref<Pet> lead;
  Ref<Row> row;
  List<int> counts;
};

struct Flock : Copyable {
  using ClonedByCopy = Flock;

  Ref<Pet> lead = New<Pet>();
  int size = 0;
};

struct Den : Copyable {
  using ClonedByCopy = Den;

  Ref<List<Ref<Pet>>> litter = New<List<Ref<Pet>>>();
};

// A keeper's day in plain numbers over more words than a comparison reads at once, some with padding between, and a
// text among them.
struct Ledger : Copyable {
  using ClonedByCopy = Ledger;

  int64_t fed = 0;
  bool open = false;
  int64_t visitors = 0;
  std::string keeper;
  double takings = 0;
  int32_t pens = 0;
  bool rain = false;
  int64_t staff = 0;
  int64_t feedStock = 0;
  uint32_t repairs = 0;
  int64_t tickets = 0;
  bool closed = false;
};

struct Drove : Herd {
  double pace = 1;
};

struct Keeper : Copyable {
  static constexpr bool kCallableByName = true;

  Ref<Pet> favourite = New<Pet>();
  List<Ref<Pet>> pets;
  Map<int, Ref<Pet>> pens;
  Ref<List<int>> chores;
  Ref<List<int>> rota;  // [shared]
  Ref<Greeter> doorman;
  Ref<Row> row;
  Dict notes;
  int64_t fed = 0;

  int64_t Feed(int portions, const std::string& food) { return fed += portions * std::ssize(food); }
  void Rest(int hours = 8) { fed -= hours; }
  void Call() { fed = 1; }
  void Call(Mood mood) { fed = static_cast<int>(mood); }
};
