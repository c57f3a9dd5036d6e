/*
 * Puts an NPC's figure, company and box on the map and passes what the player picks on to the map.
 * Apply comes first: it stores the record and the player, finds the map, builds the figure and
 * then has UpdateUI make the box. The box calls back through ShowNpcFuncPopup and OnMessage, which
 * both go to the map. Locking and bringing to the front work on the figures that Figures gathers.
 */
#include "app/world_map/npcs/world_map_npc.h"

#include "app/world_map/npcs/world_map_npc_ui.h"
#include "app/world_map/world_map.h"
#include "core/util.h"
#include "data/master/master_dungeon_event.h"
#include "data/master/master_table.h"
#include "data/master/master_world_map_token.h"
#include "ui/framework/characters/character_manager.h"
#include "ui/framework/characters/character_views.h"
#include "ui/framework/characters/sprite_animation.h"
#include "ui/framework/screen.h"

namespace {

constexpr float kFigureScale = 1.75f;
constexpr float kBoxScale = 1.875f;

}  // namespace

void WorldMapNPC::Apply(const Ref<MasterNpcToken>& record, const Ref<UserInfo>& player) {
  npcToken = record;
  user = player;
  if (!worldMap) worldMap = WorldMap::Instance;
  if (!spriteAni && !npcName.empty()) BuildFigure();
  for (const Handle<SimpleCharAnimator>& companion : subChars) companion->Init();
  UpdateUI();
}

void WorldMapNPC::BuildFigure() {
  spriteAni = CharacterManager::Instance()->CreateCharacter(npcName, true);
  const Handle<Node> figure = spriteAni->GetNode();
  figure->SetParent(this);
  figure->ResetLocalPose();
  figure->SetLocalPosition(npcLocalPos);
  figure->SetLocalScale(kFigureScale * CharScale);
  spriteAni->PlayIdle(idleAnimName);
  if (const auto idle = spriteAni->GetCurAnimState()) {
    idle->SetSpeed(Lerp(0.9f, 1.1f, static_cast<float>(Util::RandomUnit())));  // a crowd does not breathe as one
  }
  if (showShadow) spriteAni->SimpleShadowOn({75, 30, 1});
  // Last, so that whatever hangs below the figure by now takes the NPC's layer too.
  figure->SetLayerWithChildren(GetNode()->Layer());
}

void WorldMapNPC::UpdateUI() {
  if (!ui) {
    ui = Instantiate(uiTemplate, this);
    ui->GetNode()->SetLayerWithChildren(GetNode()->Layer());
    ui->GetNode()->SetLocalScale(kBoxScale);
    // Init hands the box the record that UpdateFuncBox below reads, so it has to come first.
    ui->Init(Handle<WorldMapNPC>(this), npcToken, user, worldMap->cameraDraggableTarget, overrideUIClickSound);
    if (spriteAni && isRight) spriteAni->SetDirection(true);
  }
  ui->SetActive(true);
  ui->UpdateFuncBox();
  if (spriteAni && showOutline) spriteAni->ShowOutline({0, 0, 0, 1});
  if (const Ref<NPCFuncUIInfo> info = npcToken->UIInfo) {
    const Vec3 place = GetNode()->LocalPosition();
    // A 0 in the record keeps the present coordinate: PosX 0 and PosY 120 move a node from (300,
    // 80) to (300, 120).
    GetNode()->SetLocalPosition({info->PosX != 0 ? info->PosX : place.x, info->PosY != 0 ? info->PosY : place.y, 0});
  }
}

void WorldMapNPC::UpdateFuncBox() {
  if (ui) ui->UpdateFuncBox();
}

void WorldMapNPC::HideUI() {
  if (ui) ui->SetActive(false);
}

void WorldMapNPC::ShowUI() {
  if (ui) ui->SetActive(true);
}

void WorldMapNPC::ShowHideEff() {
  if (!hideEff) return;
  // Hung beside the NPC and not below it: the box's timer switches the NPC off right after this,
  // and a child would vanish with it.
  const Handle<Node> effect = Instantiate(hideEff, GetNode()->Parent());
  effect->SetWorldPosition((effPos ? effPos : GetNode())->WorldPosition());
  effect->SetLayerWithChildren((spriteAni ? spriteAni->GetNode() : GetNode())->Layer());
  effect->SetActive(true);
}

List<Handle<SpriteAnimation>> WorldMapNPC::Figures() const {
  // The main figure and a companion's may both be empty; the filter below drops them, so callers
  // need no check.
  List<Handle<SpriteAnimation>> figures{spriteAni};
  for (const Handle<SimpleCharAnimator>& companion : subChars) figures.Add(companion->charAni);
  return figures.Where([](const Handle<SpriteAnimation>& figure) { return static_cast<bool>(figure); });
}

void WorldMapNPC::ShowLocked(bool locked) {
  for (const Handle<SpriteAnimation>& figure : Figures()) {
    figure->SetColor(locked ? Color{0.5f, 0.5f, 0.5f, 1} : Color{});
    figure->StopAnimation(locked);
  }
}

void WorldMapNPC::ShowInFront(bool inFront, int layer) {
  inFront ? HideUI() : ShowUI();
  for (const Handle<SpriteAnimation>& figure : Figures()) {
    figure->GetNode()->SetLayerWithChildren(layer);
    inFront ? figure->HideOutline() : figure->ShowOutline();
  }
}

// The whole text has to match: "ShowPopup:TradeShop,TalkMini" does not count as "TalkMini".
bool WorldMapNPC::HasFunc(const std::string& func) const { return npcToken && npcToken->Func == func; }

bool WorldMapNPC::ShowsUnder(const std::string& showCondition) const {
  return npcToken && npcToken->ShowCondition == showCondition;
}

void WorldMapNPC::ActivateFunc() {
  if (ui) ui->Select();
}

void WorldMapNPC::ShowNpcFuncPopup(const std::string& call) {
  if (call.starts_with("DungeonEvent")) {
    // For "DungeonEvent|3" this is "3". It is compared as text, so a missing or odd number finds
    // no row and nothing opens.
    const std::string id = Text::Split(call, '|').GetOr(1);
    const Ref<MasterDungeonEvent> event = MasterTable::Instance().MasterDungeonEvent.Find(
        [&id](const Ref<MasterDungeonEvent>& row) { return std::to_string(row->ID) == id; });
    if (!event) return;
    if (!event->IsEnterable(user)) {
      return OnMessage(EPopupMsg::RequireToastMsg,
                       {Format(ClientUtil::GetLocalStr("CODE_REQ_CHAPTER"), event->ReqMinChapter)});
    }
  }
  // The routine is started on the map, so it does not hang on an NPC that may be switched off
  // meanwhile.
  worldMap->StartRoutine(worldMap->ShowNpcFuncPopup(Handle<WorldMapNPC>(this), call, {}));
}

void WorldMapNPC::OnMessage(EPopupMsg msg, const List<Value>& param) { worldMap->OnMessage(nullptr, msg, param); }
