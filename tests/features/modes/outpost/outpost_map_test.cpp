#include "app/world_map/map_fixture.h"
#include "app/world_map/outpost_list.h"
#include "base/scope_exit.h"
#include "core/services/cdn.h"
#include "core/services/sound_manager.h"
#include "features/modes/outpost/outpost_menu.h"
#include "features/modes/outpost/outpost_ready.h"
#include "platform/audio/audio_clip.h"
#include "platform/device/preferences.h"
#include "platform/net/fake_web_server.h"
#include "platform/render/screen.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"

namespace {

using OutpostMapTest = WorldMapTest;

TEST_F(OutpostMapTest, TheListOpensTheChapterAndTheChapterItsDungeon) {
  ClearChapters(1);
  map->UpdateGameModTokens();
  OpenChapterList();
  const Handle<OutpostList> list = map->outpostList;
  ASSERT_TRUE(list);
  Shot("outpost-list");
  // The furthest open chapter is chosen; a second tap on its row opens it.
  EXPECT_EQ(OutpostList::lastSelectedOutpostID, 1);
  EXPECT_EQ(list->selectedToken, Chapter(1));
  driver->Tap("chapter#2");
  engine->StepFor(2);
  const Handle<OutpostMenu> menu = Top<OutpostMenu>();
  ASSERT_TRUE(menu);
  EXPECT_FALSE(list->IsActive()) << "hidden while the chapter is open";
  EXPECT_EQ(menu->outpost->ID, 1);
  EXPECT_TRUE(menu->prevChapterButton->IsActive());
  Shot("outpost-menu-over-map");

  driver->Tap("prevChapterButton");
  engine->StepFor(2);
  EXPECT_EQ(menu->outpost->ID, 0);
  EXPECT_EQ(OutpostList::lastSelectedOutpostID, 0);
  EXPECT_EQ(list->selectedToken, Chapter(0));

  menu->Close();
  engine->StepFor(1);
  EXPECT_TRUE(list->IsActive());
}

// The zoom into the close view and the flight to the furthest chapter start together when the list opens: the map
// settles on the chapter, beside the list, however often it has been opened before.
TEST_F(OutpostMapTest, TheListSettlesTheMapOnTheFurthestChapter) {
  ClearChapters(1);
  map->UpdateGameModTokens();
  for (int opening = 1; opening <= 2; ++opening) {
    OpenChapterList();
    const Handle<OutpostList> list = map->outpostList;
    ASSERT_TRUE(list && list->selectedToken);
    const Vec3 chapter = OutpostList::MakeToCenteredPos(list->selectedToken->GetNode()->WorldPosition());
    const Vec3 camera = map->camHolder->WorldPosition();
    EXPECT_NEAR(camera.x, chapter.x, 1e-3f) << "opening " << opening;
    EXPECT_NEAR(camera.y, chapter.y, 1e-3f) << "opening " << opening;
    EXPECT_TRUE(map->zoomIn);
    list->Close();
    engine->StepFor(2);
  }
}

TEST_F(OutpostMapTest, AHardLevelOpensOnlyOnceItsChapterIsClear) {
  OpenChapterList();
  const Handle<OutpostList> list = map->outpostList;
  list->HardMode();
  EXPECT_EQ(hub->toasts.Last(), "Clear chapter 5 first.");
  EXPECT_EQ(Preferences::GetInt("OutpostHardLevel", 0), 0);

  ClearChapters(5);
  list->UpdateUI(user, 0);
  list->HardMode();
  engine->StepFor(2);
  EXPECT_EQ(Preferences::GetInt("OutpostHardLevel", 0), 1);
  EXPECT_TRUE(list->hardModeDescRoot->IsActive());
  EXPECT_EQ(list->hardModeTitle->GetText(), "Dusk");
  // Nothing is cleared at this level yet: only the first chapter is listed.
  const auto rows = list->chapterList->GetAllItems<UIListItemChapter>();
  ASSERT_EQ(rows.Count(), 1);
  EXPECT_FALSE(rows.First()->isLock);
  rows.First()->isLock = true;  // as a chapter beyond the level below would be
  list->SelectItem(rows.First());
  EXPECT_EQ(hub->toasts.Last(), "Clear Normal Chapter 1 first.");
  Shot("outpost-list-hard");
  list->NormalMode();
  engine->StepFor(1);
  EXPECT_FALSE(list->hardModeDescRoot->IsActive());
}

TEST_F(OutpostMapTest, ALevelChangeCrossFadesTheMapMusicUnlessAnEventPlaysItsOwn) {
  FakeWebServer cdn;
  ClientUtil::SetCdnUrl(cdn.Url());
  const ScopeExit forget([] { ClientUtil::SetCdnUrl(""); });
  for (const char* track : {"BGM_NEW_WORLDMAP", "BGM_NEW_WORLDMAP_HARD", "BGM_FESTIVAL"})
    cdn.Serve(Format("/Music/{0}.ogg", track), AudioClip::Load("Sound/fanfare")->Bytes());
  const Handle<SoundManager> sound = SoundManager::Instance();
  ASSERT_TRUE(sound && sound->BGMPlayer);
  ClearChapters(5);
  map->UpdateGameModTokens();
  OpenChapterList();
  sound->PlayMusic("BGM_NEW_WORLDMAP");
  const Handle<OutpostList> list = map->outpostList;

  list->HardMode();
  engine->StepFrames(10);
  // The map's track fades out first and only then gives way.
  EXPECT_EQ(sound->GetCurMusicClipName(), "BGM_NEW_WORLDMAP");
  EXPECT_LT(sound->BGMPlayer->Volume(), SoundManager::BGMVolume());
  engine->StepFrames(15);
  EXPECT_EQ(sound->GetCurMusicClipName(), "BGM_NEW_WORLDMAP_HARD");
  list->NormalMode();
  engine->StepFrames(25);
  EXPECT_EQ(sound->GetCurMusicClipName(), "BGM_NEW_WORLDMAP");

  mapMusic = "BGM_FESTIVAL";
  sound->PlayMusic(mapMusic);
  list->HardMode();
  engine->StepFrames(25);
  EXPECT_EQ(Preferences::GetInt("OutpostHardLevel", 0), 1);
  EXPECT_EQ(sound->GetCurMusicClipName(), "BGM_FESTIVAL") << "the event's track stays";
}

}  // namespace

// What names a place on the close view, a chapter's name plate or padlock and the story's beacon, is not cut by the
// side of the screen: where a clear looks back on the chapter that it won, and, on a phone, where the map settles on
// the road to the next chapter.
TEST_F(OutpostMapTest, TheCloseViewCutsNoNameOrPadlockAtTheScreensEdge) {
  const auto naming = [&](const Handle<Node>& node) {
    if (!node->IsInside(map->GetNode())) return false;
    if (const Handle<Sprite> sprite = node->Get<Sprite>()) {
      return sprite->SpriteName() == "icon_lock" || sprite->SpriteName() == "Landmark/beacon";
    }
    return node->Get<Label>() && node->Name() == "title";
  };
  using Sizes = List<std::pair<int, int>>;
  const auto expectWholeOrAway = [&](const std::string& when, const Sizes& sizes) {
    for (const auto& [width, height] : sizes) {
      Screen::SetSize(width, height);
      engine->StepFrames(3);
      const Rect screen{0, 0, Screen::Size().x, Screen::Size().y};
      const List<SeenWidget> widgets = frontEnd->VisibleWidgets();
      for (const SeenWidget& seen : widgets.Items()) {
        if (!naming(seen.node) || !seen.place.Overlaps(screen)) continue;
        const auto crosses = [&](float edge) { return seen.place.Left() < edge && edge < seen.place.Right(); };
        EXPECT_FALSE(crosses(0) || crosses(screen.Right()))
            << when << " at " << width << ": " << seen.node->Parent()->Name() << "/" << seen.node->Name()
            << (seen.text.empty() ? "" : " \"" + seen.text + "\"") << " is cut by the side";
      }
    }
    Screen::SetSize(540, 960);
    engine->StepFrames(3);
  };

  OpenChapterList();
  map->OnMessage(nullptr, EPopupMsg::HoldUpdateGameModTokens, {});
  ClearChapters(1);
  map->OnMessage(nullptr, EPopupMsg::UserInfoUpdated, {});
  map->OnMessage(nullptr, EPopupMsg::ChapterCleared, {1});
  engine->StepFor(3);  // the banner is up over the chapter that was won
  expectWholeOrAway("the clear", {{540, 960}, {1080, 2340}, {768, 1024}});
  engine->StepFor(10);
  ASSERT_EQ(map->outpostList->selectedToken, Chapter(1));
  Shot("road-to-chapter-2");
  expectWholeOrAway("the road on", {{540, 960}, {1080, 2340}});
}
