/*
 * Lays out one chapter's dungeons and training dungeons as tokens along a road, and leads the
 * player from battle to battle. Init binds a chapter and runs again whenever the player moves to
 * another, so tokens are pooled and reused by position. Messages from the screens above drive the
 * rest: they hide or restore the map, rebuild the tokens, or start the unlock animation. While
 * that animation runs, holdUpdateDungeonToken blocks rebuilds, so the new state does not show too
 * early. Of lastEnter and lastEnterTrainingDungeon at most one is set, and GoNext and Retry start
 * from it.
 */
#include "features/modes/outpost/outpost_menu.h"

#include "app/world_map/outpost_list.h"
#include "app/world_map/tokens/outpost_token.h"
#include "app/world_map/user_character.h"
#include "app/world_map/world_map.h"
#include "data/master/master_outpost.h"
#include "data/master/master_table.h"
#include "data/master/master_training_dungeon.h"
#include "data/master/master_world_map_token.h"
#include "data/master/outpost_rules.h"
#include "data/player/user_info.h"
#include "features/modes/mode_battle.h"
#include "features/modes/outpost/outpost_ready.h"
#include "features/modes/outpost/outpost_widgets.h"
#include "features/modes/stages/chapter_panels.h"
#include "features/modes/story/training_ready.h"
#include "platform/scene/tweener.h"
#include "ui/framework/motion/followers.h"
#include "ui/framework/parts/grid_helpers.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/screen.h"

namespace {

// The path drop is a distance taken from the path's resting height, while the avatar drop is
// itself the local height the avatar moves to.
constexpr float kPathDrop = 700;
constexpr float kAvatarDrop = -200;

// An interrupted campaign battle comes back over its dungeon's entry screen, opened in the chapter.
const bool kResumable = [] {
  ModeBattle::SetResumeEntry("Outpost", ModeBattle::OpenDungeonOf<OutpostMenu>([](int id) {
                               return MasterTable::Instance().MasterOutpostDungeon.GetOr(id);
                             }));
  return true;
}();

}  // namespace

void OutpostMenu::OnCreate() {
  dungeonTokenTemplate->SetActive(false);
  trainingDungeonTokenTemplate->SetActive(false);
}

// Reads the current chapter, so Init must have set it before this is called.
List<Ref<MasterTrainingDungeon>> OutpostMenu::TrainingDungeons() const {
  return MasterTable::Instance().MasterTrainingDungeon.Where([this](const Ref<MasterTrainingDungeon>& training) {
    return training->Enabled && training->OutpostID == outpost->ID;
  });
}

// Also runs on an open menu when MoveChapter changes chapter, so everything that depends on the
// chapter or the hard level is set again here.
void OutpostMenu::Init(const Ref<UserInfo>& player, const Ref<MasterWorldMapToken>& record, bool locked) {
  GameModMenu::Init(player, record, locked);
  outpost = FindRow(MasterTable::Instance().MasterOutpost,
                    [&](const MasterOutpost& chapter) { return chapter.ID == gameMod->ModID; });
  chapterReady->Apply(outpost);
  // The lowest float marks a height not yet taken. It is stored only once, because a later Init
  // could find the path moved by SlideAway.
  if (oldDungeonPathY == std::numeric_limits<float>::lowest()) oldDungeonPathY = dungeonPath->LocalPosition().y;
  UpdateDungeonToken();

  const int level = SelectedHardLevel();
  if (const Ref<MasterHardOutpost> row = OutpostRules::HardLevelRow(level); row && chapterReady->chapterBG) {
    chapterReady->chapterBG->SetColor(ClientUtil::ParseHexColor(row->BattleBackgroundColor));
  }
  UpdateOutpostDifficulty(outpostDifficulty, level);

  // Chapter IDs start at 0 for these arrows. With a last open chapter of 4, chapter 0 shows only
  // the next arrow, chapter 2 shows both and chapter 4 only the previous one.
  const bool showNext = gameMod->ModID < user->GetLastOutpostID(level, true);
  const bool showPrev = gameMod->ModID > 0;
  nextChapterButton->SetActive(showNext);
  prevChapterButton->SetActive(showPrev);
  // Both arrows bob in step once they are both there.
  if (!isSameActiveMoveChapterButton && showNext && showPrev) {
    for (const Handle<Node>& button : {nextChapterButton, prevChapterButton}) {
      for (const Handle<PositionTweener>& tween : button->GetAllInChildren<PositionTweener>(Search::WithInactive)) {
        tween->Sample(0);
      }
    }
  }
  isSameActiveMoveChapterButton = showNext == showPrev;
  buffViewer->Apply(outpost, level);
}

// Rebuilds the road from the pools: grow them, hide everything, fill and show what the chapter
// needs, then lay it out. Does nothing while the unlock animation holds it.
void OutpostMenu::UpdateDungeonToken() {
  if (holdUpdateDungeonToken) return;
  const List<Ref<MasterTrainingDungeon>> trainings = TrainingDungeons();
  const int level = SelectedHardLevel();
  const auto& dungeons = MasterTable::Instance().MasterOutpostDungeon;

  // The pool only grows. After a chapter of eight dungeons, one of six reuses the first six tokens
  // and the other two stay hidden.
  while (dungeonTokens.Count() < outpost->Dungeons.Count()) {
    const Handle<OutpostDungeonToken> token = Instantiate(dungeonTokenTemplate, tokenGrid);
    token->GetNode()->SetName(Format("OutpostDungeonToken{0}", dungeonTokens.Count()));
    dungeonTokens.Add(token);
  }
  if (level == 0) {
    while (trainingDungeonTokens.Count() < trainings.Count()) {
      const Handle<TrainingDungeonToken> token = Instantiate(trainingDungeonTokenTemplate, tokenGrid);
      token->GetNode()->SetName(Format("TrainingDungeonToken{0}", trainingDungeonTokens.Count()));
      trainingDungeonTokens.Add(token);
    }
  }
  for (const Handle<OutpostDungeonToken>& token : dungeonTokens) token->SetActive(false);
  // Training tokens go behind all dungeon tokens first, so that each can be inserted from the back
  // below. Left in its old place before a dungeon token, one could end up on the wrong side of it.
  // Outside level 0 they are only hidden.
  for (const Handle<TrainingDungeonToken>& token : trainingDungeonTokens) {
    if (level == 0) token->GetNode()->MoveToLast();
    token->SetActive(false);
  }

  int nextTraining = 0;
  for (int index = 0; index < outpost->Dungeons.Count(); ++index) {
    const Handle<OutpostDungeonToken> token = dungeonTokens[index];
    token->Apply(user, dungeons[outpost->Dungeons[index]]);
    // The chapter's clear reward hangs on its last dungeon. It is attached anew each time, because
    // another chapter may end at a different token of the pool.
    if (index == outpost->Dungeons.Count() - 1) {
      clearItem->GetNode()->SetParent(token->btn, Keep::LocalPose);
      clearItem->GetNode()->SetLocalPosition({0, 0, 0});
    }
    token->SetActive(true);
    if (level != 0) continue;
    // A training dungeon's DungeonOrder is the index of the dungeon it comes before: order 2
    // stands between the dungeons at index 1 and 2.
    const Ref<MasterTrainingDungeon> training =
        trainings.Find([index](const Ref<MasterTrainingDungeon>& row) { return row->DungeonOrder == index; });
    if (!training || nextTraining >= trainingDungeonTokens.Count()) continue;
    const Handle<TrainingDungeonToken> lesson = trainingDungeonTokens[nextTraining++];
    lesson->Apply(user, training);
    lesson->SetActive(true);
    // Taking the dungeon token's sibling index pushes that token one place back, so the lesson
    // comes first on the road.
    lesson->GetNode()->SetSiblingIndex(token->GetNode()->SiblingIndex());
  }
  // The order matters: the grid places the tokens, UpdateGridPos averages those places, and the
  // roads are linked last between tokens that have settled.
  tokenGrid->Init();
  tokenGrid->RePosition();
  UpdateDungeonProgress();
  UpdateGridPos();
  UpdateRoad();
}

// The clear reward shows only while some enabled dungeon of the chapter has no star at the
// selected level, and only if the chapter has such a reward. Training dungeons do not count
// towards it.
void OutpostMenu::UpdateDungeonProgress() {
  const std::string key = OutpostRules::RecordKey(SelectedHardLevel());
  const auto& dungeons = MasterTable::Instance().MasterOutpostDungeon;
  const bool unstarred = outpost->Dungeons.Any([&](int id) {
    const Ref<MasterOutpostDungeon> row = dungeons.GetOr(id);
    return row && row->Enabled && user->GetModStarRecord(key, id) <= 0;
  });
  if (outpost->ClearReward) clearItem->SetBox(outpost->ClearReward);
  clearItem->SetActive(unstarred && outpost->ClearReward);
  chapterStarReward->Init(outpost, user, SelectedHardLevel());
}

// Centres the road by moving the grid to the negative mean of its visible tokens. Tokens at x 0
// and 200 average 100, so the grid moves to x -100. Hidden tokens from the pool are left out, as
// their old places would shift the mean, and with none visible the grid stays put.
void OutpostMenu::UpdateGridPos() {
  Vec3 sum;
  int count = 0;
  for (int index = 0; index < dungeonTokens.Count() && index < outpost->Dungeons.Count(); ++index) {
    if (!dungeonTokens[index]->IsActive()) continue;
    sum = sum + dungeonTokens[index]->GetNode()->LocalPosition();
    ++count;
  }
  for (const Handle<TrainingDungeonToken>& token : trainingDungeonTokens) {
    if (!token->IsActive()) continue;
    sum = sum + token->GetNode()->LocalPosition();
    ++count;
  }
  if (count > 0) tokenGrid->GetNode()->SetLocalPosition(-(sum / static_cast<float>(count)));
}

void OutpostMenu::UpdateRoad() { ChapterRoadToken::LinkRoads(tokenGrid->GetNode()); }

void OutpostMenu::MoveToNextChapter() { MoveChapter(gameMod->ModID + 1); }
void OutpostMenu::MoveToPrevChapter() { MoveChapter(gameMod->ModID - 1); }

// Checks the range itself, since GoNext calls it as well as the arrows. Without a world map or a
// token for the target, the menu stays on its chapter.
void OutpostMenu::MoveChapter(int targetID) {
  if (targetID < 0 || targetID > user->GetLastOutpostID(SelectedHardLevel(), true) || !worldMap) return;
  const Handle<GameContentToken> token = worldMap->FindToken("Outpost", targetID);
  if (!token) return;
  OutpostList::SetLastSelectedOutpostID(targetID);
  // Rebinding to the token's record changes gameMod, which the arrows count from on the next
  // press.
  Init(user, token->gameMod, token->IsLocked());
  worldMap->MoveUserCharacter(worldMap->FindPath(token));
  worldMap->MoveCamera(token->GetNode()->WorldPosition(), token->camOffsetY, worldMap->camAngle->LocalEuler().x,
                       token->camDist, 1);
  if (worldMap->outpostList) worldMap->outpostList->SelectToken(token);
}

void OutpostMenu::OnSelect_Outpost(Handle<OutpostDungeonToken> token) { OpenDungeon(token->dungeon); }
void OutpostMenu::OnSelect_TrainingDungeon(Handle<TrainingDungeonToken> token) { OpenDungeon(token->dungeon); }

// The dungeon is remembered once its entry screen has loaded and opened, and the training one is
// cleared, so that Retry and GoNext see only the latest choice. The other overload does the
// reverse.
void OutpostMenu::OpenDungeon(const Ref<MasterOutpostDungeon>& dungeon, Loaded onLoaded) {
  const Handle<OutpostMenu> self = this;
  ClientUtil::LoadScene<OutpostReady>(
      "OutpostReady",
      [self, dungeon, onLoaded](Handle<OutpostReady> ready) {
        ready->Open(self->user, dungeon);
        self->lastEnter = dungeon;
        self->lastEnterTrainingDungeon = nullptr;
        if (onLoaded) onLoaded(ready);
      },
      this);
}

void OutpostMenu::OpenDungeon(const Ref<MasterTrainingDungeon>& dungeon, Loaded onLoaded) {
  const Handle<OutpostMenu> self = this;
  ClientUtil::LoadScene<TrainingDungeonReady>(
      "TrainingDungeonReady",
      [self, dungeon, onLoaded](Handle<TrainingDungeonReady> ready) {
        ready->Open(self->user, dungeon);
        self->lastEnter = nullptr;
        self->lastEnterTrainingDungeon = dungeon;
        if (onLoaded) onLoaded(ready);
      },
      this);
}

// Picks what follows the last entered battle. In a chapter listing 10, 11 and 12, leaving 11
// (index 1) at level 0 first offers the training dungeon of order 2, if it is enabled and has no
// clear record, and otherwise opens 12. Leaving that training dungeon opens index 2, which is 12
// again. With nothing entered yet, it does nothing.
void OutpostMenu::GoNext() {
  const auto& tables = MasterTable::Instance();
  if (lastEnter) {
    const int level = SelectedHardLevel();
    const Ref<MasterOutpost> chapter = tables.MasterOutpost[lastEnter->OutpostID];
    const int index = chapter->Dungeons.IndexOf(lastEnter->ID);
    if (level == 0) {
      const Ref<MasterTrainingDungeon> training =
          FindRow(tables.MasterTrainingDungeon, [&](const MasterTrainingDungeon& row) {
            return row.Enabled && row.OutpostID == chapter->ID && row.DungeonOrder == index + 1;
          });
      // A negative clear record counts as not cleared; a training dungeon already cleared is
      // passed over.
      if (training && user->GetModClearRecord("TrainingDungeon", training->ID) < 0) return OpenDungeon(training);
    }
    if (index != chapter->Dungeons.Count() - 1)
      return OpenDungeon(tables.MasterOutpostDungeon[chapter->Dungeons[index + 1]]);
    if (level == 0) return;  // the map shows the chapter's clear
    // On the harder levels the last dungeon leads on to the chapter with the next ChapterNumber.
    // MoveChapter takes an ID, not that number, hence the lookup.
    const Ref<MasterOutpost> next = MasterOutpost::FindChapter(chapter->ChapterNumber + 1);
    if (next && worldMap && worldMap->outpostList) {
      worldMap->outpostList->UpdateUI(user, 0);
      MoveChapter(next->ID);
    }
  } else if (lastEnterTrainingDungeon) {
    const Ref<MasterOutpost> chapter = tables.MasterOutpost[lastEnterTrainingDungeon->OutpostID];
    // An order past the end of the list gives -1, and then nothing opens.
    const int id = chapter->Dungeons.GetOr(lastEnterTrainingDungeon->DungeonOrder, -1);
    if (id >= 0) OpenDungeon(tables.MasterOutpostDungeon[id]);
  }
}

void OutpostMenu::Retry() {
  if (lastEnter) return OpenDungeon(lastEnter);
  if (lastEnterTrainingDungeon) OpenDungeon(lastEnterTrainingDungeon);
}

// Lowers the path and the avatar when a screen covers the map and raises them again afterwards.
// Running tweens are cancelled before the way down, so that an unfinished rise does not pull
// against it. Without a world map only the path moves.
void OutpostMenu::SlideAway(bool away) {
  const Handle<Node> avatar = worldMap ? worldMap->userCharacter->charRoot : nullptr;
  if (away) {
    Tween::CancelAll(dungeonPath);
    if (avatar) Tween::CancelAll(avatar);
    Tween::MoveY(dungeonPath, oldDungeonPathY - kPathDrop, 0.3f).Delay(0.02f);
    if (avatar) Tween::MoveY(avatar, kAvatarDrop, 0.35f).Delay(0.05f);
  } else {
    // A closing menu leaves its path where it is, but the avatar belongs to the world map and
    // still has to come back up.
    if (!sceneClosed) Tween::MoveY(dungeonPath, oldDungeonPathY, 0.2f);
    if (avatar) Tween::MoveY(avatar, 0, 0.2f);
  }
}

void OutpostMenu::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  GameModMenu::OnMessage(sender, msg, param);
  const std::string senderName = sender ? sender->GetName() : "";
  switch (msg) {
    using enum EPopupMsg;
    case UserInfoUpdated: UpdateDungeonToken(); break;
    case Opened: {
      const List<Handle<IPopup>>& open = GetPopups();
      // Only the first screen to open hides the map. A further one finds it hidden already, and a
      // yes/no box on its own leaves the map in view.
      if (open.Count() == 1 && open[0] && open[0]->GetName() != "YesNoPopupBox") {
        SlideAway(true);
        SetActive(false);
      }
      break;
    }
    case Closed:
      // The map returns only when the last pop-up is gone, so closing one of several stacked
      // screens changes nothing here.
      if (GetPopups().Empty()) {
        if (!sceneClosed) SetActive(true);
        SlideAway(false);
      }
      if (senderName == "Battle2") UpdateDungeonToken();
      break;
    case GoNext: this->GoNext(); break;
    case Retry: this->Retry(); break;
    case GoToWorldMap:
    case ChapterCleared: Close(); break;
    case DungeonCleared:
      // The hold is set before anything else, so that an update of the user's data cannot redraw
      // the tokens ahead of their animation. The menu hid itself under the entry screen and must
      // show again for the animation to be seen.
      holdUpdateDungeonToken = true;
      SetActive(true);
      StartRoutine(ShowUnlock(param.GetOr(0).ToString(), param.GetOr(1, -1).To<int>()));
      break;
    default: break;
  }
}

// Plays the clear mark on the finished token, then the road to its neighbour, and ends by sending
// GoNext. A mode or ID that matches no token skips the animation, yet the input is still released
// and GoNext still sent.
Routine OutpostMenu::ShowUnlock(std::string gameModText, int dungeonID) {
  AppServices::Get().InvisibleWaitBoxOn();
  // A menu that closes meanwhile must not leave the player behind the box.
  bool finished = false;
  const ScopeExit release([this, &finished] {
    if (finished) return;
    AppServices::Get().InvisibleWaitBoxOff();
    holdUpdateDungeonToken = false;
  });
  co_await NextFrame();
  SendToFather(EPopupMsg::HideBackBtn, {});
  SendToFather(EPopupMsg::FFMode, {true});

  const List<Handle<Node>> children = tokenGrid->GetNode()->Children();
  // The neighbour is the next child of the grid, which may be a dungeon or a training token. The
  // last child has none, so no road is played after it.
  const auto nextAfter = [&](const Handle<Node>& node) -> Handle<Node> {
    const int index = children.IndexOf(node);
    return index >= 0 && index + 1 < children.Count() ? children[index + 1] : nullptr;
  };
  if (gameModText == "Outpost") {
    const Handle<OutpostDungeonToken> token = dungeonTokens.Find(
        [&](const Handle<OutpostDungeonToken>& t) { return t->dungeon && t->dungeon->ID == dungeonID; });
    if (token) {
      co_await ShowDungeonClearMark(token->cleared);
      token->Apply(user, token->dungeon);
      // The cleared dungeon may have been the last one without a star, so the clear reward and the
      // star reward are brought up to date here; the full rebuild is still on hold.
      UpdateDungeonProgress();
      if (const Handle<Node> next = nextAfter(token->GetNode())) co_await MoveToNextToken(next);
    }
  } else if (gameModText == "TrainingDungeon") {
    const Handle<TrainingDungeonToken> token = trainingDungeonTokens.Find(
        [&](const Handle<TrainingDungeonToken>& t) { return t->dungeon && t->dungeon->ID == dungeonID; });
    if (token) {
      token->firstClearReward->SetActive(false);
      co_await ShowDungeonClearMark(token->cleared);
      token->Apply(user, token->dungeon);
      if (const Handle<Node> next = nextAfter(token->GetNode())) co_await MoveToNextToken(next);
    }
  }

  // Set before the manual release below, so that the scope guard does not switch the wait box off
  // a second time.
  finished = true;
  SendToFather(EPopupMsg::UpdateBackBtn, {});
  AppServices::Get().InvisibleWaitBoxOff();
  SendToFather(EPopupMsg::FFMode, {false});
  // The hold ends before GoNext is sent, so that updates arriving from then on rebuild the tokens
  // again.
  holdUpdateDungeonToken = false;
  // Sent to itself, it also travels on up the chain, where nothing acts on it.
  Send(EPopupMsg::GoNext);
}

// Stamps the mark on: it starts at four times its scale and transparent, then shrinks to 1 while
// fading in. The routine returns after 0.25 of the 0.3 seconds, so the caller goes on just before
// the mark lands.
Routine OutpostMenu::ShowDungeonClearMark(Handle<Node> mark) {
  co_await Seconds(0.8f);
  mark->SetActive(true);
  mark->SetLocalScale(mark->LocalScale() * 4.0f);
  Tween::Scale(mark, 1, 0.3f).Eased(Ease::InQuart);
  if (const Handle<Widget> widget = mark->Get<Widget>()) {
    widget->SetAlpha(0);
    Tween::Alpha(widget, 1, 0.3f).Eased(Ease::InQuart);
  }
  co_await Seconds(0.25f);
}

// Draws the road leading to the token, then applies its dungeon so that it shows its new state. A
// child that is neither kind of token ends the routine without a pause.
Routine OutpostMenu::MoveToNextToken(Handle<Node> token) {
  if (const Handle<OutpostDungeonToken> dungeon = token->Get<OutpostDungeonToken>()) {
    co_await MoveToNextToken(dungeon->road, dungeon->roadLinker);
    dungeon->Apply(user, dungeon->dungeon);
  } else if (const Handle<TrainingDungeonToken> lesson = token->Get<TrainingDungeonToken>()) {
    co_await MoveToNextToken(lesson->road, lesson->roadLinker);
    lesson->Apply(user, lesson->dungeon);
  } else {
    co_return;
  }
  co_await Seconds(0.8f);
}

// Fills the road from nothing to its full width with the linker, then fades the linker out while
// the road itself turns white. The fill takes 1 second but the routine returns after 0.8; the last
// 0.2 and the 0.25 of fading run during the caller's closing pause.
Routine OutpostMenu::MoveToNextToken(Handle<Sprite> road, Handle<Sprite> roadLinker) {
  co_await Seconds(0.4f);
  // The road is about to take its own colour; a follower would pull it back.
  if (const Handle<WidgetFollower> follower = road->GetNode()->Get<WidgetFollower>()) follower->SetEnabled(false);
  const float width = road->Width();
  roadLinker->SetActive(true);
  roadLinker->SetSize({0, road->Height()});
  roadLinker->SetAlpha(1);
  Tween::Number(roadLinker, 0, width, 1, [roadLinker](float value) {
    roadLinker->SetWidth(value);
  }).OnComplete([road, roadLinker] {
    Tween::Alpha(roadLinker, 0, 0.25f).Eased(Ease::OutSine).OnComplete([roadLinker] { roadLinker->SetActive(false); });
    Tween::Tint(road, Color{1, 1, 1, 1}, 0.25f).Eased(Ease::OutSine);
  });
  co_await Seconds(0.8f);
}

// The avatar may still be lowered or moving because of SlideAway. Its tweens are cancelled before
// it is put back at its origin, or they would go on moving it after the menu has closed.
void OutpostMenu::Close() {
  GameModMenu::Close();
  if (worldMap) {
    const Handle<Node> avatar = worldMap->userCharacter->charRoot;
    Tween::CancelAll(avatar);
    avatar->SetLocalPosition({});
    if (worldMap->outpostList) worldMap->outpostList->MoveCamToSelectedToken(true, Ease::OutQuart, 0);
  }
}
