#pragma once

#include "app/road/mode_road.h"

class CardOnTable;

// A newcomer's lessons by touch, against a real server process, with the game killed in the middle of one.
class LessonRoad : public ModeRoad {
 protected:
  static bool Shows(const std::string& tag) { return LessonShows(tag); }
  // Past the title to the game, for a device that has logged in before or not.
  void EnterAgain();
  // The device forgets that it was shown a lesson, between a Quit and the next Launch.
  static void ForgetOnTheDevice(const std::string& key);
  // A hero that the player owns on the server, as a reward would have brought it; `card` holds its "ID".
  void GiveHero(const std::string& player, const Dict& card);
  // From the hub to the home and its deck editor, once the table has settled.
  void OpenTheDeckEditor();
  // What the myth hero's order leaves once its reward is taken (a road earns it by touch): the hero on the deck's
  // throne and the order finished, its lesson not shown yet.
  void SeedMythCardDue(int mythCardID);
  // The first win's pick brings its lesson: the second hero alone takes a touch, and its change costs nothing.
  void PlayThePickLesson();
  // The cards of the line-up on the table that take a touch.
  static List<Handle<CardOnTable>> TouchableCards();
  // A touch on what the lesson does not ask for lands on its cover.
  void ExpectCovered(const std::string& target);
};
