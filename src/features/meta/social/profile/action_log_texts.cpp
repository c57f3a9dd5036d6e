/*
 * Puts into words what one record of the player's action log was about, from the name of the
 * function that ran and its parameters. ApplyKindTexts offers the name to each group of
 * KindTextWriter in turn until one claims it, and that group fills the element's labels. Names
 * come from the master tables, the user's cards or the parameters, which are read through Params.
 * Some kinds extend the text a label already holds, so the general texts must be set before this
 * runs. Missing rows, cards or required parameters throw, and nothing here catches that: the
 * caller gets the exception, with labels written up to then left changed.
 */
#include "battle/model/card_info.h"
#include "core/local_text.h"
#include "data/master/gacha_shop_price.h"
#include "data/master/master_achievement.h"
#include "data/master/master_arena.h"
#include "data/master/master_card.h"
#include "data/master/master_card_skin.h"
#include "data/master/master_equipment.h"
#include "data/master/master_guild.h"
#include "data/master/master_guild_skill.h"
#include "data/master/master_iap_item.h"
#include "data/master/master_iap_package.h"
#include "data/master/master_level_up_pack.h"
#include "data/master/master_masters_lab.h"
#include "data/master/master_mine.h"
#include "data/master/master_monster.h"
#include "data/master/master_monster_dungeon.h"
#include "data/master/master_outpost.h"
#include "data/master/master_quest.h"
#include "data/master/master_rank.h"
#include "data/master/master_rune.h"
#include "data/master/master_skill.h"
#include "data/master/master_table.h"
#include "data/master/master_token_shop.h"
#include "data/master/master_ui_skin.h"
#include "data/master/tier_color.h"
#include "data/player/user_info.h"
#include "data/player/user_mail.h"
#include "features/meta/social/profile/user_action_log.h"
#include "platform/widgets/label.h"

using namespace ClientUtil;

namespace {

// Reads a record's parameters by key and converts them, throwing on what can't be read. It keeps a
// reference to the dictionary, which must therefore outlive it. Has is the test for an optional
// key; Int, Text and Read demand that the key is there, while Flag takes an absent one as false.
class Params {
 public:
  Params(const Dict& values, bool given) : values_(values), given_(given) {}
  bool Has(const char* key) const {
    Given();
    // A key that is present but holds None counts as absent, just as Read treats it.
    return !values_.GetOr(key).IsNone();
  }
  // The reference points into the caller's dictionary, so it is good only as long as that is.
  const Value& Read(const char* key) const {
    Given();
    const Value* found = values_.Find(key);
    if (!found || found->IsNone()) throw KeyError(Format("the record has no {0}", key));
    return *found;
  }
  int Int(const char* key) const {
    const Value& value = Read(key);
    // Numbers may arrive as text: "12" and 12 both give 12, while "abc" throws a FormatError.
    if (value.IsText()) {
      const std::optional<int> number = Text::TryParseInt(value.AsText());
      if (!number) throw FormatError(Format("{0} is no number", key));
      return *number;
    }
    return value.To<int>();
  }
  std::string Text(const char* key) const { return Read(key).ToString(); }
  bool Flag(const char* key) const {
    if (!Has(key)) return false;
    const Value& value = Read(key);
    // A value that is not a boolean counts as set only when its text is "true" in any case, so
    // "True" is true and the text "1" is false.
    return value.IsBool() ? value.To<bool>() : ::Text::ToLower(value.ToString()) == "true";
  }

 private:
  // Any read of a record that came with no parameters fails, tested or not.
  void Given() const {
    if (!given_) throw KeyError("the record has no Param");
  }

  const Dict& values_;
  // Tells a record that came without parameters from one whose parameters are merely empty: the
  // first throws on any read, the second just lacks every key.
  const bool given_;
};

// Takes the row at that position in the table, so the ID must equal the index. An index past the
// end and a gap in the table both throw, which abandons the record's remaining texts. Where a
// missing row should be tolerated, the groups call FindByID instead and test its result.
template <class Row>
Ref<Row> At(const List<Ref<Row>>& table, int index) {
  const Ref<Row>& row = table[index];  // throws past the end
  if (!row) throw KeyError(Format("no row {0}", index));
  return row;
}

// Searches the cards the user holds now, not those held when the record was made. A card given up
// since then throws, so the caller never receives null.
Ref<CardInfo> OwnedCard(const UserInfo& user, int cardId) {
  const Ref<CardInfo> card = user.allCards.Find([&](const Ref<CardInfo>& owned) { return owned->ID == cardId; });
  if (!card) throw KeyError("the card is no longer owned");
  return card;
}

// Exact and case-sensitive, so a kind must be listed just as the record spells it.
bool OneOf(const std::string& name, std::initializer_list<std::string_view> names) {
  return std::ranges::find(names, name) != names.end();
}

// Writes the texts of a record's kind on its element. Each group of kinds answers whether the kind is one of its
// own; no kind belongs to two groups.
class KindTextWriter {
 public:
  // The user and the labels are held as references to the element's own members, so a writer must
  // not outlive its element. ApplyKindTexts makes one for a single call.
  KindTextWriter(const UserActionRecordViewElement& element, const Dict& values, bool given)
      : p(values, given),
        user(element.user),
        subName(element.subName),
        categoryName(element.categoryName),
        simpleText(element.simpleText) {}

  // For each group, true means that the kind is its own, not that a text was written. When an
  // optional parameter is absent the group still answers true and leaves the label as it was.
  bool Cards(const std::string& f) const;
  bool Shops(const std::string& f) const;
  bool Purchases(const std::string& f) const;
  bool Battles(const std::string& f) const;
  bool Modes(const std::string& f) const;
  bool Guilds(const std::string& f) const;
  bool Account(const std::string& f) const;

 private:
  void Sub(const std::string& text) const { subName->SetText(text); }
  void Category(const std::string& text) const { categoryName->SetText(text); }

  const MasterTable& master = MasterTable::Instance();
  const Params p;
  const Ref<UserInfo>& user;
  const Handle<Label>& subName;
  const Handle<Label>& categoryName;
  const Handle<Label>& simpleText;
};

// A hero grown, evolved, transcended, injected, extracted, summoned from pieces or banned: the hero's name.
bool KindTextWriter::Cards(const std::string& f) const {
  if (OneOf(f, {"Enchant", "Evolve", "BreakThrough", "BreakThroughDecCostUP", "BreakThroughSkillUp", "CardSkillEnchant",
                "EnchantMyth", "TranscendenceReady", "TranscendenceConfirm", "TranscendenceOff"})) {
    // The record names the user's own card, and the hero's name is reached through that card's
    // master row.
    if (p.Has("UserCardID")) {
      const Ref<MasterCard> card = OwnedCard(*user, p.Int("UserCardID"))->GetMasterCard();
      Sub(card->GetName());
      // SkillIndex counts from 1 and the skill list from 0, so 1 reads the first skill.
      if (p.Has("SkillIndex")) simpleText->SetText(At(card->GetSkills(), p.Int("SkillIndex") - 1)->GetName());
    }
  } else if (OneOf(f, {"InjectCard", "ExtractCard"})) {
    if (p.Has("UserCardID")) Sub(OwnedCard(*user, p.Int("UserCardID"))->GetMasterCard()->GetName());
  } else if (f == "SaveBannedCard") {
    if (p.Has("BanCardMID")) {
      // An unknown hero leaves the label untouched here, where the lookup by position for
      // SummonCardByPiece below throws.
      if (const Ref<MasterCard> card = FindByID(master.MasterCard, p.Int("BanCardMID"))) Sub(card->GetName());
    }
  } else if (f == "SummonCardByPiece") {
    if (p.Has("MasterCardID")) {
      const Ref<MasterCard> card = At(master.MasterCard, p.Int("MasterCardID"));
      // The hero's translated name is put into the piece text first, and the tier's colour is then
      // wrapped around the whole.
      Sub(Format("[{0}]{1}[-]", GetTierColorHTML(card->Tier),
                 Format(GetLocalStr("CODE_RAID_BOSS_PIECE"), GetLocalStr(card->Name))));
    }
  } else if (OneOf(f, {"UseTREvolveTicket", "TranscendenceByTRTicket"})) {
    if (p.Has("UserCardID")) {
      const Ref<CardInfo> card = user->GetCardInfo(p.Int("UserCardID"));
      // GetCardInfo's result is tested here so that a lost card fails in the same way as in
      // OwnedCard.
      if (!card) throw KeyError("the card is no longer owned");
      Sub(card->GetMasterCard()->GetName());
    }
  } else {
    return false;
  }
  return true;
}

// The shops and summons that take the game's currencies: the shop, its item or the summon drawn.
bool KindTextWriter::Shops(const std::string& f) const {
  if (f == "BuyFriendShopItem") {
    // Needs no parameter, so a record that came without any still gets its text.
    Sub(GetLocalStr("Group_Label_FriendShopItem"));
  } else if (OneOf(f, {"BuyEventShopItem", "RefreshEventShop"})) {
    if (p.Has("MasterEventShopID"))
      Sub(GetLocalStr(At(master.MasterEventShop, p.Int("MasterEventShopID"))->SceneTitle));
  } else if (f == "BuyUISkin") {
    if (p.Has("UISkinID")) Sub(At(master.UISkin, p.Int("UISkinID"))->GetName());
  } else if (OneOf(f, {"BuyGuildShopItem", "BuyTradeShopItem", "FetchPackManShop", "BuyPackManShopItem",
                       "ChargeProduct"})) {
    // Built once, on first use. Each name tested in the condition above needs an entry here, so a
    // new shop has to be added in both places.
    static const Map<std::string, std::string> kShops{{"BuyGuildShopItem", "LABEL_GUILD_SHOP"},
                                                      {"BuyTradeShopItem", "LABEL_KINGDOM_SHOP_TITLE0"},
                                                      {"FetchPackManShop", "LABEL_KINGDOM_SHOP_TITLE1"},
                                                      {"BuyPackManShopItem", "LABEL_KINGDOM_SHOP_TITLE1"},
                                                      {"ChargeProduct", "LABEL_CHARGING_STATION"}};
    Sub(GetLocalStr(kShops[f]));
  } else if (OneOf(f, {"BuyGacha", "BuyEquipGacha", "BuyRuneGacha"})) {
    // Hero summons name their shop under a different key from equipment and rune summons.
    const char* idKey = f == "BuyGacha" ? "GachaShopID" : "GachaID";
    if (p.Has(idKey)) {
      // The prefix becomes part of the text key, not of the shown text: a row named X is looked up
      // as MultiX for a multiple summon.
      const std::string prefix = p.Flag("Multi") ? "Multi" : "";
      const int id = p.Int(idKey);
      if (f == "BuyGacha") Sub(GetLocalStr(prefix + At(master.CardGachaShop, id)->Name));
      if (f == "BuyEquipGacha") Sub(GetLocalStr(prefix + At(master.EquipGacha, id)->Name));
      if (f == "BuyRuneGacha") {
        const Ref<RuneGacha> gacha = At(master.RuneGacha, id);
        // Rune summons also show the range of levels they draw from, in brackets after the name.
        Sub(GetLocalStr(prefix + gacha->Name) + " (" +
            Format(GetLocalStr("LEVEL_RANGE"), gacha->MinLevel, gacha->MaxLevel) + ")");
      }
    }
  } else {
    return false;
  }
  return true;
}

// What was bought with money, and the level-up packs' rewards: the product or the reward's level.
bool KindTextWriter::Purchases(const std::string& f) const {
  if (OneOf(f, {"PurchaseIAP", "BuyIapItem", "BuyItem", "CashGachaV2"})) {
    // Puts the mark in front of whatever the label already shows, so the product's name must be
    // there beforehand. Running this twice on one label would add the mark twice.
    if (p.Flag("Repurchase")) Sub("[" + GetLocalStr("REPURCHASE") + "] " + subName->GetText());
  } else if (OneOf(f, {"PurchaseTimeLimitIAP", "PurchaseOneTimeIAP", "PurchaseDailyIAP", "PurchaseWeeklyIAP",
                       "PurchaseMonthlyIAP", "PurchaseMembershipIAP", "PurchaseLevelUpPackIAP"})) {
    if (p.Has("ShopItemID")) {
      // The ID alone does not say which shop it belongs to, so the function's name picks the
      // table. A kind added to the condition above but not to this list would leave name empty and
      // blank the label.
      const int id = p.Int("ShopItemID");
      std::string name;
      if (f == "PurchaseTimeLimitIAP") name = At(master.TimeLimitShop, id)->GetName();
      if (f == "PurchaseOneTimeIAP") name = At(master.OneTimeShop, id)->GetName();
      if (f == "PurchaseDailyIAP") name = At(master.DailyShop, id)->GetName();
      if (f == "PurchaseWeeklyIAP") name = At(master.WeeklyShop, id)->GetName();
      if (f == "PurchaseMonthlyIAP") name = At(master.MonthlyShop, id)->GetName();
      if (f == "PurchaseMembershipIAP") name = At(master.MembershipShop, id)->GetName();
      if (f == "PurchaseLevelUpPackIAP") name = At(master.LevelUpPackShop, id)->GetName();
      Sub(name);
    }
  } else if (f == "PackageItem_LevelUp") {
    if (p.Has("Level")) {
      const int level = p.Int("Level");
      // The record gives a level and not a row's ID, so the reward is found by its condition. Gaps
      // in the table are skipped, the first match wins, and no match leaves the label alone.
      const Ref<MasterLvUPPackageReward> reward = master.MasterLvUPPackageReward.Find(
          [&](const Ref<MasterLvUPPackageReward>& row) { return row && row->Condition == level; });
      if (reward) {
        // A condition below 1 means the reward is given at once. A condition of 5 is put into the
        // level text as 5.
        Sub(reward->Condition < 1 ? GetLocalStr("KAPPA_IMMEDIATLY")
                                  : Format(GetLocalStr("KAPPA_LV_CNDT"), reward->Condition));
      }
    }
  } else if (f == "ReqGappaLvUpReward") {
    // Read without a Has test, so a record of this kind that lacks PackID throws before any label
    // changes.
    const int packId = p.Int("PackID");
    const bool all = p.Flag("AllTake") || (p.Read("AllTake").IsBool() && p.Read("AllTake").To<bool>());
    const Ref<MasterLevelUpPackShopItem> pack = FindByID(master.LevelUpPackShop, packId);
    // An unknown pack only leaves the category as it was; the reward below can still be named.
    if (pack) Category(pack->GetName() + " " + GetLocalStr("LABEL_REWARD"));
    // Taking everything names no single reward, so RewardID is read only in the other branch.
    if (all) {
      Sub(GetLocalStr("BTN_TAKE_ALL"));
    } else {
      const Ref<MasterLvUPPackageReward> reward = FindByID(master.MasterLvUPPackageReward, p.Int("RewardID"));
      if (reward) {
        // Without its pack, a reward counts by level.
        Sub(Format(GetLocalStr(pack && pack->IsChapter ? "CODE_CHAPTER_SIMPLE" : "CODE_LV"), reward->Condition));
      }
    }
  } else {
    return false;
  }
  return true;
}

// The dungeons, arenas, duels and labs: where the battle was fought, and against whom.
bool KindTextWriter::Battles(const std::string& f) const {
  if (OneOf(f, {"ClaimPvPArenaReward", "CreateArenaDeck"})) {
    Sub(GetLocalStr("TITLE_PVP_ARENA"));
  } else if (OneOf(f, {"MonsterDungeonStart", "MonsterDungeonEnd"})) {
    if (p.Has("DungeonID")) {
      const Ref<MasterMonsterDungeonDungeon> dungeon = At(master.MasterMonsterDungeonDungeon, p.Int("DungeonID"));
      // The dungeon's row points to the group it belongs to, which gives a text such as "Group -
      // Dungeon". A gap in either table throws.
      Sub(At(master.MasterMonsterDungeon, dungeon->MonsterDungeonID)->GetName() + " - " + dungeon->GetName());
      if (p.Flag("StaminaBooster")) {
        // Extends the category the label already shows, so that must have been set before. It
        // comes after Sub, and only when the flag is set.
        Category(categoryName->GetText() + " (" + GetLocalStr("TITLE_STAMINA_BOOSTER") + ")");
      }
    }
  } else if (OneOf(f, {"OutpostStart", "OutpostEnd"})) {
    if (p.Has("DungeonID")) {
      const Ref<MasterOutpostDungeon> dungeon = At(master.MasterOutpostDungeon, p.Int("DungeonID"));
      std::string text = At(master.MasterOutpost, dungeon->OutpostID)->GetName() + " - " + dungeon->GetName();
      // Level 0 or an absent level is the ordinary outpost and gets no prefix. Level 2 looks up
      // HardOutpost2 and puts it in square brackets before the name.
      if (p.Has("HardLevel") && p.Int("HardLevel") >= 1) {
        text = "[" + GetLocalStr(Format("HardOutpost{0}", p.Int("HardLevel"))) + "] " + text;
      }
      Sub(text);
      if (p.Flag("StaminaBooster")) {
        Category(categoryName->GetText() + " (" + GetLocalStr("TITLE_STAMINA_BOOSTER") + ")");
      }
    }
  } else if (OneOf(f, {"PvPStart", "PvPEnd", "PvPArenaStart", "PvPArenaEnd"})) {
    // The four kinds share this branch, and the function's name alone decides between the arena's
    // title and the plain one.
    std::string text = GetLocalStr(Text::Contains(f, "Arena") ? "TITLE_PVP_ARENA" : "TITLE_PVP");
    // realWinner takes precedence over winner when both are given. With neither, no result is
    // written and simpleText stays as it was.
    const char* winnerKey = p.Has("realWinner") ? "realWinner" : p.Has("winner") ? "winner" : nullptr;
    // The winner is compared with the ID of this user, so any other value reads as a loss.
    if (winnerKey) simpleText->SetText(GetLocalStr(p.Text(winnerKey) == user->objectId ? "WIN" : "LOSE"));
    if (p.Has("opponentNickname")) text += Format(" ({0})", p.Text("opponentNickname"));
    Sub(text);
  } else if (OneOf(f, {"ArenaStart", "ArenaEnd", "LegendArenaStart", "LegendArenaEnd"})) {
    if (p.Has("ArenaID")) {
      std::string text = At(master.MasterArena, p.Int("ArenaID"))->GetName();
      // The grade is optional and follows the arena's name in brackets.
      if (p.Has("GradeID")) text += "(" + At(master.MasterArenaGrade, p.Int("GradeID"))->GetName() + ")";
      Sub(text);
    }
  } else if (OneOf(f, {"MastersLabStart", "MastersLabEnd"})) {
    if (p.Has("MastersLabID")) {
      const Ref<MasterMastersLab> lab = FindByID(master.MasterMastersLab, p.Int("MastersLabID"));
      // An unknown lab blanks the label instead of throwing, unlike the lookups by position in
      // this group.
      Sub(lab ? lab->GetName() : "");
    }
  } else if (OneOf(f, {"MadLabStart", "MadLabEnd"})) {
    // LabID counts from 0 and the shown number from 1, so LabID 0 appears as lab 1.
    if (p.Has("LabID")) Sub(Format(GetLocalStr("CODE_LAB_NAME"), p.Int("LabID") + 1));
  } else {
    return false;
  }
  return true;
}

// The mine, the raids and the rank modes: the mine, the boss with its level, or the rank.
bool KindTextWriter::Modes(const std::string& f) const {
  if (OneOf(f, {"MineStart", "MineEnd"})) {
    if (p.Has("MineID")) Sub(At(master.MasterMine, p.Int("MineID"))->GetName());
  } else if (OneOf(f, {"RaidStart", "RaidEnd", "SummonRaidBoss", "ReSummonRaidBoss", "ClaimRaidReward",
                       "ClaimGlobalOpenedRaidReward"})) {
    // Both values go into one text, so a record with only one of them leaves the label unchanged.
    if (p.Has("MonsterID") && p.Has("RaidLevel")) {
      const Ref<MasterMonster> monster = At(master.MasterMonster, p.Int("MonsterID"));
      // The level is passed on as text, so it need not be a number, whereas MonsterID must be one.
      Sub(Format("[{0}]{1} {2}[-]", GetTierColorHTML(monster->Tier),
                 Format(GetLocalStr("CODE_LV"), p.Text("RaidLevel")), GetLocalStr(monster->Name)));
    }
  } else if (OneOf(f, {"RankBattleStart", "RankBattleEnd", "RankBattleRewardReq"})) {
    // RankID is preferred, then ID. With neither the result is 0, which is shown as NO_DATA.
    const int id = p.Has("RankID") ? p.Int("RankID") : p.Has("ID") ? p.Int("ID") : 0;
    Sub(id != 0 ? "-" : GetLocalStr("NO_DATA"));
    // Replaces the category outright, where the stamina booster in Battles only adds to it.
    if (p.Flag("Practice")) Category(GetLocalStr("RankBattleStartPracice"));
  } else if (OneOf(f, {"RankStart", "RankEnd", "ClaimRankReward"})) {
    if (p.Has("RankID")) Sub(At(master.MasterRank, p.Int("RankID"))->GetName());
  } else if (f == "ClaimRaidLevelOpenReward") {
    // Neither MasterMonsterID nor Level is tested first, so a record without one of them throws
    // and the label keeps its earlier text.
    const Ref<MasterMonster> monster = At(master.MasterMonster, p.Int("MasterMonsterID"));
    Sub(Format("[{0}]Lv.{1} {2}[-]", GetTierColorHTML(monster->Tier), p.Text("Level"), monster->GetName()));
  } else {
    return false;
  }
  return true;
}

// The guild: its name, or the skill used.
bool KindTextWriter::Guilds(const std::string& f) const {
  if (f == "SetAutoUseGuildSkill") {
    // There are three outcomes: no AutoUse leaves the label alone, and otherwise the flag's value
    // chooses the on or the off text.
    if (p.Has("AutoUse")) Sub(GetLocalStr(p.Flag("AutoUse") ? "STATUS_ON" : "STATUS_OFF"));
  } else if (OneOf(f, {"CreateGuild", "JoinGuild", "RequestJoinGuild", "LeaveGuild"})) {
    if (p.Has("GuildName")) Sub(p.Text("GuildName"));
  } else if (f == "ChangeGuildName") {
    // Shown as "old -> new", which needs both names; with one missing nothing is written.
    if (p.Has("OldGuildName") && p.Has("GuildName")) {
      Sub(Format("{0} -> {1}", p.Text("OldGuildName"), p.Text("GuildName")));
    }
  } else if (f == "EnchantGuildSkill") {
    if (p.Has("SkillId")) {
      // The key here is SkillId, while UseGuildSkill below reads SkillID. An unknown skill is
      // passed over here and throws there.
      if (const Ref<MasterGuildSkill> skill = FindByID(master.MasterGuildSkill, p.Int("SkillId")))
        Sub(skill->GetName());
    }
  } else if (f == "UseGuildSkill") {
    if (p.Has("SkillID")) Sub(At(master.MasterGuildSkill, p.Int("SkillID"))->GetName());
  } else {
    return false;
  }
  return true;
}

// The account and its belongings: the name, equipment and runes, lessons, codes, mail, quests and gifts.
bool KindTextWriter::Account(const std::string& f) const {
  if (f == "SetNickname") {
    // The name and tag are joined with a hash sign, so a name Ann with tag 12 reads Ann#12.
    if (p.Has("Nickname") && p.Has("Tag")) Sub(Format("{0}#{1}", p.Text("Nickname"), p.Text("Tag")));
  } else if (OneOf(f, {"ComposeEquipment", "EnchantEquipment"})) {
    if (p.Has("MasterEquipID") && p.Has("NewLevel")) {
      // Equipment that is no longer in the table leaves the label as it was. Otherwise the tier's
      // colour covers both the name and the new level.
      if (const Ref<MasterEquipment> equipment = FindByID(master.MasterEquipment, p.Int("MasterEquipID"))) {
        Sub("[" + equipment->GetTierColorHTML() + "]" + equipment->GetName() + " - " +
            Format(GetLocalStr("CODE_LV"), p.Text("NewLevel")) + "[-]");
      }
    }
  } else if (OneOf(f, {"ExpandRuneInven", "ReduceRuneInven"})) {
    if (p.Has("BeforeSize") && p.Has("AfterSize")) {
      Sub(Format(GetLocalStr("CHANGE_RUNE_INVEN_SIZE"), p.Text("BeforeSize"), p.Text("AfterSize")));
    }
  } else if (OneOf(f, {"TutorialStart", "TutorialEnd", "ReqTodayChainLoginReward", "RedDragonStart", "RedDragonEnd"})) {
    // the frame's texts say it all
  } else if (f == "GiftCodeReward") {
    if (p.Has("GiftCode")) Sub(p.Text("GiftCode"));
  } else if (OneOf(f, {"ClaimMailReward", "ClaimMailRewardAll"})) {
    if (p.Has("Title")) {
      // A mail that carries its title in several languages has it picked by GetLocalized, which is
      // also handed the plain title. Without them the plain title is looked up as a text key.
      std::string title = p.Has("MulLangTitle")
                              ? UserMail::GetLocalized(p.Read("MulLangTitle").AsMap(), p.Text("Title"))
                              : GetLocalStr(p.Text("Title"));
      // Claiming several mails at once wraps the title found above together with their number, so
      // this has to come after the title is settled.
      if (p.Has("MailCount")) title = Format(GetLocalStr("LABEL_CLAIM_MAIL_REWARD_ALL"), title, p.Text("MailCount"));
      Sub(title);
    }
  } else if (f == "ReqAchiReward") {
    if (p.Has("ID")) {
      const int id = p.Int("ID");
      // A negative ID stands for no achievement and is answered before At, which takes the ID as a
      // position in the table.
      Sub(id < 0 ? GetLocalStr("NO_DATA") : At(master.MasterAchievement, id)->GetName());
    }
  } else if (f == "ReqNewUserPresent") {
    if (p.Has("Day")) Sub(Format(GetLocalStr("CODE_DAY"), p.Text("Day")));
    // Set whether or not a day is given, though a record with no parameters at all has already
    // thrown on the line above.
    Category(GetLocalStr("LABEL_NEW_USER_PRESENT_TITLE"));
  } else if (f == "ClaimDayProgressQuestReward") {
    if (p.Has("ID")) {
      // The text key is built from the quest's event type: a type X looks up ClaimXReward. Only
      // the category is written, and the sub name keeps its text.
      Category(GetLocalStr("Claim" + At(master.MasterDayProgressQuest, p.Int("ID"))->EventType + "Reward"));
    }
  } else if (f == "UpgradeUserSkill") {
    // The parameter's value is itself the text key for the skill.
    if (p.Has("skill")) Sub(GetLocalStr(p.Text("skill")));
  } else if (f == "CollectRune") {
    if (p.Has("MasterID")) Sub(At(master.MasterRune, p.Int("MasterID"))->GetName());
  } else {
    return false;
  }
  return true;
}

}  // namespace

// Sets what a record of that function concerned.
bool UserActionRecordViewElement::ApplyKindTexts(const std::string& f, const Dict& values, bool given) {
  // These two kinds are left to the caller, which false tells it. The test comes before anything
  // is read, so they never throw here, even without parameters.
  if (OneOf(f, {"TrueClearStart", "TrueClearEnd"})) return false;
  const KindTextWriter writer(*this, values, given);
  // As no kind belongs to two groups, their order does not affect the result. A new group must be
  // added to this list, or its kinds will never be asked for.
  for (const auto group :
       {&KindTextWriter::Cards, &KindTextWriter::Shops, &KindTextWriter::Purchases, &KindTextWriter::Battles,
        &KindTextWriter::Modes, &KindTextWriter::Guilds, &KindTextWriter::Account}) {
    // Stops at the first group that claims the kind. An exception thrown inside a group leaves the
    // loop too and goes on to the caller.
    if ((writer.*group)(f)) break;
  }
  // Also the answer for a kind that no group knows, whose labels are then left as they were.
  return true;
}
