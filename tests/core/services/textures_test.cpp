/*
 * Checks how pictures travel from a name to a texture: through the server and the disk cache for
 * names that start with "CDN-", or straight from the built-in assets. Fetch runs the loading
 * routine until it answers, and Restart separates what memory holds from what the disk holds.
 */
#include "core/services/textures.h"

#include "core/services/services_fixture.h"
#include "platform/widgets/sprite.h"

class TexturesTest : public ServicesTest {
 protected:
  Ref<Texture> Fetch(const std::string& name) {
    // The optional tells a routine that has not answered from one that answered with no texture.
    std::optional<Ref<Texture>> answer;
    engine->Host().StartRoutine(
        ClientUtil::LoadTexture(ClientUtil::ReplaceCDN(name), [&](const Ref<Texture>& texture) { answer = texture; }));
    EXPECT_TRUE(engine->StepUntil([&] { return answer.has_value(); }));
    return answer.value_or(nullptr);
  }

  const std::string png = EncodePng(Image(3, 2));
};

TEST_F(TexturesTest, APictureIsDownloadedOnce) {
  cdn.Serve("/Event/English/big%20sale.png", png);
  const std::string name = "CDN-Event/LANGUAGE/big sale.png";
  const Ref<Texture> first = Fetch(name);
  EXPECT_EQ(first->Width(), 3);
  EXPECT_EQ(Fetch(name), first);
  Restart();
  // The cache name joins the path with underscores and keeps the plain space, without the number
  // that the request carries as p.
  EXPECT_EQ(File::Read(CachePath("Event_English_big sale.png_Ver2")), png);
  EXPECT_EQ(Fetch(name)->Height(), 2);
  EXPECT_EQ(cdn.TakePaths().Count(), 1);
  EXPECT_THAT(cdn.LastRequest(), testing::ContainsRegex("png\\?p=[0-9]+ "));
}

TEST_F(TexturesTest, OnlyWhatDecodesIsCached) {
  cdn.Serve("/page.png", "<html>");
  cdn.Serve("/mended.png", png);
  File::WriteAtomic(CachePath("mended.png_Ver2"), png.substr(0, 20));
  // The last name is refused for leaving its folder, although the server does have a /mended.png.
  for (const std::string name : {"page.png", "missing.png", "../mended.png"}) {
    EXPECT_FALSE(Fetch("CDN-" + name));
    EXPECT_EQ(TakeErrors(), "Texture not found " + cdn.Url() + name);
  }
  // The cached copy is cut to 20 bytes and does not decode, so the picture is fetched again and
  // overwrites it.
  EXPECT_TRUE(Fetch("CDN-mended.png"));
  Restart();
  EXPECT_EQ(File::ListFilesRecursive(AppFolders::Cache()), List<std::string>{"mended.png_Ver2"});
  EXPECT_EQ(File::Read(CachePath("mended.png_Ver2")), png);
}

TEST_F(TexturesTest, BuiltInPicturesReachWidgets) {
  EXPECT_TRUE(Fetch("Map/meadow"));
  EXPECT_FALSE(Fetch("Map/nowhere"));

  const auto widget = Node::Create("Picture")->Add<Picture>();
  ClientUtil::SetTexture(widget, "ShopIcon", "FireCard");
  ClientUtil::LoadTexture("NONE", widget);
  ClientUtil::LoadTexture(cdn.Url("/a.png"), widget);
  // A single error shows that "NONE" and the missing Map/nowhere were passed over silently.
  EXPECT_EQ(TakeErrors(), "Url not supported - use callback type function");
  EXPECT_EQ(widget->GetTexture(), Texture::Load("ShopIcon/FireCard"));
  ClientUtil::SetTexture(widget, "ShopIcon", "NoSuchCard");
  EXPECT_FALSE(widget->GetTexture());
}

TEST(ResizeImage, AveragesBoxesCountedFromTheBottom) {
  Image column(1, 4);
  for (int y = 0; y < 4; ++y) column.At(0, y)[0] = 40 * y;
  const Image halved = ClientUtil::ResizeImage(column, {1, 2});
  // The rows hold 0, 40, 80 and 120. The last box gets row 3 alone, the one before it rows 1 and
  // 2, which average 60, and row 0 is left out; pairs from the top would give 20 and 100.
  EXPECT_EQ(halved.At(0, 0)[0], (40 + 80) / 2);
  EXPECT_EQ(halved.At(0, 1)[0], 120);
}
