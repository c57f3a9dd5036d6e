#include "features/gacha/gacha_shop_boxes.h"

#include "base/localization.h"
#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/master/gacha_table.h"
#include "data/master/master_equipment.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/user_info.h"
#include "features/gacha/gacha_screens.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "ui/framework/parts/combo_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/screen_fixture.h"

namespace {

constexpr const char* kRuneBox = R"(
  <Column component="ShopRuneGachaBox" gap="8">
    <Use template="DropDown" id="levelSelector" size="200 44"><Option id="levelTemplate" text=""/></Use>
    <Row gap="8">
      <Use template="Gacha/PriceButton" id="btnSingle" label="labelSingle"/>
      <Use template="Gacha/PriceButton" id="btnMulti" label="labelMulti"/>
    </Row>
    <Sprite id="tooltip" sprite="icon_help" size="26" component="TooltipBtn"/>
  </Column>)";

constexpr const char* kEquipBox = R"(
  <Column component="ShopEquipGachaBox" shopID="1" gap="8">
    <Label id="title"/>
    <Row gap="8">
      <Use template="Gacha/PriceButton" id="btnSingle" label="labelSingle"/>
      <Use template="Gacha/PriceButton" id="btnMulti" label="labelMulti"/>
    </Row>
    <Sprite id="tooltip" sprite="icon_help" size="26" component="TooltipBtn"/>
  </Column>)";

constexpr const char* kFreeEquipBox = R"(
  <Button component="ShopEquipGachaBoxFree" shopID="2" size="200 80" onClick="OnGachaSingle">
    <Label id="title"/> <Node id="adIcon"/> <Node id="doubleMemberIcon"/> <Node id="notiIcon"/>
    <Sprite id="membershipIcon" size="20"/> <Label id="remainCount"/>
    <Node id="cooltimeRoot"><Label id="cooltime"/></Node>
    <With class="Button" id="button"/>
  </Button>)";

// Rune gachas for further level ranges, for as long as a test runs: the table is kept by ID.
class ShopGachaBoxes : public ScreenTest {
 protected:
  ~ShopGachaBoxes() override {
    auto& runes = MasterTable::Instance().RuneGacha;
    while (runes.Count() > kShippedRunes) runes.RemoveAt(runes.Count() - 1);
    Util::ResetServerClock();
  }
  Ref<RuneGacha> AddRange(int minLevel, int maxLevel) {
    auto& runes = MasterTable::Instance().RuneGacha;
    const auto row = New<RuneGacha>(*runes[1]);
    row->ID = runes.Count();
    row->MinLevel = minLevel;
    row->MaxLevel = maxLevel;
    runes.Add(row);
    return row;
  }
  const int kShippedRunes = MasterTable::Instance().RuneGacha.Count();
};

}  // namespace

// The level ranges run from the highest down, ties in table order, and hold every row of the table, the day's free
// draws too; a player's level that lies in several ranges selects the one of the highest start; the captions say one
// and nine; the odds list the first four tiers.
TEST_F(ShopGachaBoxes, TheRuneBoxSelectsTheHighestRangeThatHoldsThePlayersLevel) {
  const int shipped =
      MasterTable::Instance().RuneGacha.Count([](const Ref<RuneGacha>& row) { return row && row->Enabled; });
  const auto wide = AddRange(8, 25);
  const auto narrow = AddRange(8, 20);
  const auto top = AddRange(30, 99);
  struct Case {
    int level;
    Ref<RuneGacha> selected;
  };
  for (const Case& c : {Case{9, wide}, Case{40, top}, Case{3, MasterTable::Instance().RuneGacha[1]}}) {
    SCOPED_TRACE(c.level);
    user->Level = c.level;
    const auto box = Show<ShopRuneGachaBox>(kRuneBox);
    box->Init(user);
    const int ranges = shipped + 3;
    ASSERT_EQ(box->shopInfos.Count(), ranges);
    EXPECT_TRUE(box->shopInfos.Contains(MasterTable::Instance().RuneGacha[RuneGacha::FREE_GACHA_ID]))
        << "the free draw's range is one of the table's rows";
    for (int i = 1; i < ranges; ++i) EXPECT_GE(box->shopInfos[i - 1]->MinLevel, box->shopInfos[i]->MinLevel) << i;
    EXPECT_EQ(box->shopInfos.IndexOf(wide) + 1, box->shopInfos.IndexOf(narrow))
        << "equal starts keep the table's order";
    EXPECT_EQ(box->GetSelectedInfo(), c.selected);
    EXPECT_EQ(box->createdItems.Count(), ranges);
    EXPECT_EQ(box->levelSelector->dropDownHeight, 10 + 44 * ranges) << "the open list holds every range";
    EXPECT_EQ(box->createdItems[0]->GetInChildren<Label>()->GetText(),
              FormatLocal("LEVEL_RANGE", box->shopInfos[0]->MinLevel, box->shopInfos[0]->MaxLevel));
    EXPECT_EQ(box->labelMulti->GetText(), FormatLocal("CODE_SUMMON_EQUIPMENT_COUNT", 9));
    const std::string odds = box->tooltip->desc;
    EXPECT_EQ(std::count(odds.begin(), odds.end(), '\n'), 4) << odds;
  }
}

// A price paid wholly in tickets is marked; one wholly in the row's own currency is not; a mix shows the main
// currency first, marked.
TEST_F(ShopGachaBoxes, ThePriceButtonsMarkWhatATicketPays) {
  const Ref<EquipGacha> row = MasterTable::Instance().EquipGacha[1];
  struct Case {
    int tickets;
    std::string currency;
    int amount;
    bool marked;
  };
  for (const Case& c :
       {Case{0, row->CurrencyType1, row->CurrencyAmount1, false}, Case{1, "EquipmentTicket", 1, true}}) {
    SCOPED_TRACE(c.tickets);
    user->EquipmentTicket = c.tickets;
    const auto box = Show<ShopEquipGachaBox>(kEquipBox);
    box->Init(user);
    EXPECT_EQ(box->info, row);
    EXPECT_EQ(box->title->GetText(), row->GetName());
    EXPECT_EQ(box->btnSingle->amount->GetText(), Format("{0:#,##0}", c.amount));
    EXPECT_EQ(box->btnSingle->amount->color == (Color{1, 1, 1, 1}), !c.marked);
    EXPECT_EQ(box->labelMulti->GetText(), FormatLocal("CODE_SUMMON_EQUIPMENT_COUNT", 9));
    const std::string odds = box->tooltip->desc;
    EXPECT_EQ(std::count(odds.begin(), odds.end(), '\n'), 5) << "the name, then five tiers: " << odds;
  }
}

// The box writes the gacha's name itself, so a change of language writes it again.
TEST_F(ShopGachaBoxes, TheEquipmentBoxWritesItsNameAgainWhenTheLanguageChanges) {
  Localization::LoadCsv("KEY,English,Korean\nTEST_EQUIP_GACHA,Forge summon,Summon of the forge",
                        Localization::Load::Merge);
  const Ref<EquipGacha> row = MasterTable::Instance().EquipGacha[1];
  const std::string shipped = row->Name;
  row->Name = "TEST_EQUIP_GACHA";
  const auto box = Show<ShopEquipGachaBox>(kEquipBox);
  box->Init(user);
  Settle();
  EXPECT_EQ(box->title->GetText(), "Forge summon");

  Localization::SetLanguage("Korean");
  Settle();
  EXPECT_EQ(box->title->GetText(), "Summon of the forge");
  Localization::SetLanguage("English");
  row->Name = shipped;
}

// A new server day gives the whole count of free draws; after the day's last one the box counts down to midnight.
TEST_F(ShopGachaBoxes, TheFreeEquipmentBoxCountsTheDaysDrawsAndThenTheTimeToTheNextDay) {
  const DateTime now = Util::GetServerTime().Date().AddHours(20);
  Util::SetServerTime(now);
  user->EquipFreeGachaDate = now.Date().AddHours(-1);  // yesterday
  user->EquipFreeGachaCount = 2;
  const auto box = Show<ShopEquipGachaBoxFree>(kFreeEquipBox);
  box->Init(user);
  engine->StepFor(0.2f);
  const int total = box->info->GetTotalFreeGachaCount(user);
  ASSERT_GT(total, 0);
  EXPECT_EQ(box->remainCount->GetText(), Format("({0}/{1})", total, total));
  EXPECT_TRUE(box->button->IsInteractable());
  EXPECT_FALSE(box->cooltimeRoot->IsActive());

  user->EquipFreeGachaDate = now.AddMinutes(-5);
  user->EquipFreeGachaCount = total;
  engine->StepFor(1.1f);
  EXPECT_FALSE(box->button->IsInteractable());
  EXPECT_TRUE(box->cooltimeRoot->IsActive());
  EXPECT_EQ(box->cooltime->GetText(),
            ClientUtil::GetRemainTimeStr(now.Date().AddDays(1) - Util::GetServerTime(), false, false));
  EXPECT_EQ(box->remainCount->GetText(), "");
}

// A drawn piece of equipment shows its name in its tier's colour and floats at a pace of its own, within a tenth of
// the layout's.
TEST_F(ShopGachaBoxes, ADrawnPieceOfEquipmentFloatsAtItsOwnPace) {
  const Ref<MasterEquipment> equipment =
      MasterTable::Instance().MasterEquipment.Find([](const auto& row) { return row && row->ID > 0; });
  ASSERT_TRUE(equipment);
  List<float> paces;
  for (int i = 0; i < 8; ++i) {
    const auto row = Show<UIListItemGachaEquip>(R"(
      <Widget component="UIListItemGachaEquip" size="96 130">
        <Picture id="tex" size="70"><With class="PositionTweener" id="tweenFloating" to="0 6" duration="1.2"/></Picture>
        <Label id="equipName"/>
      </Widget>)");
    row->Apply(Dict{{"Equipment", ToText(equipment->ID)}});
    EXPECT_EQ(row->equipName->GetText(), equipment->GetNameWithTierColor());
    EXPECT_GE(row->tweenFloating->duration, 1.2f * 0.9f);
    EXPECT_LE(row->tweenFloating->duration, 1.2f * 1.1f);
    paces.Add(row->tweenFloating->duration);
  }
  EXPECT_GT(paces.Distinct().Count(), 1) << "the rows do not all float in step";
}
