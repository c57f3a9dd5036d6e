#pragma once

#include "ui/framework/fast_forward_screen.h"

class Label;
class LayoutContainer;
struct GameMaster;
struct UserInfo;

// "RaidResult": every raid battle is reported as a win, and the server says what it dealt. This battle's damage, the
// experience, boss pieces, the player's battles, best hit, total and place in the raid, and the way on.
class RaidResult : public FastForwardScreen {
 public:
  Handle<Node> totalResult;
  Handle<Label> totalDamage;
  Handle<Label> tryCount;
  Handle<Label> maxDamage;
  Handle<Label> accDamage;
  Handle<Label> rank;
  Handle<LayoutContainer> grid;
  Handle<Node> btns;
  Handle<Node> retryBtn;
  Handle<Node> canOpenToFriends;
  Handle<Node> cardPieceRoot;
  Handle<Label> cardPieceText;
  Handle<Node> trPieceRoot;
  Handle<Label> trPieceText;
  Handle<Node> userExpRoot;
  Handle<Label> userExpLabel;
  Ref<UserInfo> clonedUser;
  std::string raidObjectID;
  Ref<GameMaster> master;
  Ref<UserInfo> user;

  void Init(const Ref<GameMaster>& engine, const Ref<UserInfo>& player);
  void SendBattleEnd();
  Routine ShowResultAll(Dict reply);
  void GoToMainMenu();
  void Retry();

  bool CanClose() override { return false; }

  // The boss pieces and transcendence pieces among a battle's extra rewards; a later entry overrides.
  struct WonPieces {
    int cardID = -1, cards = 0, trID = -1, trPieces = 0;
  };
  static WonPieces PiecesWon(const List<Value>& extraRewards);

 private:
  Routine ShowFight(Dict reply, List<Value> extraRewards);
  Routine ShowLevelUp();
  bool AnyPopupOpen();
  void ShowPieceLine(const Handle<Node>& root, const Handle<Label>& text, const std::string& line);
};
