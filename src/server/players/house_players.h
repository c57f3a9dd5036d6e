#pragma once

#include "base/base.h"

class GameService;

// The server's own players, so that the friend and mail screens of a player who plays alone are alive. They make
// friends with whoever plays, and accept whoever asks them, only by the calls that a game makes, with sessions that
// live as long as the server does. Who they are is content/server/house_players.json. Each fights one battle a turn
// against a raid that the player has opened to their friends, and lives on the player's news feed.
class HousePlayers {  // [no-reflect]
 public:
  explicit HousePlayers(GameService& service);

  // Their turn after a call of that player; a call of their own gives them none.
  void TakeTurn(const std::string& playerId);
  bool IsHousePlayer(const std::string& playerId) const;

 private:
  struct Member {
    std::string name;
    std::string playerId;
    std::string token;
    bool befriends = false;  // asks new players, or only answers them
    int lead = 0;            // the slot its raid battles lead with
  };

  void Start();
  Value Call(const Member& member, const std::string& function, const Dict& params = {});
  List<Value> FriendRequests(const Member& member);
  List<Value> GraphEdges(const Member& member, const std::string& query, const std::string& root);
  void RememberAsked(const Member& member, const std::string& playerId);
  void FightRaids(const Member& member, const std::string& playerId);
  void ShareTheFeed(const Member& member, const std::string& playerId);

  GameService& service_;
  List<Member> members_;
  bool started_ = false;
  bool busy_ = false;
};
