/*
 * Brings up the hub without a window for tests and measures what its side columns cover. The
 * constructor builds the engine, then the front end and the driver on it, loads the start scene
 * and makes the entry calls itself, up to answering the first mail request; the destructor takes
 * the same objects down in reverse. The free functions work on the widgets as the front end shows
 * them at the moment of the call. InkOf narrows buttons to what they really draw, and
 * WordsUnderTheSideColumns compares that with the map's names and badges.
 */
#include "app/hub/hub_fixture.h"

#include "app/hub/home/my_home_menu_controller.h"
#include "app/startup/application.h"
#include "app/tutorial/tutorial_system.h"
#include "app/world_map/npcs/world_map_npc_ui.h"
#include "app/world_map/shortcuts.h"
#include "app/world_map/tokens/game_content_token.h"
#include "app/world_map/tokens/outpost_token.h"
#include "app/world_map/world_map.h"
#include "data/master/enchant_event.h"
#include "data/player/expedition_records.h"
#include "features/gacha/gacha_menu.h"
#include "features/shop/banners.h"
#include "features/shop/card_skin_set_page.h"
#include "platform/device/preferences.h"
#include "platform/driver/shot_fixture.h"
#include "platform/render/sprite_catalogue.h"
#include "platform/scene/resources.h"
#include "platform/widgets/label.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/sprite.h"
#include "ui/game_data_fixture.h"

HubTest::HubTest() {
  LoadGameData();
  engine.emplace(EngineOptions{.extra_asset_roots = {Paths::SourceDir() + "/tests/app/hub/assets"}});
  frontEnd = OpenFrontEnd(*engine, {.title = "Test", .headless = true});
  driver.emplace(*engine, *frontEnd);
  const std::string startScene = Resources::ReadFile("scenes/hub/PreLoader.xml").value();
  // The tag has to match the scene's text to the letter, as it is cut out before the scene is
  // built from it.
  Scenes::LoadText(Text::Replace(startScene, R"(<Use template="Startup/Title"/>)", ""));
  hub = MainMenu::Instance;
  manager = GameManager::Instance();

  user = MakeNewPlayer(offline.login);
  user->EasterEggRewardHistory.Add("Tutorial_Gacha9");  // past the newcomer's hint at the summon circle
  manager->user_deprecated = user;
  // The login works out the badges of new goods before the game is entered.
  ShopPageBase::InitNewNotiData(user);
  GachaMenu::InitNewNotiData();

  const Handle<WorldMap> map = WorldMap::Instance;
  map->Init(user, hub);
  hub->myHome->Init(user);
  TutorialSystem::Instance->Init(user, hub);
  hub->Init(user);
  hub->myHome->Init(user);
  hub->RequestBaseWorld();
  hub->OnEnterGame();
  map->ShowContents();
  map->Apply(user, MasterTable::Instance());
  map->UpdateGameModTokens();
  hub->ready = true;
  engine->StepFor(1.5f);
  // The mailbox and the players' mails answer empty, as a new player's do: the social buttons come in once they have.
  offline.graphAnswer = R"({"data": {"userMails": {"edges": []}}})";
  const int mailFetch = offline.calls.FindIndex([](const auto& call) { return call.function == "FetchUserMail"; });
  if (mailFetch >= 0) {
    // Copied out first, because removing the record also destroys the callback it holds.
    const CloudCallback answer = offline.calls[mailFetch].finish;
    offline.calls.RemoveRange(mailFetch, 1);
    answer({.reply = {{"Mails", List<Value>()}}});
    engine->StepFor(0.2f);
  }
  TakeNotYetRequests();
}

HubTest::~HubTest() {
  // The driver refers to the front end and the engine, and the front end to the engine, so the
  // last built goes first. Left to the members' own destruction, they would outlive the game data
  // unloaded below.
  driver.reset();
  frontEnd.reset();
  engine.reset();
  UnloadGameData(log);
}

Handle<ScenePopupController> HubTest::OpenScreen(const std::string& name, bool ownClose) {
  // The name goes into a single-quoted attribute as it is, so it must hold no quote or markup.
  const auto screen = Scenes::LoadText("<Scene name='" + name + "'><UIRoot component='ScenePopupController'/></Scene>")
                          ->Find<ScenePopupController>();
  screen->customClose = ownClose;
  screen->Open(hub);
  return screen;
}

void HubTest::Shot(const std::string& name) {
  ShotAtEachSize(*driver, name, [&] { engine->StepFrames(3); });
}

// Negative hours lie in the past: -1 is an hour before the server's present time.
ServerDateTime HubTest::InHours(double hours) {
  return ServerDateTime::FromServerTime(Util::GetServerTime().AddHours(hours));
}

// The flags and dates are set after the record is read, so they win over the same keys in
// `fields`. With hoursLeft 5 the event runs from an hour ago to five hours ahead; with -0.5 it is
// already over.
Ref<EnchantEvent> HubTest::AddEvent(const Dict& fields, double hoursLeft) {
  const Ref<EnchantEvent> event = Util::RecordFrom<EnchantEvent>(fields);
  event->Enabled = true;
  event->DayOfWeek = -1;
  event->BeginDate = InHours(-1);
  event->EndDate = InHours(hoursLeft);
  MasterTable::Instance().EnchantEvent.Add(event);
  return event;
}

// Where a widget leaves its mark: a built-in picture's place less its margins where it is nearly transparent (a
// token's glow and the room around its symbol), any other widget's whole place.
Rect InkOf(const SeenWidget& widget) {
  const Handle<Plate> plate = widget.node->Get<Plate>();
  // A plate without sprite, fill or stroke draws nothing, so it gets an empty rect, which callers
  // skip.
  if (plate && plate->SpriteName().empty() && !plate->fill.IsVisible() && !plate->stroke.IsVisible()) return {};
  const Handle<Sprite> sprite = widget.node->Get<Sprite>();
  const SpriteEntry* art = nullptr;
  if (sprite) art = SpriteCatalogue::BuiltIn().Find(sprite->Atlas(), sprite->SpriteName());
  if (sprite && !art) art = SpriteCatalogue::BuiltIn().Find(sprite->SpriteName());
  if (!art) return widget.place;
  const Image image = art->Rasterize(64 / std::max(art->width, art->height));
  // The edges start inside out, so the first pixel kept sets all four. If none is kept, right
  // stays -1 and the result is empty.
  int left = image.width, right = -1, top = image.height, bottom = -1;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (image.At(x, y)[3] < 128) continue;
      left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return {};
  const Rect& place = widget.place;
  const float across = place.width / image.width, down = place.height / image.height;  // the picture's top row first
  // Rows count downwards while the screen's y grows upwards, so they are taken off the top; the +
  // 1 takes in the last pixel's far side. With a 64-pixel image on a place 32 wide, columns 16 to
  // 47 become 8 to 24 from its left.
  return Rect::FromEdges(place.Left() + left * across, place.Top() - (bottom + 1) * down,
                         place.Left() + (right + 1) * across, place.Top() - top * down);
}

// Told by name alone and case-sensitive: "notiIcon" does not end with "Noti", so it is listed by
// itself.
bool IsTokenMark(const Node& node) {
  const std::string& name = node.Name();
  return name.ends_with("Noti") || name == "notiIcon" || name == "battleActions" || name == "eventObj" ||
         name == "questIcon";
}

bool IsChapterToken(const Node& node) { return static_cast<bool>(node.Get<OutpostToken>()); }

void LightTokenMarks(Node& token) {
  if (const Handle<Node> lock = token.FindDeep("lockObj")) lock->SetActive(false);
  for (const Handle<Sprite>& part : token.GetAllInChildren<Sprite>(Search::WithInactive)) {
    if (!IsTokenMark(*part->GetNode())) continue;
    // A mark shows only when its parents are active too, so the whole way up to the token is
    // switched on, the token itself left as it was.
    for (Handle<Node> at = part->GetNode(); at.Get() != &token; at = at->Parent()) at->SetActive(true);
  }
}

// Needs a player with at least one battle setting, and replaces any skip already held.
Ref<SkipInfo> HubTest::CutOffSkip() {
  const auto skip = New<SkipInfo>();
  skip->Mod = "Outpost";
  skip->BattleSetting = user->BattleSetting[0];
  skip->PreDefinedThreeCards = {2, 11, 20};
  user->SkipInfo = skip;
  return skip;
}

namespace {

// Climbs from a widget to the node that carries the place's words, so a label and the pill beneath
// it give the same node. The name alone is not enough: a token or character must stand at most
// three levels above, else the climb goes on and may end empty.
Handle<Node> PlaceWordsOf(const Handle<Node>& node) {
  for (Handle<Node> one = node; one; one = one->Parent()) {
    const std::string& name = one->Name();
    if (name != "title" && name != "timer" && name != "notiLabel" && name != "guildName" && name != "battleBalloon") {
      continue;
    }
    Handle<Node> owner = one->Parent();
    for (int up = 0; owner && up < 3; ++up, owner = owner->Parent()) {
      if (owner->Get<GameContentToken>() || owner->Get<WorldMapNpcUI>()) return one;
    }
  }
  return {};
}

}  // namespace

WordsUnderTheColumns WordsUnderTheSideColumns(FrontEnd& frontEnd, const MainMenu& hub) {
  const Handle<Node> shortcuts = hub.worldMapShortcut ? hub.worldMapShortcut->grid->GetNode() : Handle<Node>();
  const Handle<Node> settings = hub.sideButtons->Find("settings");
  const auto in_column = [&](const Handle<Node>& node) {
    if (node->IsInside(hub.socialBtns->GetNode()) || node->IsInside(hub.leftTopBtnGrid->GetNode()) ||
        (shortcuts && node->IsInside(shortcuts)) || (settings && node->IsInside(settings)) ||
        (hub.banner && node->IsInside(hub.banner->GetNode())))
      return true;
    // Within the slide panels only what belongs to a node named as a button counts, not the rest
    // of a drawer.
    for (Handle<Node> one = node; one && one != hub.leftSlidePanelRoot; one = one->Parent()) {
      if (one->Name().ends_with("Btn") && one->IsInside(hub.leftSlidePanelRoot)) return true;
    }
    return false;
  };
  // A place's red badge: its notice marks are named so.
  const auto badge_of = [](const Handle<Node>& node) {
    const std::string& name = node->Name();
    const bool badge = node->Get<Plate>() && (name.ends_with("Noti") || name == "notiIcon");
    // Requiring a token above lets the report at the end ask for its name without a check.
    return badge && node->GetInParents<GameContentToken>() ? node : Handle<Node>();
  };
  Map<Handle<Node>, Rect> words, badges;
  List<std::pair<std::string, Rect>> buttons;
  const List<SeenWidget> widgets = frontEnd.VisibleWidgets();
  for (const SeenWidget& widget : widgets.Items()) {
    // The words with the pill they stand on.
    const bool drawn = widget.node->Get<Label>() || widget.node->Get<Plate>();
    // The badge is tried first, then the words, then the buttons, so a widget lands in one group
    // at most.
    if (const Handle<Node> badge = badge_of(widget.node)) {
      badges.Set(badge, widget.place);
    } else if (const Handle<Node> place = PlaceWordsOf(widget.node); place && drawn) {
      words.Set(place, words.Contains(place) ? words[place].Union(widget.place) : widget.place);
    } else if (in_column(widget.node) && (widget.node->Get<Label>() || widget.node->Get<BasicSprite>())) {
      // Buttons count by their ink, so a transparent margin over a word is no cover.
      if (const Rect ink = InkOf(widget); !ink.IsEmpty()) buttons.Add({widget.node->Name(), ink});
    }
  }
  WordsUnderTheColumns seen{.buttons = buttons.Count()};
  const Vec2 screen = frontEnd.Size();
  for (const auto& [place, at] : words) {
    // Only words wholly below or above the screen are left out. At a height of 960, a name from -5
    // to 15 still counts, one from -20 to -3 does not.
    if (at.Top() < 0 || at.Bottom() > screen.y) continue;
    ++seen.words;
    // A word under two buttons is reported twice, so `covered` can hold more entries than there
    // are words.
    for (const auto& [button, over] : buttons) {
      if (over.Overlaps(at))
        seen.covered.Add(button + " over \"" + place->Get<Label>()->GetText() + "\" of " + place->Parent()->Name());
    }
  }
  for (const auto& [badge, at] : badges) {
    if (at.Top() < 0 || at.Bottom() > screen.y) continue;
    ++seen.badges;
    for (const auto& [button, over] : buttons) {
      if (over.Overlaps(at))
        seen.covered.Add(button + " over the badge " + badge->Name() + " of " +
                         badge->GetInParents<GameContentToken>()->GetNode()->Name());
    }
  }
  return seen;
}
