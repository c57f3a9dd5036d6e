/*
 * Gives the collector's road its fixture: taps that also check for unbuilt features, waits that
 * let the screen settle, and a store filled in advance. Seed writes straight into the server's
 * SQLite file, between a first start that creates the player and the launch that plays on. The
 * steps then tap, wait through Answered and clear reward boxes with CloseRewards, reading the
 * outcome from the player's data. The amounts seeded here are the ones those steps later count on.
 */
#include "app/road/collect_road.h"

#include <iostream>

#include "base/not_yet.h"
#include "battle/model/card_info.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/cards/myth/myth_card_menu.h"
#include "platform/scene/scene.h"
#include "server/store/database.h"

// The returned requests are dropped here, so Tap reports only what it takes itself.
CollectRoad::CollectRoad() { TakeNotYetRequests(); }

CollectRoad::~CollectRoad() {
  for (const LogEntry& entry : log.entries) {
    if (entry.level == LogLevel::Exception) std::cerr << entry.message << "\n" << entry.stackTrace << "\n";
  }
}

// The failure is not fatal, so the road goes on and names the target that was tapped. CloseRewards
// taps through the driver directly and skips this check.
void CollectRoad::Tap(const std::string& target) {
  LiveGameTest::Tap(target);
  for (const std::string& feature : TakeNotYetRequests()) ADD_FAILURE() << "at " << target << ": " << feature;
}

void CollectRoad::Answered(const std::function<bool()>& done, const std::string& what) {
  driver->WaitUntil(done, what);
  driver->Wait(0.6f);
}

void CollectRoad::CloseRewards() {
  driver->WaitUntil(
      [&] { return driver->IsVisible("RewardPopup/button") || driver->IsVisible("CardGetView/cardButton"); },
      "the reward");
  driver->Wait(1.2f);
  // The condition itself does the tapping: each closed box returns false, so the screen is looked
  // at again, and the wait ends only when neither button is visible. Several rewards in a row are
  // closed this way.
  driver->WaitUntil(
      [&] {
        // A hero is turned over and its card closed; other rewards close with their box.
        if (driver->IsVisible("CardGetView/cardButton") && !driver->IsVisible("GetSingleCardPopup/close")) {
          driver->Tap("CardGetView/cardButton");
          driver->WaitFor("GetSingleCardPopup/close");
        }
        for (const char* button : {"GetSingleCardPopup/close", "RewardPopup/button"}) {
          if (driver->IsVisible(button)) {
            driver->TapWhenFree(button);
            driver->Wait(0.5f);
            return false;
          }
        }
        return true;
      },
      "the rewards to close");
  driver->Wait(0.5f);
}

void CollectRoad::Seed(const std::string& player) {
  Database store(serverFolder.Path() + "/vorendal.sqlite");
  // The whole profile is read, changed and written back, so fields not set here keep their values.
  // The player's row must already exist, as the first result is taken unchecked.
  Dict profile =
      ParseJson(store.Query("SELECT profile FROM players WHERE id = ?", player)[0]["profile"].AsText()).AsMap();
  profile.Set("Cash", 12'345);
  for (const char* gem : {"FireGem", "WaterGem", "EarthGem", "SuperGem"}) profile.Set(gem, 500);
  profile.Set("MythGachaCounter", 100);
  profile.Set("Level", 12);
  // Two summons at 30 pieces each take 60 of the 65, which leaves the 5 that the summoning step
  // expects.
  profile.Set("CardPieces", List<Value>{Value(Dict{{"MasterCardID", kVesper}, {"Count", 65}})});
  store.Run("UPDATE players SET profile = ? WHERE id = ?", ToJson(profile), player);
  for (const Value& row :
       store.Query("SELECT key, record FROM belongings WHERE player_id = ? AND list = 'allCards'", player)) {
    Dict card = ParseJson(row["record"].AsText()).AsMap();
    // A record without a MasterCardID counts as hero 0, and is raised too.
    const int master = card.GetOr("MasterCardID", Value(0)).As<int>();
    if (master != 0 && master != 9) continue;
    card.Set("Grade", 2);
    card.Set("Plus", 3);
    store.Run("UPDATE belongings SET record = ? WHERE player_id = ? AND list = 'allCards' AND key = ?",
              ToJson(Value(card)), player, row["key"].AsText());
  }
  // Six copies: three go in the single extraction, and the batch extraction takes the other three.
  const Dict seeded{{"objectId", "seededKeel"}, {"ID", kKeelID}, {"MasterCardID", kKeel},     {"Level", kTopLevel},
                    {"Grade", kGrades},         {"Plus", 6},     {"CurrentExp", kTopLevelExp}};
  store.Run("INSERT INTO belongings VALUES (?, 'allCards', ?, ?)", player, ToText(kKeelID), ToJson(Value(seeded)));
  // Two myth heroes: Aurel at the top of his first grade, as full as feeding leaves a hero (209 of the 210 that his
  // twentieth level takes), Maris new; and runes of learning to feed her.
  const Dict aurel{
      {"objectId", "seededAurel"}, {"ID", kAurelID}, {"MasterCardID", kAurel}, {"Level", 20}, {"CurrentExp", 209}};
  const Dict maris{{"objectId", "seededMaris"}, {"ID", kMarisID}, {"MasterCardID", kMaris}, {"Level", 1}};
  for (const Dict& myth : {aurel, maris}) {
    store.Run("INSERT INTO belongings VALUES (?, 'allCards', ?, ?)", player, ToText(myth["ID"].As<int>()),
              ToJson(Value(myth)));
  }
  // Three rows of one rune each, under the keys learning0 to learning2, not one row with a count
  // of three.
  for (int rune = 0; rune < 3; ++rune) {
    const Dict row{{"objectId", "learning" + ToText(rune)}, {"MasterID", kRuneOfLearning}, {"Count", 1}};
    store.Run("INSERT INTO belongings VALUES (?, 'allRunes', ?, ?)", player, row["objectId"].AsText(),
              ToJson(Value(row)));
  }
}

// Looked up anew at each call, so it also finds the knight after a restart.
Ref<CardInfo> CollectRoad::Keel() { return Player()->GetCardInfo(kKeelID); }
Handle<CardMenu> CollectRoad::Menu() { return Scenes::Find<CardMenu>(); }
Handle<MythCardMenu> CollectRoad::Myth() { return Scenes::Find<MythCardMenu>(); }
