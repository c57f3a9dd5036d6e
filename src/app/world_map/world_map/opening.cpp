/*
 * Opens the screens behind the tokens and brings the map back when they close. A click runs
 * LoadGameStartScene, which shuts off input, requests the scene and, a frame later, flies to the
 * token; ReturnFromMenu undoes this when the menu's closing is reported. Chapters go through the
 * chapter list, whose opening and closing drive the zoom. `processing` holds off further openings
 * while a screen loads. ShowUnlock plays the sequence after a cleared chapter and then lets the
 * tokens update.
 */
#include "app/world_map/game_mod_menu.h"
#include "app/world_map/outpost_list.h"
#include "app/world_map/tokens/outpost_token.h"
#include "app/world_map/unlock_world_map_token.h"
#include "app/world_map/user_character.h"
#include "app/world_map/world_map.h"
#include "data/master/master_outpost.h"
#include "data/master/master_world_map_token.h"
#include "data/master/rules_host.h"
#include "data/player/user_info.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/load_scene.h"

namespace {

using ClientUtil::ScreenRequest;

constexpr float kFlightSeconds = 1;
constexpr float kReturnSeconds = 0.2f;
constexpr int kAllChapters = -1;  // the ModID of the token that stands for the whole campaign

Map<std::string, WorldMap::TokenScreenInit>& TokenScreens() {
  // Built on first use, so a feature may register its scene during static initialisation, whatever
  // the order of the files.
  static Map<std::string, WorldMap::TokenScreenInit> inits;
  return inits;
}

}  // namespace

void WorldMap::SetTokenScreenInit(const std::string& scene, TokenScreenInit init) {
  TokenScreens().Set(scene, std::move(init));
}

void WorldMap::OnClick(const Handle<GameContentToken>& token, MenuCallback callBackLoadDone) {
  // A click while a screen is being opened is dropped, and its callback does not run.
  if (!processing) StartRoutine(LoadGameStartScene(token, std::move(callBackLoadDone)));
}

Routine WorldMap::LoadGameStartScene(Handle<GameContentToken> token, MenuCallback callBackLoadDone) {
  // Leaves before anything is switched off, as no screen would follow whose closing switches it on
  // again.
  if (ClientUtil::IsSceneLoading()) co_return;
  SetInputEnabled(false);
  ShowParticles(false);
  SendToFather(EPopupMsg::ShowWorldMapUI, {false});
  RollBackNpc();
  processing = true;
  if (token->focused) {
    tokenFocused = token->focused;
    tokenFocused->SetActive(true);
  }

  Vec3 lookAt = token->GetNode()->WorldPosition();
  PopupListener listener = this;
  // A chapter chosen in the open list reports to that list instead of the map, and its menu later
  // takes the list's way back.
  menuUnderChapterList = token->modType == GameModType::Outpost && outpostList;
  if (menuUnderChapterList) {
    outpostList->SelectToken(token);
    listener = outpostList;
    // The token of the whole campaign is viewed from the list's centred place, not from where the
    // token itself stands.
    if (token->gameMod->ModID == kAllChapters) lookAt = OutpostList::MakeToCenteredPos(lookAt);
  }

  const auto fill = Bind([this, token, callBackLoadDone](Handle<ScenePopupController> screen) {
    if (!screen) return;
    // Whatever goes wrong below, closing the menu still brings the map back.
    const ScopeExit done([this] { processing = false; });
    _loadedGameStartPopup = screen;
    // A scene with a mode menu is set up here. Any other must have been registered through
    // SetTokenScreenInit, whose entry is called with the token's record.
    const Handle<GameModMenu> menu = screen.As<GameModMenu>();
    if (menu) {
      menu->worldMap = Handle<WorldMap>(this);
      menu->Request(New<CameraBlurRequest>(true));
      menu->Request(New<HighlightCameraRequest>(true, "WorldMapHighlight"));
      menu->Init(user, token->gameMod, token->IsLocked());
    } else {
      // No blur: only a mode menu lifts it again as it closes.
      TokenScreens()[token->gameMod->StartScene](screen, user, token->gameMod);
    }
    if (callBackLoadDone) callBackLoadDone(screen);
    // Comes after the callback, which may already have closed the menu. LeaveMenu has then
    // restored the avatar, and hiding it now would leave the close view without it.
    if (menu && menu->hideUserCharacter && !menu->sceneClosed) userCharacter->SetActive(false);
  });
  const auto failed = New<bool>(false);
  ScreenRequest request = ScreenRequest::For<ScenePopupController>(token->gameMod->StartScene, fill, listener);
  // Any other screen of the scene is none that a token opens.
  if (!TokenScreens().Contains(token->gameMod->StartScene)) {
    request.find = [](const Scene& scene) { return scene.Find<GameModMenu>().As<ScenePopupController>(); };
  }
  request.multiOpen = false;
  request.failCallback = Bind([this, failed] {
    *failed = true;
    processing = false;
    // With no place remembered the camera has not left, so only the switches are put back;
    // otherwise it has to fly home too.
    backupCamPos == Vec3{} ? LeaveMenu() : ReturnFromMenu(false);
  });
  ClientUtil::OpenScreen(std::move(request));

  co_await NextFrame();
  // After one frame the opening may have failed, or the menu may have come and gone. In both cases
  // the map is already restored and must not fly off to the token.
  if (*failed || !(processing || _loadedGameStartPopup)) co_return;
  // A chapter list that has closed meanwhile has taken the camera back to the overview, which stays.
  if (listener != PopupListener(this) && !zoomIn) co_return;
  RememberCameraPlace();
  MoveCamera(lookAt, token->camOffsetY, CameraSetting()->camAngle, token->camDist, kFlightSeconds);
}

void WorldMap::LeaveMenu() {
  PlayAmbience("");
  SetInputEnabled(true);
  // Particles and avatar belong to the close view, so they return only if the map is still zoomed
  // in. The map's own UI likewise stays hidden while the chapter list is open.
  ShowParticles(zoomIn);
  SendToFather(EPopupMsg::ShowWorldMapUI, {!outpostList});
  UpdateGameModTokens();
  userCharacter->SetActive(zoomIn);
  if (tokenFocused) std::exchange(tokenFocused, nullptr)->SetActive(false);
}

void WorldMap::ReturnFromMenu(bool centred) {
  // Cleared first, so that a repeated closing message no longer matches this menu.
  _loadedGameStartPopup = nullptr;
  LeaveMenu();
  RememberCameraPlace();  // a menu may close before the flight has begun
  if (!zoomIn && (centred || backupCamZoomedIn)) {
    // The chapter list closed before its chapter's menu, as the map button of a result closes both: the way back
    // was one of the close view, and the zoom out has already taken the camera to the overview.
    backupCamPos = {};
    RollBackNpc();
    return;
  }
  // A chapter opened from the list returns to the centred place worked out from the remembered
  // one; other menus return to that place itself.
  const Vec3 place = centred ? OutpostList::MakeToCenteredPos(backupCamPos) : backupCamPos;
  MoveCamera(GetInboundCamPos(place), CameraSetting(), kReturnSeconds, BindWeak([this] {
               backupCamPos = {};
               RollBackNpc();
             }));
}

void WorldMap::SelectWorldMapToken(const std::string& mod, int modId) {
  const List<Handle<GameContentToken>> matching = gameModTokens.Where([&](const Handle<GameContentToken>& token) {
    return token->gameMod->Mod == mod && (modId == -1 || token->gameMod->ModID == modId);
  });
  // Several tokens may match when any id is allowed; the first that the player may enter is taken.
  // If none is open, the first match supplies the message, and with no match nothing happens.
  const Handle<GameContentToken> open = matching.Find([this](const Handle<GameContentToken>& token) {
    return token->gameMod->IsOpen(user) && token->gameMod->CheckOutpost(user);
  });
  if (open) {
    // The request can come while the map is switched off, and it has to be on before the token
    // opens.
    SetActive(true);
    mod == "Outpost" ? ShowOutpostList(open) : OnClick(open);
  } else if (!matching.Empty()) {
    SendToFather(EPopupMsg::RequireToastMsg, {matching.First()->GetLockedMsg(user)});
  }
}

void WorldMap::ShowOutpostList(const Handle<GameContentToken>& token) {
  if (processing || outpostList) return;
  if (token->IsLocked()) {
    // Names the hub itself as the sender, where SendToFather would give none.
    if (father) father->OnMessage(father.As<IPopup>(), EPopupMsg::RequireToastMsg, {token->GetLockedMsg(user)});
    return;
  }
  processing = true;
  const auto fill = Bind([this](Handle<OutpostList> list) {
    processing = false;
    // Set before UpdateWorldMapEnv, which uses the hard level's colours only while the list is
    // there.
    outpostList = list;
    list->Init(user, Handle<WorldMap>(this));
    UpdateWorldMapEnv();
    if (RulesHost::Get().SelectedOutpostHardLevel() > 0) OutpostList::ChangeHardModeMusic();
  });
  ScreenRequest request = ScreenRequest::For<OutpostList>("OutpostList", fill, this);
  request.failCallback = Bind([this] { processing = false; });
  ClientUtil::OpenScreen(std::move(request));
}

void WorldMap::OnOutpostListOpened() {
  // The zoom waits for the list's own report that it is open, not for its filling.
  ZoomIn(OutpostList::MakeToCenteredPos(FindToken("Outpost", kAllChapters)->GetNode()->WorldPosition()));
}

void WorldMap::OnOutpostListClosed() {
  // The order matters: ZoomOut clears `zoomIn`, so a new tint is the overview's, and the handle is
  // cleared before UpdateWorldMapEnv so that the hard level's colours go.
  ZoomOut();
  outpostList = nullptr;
  UpdateWorldMapEnv();
  OutpostList::ChangeNormalModeMusic();
}

void WorldMap::ShowUnlock(int chapterNumber) {
  // The books that were new before the clear: those that the clear opens are presented once it has played.
  const List<int> booksBefore = user->NotiData ? user->NotiData->NewOpenedStoryDungeon : List<int>{};
  // Runs after the sequence, after a failure to open it, or at once when the chapter has no
  // record, so the hold is released on each of these ways. It must be released before the tokens
  // are updated. Books are found by comparison: with 3 and 5 new before and 3, 5 and 8 now, only 8
  // is presented.
  const Callback finish = Bind([this, chapterNumber, booksBefore] {
    holdUpdateGameModTokens = false;
    UpdateGameModTokens();
    UpdateWorldMapProgress(user);
    const List<int> opened =
        user->NotiData
            ? user->NotiData->NewOpenedStoryDungeon.Where([&](int book) { return !booksBefore.Contains(book); })
            : List<int>{};
    StartRoutine(AfterChapterClear(chapterNumber, opened));
  });
  const Ref<MasterOutpost> outpost = MasterOutpost::FindChapter(chapterNumber);
  if (!outpost) return finish();
  const auto play = Bind([this, outpost, finish](Handle<UnlockWorldMapToken> screen) {
    screen->StartRoutine(screen->ChapterClear(Handle<WorldMap>(this), user, outpost->ID, finish));
  });
  ScreenRequest request = ScreenRequest::For<UnlockWorldMapToken>("UnlockWorldMapToken", play, this);
  request.failCallback = finish;
  ClientUtil::OpenScreen(std::move(request));
}

Routine WorldMap::AfterChapterClear(int chapterNumber, List<int> openedBooks) {
  // Waits until the books have been shown, so the offers do not open on top of them.
  co_await ClientUtil::ShowNewOpenStory(this, openedBooks);
  // OnMessage has no case for this message and simply hands it to the hub.
  OnMessage(nullptr, EPopupMsg::ShowConditionalPackagePopup, {"Hard0_ChapterCleared", chapterNumber});
}
