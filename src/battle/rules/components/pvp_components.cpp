/*
 * Sets up the PvP structures as battle components, taking the default nexus hit points and the
 * shared redraw count from the constants table into Param1. An inhibitor that ends queues a popup
 * for choosing the next monster, then lets the base class finish the ending.
 */
#include "battle/rules/components/pvp_components.h"

#include "battle/engine/game_master.h"
#include "battle/engine/in_game_popup_box.h"
#include "battle/model/battle_model.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"

PvPInhibitor::PvPInhibitor() : ExtraComponent(ComponentType::PvPInhibitor) {}

Ref<GameMessage> PvPInhibitor::OnEnd(GameMaster& master, std::string_view timing) {
  const auto choice = New<IGPB_NextMonsterPopup>();
  choice->ID = master.battleStatus->GetNextID();
  choice->maxMulligenCnt = MaxMulligenCnt;
  choice->NextMonsterCandidateCnt = NextMonsterCandidateCnt;
  choice->NextMonsterMulliganEach = NextMonsterMulliganEach;
  choice->mom = this;
  choice->MakeMonsterList(master, this);
  master.battleStatus->reservedPopupBoxes.Add(choice);
  return ExtraComponent::OnEnd(master, timing);
}

// Delegates, so the table's value and an explicit one are stored by the same constructor.
PvPNexus::PvPNexus() : PvPNexus(MasterTable::Const()->PvPNexusHP) {}

PvPNexus::PvPNexus(int hitPoints) : ExtraComponent(ComponentType::PvPNexus) { Param1 = hitPoints; }

Ref<GameMessage> PvPNexus::OnStart(GameMaster& master) {
  return ExtraComponent::OnStart(master)->Set("ShowHPWhenStart", ShowHPWhenStart);
}

Ref<GameMessage> PvPNexus::GetUpdateMessage(GameMaster& master) {
  // Once ended, the nexus answers with a plain new message instead of the base class's update.
  return GetState() == UpdateState::End ? master.NewMessage() : ExtraComponent::GetUpdateMessage(master);
}

PvPNextMonsterMulligan::PvPNextMonsterMulligan() : ExtraComponent(ComponentType::PvPNextMonsterMulligan) {
  Param1 = MasterTable::Const()->PvPNextMonsterMulliganCnt;
}
