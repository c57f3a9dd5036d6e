#include "features/runes/rune_combination.h"
#include "core/bit_set.h"
#include "data/master/master_rune_combination.h"
#include "data/master/record_helpers.h"
#include "data/player/owned_items.h"
#include "data/player/player_fixture.h"
#include "data/player/user_info.h"
#include "features/runes/rune_menu.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "ui/screen_fixture.h"

namespace {

// Masters and sets of the shipped content.
constexpr int kEmbers = 0;
constexpr int kHearth = 3;  // health
constexpr int kSteel = 4;
constexpr int kMercy = 6;         // recovery
constexpr int kSpring = 9;        // health, for level 4
constexpr int kSeasons = 0;       // embers, ripples, acorns
constexpr int kTempered = 1;      // steel, forge (level 4), spring
constexpr int kTendedHearth = 3;  // by kinds: health, health, recovery
constexpr int kEveryKind = 4;     // by kinds: attack, health, recovery

void Own(const Ref<UserInfo>& user, const std::string& id, int master) {
  const auto rune = New<RuneInfo>();
  rune->objectId = id;
  rune->MasterID = master;
  user->allRunes.Add(rune);
}

List<std::string> RowNames(const Handle<RuneCombinationPage>& page) {
  return page->combinationList->GetAllItems<UIListItemRuneCombinationBase>().Select(
      [](const Handle<UIListItemRuneCombinationBase>& row) { return row->GetNode()->Name(); });
}

Handle<UIListItemRuneCombinationBase> RowOf(const Handle<RuneCombinationPage>& page, int id) {
  return page->combinationList->GetAllItems<UIListItemRuneCombinationBase>().Find(
      [&](const Handle<UIListItemRuneCombinationBase>& row) { return row->data->ID == id; });
}

// The sets of runes once had come first, a marked one before all; the sets by kinds follow in the table's order with
// rows of their own, naming each kind in its colour. Only the sets that can be put together stay under the filter.
TEST_F(ScreenTest, TheSetsPageListsSetsOfRunesOnceHadThenTheSetsByKinds) {
  user->RuneTakeHistory = Util::MakeBitArray({kEmbers, kSteel});
  user->RuneCombinationBookMark = {kTempered};
  Own(user, "embers", kEmbers);
  Own(user, "hearth", kHearth);
  Own(user, "spring", kSpring);
  Own(user, "mercy", kMercy);
  const auto page =
      Open<RuneCombinationPage>("RuneCombination", [&](auto screen) { screen->Init(user, Handle<RuneMenu>{}); });

  EXPECT_EQ(page->combinationCount->GetText(), "2 / 3") << "the clockwork was never had";
  EXPECT_EQ(RowNames(page),
            (List<std::string>{"RuneCombination1", "RuneCombination0", "RuneCombination3", "RuneCombination4"}));
  const auto tempered =
      Handle<UIListItemRuneCombination>(RowOf(page, kTempered).Lock().Cast<UIListItemRuneCombination>());
  ASSERT_TRUE(tempered);
  EXPECT_EQ(tempered->bookMark->SpriteName(), tempered->bookMarkedSpriteName);
  EXPECT_TRUE(tempered->runeLvs[1]->IsActiveInScene()) << "the forge is not had";
  EXPECT_EQ(tempered->runeLvs[1]->GetText(), ClientUtil::GetLocalStr("CODE_LEVEL") + ":4");
  EXPECT_FALSE(tempered->runeLvs[2]->IsActiveInScene()) << "the spring is had";

  const auto tended =
      Handle<UIListItemRuneTypeCombination>(RowOf(page, kTendedHearth).Lock().Cast<UIListItemRuneTypeCombination>());
  ASSERT_TRUE(tended) << "a set by kinds has a row of its own kind";
  EXPECT_EQ(tended->combinationName->GetText(),
            FormatLocal("BASE_RUNE_COMBI", ClientUtil::GetLocalStr("RUNE_SET_TENDED_HEARTH")));
  EXPECT_EQ(tended->typeLBs[0]->GetText(), "[5FBF6AFF]" + ClientUtil::GetLocalStr("RUNE_TYPE_1") + "[-]");
  EXPECT_EQ(tended->typeLBs[2]->GetText(), "[62A8E8FF]" + ClientUtil::GetLocalStr("RUNE_TYPE_2") + "[-]");
  EXPECT_FALSE(tended->dark->IsActive()) << "the hearth, the spring and mercy fill it";
  EXPECT_FALSE(tended->mountGroup->IsActive()) << "no board to put it on";
  EXPECT_FALSE(page->useBtn->IsActive());
  EXPECT_FLOAT_EQ(page->closeBtn->LocalPosition().x, 0);

  page->ToggleEquippableOnly();
  Settle();
  EXPECT_EQ(RowNames(page), (List<std::string>{"RuneCombination3", "RuneCombination4"}));
  page->ToggleEquippableOnly();
  Settle();
  EXPECT_EQ(RowNames(page).Count(), 4);
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

// A changed bookmark is saved as the page closes; a refusal reaches the hub as the server's message stands.
TEST_F(ScreenTest, AMarkChangedOnTheSetsPageIsSavedAtItsCloseAndARefusalComesAsItStands) {
  user->RuneTakeHistory = Util::MakeBitArray({kEmbers});
  const auto page =
      Open<RuneCombinationPage>("RuneCombination", [&](auto screen) { screen->Init(user, Handle<RuneMenu>{}); });
  page->SetBookMark(RowOf(page, kSeasons));
  page->Close();
  Settle();
  ASSERT_EQ(offline->calls.Count(), 1);
  EXPECT_EQ(offline->calls[0].function, "SaveRuneCombinationBookMark");
  CloudResult refused{.failed = true, .error = "SHOP_ITEM_SOLD_OUT"};  // a key with a text of its own
  offline->calls[0].finish(refused);
  ASSERT_FALSE(hub->heard.Empty());
  EXPECT_TRUE(hub->heard.Last().starts_with("RequireToastMsg"));
  EXPECT_EQ(hub->heardParams.Last(), List<Value>{Value("SHOP_ITEM_SOLD_OUT")});
}

// The sets of one rune never list the sets by kinds, even one that the rune would fill.
TEST_F(ScreenTest, TheSetsOfOneRuneLeaveOutTheSetsByKinds) {
  Own(user, "embers", kEmbers);
  const auto page = Open<RuneCombinationPage>("RuneCombination",
                                              [&](auto screen) { screen->Init(user, kEmbers, Handle<RuneMenu>{}); });
  EXPECT_EQ(RowNames(page), List<std::string>{Format("RuneCombination{0}", kSeasons)});
  EXPECT_FALSE(page->combinationCountRoot->IsActive());
  EXPECT_TRUE(page->relatedRuneCount->IsActiveInScene());
  EXPECT_FALSE(RowOf(page, kEveryKind));
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

// From the rune screen a set by kinds goes on the board in one step, with the strongest rune of each kind.
TEST_F(ScreenTest, ASetByKindsGoesOnTheBoardFromTheSetsPage) {
  user->RuneTakeHistory = Util::MakeBitArray({kEmbers});
  Own(user, "embers", kEmbers);
  Own(user, "hearth", kHearth);
  Own(user, "mercy", kMercy);
  const auto menu = Open<RuneMenu>("RuneMenu", [&](auto screen) { screen->Apply(user, 0); });
  const auto page = Open<RuneCombinationPage>("RuneCombination", [&](auto screen) { screen->Init(user, menu); });
  const auto every = RowOf(page, kEveryKind);
  ASSERT_TRUE(every);
  EXPECT_TRUE(every->mountBtn->IsInteractable());
  EXPECT_FALSE(RowOf(page, kTendedHearth)->mountBtn->IsInteractable()) << "one rune of health only";

  every->OnSelect();
  Shot("rune-sets");
  EXPECT_TRUE(page->useBtn->IsInteractable());
  EXPECT_TRUE(every->selectedMark->IsActive());
  every->OnSelect();
  EXPECT_FALSE(page->useBtn->IsInteractable()) << "tapped again, it is let go";
  every->OnSelect();
  page->OnMount();
  Settle();
  EXPECT_EQ(menu->editRuneSetting, (List<std::string>{"embers", "hearth", "mercy"}));
  EXPECT_TRUE(every->usingMark->IsActive());
  EXPECT_FALSE(every->mountBtn->GetNode()->IsActive());
  EXPECT_FALSE(page->useBtn->IsInteractable());
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

}  // namespace
