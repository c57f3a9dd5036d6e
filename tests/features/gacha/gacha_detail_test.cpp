#include "data/master/gacha_shop_price.h"
#include "data/master/master_table.h"
#include "features/gacha/gacha_screens.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/sprite.h"
#include "ui/screen_fixture.h"

namespace {

class SummonPage : public ScreenTest {
 protected:
  Handle<GachaDetailMenu> Page(const Ref<GachaShopPrice>& priced, const Ref<GachaShopPrice>& free) {
    return Open<GachaDetailMenu>("GachaDetailMenu",
                                 [&](Handle<GachaDetailMenu> page) { page->Init(user, priced, free); });
  }
};

}  // namespace

// Two draw buttons stand wide; three or four share the row at a narrower width.
TEST_F(SummonPage, TheDrawButtonsShareTheRow) {
  const MasterTable& tables = MasterTable::Instance();
  struct Case {
    Ref<GachaShopPrice> priced, free;
    int shown;
    float width;
  };
  for (const Case& c : {Case{tables.CardGachaShop[3], nullptr, 2, 150},                   // one and ten
                        Case{tables.CardGachaShop[1], tables.CardGachaShop[10], 3, 120},  // and the free one
                        Case{tables.CardGachaShop[2], nullptr, 3, 120}}) {                // one, ten and a hundred
    const Handle<GachaDetailMenu> page = Page(c.priced, c.free);
    SCOPED_TRACE(c.priced->ID);
    const auto shown = page->gachaButtons.Where([](const auto& button) { return button->GetNode()->IsActive(); });
    EXPECT_EQ(shown.Count(), c.shown);
    for (const auto& button : page->gachaButtons) EXPECT_EQ(button->Width(), c.width);
    if (c.free) Shot("summon-page");
    page->Close();
    Settle();
  }
}
