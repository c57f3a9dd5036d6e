#pragma once

#include "app/live_game.h"

struct CardInfo;

// A newcomer plays the game's first hour from the title, by touch, against a real server process: the first half hour
// with nothing but what the game gives, the second with the state of a few weeks' play given through the server's
// seeding, touring the hub and playing every mode. Whatever a player would meet between the modes is a fault: a screen
// not open yet, a lesson over a screen it does not teach, a box left open over the hub, an exception.
class NewcomerHour : public LiveGameTest {
 protected:
  NewcomerHour();

  void Tap(const std::string& target) override;
  void Shot(const std::string& name) override;
  // The game's own clock, summed over every start of the game: the seconds that were played.
  double GameSeconds() const;
  // The hub with nothing over it: no box, no lesson, no battle cover.
  void ExpectTheHubClear(const std::string& where);
  // What the game told the player meanwhile that it should not have: a part not open yet, an error's toast.
  void ExpectNothingRefused(const std::string& where);
  // How often the hour has reached something not built yet: the count is the process's, and a test before this one in
  // the same process may have reached one on purpose.
  int NotYetReachedOnTheWay() const;
  int notYetBefore = 0;
  // The screen on top, as it is drawn: each of its texts whole, inside the window and inside its box where it has one,
  // and nothing of the hub's frame in front of it that the screen does not let show. Every picture and every screen of
  // the tour is looked at so, at each size that is pictured.
  void ExpectTheTopScreenWhole(const std::string& where);

  // The first half hour
  void FirstHalfHour();
  void StartsAsAGuestAndSummonsTheFirstHero();
  void TakesTheDaysGift();
  void ClearsTheFirstChapterByTouch();
  void ClaimsTheQuestsRewards();
  void SummonsWithTheEarnedGems();
  void PutsTheNewHeroInTheDeck();
  void FollowTheLessonToTheNewHerosPlace();
  // The home table's line-up swiped by a finger to that page.
  void SwipeTheTableTo(int page);
  void GrowsAHero(const Ref<CardInfo>& hero);
  void PutsOnEquipment();
  // The name of what the lesson lifts above its cover, of those whose names begin so.
  std::string LiftedByTheLesson(const std::string& prefix);
  void BuysInTheShop();
  void ReadsTheMail();
  void ProposesAFriend();
  void BeginsTheSecondChapter();
  bool PlaysTheChapter(int number);
  void PlaysTheTrainingOnTheWay();
  void PlaysIntoTheThirdChapter();
  void SetsARuneOnceTheyOpen();
  // From the campaign's entry screen that is up, a won battle and its result read to the ways on.
  void WinTheDungeonOnTheEntryScreen(bool pictured);
  void TakesTheChaptersClear(int nextChapter);
  int stagesCleared = 0;   // of the campaign, by touch
  int battlesLost = 0;     // and retried
  bool bookSeen = false;   // the notice of a book that a chapter opens in the story library
  bool offerSeen = false;  // the shop's offer that a new level brings

  // The second half hour
  // A few weeks on: the mode tokens, gold and gems that play would have earned, given through the server's store,
  // and the house's players about.
  void SecondHalfHour();
  void ComesBackAFewWeeksOn();
  // Back to the hub: what stands over it closed by the back key, as a player leaves a screen.
  void LeavesForTheHub();
  bool AtTheHub();
  // A result's or a defeat's way on shows.
  bool ResultShows();
  // Every button of the hub, the home table, the world map and the side menus opens a real screen, closed again by
  // the back key or its own close button, by turns.
  void ToursTheHub();
  void ToursTheHome();
  void ToursTheMap();
  void OpensAndCloses(const std::string& button, bool byBackKey);
  void ClosesTheTop(bool byBackKey);
  List<std::string> ShownNames();
  // A mode's way in from the map, its token dragged into view if the map has it elsewhere.
  void OpensFromTheMap(const std::string& token);
  void BringsIntoView(const std::string& token);
  std::optional<Vec2> TouchPoint(const std::string& name);
  // The battle that has opened, played as the lessons taught, and its result read to its way out.
  void PlaysToTheResult(const std::string& mode, bool pictured = true);
  void ReadsTheResult(const std::string& mode, bool pictured = true);
  void StartsAlone();
  // One battle and its result in each mode that a token opens.
  void PlaysTheTrialTower();
  void ReadsTheStoryLibrary();
  void WalksTheCorridor();
  void DefendsAgainstTheInvasion();
  void GoesDownTheAbyssCrack();
  void DigsTheMine();
  void FightsInTheLairs();
  void FightsTheRedDragon();
  void AnswersTheWeeksGold();
  void PlaysTheFairsDungeon();
  void SendsTheExpeditionOut();
  void BringsTheExpeditionHome();
  void WorksInTheMastersLab();
  void ClimbsTheRank();
  void RunsTheArena();
  // What needs other players, played against the house's.
  void DuelsInTheLobby();
  void SparsWithTheLobbysBot();
  void SummonsARaidBossWithFriends();
  void JoinsAGuild();
  // The end of the hour.
  void ChecksTheChatPassAndQuests();
  void ComesBackAMonthOn();
  void PaintsTheMural();
  void FindsItAllAfterARestart();
  void StartsAgain();
};
