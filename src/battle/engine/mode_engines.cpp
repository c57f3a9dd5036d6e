/*
 * Adapts the common battle flow to the arena and the masters lab by wrapping the base class's
 * start and stage entry. The arena puts its own message at the root and shuffles before the base
 * start, while the lab adds the artifact bag after it. On entering a stage the lab queues popup
 * boxes in the battle state, each with two artifacts drawn from a pool shared between the boxes,
 * and only then lets the base class enter.
 */
#include "battle/engine/mode_engines.h"

#include "battle/engine/engine_support.h"
#include "battle/engine/in_game_popup_box.h"
#include "battle/rules/artifacts/passive_artifacts.h"
#include "data/master/master_artifact.h"

using namespace EngineSupport;

namespace {

// Basic artifacts (tier 0) may be offered again after they were taken; the others only until then.
List<Ref<MasterLabArtifact>> ArtifactPool(const BattleSnapShot& state, bool onlyBasic) {
  const List<int> owned = state.User->Artifacts.Select(&Artifact::MasterID);
  const int labStage = state.GetIntModID();
  // A stage equal to MinStage already qualifies. With onlyBasic set, nothing but tier 0 is left.
  return MasterTable::Instance().MasterLabArtifact.Where([&](const auto& row) {
    return row->Enabled && row->MinStage <= labStage && (row->Tier == 0 || (!onlyBasic && !owned.Contains(row->ID)));
  });
}

Ref<MasterLabArtifact> TakeFromPool(GameMaster& engine, List<Ref<MasterLabArtifact>>& pool) {
  // The draw removes the row, so one pool never gives the same artifact twice. An empty pool falls
  // back to the first row of type "Artifact", whatever the pool's conditions.
  if (!pool.Empty()) return pool.RemoveAt(engine.RandomRange(0, pool.Count()));
  return MasterTable::Instance().MasterLabArtifact.Find([](const auto& row) { return row->Type == "Artifact"; });
}

}  // namespace

Ref<GameMessage> GMArena::GameStart(const Ref<UserAction>& act) {
  const auto root = NewMessage(MessageType::ArenaStart);
  BlockUserInput(root);
  Shuffle(false);
  root->Add(GameMaster::GameStart(act));
  return root;
}

Ref<GameMessage> GMLab::GameStart(const Ref<UserAction>& act) {
  const auto root = GameMaster::GameStart(act);
  root->Add(UseArtifactBag());
  return root;
}

Ref<GameMessage> GMLab::UseArtifactBag() {
  User()->UseArtifactBag = true;
  return NewMessage(MessageType::UseArtifactBag);
}

Ref<GameMessage> GMLab::EnterStage() {
  const auto state = battleStatus;
  const auto user = User();
  // A marshmallow pays off two stages after it was taken.
  const auto paysOff = [&](const Ref<Artifact>& artifact) {
    // Taken at stage 3, it counts at stage 5 and at no other. The null check serves the flask
    // lookup below, which may find none.
    return artifact && artifact->AddedStage + 2 == state->DungeonInfo->currentStage;
  };
  const auto marshmallows = OfKind<Marshmallow>(user->Artifacts).Where(paysOff);
  // One offer is the base; two marshmallows due now with a value of 1 each make it three.
  const int offers = 1 + marshmallows.Sum([](const auto& marshmallow) { return ToInt32(marshmallow->Value); });
  const bool extrasAreBasic = paysOff(user->Artifacts.FindLast(&Ref<Artifact>::Is<EmptyFlask>));

  auto pool = ArtifactPool(*state, user->HasArtifact<Flask>());
  for (int i = 0; i < offers; ++i) {
    const auto box = New<IGPB_MastersLabArtifact>();
    box->ID = state->GetNextID();
    box->data = New<MastersLabArtifactPopupData>();
    box->data->artifact1 = TakeFromPool(*this, pool);
    box->data->artifact2 = TakeFromPool(*this, pool);
    state->reservedPopupBoxes.Add(box);
    // From the second box on, the pool is a fresh one of basic artifacts, so these boxes may
    // repeat what an earlier one showed.
    if (extrasAreBasic) pool = ArtifactPool(*state, true);
  }
  return GameMaster::EnterStage();
}
