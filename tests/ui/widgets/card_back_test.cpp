#include "ui/widgets/cards/card_back.h"

#include "core/services/services_fixture.h"
#include "platform/widgets/sprite.h"

using CardBackPicture = ServicesTest;

// The table shows the card back chosen last: one that was still downloading when another was chosen is not put over it
// when it comes.
TEST_F(CardBackPicture, APictureThatComesAfterALaterChoiceIsNotShown) {
  cdn.Serve("/backs/starry.png", EncodePng(Image(3, 2)));
  const Handle<CardBackImg> back = Load<CardBackImg>(R"(<Node component="CardBackImg"><Picture id="texture"/></Node>)");
  ASSERT_TRUE(back && back->texture);
  back->LoadTexture("CDN-backs/starry.png");
  back->LoadTexture("Map/meadow");
  EXPECT_EQ(back->texture->GetTexture(), Texture::Load("Map/meadow"));
  Await([] { return Http::PendingCount() == 0; });
  engine->StepFrames(2);
  EXPECT_EQ(cdn.TakePaths().Count(), 1) << "the first choice was fetched";
  EXPECT_EQ(back->texture->GetTexture(), Texture::Load("Map/meadow"));

  back->LoadTexture("CDN-backs/starry.png");
  Await([&] { return back->texture->GetTexture() != Texture::Load("Map/meadow"); });
  EXPECT_EQ(back->texture->GetTexture()->Width(), 3) << "chosen last, it shows";
}
