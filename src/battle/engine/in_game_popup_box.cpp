/*
 * Handles the popups that wait for a player's choice during a battle. OnMessage turns the user's
 * action into a message and reports through close whether the popup is done. The next-monster
 * popup gets its waves from MakeMonsterList and its redraw count in OnOpen; after that a mulligan
 * builds new waves, and a selection puts one on the stage. Random values are drawn from the
 * engine, so the number and order of draws must not change if replays are to match.
 */
#include "battle/engine/in_game_popup_box.h"

#include "battle/engine/engine_support.h"
#include "battle/rules/components/pvp_components.h"
#include "core/enum_util.h"
#include "data/master/master_artifact.h"
#include "data/master/master_pvp.h"

namespace {

// The count lives in the dungeon's rules and not in a popup, so what one popup spends is gone for
// the next. Null if the battle has no such rule.
Ref<ExtraComponent> SharedMulligans(const GameMaster& master) {
  const auto& rules = master.battleStatus->DungeonInfo->ExtraComponents;
  return ComponentsOfType(rules, ComponentType::PvPNextMonsterMulligan).GetOr(0);
}

// Every row draws its key before any is taken.
List<Ref<MasterInhibitor>> DrawWaves(GameMaster& master, int count) {
  // Returns before any key is drawn, leaving the random sequence untouched.
  if (count <= 0) return {};
  using Keyed = std::pair<double, Ref<MasterInhibitor>>;
  List<Keyed> keyed;
  // Sorting by a random key shuffles the rows, and no row is taken twice. Ten rows use ten draws
  // even if only three waves are wanted.
  for (const auto& row : master.GetInhibitorList()) keyed.Add({master.RandomValue(), row});
  keyed.SortBy(&Keyed::first);
  return keyed.Take(count).Select(&Keyed::second);
}

}  // namespace

Ref<GameMessage> InGamePopupBox::OnOpen(GameMaster& master) {
  // The message is given a clone, since the live box goes on changing while it is used.
  return master.NewMessage(MessageType::OpenPopup)->SetShown("PopupBox", [&] { return Clone(); });
}

Ref<GameMessage> InGamePopupBox::OnClose(GameMaster& master) {
  return master.NewMessage(MessageType::ClosePopup)->Numbers(ID);
}

Ref<GameMessage> InGamePopupBox::OnMessage(GameMaster& master, const Ref<UserAction>&, bool& close) {
  close = false;
  return master.NewMessage();
}

Ref<GameMessage> IGPB_MineContinuePopup::OnMessage(GameMaster& master, const Ref<UserAction>& act, bool& close) {
  // Any action but the resurrection ends the battle, with close left false.
  close = act->Action == GameMaster::actionCodeResurrect;
  return close ? master.Resurrect(act) : master.BattleEnd(false);
}

Ref<GameMessage> IGPB_DefeatPopup::OnMessage(GameMaster& master, const Ref<UserAction>& act, bool& close) {
  close = act->Action == GameMaster::actionCodeResurrect;
  // Any other action yields null and leaves the popup open.
  return close ? master.Resurrect(act) : nullptr;
}

Ref<GameMessage> IGPB_ArenaContinue::OnMessage(GameMaster& master, const Ref<UserAction>& act, bool& close) {
  // Every action closes this popup, but only "Stop" ends the battle.
  close = true;
  return act->Action == "Stop" ? master.BattleEnd(true) : master.NewMessage();
}

Ref<GameMessage> IGPB_Story::OnMessage(GameMaster& master, const Ref<UserAction>&, bool& close) {
  close = true;
  return master.NewMessage();
}

Ref<GameMessage> IGPB_MastersLabArtifact::OnMessage(GameMaster& master, const Ref<UserAction>& act, bool& close) {
  const auto root = master.NewMessage();
  close = act->Action == "Select";
  if (!close) return root;

  // Param3 of 0 picks the first artifact and any other value the second.
  const auto chosen = act->Param3 == 0 ? data->artifact1 : data->artifact2;
  const auto choice = root->Add(master, MessageType::OnSelectArtifact)->Actor(ID)->Numbers(chosen->ID, act->Param3);
  root->Add(master.AddArtifact(chosen));
  // Filled in after AddArtifact so that the list reflects the new artifact, though the choice
  // message itself stands before the artifact's.
  choice->Set("Artifacts", master.User()->Artifacts);
  return root;
}

void IGPB_NextMonsterPopup::MakeMonsterList(GameMaster& master, const Ref<PvPInhibitor>& inhibitor) {
  const auto state = master.battleStatus;
  infos.Clear();
  for (const auto& row : DrawWaves(master, NextMonsterCandidateCnt)) {
    const auto wave = New<NextMonsterPopupInfo>();
    wave->map = row->Map;
    // Drawn even when the row sets every element itself: replays count on it.
    const auto element = static_cast<CardAttribute>(master.RandomRange(0, 3));
    for (int i = 0; i < row->Monsters.Count(); ++i) {
      const auto monster = New<MonsterInfo>();
      // The deltas are scaled down by the comfort ratio: a health delta of 300 at ratio 1.5 is
      // passed as 200.
      monster->Generate(state, row->Monsters[i], inhibitor->HealthDelta / state->ComfortRatio,
                        inhibitor->AttackDelta / state->ComfortRatio);
      // Elements are overridden by position. If a row of three monsters sets one element, the
      // first takes it and the other two share the drawn one.
      const bool isSet = row->OverrideElements.HasIndex(i);
      monster->atb = isSet ? static_cast<CardAttribute>(Util::GetAtb(row->OverrideElements[i])) : element;
      monster->PvpLevelUp(master, inhibitor->MobLevelUp);
      wave->monsterInfos.Add(monster);
    }
    infos.Add(wave);
  }
}

Ref<GameMessage> IGPB_NextMonsterPopup::OnOpen(GameMaster& master) {
  if (NextMonsterMulliganEach) {
    // Each popup starts with its full count here; otherwise the box copies what is left of the
    // shared count.
    curMulliganCnt = maxMulligenCnt;
  } else if (const auto shared = SharedMulligans(master)) {
    curMulliganCnt = ToInt32(shared->Param1);
  }
  return InGamePopupBox::OnOpen(master);
}

Ref<GameMessage> IGPB_NextMonsterPopup::OnMessage(GameMaster& master, const Ref<UserAction>& act, bool& close) {
  close = false;
  if (act->Action == "NextMonsterMulligan") return Mulligan(master);
  if (act->Action != "NextMonsterSelect") return master.NewMessage();
  // An index outside the waves on offer gives null and keeps the popup open, so Select can rely on
  // a valid one.
  close = infos.HasIndex(act->Param1);
  return close ? Select(master, act->Param1) : nullptr;
}

Ref<GameMessage> IGPB_NextMonsterPopup::Select(GameMaster& master, int wave) {
  const auto root = master.NewMessage();
  root->Add(master, MessageType::OnSelectNextMonster)->Actor(ID)->Numbers(wave);
  root->Add(master.AddMonsters(infos[wave]->monsterInfos, 0));
  return root;
}

// Whose redraws are spent follows the plain match's setting, in guild battles too: replays count on it.
Ref<GameMessage> IGPB_NextMonsterPopup::Mulligan(GameMaster& master) {
  if (MasterTable::Const()->PvPNextMonsterMulliganEach) {
    if (curMulliganCnt <= 0) return master.NewMessage();
    curMulliganCnt -= 1;
  } else {
    const auto shared = SharedMulligans(master);
    if (!shared || shared->Param1 <= 0) return master.NewMessage();
    shared->Param1 -= 1;
    // The rule's Param1 is the real count and this is a copy for display: from 2, both go to 1.
    // Once it is used up, the check above answers with an empty message and draws nothing.
    curMulliganCnt = ToInt32(shared->Param1);
  }
  // Replaces all waves at once and draws from the full list of rows, so a wave just shown can come
  // up again.
  MakeMonsterList(master, mom);
  return master.NewMessage(MessageType::OnMulliganNextMonster)
      ->Actor(ID)
      ->Numbers(curMulliganCnt)
      ->Set("NewInfos", infos);
}
