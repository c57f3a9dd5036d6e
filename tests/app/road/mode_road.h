#pragma once

#include "app/live_game.h"
#include "server/store/database.h"

class ChildProcess;

// A player who has come some way plays a mode by touch against a real server process. Nothing on the road may be left
// for later.
class SlidePanel;

class ModeRoad : public LiveGameTest {
 protected:
  ModeRoad();

  void Tap(const std::string& target) override;
  // A newcomer's first start, then the first `dungeons` of the campaign cleared with three stars, as play would have
  // left them.
  void StartPastTheCampaign(int dungeons);
  // Kills the game in the battle, starts it again and takes up the offer to go on.
  void RestartAndResume();
  // Buys the good of a token shop's open page as a player does: its button, the question, and the rewards' pop-up
  // closed, until the server's answer has taken its price off `tokens`.
  void BuyByTouch(const std::function<int()>& tokens);

  // A touch on a node that the road holds where its name is one of many, as a tile of the guild battle's map, named by
  // its kind: at the middle of what it shows, and only where a press reaches it. The drag ends over the node.
  void TapNode(const Handle<Node>& node);
  // A touch on the shade beside a side drawer that is out, at the screen's right edge, where the drawer leaves it bare.
  void TapTheShadeBeside(const Handle<SlidePanel>& drawer);
  void DragOnto(const Handle<Node>& from, const Handle<Node>& to);
  std::optional<Vec2> PlaceOnScreen(const Handle<Node>& node);

  // Another game on this server, on a device of its own, playing a script to its end.
  std::unique_ptr<ChildProcess> OtherGame(const std::string& name, const std::string& script);
  // The other game has a start to make, a battle included: it is given more time than a screen's wait.
  void WaitForTheOtherGame(const std::function<bool()>& done, const std::string& what);
  std::string OtherGamesErrors();
  // What the server has stored, read from its database.
  List<Dict> Stored(Sql query, const std::string& value);

  File::TemporaryFolder otherDevice;
};
