#pragma once

#include "ui/framework/fast_forward_screen.h"

class AudioClip;
class Count;
class Label;
class LayoutContainer;
class UIList;
class WinLose;
struct GameMaster;
struct MasterAbyssCrack;
struct MasterAbyssCrackDungeon;
struct UserInfo;

// What the results of the crack share, a floor's and the warden's: the end call, the new record and rank, the first
// clear's rewards and the ways on. Its buttons' messages pass up through the battle to the ready screen and the menu.
class AbyssCrackResult : public FastForwardScreen {
 public:
  Handle<UIList> rewardList;
  Handle<WinLose> winLose;
  Handle<LayoutContainer> btnGrid;  // [optional]
  Handle<Node> btnMenu;
  Handle<Node> btnRetry;
  Handle<Node> btnNext;
  Handle<Node> resultRoot;
  Handle<Node> scoreRenewRoot;
  Handle<Node> scoreRatioRoot;
  Handle<Label> scoreRatio;
  Ref<AudioClip> pointUpSound;  // [optional] while the score rolls
  Ref<GameMaster> master;
  Ref<UserInfo> user;
  Ref<MasterAbyssCrackDungeon> dungeonInfo;
  Ref<MasterAbyssCrack> mac;

  bool CanClose() override { return false; }

  virtual void Init(const Ref<GameMaster>& engine, const Ref<UserInfo>& player) = 0;
  void SendBattleEnd(const List<int>& rejected, bool freeMulligan, bool byAd);
  void GoMenu();
  void Retry();
  void GoNext();

 protected:
  void OnCreate() override;
  // The battle, the player, the season and the floor taken, and the parts that the reply reveals hidden.
  void Take(const Ref<GameMaster>& engine, const Ref<UserInfo>& player);
  virtual void HideParts() = 0;
  virtual void OnReply(const Dict& reply) = 0;
  // The new record and rank, into the player and the rank cache.
  void TakeRecord(const Dict& reply);
  bool IsLastFloor() const;
  void ShowButtons(bool retry, bool next);
  bool Refused(const Dict& reply);
  Routine TakeFirstClear(Dict reply);
  Routine RollScore(Handle<Count> counter, int64_t total);
};

// The result of a floor's climb: the server's score, line by line, and the floor's rewards. A lost climb is reported
// and the screen closes.
class AbyssCrackDungeonResult : public AbyssCrackResult {
 public:
  Handle<Node> baseScoreRoot;
  Handle<Node> turnScoreRoot;
  Handle<Count> score;
  Handle<Label> baseScore;
  Handle<Label> turnScore;

  void Init(const Ref<GameMaster>& engine, const Ref<UserInfo>& player) override;

 protected:
  void HideParts() override;
  void OnReply(const Dict& reply) override;

 private:
  Routine Reveal(Dict reply);
};

// The result of a fight with the warden: won or lost, the damage and its score, and the level's rewards.
class AbyssCrackBossDungeonResult : public AbyssCrackResult {
 public:
  Handle<Node> rewardRoot;
  Handle<Node> scoreRoot;
  Handle<Count> totalScore;
  Handle<Label> score;  // the warden's score alone

  void Init(const Ref<GameMaster>& engine, const Ref<UserInfo>& player) override;

 protected:
  void HideParts() override;
  void OnReply(const Dict& reply) override;

 private:
  Routine Reveal(Dict reply);
};
