#include "dev/data_check/data_check.h"

#include "app/startup/application.h"
#include "data/master/master_source.h"
#include "server/calls/shop_goods.h"
#include "testing.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// The faults of the shipped data, the server's goods with it, after one slip in one file.
List<std::string> FaultsAfterSlip(const std::string& table, std::string_view right, std::string_view wrong) {
  MasterSource source = MasterSource::Load();
  const std::string goodsFolder = Paths::SourceDir() + "/content/server";
  Map<std::string, List<Value>> goods = ShopGoods::ReadFiles(goodsFolder);
  const bool isGoods = goods.Contains(table);
  std::string text = File::Read(Format("{0}/{1}.json", isGoods ? goodsFolder : MasterSource::BuiltInFolder(), table));
  text.replace(text.find(right), right.size(), wrong);
  if (isGoods) {
    goods.Set(table, MasterSource::ReadRows(table, ParseJson(text)));
  } else {
    source.AddTable(table, text);
  }
  return CheckMasterData(source, goods);
}

TEST(DataCheck, NamesTheFileTheRowAndTheSlip) {
  struct Slip {
    const char* table;
    const char* right;
    const char* wrong;
    const char* report;
  };
  constexpr Slip kSlips[] = {
      {"MasterOutpost", "\"BossID\"", "\"BosID\"", "MasterOutpost.json, row 0: BosID"},
      {"MasterOutpost", "\"RewardValue\": 37", "\"RewardValue\": 370", "ClearReward: MasterCard has no row 370"},
      {"MasterOutpost", "\"Gold\"", "\"Glod\"", "no text has the key \"Glod\""},
      {"MasterOutpostDungeon", "[[0, 1]", "[[0, 99]", "row 0: Stage: MasterMonster has no row 99"},
      {"MasterMonster", "\"CardCnt\"", "\"Cards\"", "Do.Cards: MSDeckToTrash has no such field"},
      {"MasterMonster", "MSSetDodgeCount", "MSC_Live", "\"MSC_Live\" is no MonsterSkillExtension"},
      {"MasterMonsterSkill", "\"Thorn\"", "\"Thorns\"", "row 1: Type: the rules do not know the word \"Thorns\""},
      {"MasterSkill", "\"Critical\"", "\"Crit\"", "row 3: CardMagic"},
      {"MasterSkill", "\"Double\"", "\"Double&!Twins\"", "\"Twins\""},
      {"MasterCard", "HERO_COLE_DESC", "HERO_COAL_DESC", "row 0: Desc"},
      {"MasterCard", "hero_cole", "hero_coal", "no picture \"CharImg/hero_coal\""},
      {"MasterWorldMapToken", "\"GUID\": \"MastersLab\",", "\"GUID\": \"MastersLab\", \"PrevTokenGUID\": \"Outpost2\",",
       "row 7: there is no guide page Guide/GuideMastersLab"},
      {"OpenCondition", "\"GameMod\": \"ArenaTokenShop\",",
       "\"GameMod\": \"ArenaTokenShop\", \"Guide\": \"GuideArena\",", "there is no guide page Guide/GuideArena"},
      {"GuildDonate", "\"CurrencyType\": \"Cash\"", "\"CurrencyType\": \"Pearls\"",
       "row 3: CurrencyType: no text has the key \"SHORTAGE_PEARLS\""},
      {"PackManShop", "\"Card\", \"RewardValue\": 40}", "\"Card\", \"RewardValue\": 400}",
       "PackManShop.json, row 9: Product: MasterCard has no row 400"},
      {"TradeShop", "\"Product\"", "\"Produce\"",
       "TradeShop.json, row 0: Produce: MasterPackManShopItem has no such field"},
      {"MasterEventShop", "10, 11]", "10, 12]", "KingdomShopItemIDs: KingdomShop has no row 12"},
  };
  LoadBuiltInTexts();
  Engine engine;  // for the guide pages among the game's files
  for (const Slip& slip : kSlips) {
    EXPECT_THAT(FaultsAfterSlip(slip.table, slip.right, slip.wrong).Items(), ElementsAre(HasSubstr(slip.report)));
  }
}

// A station shows what its kind's enabled products give; the stamina station's cheapest place is the advert's, and
// skip tickets are sold on a gauge of a product with a daily limit.
TEST(DataCheck, FindsChargingStationsWithNothingToBuy) {
  LoadBuiltInTexts();
  Engine engine;
  MasterSource source = MasterSource::Load();
  source.AddTable("MasterChargeProduct", R"([
    {"ID": 0, "Name": "CHARGE_GOLD_POUCH", "Img": "Gold", "ProductType": "Gold", "ProductValue": 5000,
     "CurrencyType": "Cash", "CurrencyValue": 20, "BuyLimitCount": -1},
    {"ID": 1, "Name": "CHARGE_STAMINA_SMALL", "Img": "Stamina", "ProductType": "Stamina", "ProductValue": 30,
     "CurrencyType": "Cash", "CurrencyValue": 50, "BuyLimitCount": 10},
    {"ID": 2, "Name": "CHARGE_SKIP_TICKETS", "Img": "SkipTicket", "ProductType": "SkipTicket", "ProductValue": 1,
     "CurrencyType": "Cash", "CurrencyValue": 5, "BuyLimitCount": -1},
    {"ID": 3, "Enabled": false, "Name": "CHARGE_GOLD_CHEST", "Img": "FireGem", "ProductType": "FireGem",
     "ProductValue": 10, "CurrencyType": "Cash", "CurrencyValue": 12, "BuyLimitCount": -1}])");
  List<std::string> empty;
  for (const char* kind : {"Stamina", "FireGem", "WaterGem", "EarthGem", "SuperGem", "CardExp", "SkipTicket",
                           "EquipEnchantScroll0", "EquipEnchantScroll1", "EquipEnchantScroll2", "EquipEnchantScroll3",
                           "EquipEnchantScroll4", "EquipEnchantScroll5"}) {
    empty.Add(Format("MasterChargeProduct.json: the charging station of {0} has nothing to buy", kind));
  }
  EXPECT_EQ(CheckMasterData(source, ShopGoods::ReadFiles(Paths::SourceDir() + "/content/server")).Items(),
            empty.Items());
}

TEST(DataCheck, FindsRepeatedKeysAndUnquotedCommas) {
  const File::TemporaryFolder folder;
  File::WriteAtomic(folder.Path() + "/a.csv", "KEY,English\nHELLO,Hello\nBYE,Bye, then\n");
  File::WriteAtomic(folder.Path() + "/b.csv", "KEY,English\nHELLO,Hi\n");
  File::WriteAtomic(folder.Path() + "/c.csv", "KEY,French\nHELLO,Salut\n");
  EXPECT_THAT(CheckTextFiles(folder.Path()).Items(),
              ElementsAre(HasSubstr("a.csv, row 3"), "b.csv, row 2: the key \"HELLO\" is in a.csv, row 2 too"));
}

}  // namespace
