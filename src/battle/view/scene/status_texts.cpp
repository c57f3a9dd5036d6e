/*
 * Fills in the battle screen's texts and small displays from the engine's state and the master
 * tables: the line with dungeon, stage and turn, the marks on bound places, the bag's tooltip, the
 * map's background and the arena's reward bars. Most methods stand alone and can be called again
 * at will. UpdateTurnText is the exception, as it remembers the last turn, the mine's monster and
 * its count between calls and may even reuse the text already on the label. Names that cannot be
 * found become empty or fall back on the dungeon's name.
 */
#include "battle/model/battle_user.h"
#include "battle/model/dungeon_info.h"
#include "battle/model/user_buff.h"
#include "battle/view/scene/board_places.h"
#include "battle/view/widgets/artifact_panel.h"
#include "battle/view/widgets/user_info_viewer.h"
#include "data/client/raid_cache.h"
#include "data/master/dungeon_name.h"
#include "data/master/master_mine.h"
#include "data/master/presentation_records.h"
#include "data/player/mode_records.h"
#include "data/player/user_info.h"
#include "platform/widgets/label.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/sprite.h"
#include "platform/widgets/widget.h"
#include "ui/framework/popup_msg.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/widgets/results/reward_bar.h"

namespace {

constexpr float kRewardSlotGap = 8;  // between the arena's two reward bars

// A text without a line break comes back whole, because find then gives npos and substr takes
// everything.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The ID serves directly as an index into the table, not as a key to search for. An index out of
// range or an empty slot gives an empty name.
std::string MonsterName(int masterID) {
  const auto& monsters = MasterTable::Instance().MasterMonster;
  return masterID >= 0 && masterID < monsters.Count() && monsters[masterID] ? monsters[masterID]->GetName() : "";
}

std::string StageOf(const std::string& name, int stage, int stages) {
  return Format("{0} ({1}/{2})", name, stage, stages);
}

// The map's record writes the hair's colour as an HTML colour text. A map without a record, or whose colour does not
// read, has black hair.
Color HairColour(const Ref<MapInfo>& map) {
  constexpr Color kNoHair{0, 0, 0, 1};
  return map ? Color::TryParse(map->BackgroundHairColor).value_or(kNoHair) : kNoHair;
}

}  // namespace

// A turn of -1 means unchanged, and the last one shown is used again. A null regen likewise keeps
// the mine's monster from an earlier call. The whole label is written anew each time.
void GameView::UpdateTurnText(int turn, Handle<MonsterViewer> regen) {
  const Ref<BattleSnapShot> state = master->battleStatus;
  const std::string& mod = state->Mod;
  // Ranked and abyss boss battles keep their own text.
  if (mod.find("Rank") != std::string::npos || mod.find("AbyssCrackBossDungeon") != std::string::npos) return;
  const int stage = state->DungeonInfo->currentStage + 1;
  const int stages = state->DungeonInfo->Stages.Count();

  std::string line;
  if (mod == "RedDragon") {
    // The mod's number counts from 0 and the level shown from 1: number 4 reads as level 5.
    line = ClientUtil::GetLocalStr("CODE_LV", false, state->GetIntModID() + 1) + " " +
           MonsterName(MonsterViewer::kChargingBossID);
  } else if (mod == "Mine") {
    if (regen) {
      regenMonster = regen;
      const auto& mines = MasterTable::Instance().MasterMine;
      const int mineIndex = state->GetIntModID();
      const int mineID = mineIndex >= 0 && mineIndex < mines.Count() ? mines[mineIndex]->ID : -1;
      // The stages of a mine are the rows that carry its ID, so 5 rows give a total of 5. With
      // regenCount at 1 the line then ends in (2/5).
      maxRegenCount = MasterTable::Instance().MasterMineStage.Count(
          [mineID](const Ref<MasterMineStage>& row) { return row->MasterMineID == mineID; });
    }
    if (regenMonster && regenMonster->Monster()) {
      const Ref<MonsterInfo> monster = regenMonster->Monster();
      line = StageOf(MonsterName(monster->MasterMonsterID), monster->regenCount + 1, maxRegenCount);
    } else {
      // The label still holds the name line and the turn line from before. Only the first is kept,
      // since the turn line is added again below.
      line = FirstLine(currentTurnText->GetText());
    }
  } else if (mod == "Raid") {
    const auto& raids = RaidCache::Instance().raidDetailInfos;
    if (const Ref<RaidDetailInfo>* raid = raids.Find(state->ModID)) {
      line = ClientUtil::GetLocalStr("CODE_LV", false, (*raid)->raidInfo->RaidLevel) + " " +
             MonsterName((*raid)->raidInfo->MonsterID);
    } else {
      // Without cached details for this raid neither level nor monster is known, so the dungeon's
      // name stands alone.
      line = curDungeonName;
    }
  } else if (mod == "TrialTower") {
    const int debuffLevel = user && user->TrialTowerInfo ? user->TrialTowerInfo->DebuffLevel : 0;
    line = curDungeonName + " " + ClientUtil::GetLocalStr("CODE_LV", false, debuffLevel) + " " +
           Format("({0}/{1})", stage, stages);
  } else {
    line = StageOf(curDungeonName, stage, stages);
  }
  if (turn != -1) lastTurn = turn;
  // An empty first line gets no turn line either, which leaves the label blank. A negative turn is
  // shown as 0.
  if (!line.empty()) line += "\n" + ClientUtil::GetLocalStr("CODE_TURN", false, std::max(0, lastTurn));
  currentTurnText->SetText(line);
}

// Marks the bound places first and then clears the mark on all others, so a binding that has run
// out disappears without a message of its own. Should two buffs name one place, the later one's
// lifeTime is shown.
void GameView::UpdateUserMagic(const List<Ref<UserBuff>>& buffs) {
  userInfo->UpdateUserMagicIcon(buffs);
  List<int> bound;
  for (const Ref<UserBuff> buff : buffs) {
    if (buff->buffType != BuffType::Binding) continue;
    // The value is the place's number, counted from 1.
    const int index = ToInt32(buff->value) - 1;
    // A value of 3 means index 2. A value of 0 gives -1 and is skipped, as is a number beyond the
    // places there are.
    if (index < 0 || index >= cardPlaces.Count() || !cardPlaces[index]) continue;
    cardPlaces[index]->UpdateBindMark(buff->lifeTime);
    bound.Add(index);
  }
  for (int i = 0; i < cardPlaces.Count(); ++i) {
    if (!bound.Contains(i) && cardPlaces[i]) cardPlaces[i]->UpdateBindMark(0);
  }
}

void GameView::UpdateBagTooltip() {
  std::string list;
  for (const auto& [name, count] : master->battleStatus->GetTakenItemDictionary(false)) {
    if (!list.empty()) list += ", ";
    // An event's entry is shown by its text alone, without a count. Its line breaks become spaces
    // so that the list stays on one line.
    if (name.starts_with("CustomEvent")) {
      std::string text = ClientUtil::GetLocalStr(name);
      std::replace(text.begin(), text.end(), '\n', ' ');
      list += text;
      continue;
    }
    constexpr std::string_view randomCard = "RandomCard";
    // The rest of the name picks the text: RandomCard3 is looked up as CARD_TIRE_3.
    const std::string key = name.starts_with(randomCard) ? "CARD_TIRE_" + name.substr(randomCard.size()) : name;
    list += Format("{0}x{1}", ClientUtil::GetLocalStr(key), count);
  }
  if (list.empty()) list = ClientUtil::GetLocalStr("EMPTY_GET_ITEM");
  const std::string text = ClientUtil::GetLocalStr("TOOLTIP_GET_ITEM_LIST", false, list);
  bagTooltip->TOOLTIP_STRING = text;
  bagTooltip->desc = text;
}

void GameView::LoadMapImg(const std::string& img, const std::string& effect) {
  // A map without a picture of its own leaves the background empty.
  backGroundImg->SetTexture(Texture::Load("Map/" + img));
  if (!Util::IsNullOrEmptyOrNone(effect)) {
    if (const Handle<Node> made = Resources::Spawn("MapEffect/" + effect, backGroundImg)) {
      ClientUtil::InitTransform(made);
      board::PlayParticles(made);
    }
  }
  // A second layer, clipped by a mask when there is one.
  const Ref<Texture> part = Texture::Load("Map/" + img + "_part01");
  // The panel is switched both ways, so a map without this layer hides the one that a map before
  // it showed.
  backGroundPartClippingPanel->GetNode()->SetActive(static_cast<bool>(part));
  if (part) {
    existBGPart = true;
    backGroundPart01->SetTexture(part);
    const Ref<Texture> mask = Texture::Load("Map/" + img + "_part02");
    backGroundPartClippingPanel->mask = mask;
    backGroundPartClippingPanel->clip = false;
  }
  // Found by the picture's name, which must match the record's Map exactly. No match leaves a null
  // map, which HairColour accepts.
  const Ref<MapInfo> map =
      MasterTable::Instance().MapInfo.Find([&img](const Ref<MapInfo>& row) { return row && row->Map == img; });
  bgHair->color = HairColour(map);
}

// The mod must be exactly one of these two names. In other modes the bars stay where they are.
void GameView::UpdateRewardSlotPos() {
  const std::string& mod = master->battleStatus->Mod;
  if (mod == "Arena" || mod == "LegendArena") PlaceRewardSlotsSideBySide();
}

// Each half a bar's width and a little gap off the middle.
void GameView::PlaceRewardSlotsSideBySide() {
  const Handle<Node> stageSlot = arenaStageReward->GetNode();
  // A bar 200 wide at scale 0.5 takes up 100, so half is 50 + 4 = 54. The bars then sit at -54 and
  // 54, and if both are equally wide 8 remain between them.
  const float half = stageSlot->Get<Widget>()->Width() * stageSlot->LocalScale().x / 2 + kRewardSlotGap / 2;
  const float y = stageSlot->LocalPosition().y;
  stageSlot->SetLocalPosition({-half, y, 0});
  arenaCoinReward->GetNode()->SetLocalPosition({half, y, 0});
}

// Shrinks the labels to nothing instead of switching them off, so their active state is left alone
// and a second call with false brings them back.
void GameView::HideTextInArenaBegin(bool isTransparent) {
  const float scale = isTransparent ? 0 : 1;
  for (const Handle<Label>& label : {totalMulText->text, userInfo->hpText, userInfo->manaBar->text}) {
    if (label) label->GetNode()->SetLocalScale(scale);
  }
}

void GameView::ShowArtifactInfo() {
  // Does nothing while the board is blocked or a replay runs, not even the toast for an empty bag.
  if ((ccc && ccc->block) || master->Replaying) return;
  if (artifactPanel->GetArtifactCount() != 0) {
    artifactPanel->Open(this);
    return;
  }
  if (father) father->OnMessage(this, EPopupMsg::RequireToastMsg, {Value(ClientUtil::GetLocalStr("NO_LAB_ITEM"))});
}

void GameView::OnScouterOn() { OnMessage(this, EPopupMsg::ScouterCameraOn, {}); }

void GameView::OnScouterOff() { OnMessage(this, EPopupMsg::ScouterCameraOff, {}); }

void GameView::HideIllustrationPanel() { board::SetShown(illustrationPanel, false); }

void GameView::HideMonsterIllustrationPanel() { board::SetShown(monsterIllustrationPanel, false); }
