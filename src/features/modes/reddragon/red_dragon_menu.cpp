/*
 * Runs the red dragon's menu and the token that leads to the monster dungeons. Init stores the
 * player, sets up the deck selector and draws everything; later deck choices and edits refresh
 * only the card requirements. StartBattle goes through its conditions and then sends the start
 * request for the chosen preset. Card lists are edited on a working copy that the popup updates by
 * message, and the copy goes to the server when the popup closes. The token compares the open
 * dungeons with a remembered list to show its new mark.
 */
#include "features/modes/reddragon/red_dragon_menu.h"

#include "battle/model/card_info.h"
#include "core/colors.h"
#include "core/record_copy.h"
#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/master/const_value.h"
#include "data/master/master_card.h"
#include "data/master/master_monster.h"
#include "data/master/master_monster_dungeon.h"
#include "data/master/master_red_dragon.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/battle_setting.h"
#include "data/player/deck_notices.h"
#include "data/player/owned_items.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/cards/decks/relative_card_popup.h"
#include "features/modes/mode_battle.h"
#include "features/modes/mode_entry.h"
#include "features/modes/monsterdungeon/monster_dungeon_menu.h"
#include "features/modes/stages/stamina_station.h"
#include "platform/device/preferences.h"
#include "platform/widgets/label.h"
#include "platform/widgets/widget.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"
#include "ui/widgets/decks/battle_setting_selector.h"
#include "ui/widgets/event_strip.h"

namespace {

// One key serves for resuming, starting and loading the battle and for the event strip, so these
// uses have to stay the same.
constexpr const char* kMode = "RedDragon";
constexpr int kBossMonster = 441;
constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1};

// RedDragonID is the key of the level's row and counts from 0; the menu shows it plus one. The
// result is null when the table has no such row.
Ref<MasterRedDragon> LevelOf(const UserInfo& user) {
  return MasterTable::Instance().MasterRedDragon.GetOr(user.RedDragonID);
}

// Health is the level's factor times the boss's health per level: 20 times 1500 gives 30000.
// Without the boss's row it is 0.
double FullHealth(const MasterRedDragon& level) {
  const Ref<MasterMonster> boss = RedDragonMenu::GetBossInfo();
  return boss ? level.HealthDelta * boss->HPPerLevel : 0;
}

// A stored health of -1 means the full health of the level; any other value is the health that is
// left.
int64_t CurrentHealth(const UserInfo& user, const MasterRedDragon& level) {
  return user.RedDragonHP == -1 ? static_cast<int64_t>(FullHealth(level)) : user.RedDragonHP;
}

// The table is indexed by the number of devils less one, and its last entry covers all higher
// counts. With {5, 10, 20}, one devil gives 5, three give 20 and seven still give 20; none gives
// 0.
double DevilBonus(int devils) {
  const List<double>& table = MasterTable::Const()->RedDragonBuff;
  return devils >= 1 && !table.Empty() ? table[std::min(devils, table.Count()) - 1] : 0;
}

// The Monday after today, at midnight of the server's clock.
DateTime NextMonday(DateTime now) {
  // DayOfWeek counts from Sunday as 0. Sunday gives 7 % 7 + 1 = 1 day, Saturday 1 + 1 = 2, and
  // Monday 6 + 1 = 7, so on a Monday the result is a week ahead and not today.
  const DateTime day = now.Date();
  return day.AddDays((7 - day.DayOfWeek()) % 7 + 1);
}

// An interrupted battle with the dragon comes back over its menu, opened from the monster dungeons.
const bool kResumable = [] {
  // The registration runs as this constant is initialised, before anybody opens the menu; the bool
  // only gives the initialiser a place to run.
  ModeBattle::SetResumeEntry(kMode, [](const Handle<ScenePopupController>& menu, int,
                                       std::function<void(Handle<ScenePopupController>)> onOpened) {
    // The entry works only from the dungeon list. For another menu it returns false and onOpened
    // is not called.
    const Handle<MonsterDungeonList> list = menu.As<MonsterDungeonList>();
    if (!list) return false;
    list->ShowRedDragon(std::move(onOpened));
    return true;
  });
  return true;
}();

}  // namespace

Ref<MasterMonster> RedDragonMenu::GetBossInfo() { return MasterTable::Instance().MasterMonster.GetOr(kBossMonster); }

void RedDragonMenu::Init(const Ref<UserInfo>& player) {
  user = player;
  // Hidden first, because UpdateLimitWeekGold, reached through UpdateUI, shows it again only if
  // gold was taken this week.
  weekRemainGoldTimerRoot->SetActive(false);
  // Has to come before UpdateUI, which reads the selected preset's index from this selector.
  battleSettingSelector->Apply(user, this, BattleSettingSelector::kCachedIndexKey, CardInfo::StatReviseType::None);
  // The dragon's battle takes no comfort bonus: the deck row does not offer one.
  if (battleSettingSelector->comfortLevel) battleSettingSelector->comfortLevel->SetActive(false);
  UpdateUI();
  const Ref<MasterMonster> boss = GetBossInfo();
  const Ref<MasterCard> card = boss ? MasterTable::Instance().MasterCard.Find([&](const Ref<MasterCard>& row) {
    return row && row->CharacterID == boss->CharacterID;
  })
                                    : nullptr;
  rewardCard->SetText(card ? card->GetName() : "");
  std::string tip = ClientUtil::GetLocalStr("TOOLTIP_RED_DRAGON_BUFF1") + "\n";
  const List<double>& table = MasterTable::Const()->RedDragonBuff;
  for (int index = 0; index < table.Count(); ++index) {
    // The last step has its own text. With three entries, steps 1 and 2 use BUFF2 and step 3 uses
    // BUFF3.
    tip += "\n" + FormatLocal(index + 1 < table.Count() ? "TOOLTIP_RED_DRAGON_BUFF2" : "TOOLTIP_RED_DRAGON_BUFF3",
                              index + 1, table[index]);
  }
  buffTooltip->TOOLTIP_STRING = tip;
  if (eventGrid) eventGrid->Apply(kMode);
}

void RedDragonMenu::UpdateUI() {
  const Ref<MasterRedDragon> row = LevelOf(*user);
  const Ref<MasterMonster> boss = GetBossInfo();
  // Without the level's row or the boss nothing is redrawn, as every figure below depends on one
  // of them.
  if (!row || !boss) return;
  level->SetText(ToText(user->RedDragonID + 1));
  staminaLabel->SetText(ToText(row->Stamina));
  const double full = FullHealth(*row);
  const int64_t current = CurrentHealth(*user, *row);
  hp->SetGauge(static_cast<double>(current), full, true);
  hp->PaintElement(boss->Element);  // the dragon's element, or a tinted plain bar for the colour-blind
  summonInfo->SetText(FormatLocal("LABEL_RED_DRAGON_INFO_DESC", ClientUtil::GetLocalStr(row->MonsterGroupType)));
  // The gold still to be won follows the health that is left, rounded down. At 7500 of 30000
  // health and a TotalGold of 1000 it is 250, and the last figure, one percent of the total, is
  // 10.
  basicRewardTooltip->TOOLTIP_STRING =
      FormatLocal("TOOLTIP_RED_DRAGON_BASIC_REWARD", row->ID + 1,
                  static_cast<int>(std::floor(static_cast<double>(current) / full * row->TotalGold)), row->TotalGold,
                  row->TotalGold * 0.01);
  UpdateNeedCardInfo(battleSettingSelector->battleSettingIndex);
  UpdateLimitWeekGold();
}

// Takes the index as a parameter because a selection message brings its own. Counts that meet the
// requirement exactly are already green and checked.
void RedDragonMenu::UpdateNeedCardInfo(int deckIndex) {
  const Ref<ConstValue> values = MasterTable::Const();
  const int monsters = user->GetUsingMonsterCardCount(deckIndex);
  needMonsterCheck->SetActive(monsters >= values->RedDragonMonsterCount);
  needMonster->SetText(FormatLocal("CODE_NEED_MONSTER_CARDS", monsters, values->RedDragonMonsterCount));
  needMonster->SetColor(monsters < values->RedDragonMonsterCount ? Color{1, 0, 0} : Color{0, 1, 0});
  const int devils = user->GetUsingDevilCardCount(deckIndex);
  needDevilCheck->SetActive(devils >= values->RedDragonDevilCount);
  needDevil->SetText(FormatLocal("CODE_NEED_DEVIL_CARDS", devils, values->RedDragonDevilCount));
  needDevil->SetColor(devils < values->RedDragonDevilCount ? Color{1, 0, 0} : Color{0, 1, 0});
  const double bonus = DevilBonus(devils);
  buffInfo->SetText(FormatLocal("LABEL_RED_DRAGON_BUFF_DESC", bonus));
  // Without a bonus the line stays readable but grey; otherwise it goes back to the default
  // colour.
  buffInfo->SetColor(bonus > 0 ? Color{} : kGrey);
}

void RedDragonMenu::UpdateLimitWeekGold() {
  // This can go below zero, so the text is clamped: with a limit of 10000 and 12000 taken, left is
  // -2000 and the label reads 0 in red.
  const int left = MasterTable::Const()->RedDragonWeekLimitGold - user->TakenRedDragonWeekGold;
  weekRemainGold->SetText(Format("[{0}]{1:#,##0}[-]", left > 0 ? "ffffff" : "ff0000", std::max(left, 0)));
  // The countdown to the reset matters only once some gold was taken. Each refresh starts the
  // routine afresh, which also works out its target again.
  if (user->TakenRedDragonWeekGold > 0) {
    weekRemainGoldTimerRoot->SetActive(true);
    RestartRoutine(UpdateWeekRemainGoldTimer(), "UpdateWeekRemainGoldTimer");
  }
  if (left <= 0) {
    for (const Handle<Widget>& widget : baseRewardRoot->GetAllInChildren<Widget>()) widget->SetColor(kGrey);
  }
}

Routine RedDragonMenu::UpdateWeekRemainGoldTimer() {
  // The target is fixed before the loop. Worked out inside it, it would jump a week ahead at
  // Monday's midnight and the countdown would never reach its end.
  const DateTime target = NextMonday(Util::GetServerTime());
  while (true) {
    // The time left is taken from the server's clock on each pass, so waits that run longer than a
    // second do not add up to an error.
    const TimeSpan left = target - Util::GetServerTime();
    if (left.ticks <= 0) {
      weekRemainGoldTimerRoot->SetActive(false);
      co_return;
    }
    weekRemainGoldTimer->SetText(ClientUtil::GetRemainTimeStr(left, false, false));
    co_await RealSeconds(1);
  }
}

// The conditions are tested in a fixed order and the first one that fails ends the attempt with
// its own message: deck cost, monster cards, devil cards, then stamina. Only after them may the
// player be asked to confirm.
void RedDragonMenu::StartBattle() {
  const Ref<ConstValue> values = MasterTable::Const();
  const Ref<MasterRedDragon> row = LevelOf(*user);
  const int deck = battleSettingSelector->battleSettingIndex;
  if (battleSettingSelector->GetOverCostStatRatio() <= 0) {
    return SendToFather(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr("WARNING_COST_EXCEEDED")});
  }
  if (user->GetUsingMonsterCardCount(deck) < values->RedDragonMonsterCount) {
    return ClientUtil::ShowPopupBox(FormatLocal("POPUP_NEED_MONSTER_CARDS", values->RedDragonMonsterCount), this);
  }
  if (user->GetUsingDevilCardCount(deck) < values->RedDragonDevilCount) {
    return ClientUtil::ShowPopupBox(FormatLocal("POPUP_NEED_DEVIL_CARDS", values->RedDragonDevilCount), this);
  }
  if (user->CurStamina() < row->Stamina) {
    // Too little stamina opens the charging station and ends this attempt; the battle does not
    // start by itself afterwards.
    return OpenStaminaChargingStation(user, this);
  }
  const Handle<RedDragonMenu> self = this;
  // Runs when the player confirms, by which time the menu may be gone or closing, so both are
  // checked before anything is sent.
  const auto send = [self] {
    if (self && !self->sceneClosed) self->SendBattleStartPacket();
  };
  if (battleSettingSelector->IsStaffOrBookUnequiped()) {
    return ClientUtil::ShowYesNoPopupBox(ClientUtil::GetLocalStr("Warning_StartBattle_Without_StaffORBook"), this,
                                         send);
  }
  // Below the weekly limit the battle starts at once. From the limit on, the player has to confirm
  // first.
  if (user->TakenRedDragonWeekGold < values->RedDragonWeekLimitGold) return SendBattleStartPacket();
  ClientUtil::ShowYesNoPopupBox(ClientUtil::GetLocalStr("WARNING_START_RED_DRAGON"), this, send);
}

void RedDragonMenu::SendBattleStartPacket() {
  // The loading screen goes up before the request, so it covers the wait for the server's reply.
  SendToFather(EPopupMsg::ShowBattleLoading, {true, user->Level, kMode});
  const Dict params{{"MasterTableStamp", MasterTable::Instance().TimeStamp},
                    {"BattleSettingIndex", battleSettingSelector->battleSettingIndex}};
  const Handle<RedDragonMenu> self = this;
  ModeBattle::Start(user, kMode, params, this, [self](const Ref<GameMaster>& engine, const Dict& reply) {
    ModeEntry::OpenStarted(engine, reply, self);
  });
}

// The hero whose pieces the dragon drops, at its best, as a card to look at.
void RedDragonMenu::ShowBossCard() {
  const Ref<MasterMonster> boss = GetBossInfo();
  // Both the boss and the card of its pieces must be in the tables; otherwise no menu is loaded.
  if (!boss || !MasterTable::Instance().MasterCard.GetOr(boss->DropCardPieceID)) return;
  const Ref<CardInfo> card = CardInfo::CreateMockCardInfo(-1, boss->DropCardPieceID, -1, -1, true, false, 0, -1, true);
  const Handle<Node> anchor = cardPopPos ? cardPopPos : GetNode();
  // The callback gets copies of what it needs, so it does not touch this menu when the scene has
  // loaded.
  const Ref<UserInfo> player = user;
  ClientUtil::LoadScene<CardMenu>(
      "CardMenu",
      [player, card, anchor](Handle<CardMenu> menu) {
        menu->Open(player, card, anchor, 0, {}, 0.01f);
        menu->SetShowTRPreviewBtn(true);
      },
      this);
}

// The cards that the dragon asks a deck to hold, to be put into the chosen preset from a list.
void RedDragonMenu::ShowMonsterCards() {
  ShowCardList(MasterTable::Instance().MasterCard.Where(
                   [](const Ref<MasterCard>& card) { return card->isEnabled && card->KappasFriend; }),
               ClientUtil::GetLocalStr("RED_MOUNTAIN_CARDS"));
}

void RedDragonMenu::ShowDevilCards() {
  // Three devils are shown only to a player who owns one of them.
  const auto owned = [&](int masterCardID) {
    return user->allCards.Any([&](const Ref<CardInfo>& card) { return card->MasterCardID == masterCardID; });
  };
  ShowCardList(MasterTable::Instance().MasterCard.Where([&](const Ref<MasterCard>& card) {
    // The three IDs are hidden one by one: owning 577 shows 577 but leaves 578 and 579 out.
    const bool hidden = (card->ID == 577 || card->ID == 578 || card->ID == 579) && !owned(card->ID);
    return card->isEnabled && card->Type == "Devil" && !hidden;
  }),
               FormatLocal("TITLE_RELATIVE_CARD", ClientUtil::GetLocalStr("CardType_Devil")));
}

void RedDragonMenu::ShowCardList(List<Ref<MasterCard>> cards, const std::string& title) {
  // The index is remembered because the save must go to the preset the list was opened for,
  // whatever the selector shows by then.
  editBattleSettingIndex = battleSettingSelector->battleSettingIndex;
  const Ref<BattleSetting> deck = user->BattleSetting.GetOr(editBattleSettingIndex);
  // A copy, so the popup's changes do not reach the preset before the server has accepted them.
  // SaveEditedCards compares it with the preset to see whether anything changed.
  editCardList = std::make_shared<List<int>>(deck ? deck->CardList : List<int>{});
  const Handle<RedDragonMenu> self = this;
  ClientUtil::LoadScene<RelativeCardPopup>(
      "RelativeCardPopup",
      [self, cards, title](Handle<RelativeCardPopup> popup) {
        if (self) popup->Apply(self->user, self->editBattleSettingIndex, self->editCardList, cards, title);
      },
      this);
}

// A changed list is saved to its preset when the list closes; the server's answer is the preset's list.
void RedDragonMenu::SaveEditedCards() {
  const Ref<BattleSetting> deck = user->BattleSetting.GetOr(editBattleSettingIndex);
  // Closing the popup without a change sends nothing, and neither does a preset that no longer
  // exists.
  if (!deck || !editCardList || *editCardList == deck->CardList) return;
  const int index = editBattleSettingIndex;
  const Handle<RedDragonMenu> self = this;
  // The preset's MythCard and skill indexes go along as they are, since only the card list was
  // edited.
  user->CallCloudFunction(
      "SaveCardList",
      {{"CardList", *editCardList},
       {"MythCard", deck->MythCard},
       {"BattleSettingIndex", index},
       {"CardTrSkillIdxList", Util::SerializeJson(Value(deck->CardTrSkillIdxList))}},
      [self, index](const CloudResult& result) {
        if (!self || self->sceneClosed) return;
        // After a refusal the preset keeps its former list and the player sees the reason.
        if (!result.Succeeded()) return self->Toast(RefusalText(result));
        const Ref<UserInfo> player = self->user;
        List<std::string> messages;
        // Cards that the server names as invalid are gathered into one popup. They do not stop the
        // saved list below from being taken over.
        for (const Value& entry : result.reply.GetOr("InvalidIndexCardInfo", List<Value>()).AsList()) {
          messages.Add(DeckNotice(*player, *Util::RecordFrom<InvalidIndexCardInfo>(entry)));
        }
        if (!messages.Empty()) ClientUtil::ShowPopupBox(messages, self);
        // The list is taken from the reply and not from the working copy, so the preset holds what
        // the server stored. The index is the one captured at sending and is checked again before
        // use.
        if (const Value saved = result.reply.GetOr("BattleSetting");
            saved.IsMap() && player->BattleSetting.HasIndex(index)) {
          player->BattleSetting[index]->CardList = Util::RecordFrom<BattleSetting>(saved)->CardList;
        }
        // Redraws the preset that is selected now, which need not be the one just saved.
        self->UpdateNeedCardInfo(self->battleSettingSelector->battleSettingIndex);
        self->Send(EPopupMsg::NewUserInfoReceived);
      });
}

void RedDragonMenu::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  // The shared handling comes first, and a false result means that there is nothing left to do
  // here.
  if (!ModeEntry::Receive<ScenePopupController>(*this, sender, msg, param, {EPopupMsg::GoToWorldMap})) return;
  const std::string senderName = sender ? sender->GetName() : "";
  switch (msg) {
    using enum EPopupMsg;
    case Closed:
      // Closing the popup is the moment of saving; until then its changes live only in
      // editCardList.
      if (senderName == "RelativeCardPopup") SaveEditedCards();
      break;
    case CardListUpdated:
      // The new list is written into the shared object rather than replacing it, so the popup and
      // this menu go on using the same one.
      if (editCardList && !param.GetOr(0).IsNone()) *editCardList = param.GetOr(0).As<List<int>>();
      break;
    case BattleSettingSelected: UpdateNeedCardInfo(param.GetOr(0).To<int>()); break;

    default: break;
  }
}

// ---- The token ----

std::string RedDragonToken::OpenDungeonList(const Ref<UserInfo>& user) {
  List<std::string> open;
  // The IDs are joined in table order, as in "3,5,8", so the same set of open dungeons gives the
  // same text and can be compared as a string.
  for (const Ref<MasterMonsterDungeon>& lair : MasterTable::Instance().MasterMonsterDungeon) {
    if (lair && lair->Enabled && lair->IsOpen(user)) open.Add(ToText(lair->ID));
  }
  return Text::Join(open, ",");
}

void RedDragonToken::UpdateUserData(const Ref<UserInfo>& user) {
  GameContentToken::UpdateUserData(user);
  if (notiIcon) notiIcon->SetActive(false);
  if (notiCount) notiCount->SetText("-");
  const std::string current = OpenDungeonList(user);
  Preferences::SetString("CUR_MONSTER_DUNGEON_LIST", current);
  // On the first run the remembered list starts out equal to the current one, so dungeons that
  // were open from the beginning are not announced as new.
  if (!Preferences::HasKey("LAST_MONSTER_DUNGEON_LIST")) Preferences::SetString("LAST_MONSTER_DUNGEON_LIST", current);
  if (newMonsterNoti) {
    // Any difference between the two texts lights the mark, unless the token is locked. Nothing in
    // this method brings an existing remembered list up to date, so a repeated call does not clear
    // the mark.
    newMonsterNoti->SetActive(!IsLocked() && Preferences::GetString("LAST_MONSTER_DUNGEON_LIST", "") != current);
  }
  if (eventObj) {
    const DateTime now = Util::GetServerTime();
    // One enabled event dungeon within its time is enough. The opening moment counts as open and
    // the closing moment as closed.
    eventObj->SetActive(MasterTable::Instance().MasterMonsterDungeon.Any([&](const Ref<MasterMonsterDungeon>& lair) {
      return lair && lair->Enabled && lair->EventDungeon && lair->CloseTime.ToServerTime() > now &&
             lair->OpenTime.ToServerTime() <= now;
    }));
  }
}
