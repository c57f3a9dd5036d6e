/*
 * Plays the show that follows a cleared chapter as a chain of awaited routines. ChapterClear
 * prepares the map, runs Celebrate and then puts the camera, panels and back button in order
 * again. Celebrate uncovers terrain, shows the victory banner, breaks the locks of newly opened
 * modes and, if the player has moved on, lays the road to the next chapter. The steps share the
 * map's camera and tokens, so they run one after another, and the fixed waits are matched to the
 * tweens they cover.
 */
#include "app/world_map/unlock_world_map_token.h"

#include "app/world_map/outpost_list.h"
#include "app/world_map/tokens/outpost_token.h"
#include "app/world_map/user_character.h"
#include "app/world_map/world_map.h"
#include "data/master/master_story_dungeon.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "platform/render/renderers.h"
#include "platform/scene/tweener.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"
#include "ui/widgets/guide_popup.h"

namespace {

constexpr float kPanelSlide = 300;
constexpr float kSecondsAStone = 0.13f;

// The two panels move in opposite directions: 300 sends the chapter list to -300 and the
// difficulty panel to 300, and 0 brings both home.
void SlidePanels(const Handle<OutpostList>& list, float aside, float seconds) {
  if (!list) return;
  Tween::MoveX(list->chapterList, -aside, seconds).Eased(Ease::OutQuad);
  Tween::MoveX(list->difficultyMoveRoot, aside, seconds).Eased(Ease::OutQuad);
}

void MarkOpenedStories(UserInfo& user, int outpostID) {
  List<Ref<MasterStoryDungeon>> stories = MasterTable::Instance().MasterStoryDungeon.Where(
      [outpostID](const Ref<MasterStoryDungeon>& story) { return story->Enabled && story->ReqChapterID == outpostID; });
  // Sorted first, so that the stories are added to the user's newly opened ones by their Order and
  // not by their place in the table.
  stories.SortBy([](const Ref<MasterStoryDungeon>& story) { return story->Order; });
  for (const Ref<MasterStoryDungeon>& story : stories) user.AddNewOpenedStoryDungeon(story->ID);
}

// The padlock rattles, then swells and fades.
Routine BreakLock(Handle<GameContentToken> token, Ref<UserInfo> user) {
  const Handle<Node> icon = token->lockObj->Find("LockIcon");
  const Handle<Widget> lock = token->lockObj->Get<Widget>();
  const Handle<PositionTweener> rattle = icon->Get<PositionTweener>();
  rattle->Replay();
  // At a share of 0.5 the lock is half transparent and twice its size; at 1 it is gone at three
  // times its size.
  const auto swell = [icon, lock](float share) {
    lock->SetAlpha(1 - share);
    icon->SetLocalScale(1 + 2 * share);
  };
  // The burst waits for the rattle to end. A rattle of 0.4 seconds, delay included, makes it run
  // from 0.5 to 1.1 seconds, which just fills the wait below.
  const Tween burst =
      Tween::Number(icon, 0, 1, 0.6f, swell).Eased(Ease::OutSine).Delay(rattle->delay + rattle->duration + 0.1f);
  co_await Seconds(1.1f);

  // A longer rattle would leave the burst still running here, and it would overwrite the reset
  // made by swell(0), which returns the lock to full opacity and normal size for its next use.
  burst.Cancel();
  token->UpdateUserData(user);
  swell(0);
  if (token->questIcon && token->questIcon->IsActive()) {
    token->questIcon->GetNode()->SetLocalScale(0);
    Tween::Scale(token->questIcon, 1, 0.33f).Eased(Ease::OutBack);
  }
}

}  // namespace

// Both stay hidden until ShowVictory, as the map must be visible during the first part of the
// show.
void UnlockWorldMapToken::OnCreate() {
  background->SetActive(false);
  victory->SetActive(false);
}

void UnlockWorldMapToken::Open(const PopupListener& listener) {
  ScenePopupController::Open(listener);
  SendToFather(EPopupMsg::EmersiveOn);
  SendToFather(EPopupMsg::FFMode, {true});
}

// Takes back both messages that Open sent, so the two must be kept in step.
void UnlockWorldMapToken::Close() {
  ScenePopupController::Close();
  SendToFather(EPopupMsg::EmersiveOff);
  SendToFather(EPopupMsg::FFMode, {false});
}

Routine UnlockWorldMapToken::ChapterClear(Handle<WorldMap> map, Ref<UserInfo> user, int clearedOutpostID,
                                          Callback onFinish) {
  // Hidden for the whole show and given back as the very last step. The wait that follows is
  // needed because Celebrate drives the material of the terrain mesh.
  map->hubLink.showBackButton(false);
  while (!map->mesh) co_await NextFrame();
  const Handle<OutpostToken> cleared = map->FindToken("Outpost", clearedOutpostID).As<OutpostToken>();
  SlidePanels(map->outpostList, kPanelSlide, 0.1f);
  // A routine of its own, so that an error in the show cannot keep the player behind this screen.
  co_await StartRoutine(Celebrate(map, user, cleared));

  // With a list, the camera returns to its selected token; without one, it goes to the nearest
  // place the map allows from where it stands now.
  if (map->outpostList) {
    map->outpostList->MoveCamToSelectedToken(true, Ease::OutQuart, 0);
  } else {
    map->MoveCamera(map->GetInboundCamPos(map->camHolder->WorldPosition()), map->CameraSetting(), 0.5f);
  }
  SlidePanels(map->outpostList, 0, 0.5f);
  MarkOpenedStories(*user, clearedOutpostID);
  onFinish();
  Close();
  // Celebrate shrinks this button to nothing and leaves it so, which makes this the place that
  // restores it.
  if (cleared) cleared->enterBtn->SetLocalScale(1);
  map->hubLink.showBackButton(true);
}

Routine UnlockWorldMapToken::Celebrate(Handle<WorldMap> map, Ref<UserInfo> user, Handle<OutpostToken> cleared) {
  const int id = cleared->gameMod->ModID;
  const auto reveal = [terrain = map->mesh](float areas) {
    terrain->OwnMaterial().SetFloat("_Clip", areas * WorldMap::kAreaStep);
  };
  // Puts the terrain back to the state before the win, so that the new area can appear during the
  // show.
  reveal(id);
  map->mesh->OwnMaterial().SetFloat("_CurrentArea", 1);
  cleared->enterBtn->SetLocalScale(0);
  co_await Seconds(0.8f);

  if (map->outpostList) map->outpostList->UpdateUI(user, 0);
  map->MoveCamera(cleared->GetNode()->WorldPosition(), map->CameraSetting(), 0.6f);
  co_await Seconds(0.3f);
  // The terrain flickers between two clip values. For ID 3, a dark of 0 gives 4.5 area steps and a
  // dark of 1 gives 3.5.
  Tween::Number(map->mesh, 0, 1, 0.09f, [reveal, id](float dark) { reveal(id + 1.5f - dark); }).PingPong(4);
  co_await Seconds(1);
  map->userCharacter->PlayAnimation("win");
  co_await Seconds(0.5f);
  co_await ShowVictory(id);

  // Picks the modes that hang directly on the cleared chapter and are open to the user by now.
  co_await ShowNewModTokens(map, user, map->modTokens.Where([&](const Handle<GameContentToken>& token) {
    return token->gameMod->Enabled && token->gameMod->PrevTokenGUID == cleared->GUID && token->gameMod->IsOpen(user);
  }));
  co_await Seconds(0.5f);
  const Handle<GameContentToken> next = map->FindToken("Outpost", id + 1);
  // Clearing an older chapter again stops here: after ID 3 the road to 4 is laid only if 4 is the
  // user's last outpost.
  if (next && user->GetLastOutpostID(0, true) == id + 1) co_await OpenNextChapter(map, user, next);
}

Routine UnlockWorldMapToken::ShowVictory(int outpostID) {
  background->SetActive(true);
  co_await Seconds(0.25f);
  dungeonName->SetText(RequireByID(MasterTable::Instance().MasterOutpost, outpostID)->GetName());
  victory->SetActive(true);
  co_await Seconds(2);
  Tween::Scale(victory, 0, 0.15f);
  // The fade is the longer of the two tweens, so awaiting it alone also covers the banner's
  // shrinking.
  co_await Tween::Alpha(background, 0, 0.3f);
}

// The user and the list are taken by value because the routine outlives the call that starts it
// and must hold its own copies across each wait.
Routine UnlockWorldMapToken::ShowNewModTokens(Handle<WorldMap> map, Ref<UserInfo> user,
                                              List<Handle<GameContentToken>> tokens) {
  for (const Handle<GameContentToken> token : tokens) {
    if (!token->lockObj) continue;
    // The mode is already open, so its padlock is brought back just to be broken.
    token->lockObj->SetActive(true);
    co_await Seconds(0.5f);
    map->MoveCamera(token->GetNode()->WorldPosition(), 50, map->CameraSetting()->camAngle, 1100, 0.6f);
    co_await Seconds(1);
    co_await BreakLock(token, user);
    co_await Seconds(0.5f);
    const auto showPage = [page = "Guide" + token->gameMod->Mod, user](Handle<GuidePopup> guide) {
      guide->Init(page, user, nullptr);
    };
    co_await ClientUtil::LoadSceneAndWait<GuidePopup>("GuidePopup", showPage, map);
  }
}

Routine UnlockWorldMapToken::OpenNextChapter(Handle<WorldMap> map, Ref<UserInfo> user, Handle<GameContentToken> next) {
  const List<Handle<Sprite>> stones = next->roads ? next->roads->roads : List<Handle<Sprite>>();
  if (next->roads) next->roads->SetActive(true);
  for (const Handle<Sprite>& stone : stones) stone->SetActive(false);
  co_await Seconds(0.5f);
  // The camera travels exactly as long as the stones take to appear: 10 stones make 1.3 seconds.
  // Without a road the time is 0 and the loop is skipped.
  map->MoveCamera(next->GetNode()->WorldPosition(), map->CameraSetting(), stones.Count() * kSecondsAStone);
  for (const Handle<Sprite> stone : stones) {
    ShowRoadImg(stone);
    co_await Seconds(kSecondsAStone);
  }

  const Handle<OutpostToken> chapter = next.As<OutpostToken>();
  chapter->UpdateUserData(user);
  // Must follow UpdateUserData, which hides a chapter that is neither cleared nor in progress.
  chapter->SetActive(true);
  ShowToken(HideToken(chapter->ui));
  if (const Handle<OutpostList> list = map->outpostList) {
    list->SelectToken(chapter);
    chapter->selectedUI->SetActive(false);
    list->MoveCamToSelectedToken(false, Ease::OutQuart, 0);
    list->ShowTokenSelectedUI();
  }
  map->MoveUserCharacter(map->FindPath(chapter));
  co_await Seconds(1.5f);
}

void UnlockWorldMapToken::ShowRoadImg(const Handle<Sprite>& stone) {
  // Colour and scale are read before they are wiped, as the tweens lead back to them. A stone must
  // therefore be at rest when this is called, or its half-grown size would become the target.
  const Color color = stone->GetColor();
  const Vec3 scale = stone->GetNode()->LocalScale();
  stone->SetActive(true);
  stone->SetColor({});
  stone->GetNode()->SetLocalScale(0);
  Tween::Scale(stone, scale, 0.1f).Eased(Ease::OutBack);
  Tween::Tint(stone, color, 1).Eased(Ease::OutBack).Delay(0.25f);
}

List<Handle<Node>> UnlockWorldMapToken::HideToken(const Handle<Node>& token) {
  // A button scales its own node while it is pressed.
  const List<Handle<Node>> shrunk = token->Get<Button>() ? token->Children() : List<Handle<Node>>{token};
  for (const Handle<Node>& part : shrunk) part->SetLocalScale(0);
  return shrunk;
}

void UnlockWorldMapToken::ShowToken(const List<Handle<Node>>& shrunk) {
  // Grows each part to a scale of 1, whatever it had before HideToken, so only parts that rest at
  // 1 belong here.
  for (const Handle<Node>& part : shrunk) Tween::Scale(part, 1, 0.2f).Eased(Ease::OutBack);
}
