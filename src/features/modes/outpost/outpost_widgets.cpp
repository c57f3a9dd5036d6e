/*
 * Draws the stops on a chapter's road and decides which of them can be played. Dungeons and
 * lessons unlock each other through the clear records: a dungeon needs the one before it and, at
 * the normal level, the lesson in between, while a lesson needs the dungeon before it. Both pass
 * the outcome to ShowOpened and a tap to the chapter menu. The roads are laid separately by
 * LinkRoads, which needs the tokens already placed and switched on or off.
 */
#include "features/modes/outpost/outpost_widgets.h"

#include "app/world_map/tokens/game_content_token.h"
#include "data/master/master_outpost.h"
#include "data/master/master_table.h"
#include "data/master/master_training_dungeon.h"
#include "data/master/outpost_rules.h"
#include "data/player/user_info.h"
#include "features/modes/outpost/outpost_menu.h"
#include "features/modes/stages/dungeon_preview_panel.h"
#include "platform/device/preferences.h"
#include "ui/framework/screen.h"

// Kept in the device's preferences and shared by the campaign screens; without a stored value it
// is 0, the normal level.
int SelectedHardLevel() { return Preferences::GetInt("OutpostHardLevel", 0); }

void OutpostMenu::UpdateOutpostDifficulty(const Handle<Node>& root, int hardLevel) {
  const std::string shown = std::to_string(hardLevel);
  // Children whose name is not the level are switched off, so a level without a child of its own
  // shows no badge.
  for (const Handle<Node>& child : root->Children()) child->SetActive(child->Name() == shown);
}

void OutpostDungeonToken::Apply(const Ref<UserInfo>& user, const Ref<MasterOutpostDungeon>& row) {
  dungeon = row;
  const int hardLevel = SelectedHardLevel();
  const std::string key = OutpostRules::RecordKey(hardLevel);
  dungeonStar->Apply(user, key, dungeon->ID, dungeon->TurnToStar);

  const auto& tables = MasterTable::Instance();
  const Ref<MasterOutpost> outpost = tables.MasterOutpost[dungeon->OutpostID];
  dungeonName->SetText(Format("{0}-{1}", outpost->ChapterNumber, dungeon->GetName()));

  const int index = outpost->Dungeons.IndexOf(dungeon->ID);
  // Opening the first dungeon relies on GetModClearRecord giving 0 or more for the id -1.
  const int previous = index > 0 ? outpost->Dungeons[index - 1] : -1;  // the first one's reads as cleared
  bool previousCleared = user->GetModClearRecord(key, previous) >= 0;
  // Lessons hold up the road only at the normal level; at harder levels the previous dungeon alone
  // decides.
  if (hardLevel == 0) {
    const Ref<MasterTrainingDungeon> training = OutpostRules::LessonBefore(*outpost, *dungeon);
    if (training) previousCleared = previousCleared && user->GetModClearRecord("TrainingDungeon", training->ID) >= 0;
  }
  // A dungeon's own clear keeps it open even if a stop before it is not cleared.
  const bool open = user->GetModClearRecord(key, dungeon->ID) >= 0 || previousCleared;
  // Open goes by clears, done by stars: a dungeon cleared with no star stays open and is still not
  // marked as done.
  ShowOpened(open, user->GetModStarRecord(key, dungeon->ID) > 0);

  if (hardLevel == 1) {
    if (const auto look = btn->Get<Sprite>()) look->SetSprite("new_dungeon_-icon_3");
    cursor->SetColor({0.55f, 0.65f, 0.82f, 1});
  } else if (hardLevel >= 2) {
    if (const auto look = btn->Get<Sprite>()) look->SetSprite("new_dungeon_-icon_2");
    cursor->SetColor({0.8f, 0.31f, 0.23f, 1});
  }
  GameContentToken::UpdateQuestPlace(questIcon, user, "Outpost", outpost->ID, dungeon->ID);
}

void ChapterRoadToken::ShowOpened(bool open, bool done) {
  isOpened = open;
  btn->SetInteractable(open);
  btnRoot->SetLocalScale(open ? 1 : 0.8f);
  cleared->SetActive(done);
  if (cursor) cursor->SetActive(open && !done);
}

void ChapterRoadToken::UpdateRoad(const Handle<Node>& previous) {
  // A token owns the road that leads to it, so the first one has none to show.
  road->SetActive(bool(previous));
  if (roadLinker) roadLinker->SetActive(false);
  if (previous) UpdateRoad(road, roadLinker, GetNode()->LocalPosition() - previous->LocalPosition());
}

void ChapterRoadToken::LinkRoads(const Handle<Node>& grid) {
  Handle<Node> previous;
  for (const Handle<Node>& child : grid->Children()) {
    // Inactive children do not become `previous`, so with the second of three switched off, the
    // third one's road reaches back to the first.
    if (!child->IsActive()) continue;
    const Handle<ChapterRoadToken> token = child->Get<ChapterRoadToken>();
    if (!token) continue;
    token->UpdateRoad(previous);
    previous = child;
  }
}

void ChapterRoadToken::UpdateRoad(const Handle<Sprite>& road, const Handle<Sprite>& roadLinker, Vec3 fromPrevious) {
  constexpr float kDegrees = 57.29578f;
  // Rounded up so that a fraction of a unit leaves no gap. For a step of (30, 40) the road is 50
  // wide, turned by about 53 degrees and placed at (-30, -40), which is where the previous token
  // stands in this token's space.
  road->SetWidth(std::ceil(fromPrevious.Length()));
  road->GetNode()->SetLocalRotation(Quat::FromEuler({0, 0, std::atan2(fromPrevious.y, fromPrevious.x) * kDegrees}));
  road->GetNode()->SetLocalPosition(-fromPrevious);
}

void OutpostBuffViewer::Apply(const Ref<MasterOutpost>& outpost, int hardLevel) {
  const List<Ref<MasterOutpostBuff>> buffs = outpost->GetHardBuffs(hardLevel);
  // The entry screen reads this active state right after to decide whether its event grid moves
  // down.
  SetActive(!buffs.Empty());
  if (!buffs.Empty()) buffIconUIList->Apply(buffs);
}

// A lesson of order 0 is open from the start. Order 3 needs the dungeon at index 2, the third of
// the chapter, and an index outside the list gives -1 and opens it too. The clear is read under
// "Outpost" whatever level is chosen, and being done goes by the clear record, as lessons are not
// asked for stars here.
void TrainingDungeonToken::Apply(const Ref<UserInfo>& user, const Ref<MasterTrainingDungeon>& row) {
  dungeon = row;
  dungeonName->SetText(dungeon->GetName());
  bool open = dungeon->DungeonOrder == 0;
  if (!open) {
    const Ref<MasterOutpost> outpost = MasterTable::Instance().MasterOutpost[dungeon->OutpostID];
    const int before = outpost->Dungeons.GetOr(dungeon->DungeonOrder - 1, -1);
    open = before == -1 || user->GetModClearRecord("Outpost", before) >= 0;
  }
  const bool done = user->GetModClearRecord("TrainingDungeon", dungeon->ID) >= 0;
  ShowOpened(open, done);
  firstClearReward->SetActive(!done);
  GameContentToken::UpdateQuestPlace(questIcon, user, "TrainingDungeon", dungeon->OutpostID, dungeon->ID);
}

void OutpostDungeonToken::OnChosen() {
  // A token that stands outside a chapter menu ignores the tap.
  if (const Handle<OutpostMenu> menu = GetInParents<OutpostMenu>()) menu->OnSelect_Outpost(this);
}

void TrainingDungeonToken::OnChosen() {
  if (const Handle<OutpostMenu> menu = GetInParents<OutpostMenu>()) menu->OnSelect_TrainingDungeon(this);
}
