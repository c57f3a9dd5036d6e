/*
 * Opens the artifact popup from its template and checks that an effect lands on the named offer's
 * picture alone.
 */
#include "features/modes/lab/masters_lab_artifact.h"
#include "platform/widgets/sprite.h"
#include "ui/screen_fixture.h"

namespace {

using MastersLabArtifactScreen = ScreenTest;

TEST_F(MastersLabArtifactScreen, AnEffectIsGivenByNameToOneOffersPictureOnly) {
  const auto popup = Show<MastersLabArtifactPopup>(R"(<Use template="InBattlePopup/MastersLabArtifactPopup"/>)");
  popup->Open({});  // as the battle opens it
  // Effects are counted as children of the offer's picture node, which may have others already, so
  // the test compares with the count taken before.
  const auto effects = [&](int offer) { return popup->artifactInfo[offer]->img->GetNode()->Children().Count(); };
  const int before = effects(1);
  popup->AddEffect(1, "glow");
  EXPECT_EQ(effects(1), before + 1);
  EXPECT_EQ(effects(0), before);
  popup->AddEffect(0, "no such effect");
  popup->AddEffect(5, "glow");
  EXPECT_EQ(effects(0), before) << "an unknown name or offer gives nothing";
  EXPECT_FALSE(popup->effTemplates[0]->IsActive()) << "the templates themselves stay hidden";
}

}  // namespace
