#pragma once

#include "app/live_game.h"
#include "platform/audio/audio_source.h"
#include "platform/scene/node.h"

class CardMenu;
class MythCardMenu;
struct CardInfo;

// A collector's road by touch, against a real server process: the hero collection and its group steps from the home,
// a hero at its top grade evolved into transcendence, its skills re-drawn toward a named guarantee skill and one of
// them confirmed; all of it after a restart.
class CollectRoad : public LiveGameTest {
 protected:
  static constexpr int kKeel = 36;  // a water knight of a higher tier, seeded at the top of its grades
  static constexpr int kKeelID = 5000;
  static constexpr int kTopLevel = 99;  // a hero's top level, and the number of its ordinary grades
  static constexpr int kGrades = 5;
  static constexpr int kTopLevelExp = 999;  // its experience bar full at the top level
  static constexpr int kShieldLine = 0;     // the card group of the three knights every newcomer starts with
  static constexpr int kEmberBlades = 2;    // the group of three fire heroes, Cole among them
  static constexpr int kAurel = 54;         // myth heroes
  static constexpr int kAurelID = 5001;
  static constexpr int kMaris = 55;
  static constexpr int kMarisID = 5002;
  static constexpr int kRuneOfLearning = 12;  // an experience rune
  static constexpr int kCole = 0;             // a starting knight with a skin for sale
  static constexpr int kVesper = 29;          // a legend whose pieces the player holds: 65 of the 30 that make her

  CollectRoad();
  ~CollectRoad() override;

  void Tap(const std::string& target) override;
  void Shot(const std::string& name) override { LiveGameTest::Shot("collect-" + name); }
  // Waits for what the server's answer changes, and for the screen to show it.
  void Answered(const std::function<bool()>& done, const std::string& what);
  // Closes the rewards that a step brought, a hero's card turned over first.
  void CloseRewards();
  // What play would have earned: diamonds and gems, two of the starting knights raised two grades (so that their
  // group reaches a step), and a higher water knight at the top of its ordinary grades.
  void Seed(const std::string& player);

  static Ref<CardInfo> Keel();
  static Handle<CardMenu> Menu();
  static Handle<MythCardMenu> Myth();

  // The road, step by step.
  void StartsWithASeededCollector();
  void SetsABoughtCardBack();
  void CollectsTheHeroesAndClaimsTheShieldLine();
  void ClaimsTheEmberBladesFromColesCard();
  void BuysAndPutsOnColesWinterSkin();
  void EvolvesTheKnightIntoTranscendence();
  void NamesAGuaranteeSkillAndDrawsAgain();
  void ReadsWhatEachGradeMayDraw();
  void TranscendsWithAChosenCandidate();
  void ExtractsThreeCopiesForEssence();
  void OpensTheCardBook();
  void MakesTheLegendFromHerPieces();
  void BatchExtractsAllButTheLockedHero();
  void ClaimsAMythHeroWithTheFullCounter();
  void FeedsMarisRunesOfLearning();
  void FindsItAllAfterARestart();
  void TurnsTranscendenceOff();

  // What the steps leave for the later ones to find.
  Handle<AudioSource> music;
  List<Handle<Node>> heroButtons;  // which step aside while the candidates show
  int wanted = -1;                 // the guarantee skill named
  int chosen = -1;                 // the skill the knight transcended with
  Ref<CardInfo> kept;              // locked against the batch extraction
  int essenceAfter = 0;
  int marisLevel = 0;
};
