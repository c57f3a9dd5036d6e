#pragma once

#include "base/base.h"
#include "battle/model/cc_clonable.h"

struct CardInfo;
struct CardInfoInBattle;
struct GameMaster;
struct GameMessage;
struct GeneralReward;
struct MasterLabArtifact;
struct MonsterInfo;
struct PvPInhibitor;
struct UserAction;

// A decision that the battle waits for. It lives in the battle state, so it is cloned and replayed with the rest;
// while it is open every action goes to it.
struct InGamePopupBox : CCClonable {
  int ID = 0;
  std::string Type;  // names the view's template

  InGamePopupBox() = default;
  explicit InGamePopupBox(std::string type) : Type(std::move(type)) {}

  virtual Ref<GameMessage> OnOpen(GameMaster& master);
  virtual Ref<GameMessage> OnClose(GameMaster& master);
  // None drops the action. `close` is set when the answer closes the box.
  virtual Ref<GameMessage> OnMessage(GameMaster& master, const Ref<UserAction>& act, bool& close);
  // True when a fallen player's answers reach the box whatever their verb. Other boxes hear only a continue and the
  // end from the fallen; the engine refuses the rest.
  virtual bool HearsTheFallen() const { return false; }
};

// In the mine: come back to life or give up.
struct IGPB_MineContinuePopup : InGamePopupBox {
  bool Finished = false;  // queued by a won battle

  IGPB_MineContinuePopup() : InGamePopupBox("MineResultPopup") {}
  // Any answer but a continue gives up.
  Ref<GameMessage> OnMessage(GameMaster& master, const Ref<UserAction>& act, bool& close) override;
  bool HearsTheFallen() const override { return true; }
};

// Offers a resurrection after a defeat. A continue alone answers it; the end passes it by.
struct IGPB_DefeatPopup : InGamePopupBox {
  IGPB_DefeatPopup() : InGamePopupBox("DefeatPopup") {}
  Ref<GameMessage> OnMessage(GameMaster& master, const Ref<UserAction>& act, bool& close) override;
};

// What the view shows between two arena stages.
struct ArenaContinueData : CCClonable {
  int StageNum = 0;
  Ref<GeneralReward> reward;
};

// Between arena stages: stop with the rewards so far, or go on.
struct IGPB_ArenaContinue : InGamePopupBox {
  Ref<ArenaContinueData> data;

  explicit IGPB_ArenaContinue(std::string type = "ArenaContinuePopup") : InGamePopupBox(std::move(type)) {}
  Ref<GameMessage> OnMessage(GameMaster& master, const Ref<UserAction>& act, bool& close) override;
};

// One page of a story.
struct StoryPopupData : CCClonable {
  std::string Story;  // text key
};

// Shows a story page until any answer comes.
struct IGPB_Story : InGamePopupBox {
  Ref<StoryPopupData> data;

  explicit IGPB_Story(std::string type = "StoryDescPopup") : InGamePopupBox(std::move(type)) {}
  Ref<GameMessage> OnMessage(GameMaster& master, const Ref<UserAction>& act, bool& close) override;
};

// The two artifacts of one offer.
struct MastersLabArtifactPopupData : CCClonable {
  Ref<MasterLabArtifact> artifact1;
  Ref<MasterLabArtifact> artifact2;
};

// In the masters lab: take one of two artifacts.
struct IGPB_MastersLabArtifact : InGamePopupBox {
  Ref<MastersLabArtifactPopupData> data;

  explicit IGPB_MastersLabArtifact(std::string type = "MastersLabArtifactPopup") : InGamePopupBox(std::move(type)) {}
  Ref<GameMessage> OnMessage(GameMaster& master, const Ref<UserAction>& act, bool& close) override;
};

// One wave on offer, with its monsters ready to join the stage.
struct NextMonsterPopupInfo : Object {
  std::string map;
  List<Ref<MonsterInfo>> monsterInfos;
};

// In a live match: choose the next wave.
struct IGPB_NextMonsterPopup : InGamePopupBox {
  Ref<PvPInhibitor> mom;  // the inhibitor whose end made the box; it has left the dungeon's rules by now
  List<Ref<NextMonsterPopupInfo>> infos;
  int curMulliganCnt = 0;
  int maxMulligenCnt = 0;
  int NextMonsterCandidateCnt = 0;
  bool NextMonsterMulliganEach = false;  // the box has redraws of its own instead of the match's shared ones

  IGPB_NextMonsterPopup() : InGamePopupBox("NextMonsterPopup") {}
  Ref<GameMessage> OnOpen(GameMaster& master) override;
  Ref<GameMessage> OnMessage(GameMaster& master, const Ref<UserAction>& act, bool& close) override;
  void MakeMonsterList(GameMaster& master, const Ref<PvPInhibitor>& inhibitor);

 private:
  Ref<GameMessage> Select(GameMaster& master, int wave);
  Ref<GameMessage> Mulligan(GameMaster& master);
};

// The offer of a card pick and how far the player has got with it.
struct BigCardSelectorData : CCClonable {
  int MaxMulliganCnt = 0;
  int CurrentMulliganCnt = 0;
  int PickCnt = 0;
  int CandidateCnt = 0;
  int TargetTier = 0;        // only shown
  int MaxAdMulliganCnt = 0;  // redraws paid by a rewarded video
  int CurrentAdMulliganCnt = 0;
  List<int> Selected;                      // per pick slot: a candidate index, or -1
  List<int> TotalCandidates;               // master card ids to draw from
  List<Ref<CardInfo>> TotalCandidates_CI;  // used instead of a mock card of the same master card
  List<Ref<CardInfoInBattle>> CurrentCandidates;
  List<int> fixedCards;       // master card ids forced at the first candidate indexes
  bool ApplyUserStat = true;  // recompute the player's hit points from the new deck
};

// Adds cards from a random offer to the deck.
struct IGPB_BigCardSelector : InGamePopupBox {
  Ref<BigCardSelectorData> data;

  explicit IGPB_BigCardSelector(std::string type = "BigCardSelector") : InGamePopupBox(std::move(type)) {}
  Ref<GameMessage> OnOpen(GameMaster& master) override;
  Ref<GameMessage> OnMessage(GameMaster& master, const Ref<UserAction>& act, bool& close) override;
};
