#include "app/hub/home/card_on_table.h"
#include "app/hub/home/my_home_menu_controller.h"
#include "app/hub/main_menu.h"
#include "app/startup/title_scene.h"
#include "app/tutorial/tutorial_params.h"
#include "app/tutorial/tutorial_system.h"
#include "app/world_map/outpost_list.h"
#include "app/world_map/world_map.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/card_info_in_battle.h"
#include "battle/model/dungeon_info.h"
#include "battle/model/stage_info.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/widgets/card_controller.h"
#include "battle/view/widgets/card_viewer.h"
#include "battle/view/widgets/leader_card_viewer.h"
#include "battle/view/widgets/monster_viewer.h"
#include "features/cards/book/card_book.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/cards/card_menu/card_panels.h"
#include "features/gacha/gacha_screens.h"
#include "features/online/friends/friend_selector.h"
#include "features/runes/rune_menu.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/scene/spring.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/scroll_view.h"
#include "ui/framework/boxes/wait_boxes.h"
#include "ui/framework/gestures/draggable_target.h"
#include "ui/framework/load_scene.h"
#include "ui/framework/motion/followers.h"
#include "ui/framework/screen.h"
#include "ui/widgets/boxes/talk_balloon.h"
#include "ui/widgets/guide_popup.h"

// The step routines that wait on screens, on the world map and on a battle's speakers, and those that bring a thing
// into view. Like the others, each reads its own `FuncParam` and ends at once on a parameter it cannot read.
namespace {

using namespace TutorialParams;

std::optional<bool> ReadBool(const std::string& text) {
  const std::string trimmed = Text::Trim(text);
  if (Text::EqualsIgnoreCase(trimmed, "true")) return true;
  if (Text::EqualsIgnoreCase(trimmed, "false")) return false;
  return std::nullopt;
}
bool HubWaits(const Handle<MainMenu>& hub) { return hub && hub->waitBox && hub->waitBox->IsActiveInScene(); }

// What a press or a release at the pointer hits, as the world map's camera sees it.
bool PointerHits(const Handle<Camera>& camera, const Handle<BoxCollider>& collider) {
  if (!camera || !collider) return false;
  for (const RayHit& hit : Physics::CastRayAll(camera->ScreenRay(Input::Position()))) {
    if (hit.collider == collider) return true;
  }
  return false;
}

// "id,key": the master id of the speaker and the key of its text.
std::optional<std::pair<int, std::string>> ReadTalk(const std::string& param) {
  const List<std::string> parts = Text::Split(param, ',');
  const std::optional<int> id = parts.Count() > 1 ? Text::TryParseInt(Text::Trim(parts[0])) : std::nullopt;
  if (!id) return std::nullopt;
  return std::pair{*id, Text::Trim(parts[1])};
}

}  // namespace

// ---- In a battle ----

Routine TutorialSystem::SetDiscardAreaDropable(std::string on) {
  const Handle<GameView> view = Battle();
  if (!view || !view->discardAreaPos) co_return;
  if (const Handle<DiscardArea> area = view->discardAreaPos->GetInChildren<DiscardArea>(Search::WithInactive)) {
    area->dropable = IsTrue(on);
  }
}

Routine TutorialSystem::WaitLeaderSkillBox(std::string) {
  const Handle<GameView> view = Battle();
  if (!view || !view->leaderCardViewInBattle) co_return;
  co_await Until([view] {
    return !view || (view->leaderCardViewInBattle->grid && view->leaderCardViewInBattle->grid->IsActiveInScene());
  });
}

Routine TutorialSystem::WaitScouterOn(std::string) {
  co_await Until([this] { return mainMenu && mainMenu->scouterCam && mainMenu->scouterCam->IsActive(); });
}

// A speaker of the battle says a text in a balloon, and the step lasts until the player has tapped it away.
Routine TutorialSystem::WaitBattleBalloon(Handle<Node> speaker, std::string key, float scale, Vec3 place) {
  const Handle<GameView> view = Battle();
  if (!view || !speaker) co_return Log::Error("Can not found the speaker of {0}", key);
  const Handle<TalkBalloon> balloon = view->AddTalk(speaker, {key}, 0, scale, place.x, place.y);
  if (!balloon) co_return;
  co_await Until([balloon] { return !balloon || !balloon->IsActiveInScene(); });
}

Routine TutorialSystem::MonsterTalk(std::string param) {
  FadeBlackOut();
  const auto talk = ReadTalk(param);
  const Handle<GameView> view = Battle();
  if (!talk || !view) co_return Log::Error("Invalid parameter (MonsterTalk - {0})", param);
  const auto& [id, key] = *talk;
  const Ref<StageInfo> stage = view->master->battleStatus->DungeonInfo->GetCurrentStage();
  const Ref<MonsterInfo> monster =
      stage ? stage->Monsters.Find([&](const Ref<MonsterInfo>& each) { return each->MasterMonsterID == id; }) : nullptr;
  const Handle<MonsterViewer> speaker = monster ? view->monsterMap.GetOr(monster->ID, {}) : Handle<MonsterViewer>();
  co_await WaitBattleBalloon(speaker ? speaker->GetNode() : Handle<Node>(), key, 0.9f, {10, 50, 0});
}

Routine TutorialSystem::CardTalk(std::string param) {
  FadeBlackOut();
  const auto talk = ReadTalk(param);
  const Handle<GameView> view = Battle();
  if (!talk || !view) co_return Log::Error("Invalid parameter (CardTalk - {0})", param);
  const auto& [id, key] = *talk;
  Handle<Node> speaker;
  for (const auto& [cardID, card] : view->cardMap) {
    if (card && card->cib() && card->cib()->MasterCardID == id) {
      speaker = card->frontSide;
      break;
    }
  }
  co_await WaitBattleBalloon(speaker, key, 1, {0, 90, 0});
}

// ---- Screens ----

Routine TutorialSystem::WaitTitleOff(std::string) {
  FadeBlackOut();
  co_await Until([] { return !TitleScene::IsOn(); });
}

Routine TutorialSystem::WaitFriendSelected(std::string) {
  const Handle<FriendSelector> selector = Scenes::Find<FriendSelector>();
  if (!selector) co_return;  // a screen that is not open is not waited on, here and below
  co_await Until([selector] { return !selector || selector->selectedFriend; });
}

Routine TutorialSystem::WaitRuneEquipped(std::string) {
  FadeBlackOut();
  co_await Until([this] { return !HubWaits(mainMenu); });
  const Handle<RuneMenu> board = Scenes::Find<RuneMenu>();
  if (!board) co_return;
  const auto mounted = [board] {
    return !board || board->editRuneSetting.Any([](const std::string& rune) {
      return !rune.empty() && !Text::EqualsIgnoreCase(rune, "None");
    });
  };
  while (!mounted()) co_await (IsGamePaused() ? RealSeconds(0.1f) : Seconds(0.1f));
}

// The player works in the card menu freely while the enchant runs; its result is tapped away, and the lesson goes on
// on the card's details.
Routine TutorialSystem::WaitCardEnchanting(std::string) {
  FadeBlackOut();
  blocker->SetActive(false);
  co_await Until([this] { return !HubWaits(mainMenu); });
  const Handle<CardMenu> menu = Scenes::Find<CardMenu>();
  if (!menu) {
    blocker->SetActive(true);
    co_return;
  }
  co_await Until([menu] { return !menu || !menu->enchanting; });
  blocker->SetActive(true);
  if (!menu) co_return;
  const auto onDetails = [menu] {
    return menu->cardManageBox->GetCurPage() == CardManageBoxSpinner::PageType::CardDetail;
  };
  if (menu->upgradeResult && menu->upgradeResult->IsActiveInScene()) {
    co_await WaitPressAndRelease();
    if (!menu) co_return;
    menu->CloseUpgradeResult();
  }
  if (menu && !onDetails()) menu->ShowCardDetail();
}

Routine TutorialSystem::WaitCardSummoning(std::string) {
  co_await NextFrame();
  FadeBlackOut();
  blocker->SetActive(false);
  const Handle<CardGachaGetView> view = Scenes::Find<CardGachaGetView>();
  co_await Until([view] { return !view || !view->IsSummoning(); });
  blocker->SetActive(true);
}

Routine TutorialSystem::WaitAddCardBatchExtractCard(std::string shown) {
  const Handle<UIListItemExtractCardBook> row = extractCard;
  const std::optional<bool> wanted = ReadBool(shown);
  if (!row || !wanted) co_return;
  co_await Until([row, wanted] { return !row || (row->selectedUI && row->selectedUI->IsActive() == *wanted); });
}

Routine TutorialSystem::WaitExtractCardLock(std::string shown) {
  const Handle<UIListItemExtractCardBook> row = extractCard;
  const std::optional<bool> wanted = ReadBool(shown);
  if (!row || !wanted) co_return;
  co_await Until([row, wanted] { return !row || (row->lockedUI && row->lockedUI->IsActive() == *wanted); });
}

// The tap guide over something another camera shows: the guide's panel is nearer the eye than the thing. The interface
// cameras draw without perspective, so the point over the thing lies at any depth and the guide stays on its panel's
// plane, `offset.z` in front of it.
void TutorialSystem::PlaceTouchGuide(const Handle<Node>& target, const Handle<Camera>& targetCamera, Vec3 offset) {
  const Handle<Node> touch = guideRoot->Find("TouchGuide");
  if (!touch) return;
  const Handle<Camera> ui = Camera::ForLayer(touch->Layer());
  if (!ui || !targetCamera || !target) return;
  const Vec3 onScreen = targetCamera->WorldToScreen(target->WorldPosition());
  touch->SetWorldPosition(ui->ScreenToWorld({onScreen.x, onScreen.y, 0}));
  const Vec3 over = touch->LocalPosition();
  touch->SetLocalPosition({over.x + offset.x, over.y + offset.y, offset.z});
  touch->SetLocalRotation({});
  touch->SetActive(true);
}

// A press and a release both on a token of the map; the map takes them itself, through its own camera.
Routine TutorialSystem::WaitWorldMapButtonClick(std::string param) {
  FadeBlackOut();
  co_await Until([] {
    return WorldMap::Instance && WorldMap::Instance->IsActiveInScene() && !WorldMap::Instance->IsProcessing();
  });
  const List<std::string> parts = Text::Split(param, ',');
  const std::string name = Text::Trim(parts[0]);
  const Handle<Node> node = Scenes::FindNode(name);
  if (!node) co_return Log::Error("Can not found Object ({0})", name);
  const Handle<Button> button = node->GetInChildren<Button>(Search::WithInactive);
  if (!button) co_return Log::Error("Can not found Button ({0})", name);
  const Handle<BoxCollider> collider = button->GetNode()->GetInChildren<BoxCollider>(Search::WithInactive);
  if (!collider) co_return Log::Error("Can not found WorldMapToken collider ({0})", name);
  Vec3 offset;
  for (int axis = 0; axis < 3 && axis + 1 < parts.Count(); ++axis) {
    (axis == 0 ? offset.x : axis == 1 ? offset.y : offset.z) = ReadFloat(parts[axis + 1]).value_or(0);
  }
  const bool ignoreEvent = parts.Count() > 4 && Text::EqualsIgnoreCase(Text::Trim(parts[4]), "ignoreevent");
  const Handle<Camera> camera =
      WorldMap::Instance->cam ? WorldMap::Instance->cam : Camera::ForLayer(button->GetNode()->Layer());
  PlaceTouchGuide(button->GetNode(), camera, offset);
  bool mouseDown = false;  // a press began on the button
  // A quick finger goes down and up between two frames: the press and the release are read apart, so that such a tap
  // on the token is taken whole rather than left pressed.
  while (true) {
    if (Input::WentDown()) mouseDown = PointerHits(camera, collider);
    if (Input::WentUp() && !Input::IsDown() && mouseDown) {
      mouseDown = false;
      if (PointerHits(camera, collider)) break;
    }
    co_await NextFrame();
  }
  if (!ignoreEvent && button) button->onClick();
  if (const Handle<Node> touch = guideRoot->Find("TouchGuide")) touch->SetActive(false);
}

// ---- Text and the hub ----

Routine TutorialSystem::HideBeforeInitNicknameObjects(std::string) {
  for (const Handle<Node>& node : hideBeforeInitNicknameObjects) {
    if (node) node->SetActive(false);
  }
  co_return;
}

// A guide page over the screen, until the player closes it.
Routine TutorialSystem::ShowGuidePopup(std::string type) {
  auto loading = std::make_shared<bool>(true);
  auto popup = std::make_shared<Handle<GuidePopup>>();
  const Handle<GameView> view = Battle();
  const Ref<GameMaster> engine = view ? view->master : nullptr;
  const Ref<UserInfo> player = user;
  ClientUtil::LoadScene<GuidePopup>(
      "GuidePopup",
      [loading, popup, type, player, engine](Handle<GuidePopup> guide) {
        *popup = guide;
        *loading = false;
        guide->Init(type, player, engine);
      },
      mainMenu.Lock());
  co_await Until([loading, popup] { return !*loading && !*popup; });
}

// A copy of the card menu's head that stays above the overlay.
Routine TutorialSystem::CardMenuHead(std::string show) {
  if (show != "Show") {
    if (clonedCardMenuHead) Destroy(clonedCardMenuHead);
    clonedCardMenuHead = {};
    co_return;
  }
  const Handle<Node> head = Scenes::FindNode("CardMenuHead");
  if (!head) co_return Log::Error("Can not found Object (CardMenuHead)");
  clonedCardMenuHead = Instantiate(head, head->Parent());
  // The copy stands still and whole: what faded the original by its place goes, the last first.
  const List<Handle<AlphaByPos>> fades = clonedCardMenuHead->GetAllInChildren<AlphaByPos>(Search::WithInactive);
  for (int i = fades.Count() - 1; i >= 0; --i) DestroyNow(fades[i]);
  const List<Handle<Node>> children = clonedCardMenuHead->Children();
  constexpr float kApart = 1.17f;
  if (children.Count() > 0) children[0]->SetLocalPosition(children[0]->LocalPosition() - Vec3{kApart, 0, 0});
  if (children.Count() > 2) children[2]->SetLocalPosition(children[2]->LocalPosition() + Vec3{kApart, 0, 0});
  for (const Handle<Widget>& widget : clonedCardMenuHead->GetAllInChildren<Widget>(Search::WithInactive)) {
    widget->SetAlpha(1);
  }
}

// ---- Bringing things into view ----

Routine TutorialSystem::MoveScroll(std::string param) {
  const List<std::string> parts = Text::Split(param, ',');
  const std::string name = Text::Trim(parts[0]);
  const Handle<Node> node = Scenes::FindNode(name);
  if (!node) co_return Log::Error("Can not found Object ({0})", name);
  const Handle<ScrollView> view = node->Get<ScrollView>();
  if (!view) co_return Log::Error("Can not found ScrollView ({0})", name);
  std::optional<float> x, y;
  if (parts.Count() >= 4) {
    x = ReadFloat(parts[1]);
    y = ReadFloat(parts[2]);
  }
  if (!x || !y || !ReadFloat(parts[3])) co_return Log::Error("Invalid parameter (MoveScroll - {0})", param);
  // The list's window moves by the opposite of the content's place.
  auto resting = std::make_shared<bool>(false);
  view->SpringTo(Vec2{-*x, -*y}, 20, [resting] { *resting = true; });
  co_await Until([view, resting] { return *resting || !view; });
}

Routine TutorialSystem::SpringScroll(std::string name) {
  const Handle<Node> node = Scenes::FindNode(Text::Trim(name));
  if (node) MyHomeMenuController::SpringScroll(node, 5);
  co_return;
}

// The map's camera rig goes to a height, and the hub's own first move of it, if still due, is called off.
Routine TutorialSystem::MoveWorldMapCameraY(std::string param) {
  FadeBlackOut();
  const List<std::string> parts = Text::Split(param, ',');
  const std::optional<float> y = ReadFloat(parts[0]);
  const std::optional<float> strength = parts.Count() > 1 ? ReadFloat(parts[1]) : std::nullopt;
  if (!y || !strength) co_return Log::Error("Invalid parameter (MoveWorldMapCameraY - {0})", param);
  co_await Until([this] { return mainMenu && mainMenu->ready; });
  mainMenu->firstCamPosRoutine.Cancel();
  mainMenu->firstCamPosRoutine = {};
  const Handle<Node> rig = mainMenu->worldMapDragger->GetNode();
  Spring::Move(rig, {0, *y, 0}, *strength);
  constexpr float kNear = 20;
  co_await Until([rig, y] { return !rig || std::abs(rig->LocalPosition().y - *y) <= kNear; });
}

// ---- Bookkeeping ----

Routine TutorialSystem::SetLastSelectedOutpostID(std::string digit) {
  if (digit.empty() || !std::isdigit(static_cast<unsigned char>(digit[0]))) {
    co_return Log::Error("Invalid parameter (SetLastSelectedOutpostID - {0})", digit);
  }
  OutpostList::SetLastSelectedOutpostID(digit[0] - '0');
}

// ---- Marks on the home table and pictures above the overlay ----

void TutorialSystem::ClearHighlightCards() {
  for (const Handle<CardOnTable>& card : highlightCards) {
    if (card && card->highlight) card->highlight->SetActive(false);
  }
  highlightCards.Clear();
}

Routine TutorialSystem::HighlightCard(std::string patterns) {
  TweenBlackAlpha(0, kFadeSeconds, 0);
  ClearHighlightCards();
  if (Text::Trim(patterns).empty() || Text::EqualsIgnoreCase(Text::Trim(patterns), "none")) co_return;
  highlightCards = FindCard(Text::Split(patterns, ','));
  for (const Handle<CardOnTable>& card : highlightCards) {
    if (card->highlight) card->highlight->SetActive(true);
  }
  // A moment, or the first touch; the marks stay on until the next such step or the stop.
  for (float left = 0.85f; left > 0; left -= IsGamePaused() ? FrameClock::UnscaledDelta() : FrameClock::Delta()) {
    if (Input::WentDown()) {
      co_await NextFrame();
      break;
    }
    co_await NextFrame();
  }
}

Routine TutorialSystem::HighlightClone(std::string paths) {
  for (const Handle<Node>& clone : clonedObjects) {
    if (clone) Destroy(clone);
  }
  clonedObjects.Clear();
  if (Text::Trim(paths).empty() || Text::EqualsIgnoreCase(Text::Trim(paths), "none")) co_return;
  List<std::string> each;
  for (const std::string& path : Text::Split(paths, ',')) each.Add(Text::Trim(path));
  for (const std::string& path : each) {
    for (const Handle<Node>& original : FindObject(path)) {
      const Handle<Node> holder = MakeHolder();
      const Handle<Node> copy = Instantiate(original, holder);
      ClientUtil::InitTransform(copy);
      if (const Handle<Node> mark = copy->Find("Highlight")) mark->SetActive(true);
      // A picture only: a touch on it reaches nothing.
      for (const Handle<Widget>& widget : copy->GetAllInChildren<Widget>(Search::WithInactive)) {
        widget->touchable = false;
      }
      // Drawn with the lesson, above its overlay, in the order its panels held among themselves.
      copy->SetLayerWithChildren(highlightRoot->GetNode()->Layer());
      for (const Handle<Panel>& panel : copy->GetAllInChildren<Panel>(Search::WithInactive)) {
        PanelHelper(panel, -1);  // lifted as a highlight's panels are; the copy goes with its step
      }
      // Where the original shows on the screen, though another camera shows it.
      const Handle<Camera> seenBy = Camera::ForLayer(original->Layer());
      const Handle<Camera> shownBy = Camera::ForLayer(highlightRoot->GetNode()->Layer());
      const Vec3 at = original->WorldPosition();
      holder->SetWorldPosition(
          seenBy && shownBy && seenBy != shownBy ? shownBy->Overlay(*seenBy, at, holder->WorldPosition().z) : at);
      if (const Handle<Widget> shown = holder->Get<Widget>()) {
        shown->SetAlpha(0);
        Tween::Alpha(shown, 1, kFadeSeconds).Eased(Ease::OutSine);
      }
      clonedObjects.Add(holder);
    }
  }
}
