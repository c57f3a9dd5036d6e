#pragma once

#include <functional>
#include <string>

#include "platform/scene/node.h"

class Driver;

// A touch on a card of the home table, which its own camera shows, once the card has come to rest; a card on another
// page of the line-up is brought in first by a swipe.
void TouchTableCard(Driver& driver, const Handle<Node>& card);

// A touch on a button of the world map, which lies below the screen's widgets and is seen by the map's own camera: a
// lesson that waits for it takes the touch through its cover.
void TouchWorldMapButton(Driver& driver, const std::string& name);

// Plays the hero summon's reveal on the screen by touch to its end: every card a touch turns, a card shown alone
// dismissed, a pop-up over it closed, then the reveal closed. Throws DriveError when it does not end.
void PlayRevealByTouch(Driver& driver);

// The first lesson of a new device, played by touch as it asks, unless the device has played it: its words read, the
// taught attack made, then the rest of its battle played to the end with the best combination's moves, and its last
// words read. `shot` hears "lesson-field", "lesson-attack" and "lesson-finish" as those are shown. Throws DriveError
// when its battle does not end in 60 moves.
void PlayIntroLessonByTouch(Driver& driver, const std::function<void(const std::string&)>& shot = {});

// The lessons a newcomer meets in the hub once named, played by touch as they ask: the first summon (the day's free
// hero), and, when that hero is a new one, the lesson that puts it on the table; back on the map at the end.
void PlayFirstLessonsByTouch(Driver& driver);

// A lesson's film, shown with its words, until a touch has read them and the film has gone.
void ReadFilmByTouch(Driver& driver);

// The lesson that leads from the hub to the table's card that a new hero may take, if it shows, then back to the map.
void PlayUseCardLessonByTouch(Driver& driver);

// The commands of a script that play these lessons: "play-intro-lesson" and "play-first-lessons".
void AddLessonCommands(Driver& driver);
