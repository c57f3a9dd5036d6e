#include "battle/model/card_info.h"
#include "core/colors.h"
#include "core/services/game_settings.h"
#include "data/player/user_info.h"
#include "features/cards/collection/card_collection.h"
#include "platform/widgets/sprite.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/cards/card_viewer_simple.h"
#include "ui/widgets/optional_widgets.h"

namespace {

using CollectionTint = ScreenTest;

// A card not yet collected is a silhouette on a grey frame; its background greys but stays opaque, save in
// colour-blind mode, where Earth keeps its own shade and halves all of it, alpha too.
TEST_F(CollectionTint, AnUncollectedCardGreysItsBackgroundAndOnlyColourBlindEarthHalvesItsAlpha) {
  const auto page = Show(R"(<Widget anchor="fill"><Use template="Cards/SimpleCard"/></Widget>)");
  const Handle<CardViewerSimple> view = page->GetInChildren<CardViewerSimple>();
  const Ref<CardInfo> earth = user->allCards.Find([](const auto& card) { return card->atb == CardAttribute::Earth; });
  ASSERT_TRUE(earth);
  view->Apply(earth);

  TintCollected(view, false);
  EXPECT_EQ(view->cardImage->color, ViewColor::kBlack);
  EXPECT_EQ(view->color->color, (Color{0.5f, 0.5f, 0.5f, 1}));
  TintCollected(view, true);
  EXPECT_EQ(view->color->color, (Color{1, 1, 1, 1}));

  GameSettings::ColorBlindMode = true;
  TintCollected(view, true);
  const Color shade = view->color->color;
  TintCollected(view, false);
  GameSettings::ColorBlindMode = false;
  EXPECT_EQ(view->color->color, (Color{shade.r * 0.5f, shade.g * 0.5f, shade.b * 0.5f, shade.a * 0.5f}));
  EXPECT_EQ(view->jobIcon->color, (Color{0.5f, 0.5f, 0.5f, 1}));
}

}  // namespace
