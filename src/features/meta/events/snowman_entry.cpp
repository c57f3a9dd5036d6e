/*
 * Draws a panel that sorts the day's entries into free, advert and diamond ones, and turns a press
 * into the start of a battle. The panel redraws itself each second from the player's record and
 * the server's time. An entry first has its heroes checked, then its price or its advert, and only
 * then goes up to the menu around the panel. The menu holds the event, its dungeon and the chosen
 * deck, and sends them with the kind of entry. The panel reads that deck back through the menu, so
 * without a menu above it no entry starts.
 */
#include "features/meta/events/snowman_entry.h"

#include "battle/engine/game_master.h"
#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/client/outside/ad_manager.h"
#include "data/master/const_value.h"
#include "data/master/dungeon_event_rules.h"
#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "data/master/master_dungeon_event.h"
#include "data/master/master_table.h"
#include "data/master/monster_drop_info.h"
#include "data/master/record_helpers.h"
#include "data/player/user_info.h"
#include "features/meta/events/event_dungeon_preview.h"
#include "features/modes/mode_battle.h"
#include "features/modes/stages/dungeon_detail_info.h"
#include "features/modes/stages/dungeon_preview_panel.h"
#include "platform/device/preferences.h"
#include "platform/widgets/label.h"
#include "ui/framework/app_services.h"
#include "ui/framework/screen.h"
#include "ui/widgets/decks/battle_setting_selector.h"

namespace {

constexpr const char* kAdType = "EnterSnowman";
constexpr const char* kRefreshRoutine = "UpdateByTimer";

const ConstValue& Tunables() { return *MasterTable::Const(); }

// What the dungeon's monsters drop: its first rule, once for each monster of its stages that the rule names.
void ShowDrops(DungeonDetailInfo& details, const MasterDungeonEventDungeon& dungeon) {
  // An event dungeon without a rule, or with one that names no reward, leaves the details as they
  // were.
  const Ref<MaterMonsterDropInfo> rule = dungeon.DropInfos.GetOr(0);
  if (!rule || rule->RewardType.empty()) return;
  int placed = 0;
  for (const int stage : dungeon.Stages) {
    // Adds up over the stages: a stage with two matching monsters and another with one make 3. A
    // stage listed twice counts twice.
    placed += MasterTable::Instance().MasterDungeonEventStage[stage]->Monsters.Count(
        [&](int monster) { return rule->MonsterIDs.Contains(monster); });
  }
  if (placed == 0) return;
  // A chance of 1 or more makes every placed monster a certain drop. With 3 placed, the range is
  // then 3 to 3 and the label reads "x3"; with a chance of 0.5 it is 0 to 3 and the label is left
  // alone.
  const bool certain = rule->Chance >= 1;
  details.SetDropItem(New<GeneralReward>(rule->RewardType, rule->RewardValue), certain ? placed : 0, placed);
  if (certain && details.dropItemCnt) details.dropItemCnt->SetText(Format("x{0}", placed));
}

}  // namespace

// ---- The panel ----

Ref<UserInfo> EnterSnowmanPopup::Player() const { return AppServices::CurrentUser(); }

Handle<ScenePopupController> EnterSnowmanPopup::Screen() const {
  return GetNode()->GetInParents<ScenePopupController>();
}

int EnterSnowmanPopup::GetEnterPrice(int used) { return SnowmanRules::EnterPrice(used); }

List<Ref<MasterCard>> EnterSnowmanPopup::GetNeedSnowmanCard(const UserInfo& user) {
  return SnowmanRules::NeededCards(user);
}

// Empty when there is no player or no menu above the panel, which PassesRequirement then counts as
// no heroes brought.
List<Ref<MasterCard>> EnterSnowmanPopup::GetUsingSnowmanCard() const {
  const Ref<UserInfo> user = Player();
  const Handle<SnowmanDungeonEventMenu> menu = GetNode()->GetInParents<SnowmanDungeonEventMenu>();
  if (!user || !menu) return {};
  return SnowmanRules::CardsInDeck(*user, menu->DeckIndex());
}

void EnterSnowmanPopup::OnEnable() { StartRoutine(UpdateByTimer(), kRefreshRoutine); }

void EnterSnowmanPopup::Refresh() {
  const Ref<UserInfo> user = Player();
  if (!user) return;
  const DateTime now = Util::GetServerTime();
  const TimeSpan toReset = SnowmanRules::NextReset(now) - now;
  // Once the reset is no longer ahead, the label keeps its last text.
  if (resetTime && toReset.ticks > 0) {
    resetTime->SetText(FormatLocal("POPUP_ARENA_RESET_TIME", Format("{0:D2}:{1:D2}:{2:D2}", toReset.Hours(),
                                                                    toReset.Minutes(), toReset.Seconds())));
  }
  const ConstValue& tune = Tunables();
  const int free = tune.SnowmanFreeEnterCount;
  const int ads = tune.SnowmanAdEnterCount;
  if (initTimer) {
    std::string text = FormatLocal("SNOWMAN_ENTER_TIMER_DESC", free);
    // The second line, with the time left, is added only while the player's own date is still
    // ahead; otherwise the text is just the free count.
    if (now < user->SnowmanEnterInitDate) {
      text += "\n" + FormatLocal("SNOWMAN_ENTER_TIMER", ClientUtil::GetRemainTimeStr(user->SnowmanEnterInitDate - now));
    }
    initTimer->SetText(text);
  }
  // One count of used entries drives all that follows: free entries go first, then the advert
  // ones, then diamonds.
  const int used = SnowmanRules::EntriesToday(*user, now);
  if (freeEnterCount) freeEnterCount->SetText(Format("( {0} / {1} )", free - used, free));
  if (adEnterCount) adEnterCount->SetText(Format("( {0} / {1} )", free + ads - used, ads));
  if (cashEnterPrice) cashEnterPrice->SetText(std::to_string(GetEnterPrice(used)));
  if (freeEnter) freeEnter->SetActive(used < free);
  // With 1 free and 2 advert entries, used 0 shows the free button, 1 and 2 the advert one, and 3
  // or more the diamond one, so one button shows at a time. Within the advert range, a double
  // member sees the membership picture in place of the advert's.
  const bool byAd = used >= free && used < free + ads;
  if (adEnter) adEnter->SetActive(byAd);
  if (adImg) adImg->SetActive(byAd && !user->IsDoubleMember());
  if (membershipImg) membershipImg->SetActive(byAd && user->IsDoubleMember());
  if (cashEnter) cashEnter->SetActive(used >= free + ads);
}

Routine EnterSnowmanPopup::UpdateByTimer() {
  while (true) {
    // Drawn before the first wait, so the panel is right as soon as it is enabled.
    Refresh();
    co_await Seconds(1);
  }
}

// Compares only the number of cards, and tells the player when the deck falls short. It
// dereferences the player, so callers must have checked for one first.
bool EnterSnowmanPopup::PassesRequirement() {
  const Ref<UserInfo> user = Player();
  if (GetUsingSnowmanCard().Count() >= GetNeedSnowmanCard(*user).Count()) return true;
  ClientUtil::ShowPopupBox(GetLocalStr("SNOWMAN_REQUIRED"), Screen());
  return false;
}

void EnterSnowmanPopup::OnChocoEnter() { StartSnowManEventDungeon(); }

void EnterSnowmanPopup::OnChocoEnterAd() { StartSnowManEventDungeonWithAd(); }

// A free entry, or one for diamonds once the day's free and advert entries are used; the server takes the price.
void EnterSnowmanPopup::StartSnowManEventDungeon() {
  const Ref<UserInfo> user = Player();
  if (!user || !PassesRequirement()) return;
  const int used = SnowmanRules::EntriesToday(*user, Util::GetServerTime());
  // Past the free count the player must be able to pay the price for this count; when OnUsing
  // returns false the entry ends here and nothing is sent.
  if (used >= Tunables().SnowmanFreeEnterCount &&
      !user->OnUsing("Cash", GetEnterPrice(used), {.listener = Ref<Object>(Screen().Lock())})) {
    return;
  }
  if (const Handle<SnowmanDungeonEventMenu> menu = GetNode()->GetInParents<SnowmanDungeonEventMenu>()) {
    // The kind comes from the same count as the price above, so the two agree.
    menu->SendBattleStartPacket(SnowmanRules::EntryKind(used));
  }
}

// An entry after an advert; a player of two memberships is spared the advert.
void EnterSnowmanPopup::StartSnowManEventDungeonWithAd() {
  const Ref<UserInfo> user = Player();
  // The heroes are checked before the advert, so a deck that falls short costs the player no
  // viewing. They are not checked again after it.
  if (!user || !PassesRequirement()) return;
  if (user->IsDoubleMember()) return OnNormalChocoStart();
  // The panel may be gone when the advert ends, so the callback holds a handle and tests it.
  const Handle<EnterSnowmanPopup> self = this;
  AdManager::Instance().ShowAd(kAdType, [self] {
    if (self) self->OnNormalChocoStart();
  });
}

void EnterSnowmanPopup::OnNormalChocoStart() {
  if (const Handle<SnowmanDungeonEventMenu> menu = GetNode()->GetInParents<SnowmanDungeonEventMenu>()) {
    // Sends the advert kind whatever the count says, as both ways here stand for an advert entry.
    menu->SendBattleStartPacket(SnowmanRules::kAd);
  }
}

void EnterSnowmanPopup::ShowMonsterCards() {
  ClientUtil::LoadScene<ScenePopupController>("RelativeCardPopup", {}, Screen());
}

// ---- The event's screen ----

void SnowmanDungeonEventMenu::Init(int eventID) {
  const MasterTable& tables = MasterTable::Instance();
  masterEvent = tables.MasterDungeonEvent[eventID];
  // Takes the event's first dungeon, so the event must list at least one. `user` must be set
  // before this, since the deck selector and the preview take it.
  masterDungeon = tables.MasterDungeonEventDungeon[masterEvent->Dungeons[0]];
  // Starts on the deck index kept in the preferences, or on 0 when none is kept.
  battleSettingSelector->Apply(user, this, Preferences::GetInt(BattleSettingSelector::kCachedIndexKey, 0));
  if (const Handle<DungeonDetailInfo> details =
          PreviewEventDungeon(*dungeonPreviewPanel, *masterEvent, *masterDungeon, user)) {
    ShowDrops(*details, *masterDungeon);
  }
  dungeonDescLabel->SetText(masterEvent->GetDesc());
  // Paired with the message in Close, which sends false.
  Send(EPopupMsg::HideTargetNpc, {true});
  entryPanel->Refresh();
}

int SnowmanDungeonEventMenu::DeckIndex() const { return battleSettingSelector->battleSettingIndex; }

void SnowmanDungeonEventMenu::SendBattleStartPacket(const std::string& kind) {
  // The loading screen is asked for before the request goes out, so it covers the wait for the
  // reply.
  if (father) {
    SendToFather(EPopupMsg::ShowBattleLoading, {true, user->Level, DungeonEventRules::kMode, masterDungeon->ID});
  }
  const Dict params{{"DungeonID", masterDungeon->ID},
                    {"MasterTableStamp", MasterTable::Instance().TimeStamp},
                    {"BattleSettingIndex", DeckIndex()},
                    {"SnowmanEntry", kind}};
  const Handle<SnowmanDungeonEventMenu> self = this;
  ModeBattle::Start(user, DungeonEventRules::kMode, params, this,
                    [self](const Ref<GameMaster>& engine, const Dict& reply) {
                      self->entryPanel->Refresh();
                      ModeBattle::OpenBattle(engine, self);
                      // A reply without this entry, or with one that is not a list, shows no
                      // toast.
                      if (const Value bonus = reply.GetOr("GuildSkillRewards"); bonus.IsList()) {
                        ClientUtil::ShowGuildSkillRewardToast(self, bonus.AsList());
                      }
                    });
}

// The shop covers the menu too, which its tickets are bought in.
bool SnowmanDungeonEventMenu::CoveredBy(const std::string& sceneName) {
  return IsFullScreen(sceneName) || sceneName == "ShopMenu";
}

void SnowmanDungeonEventMenu::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  // The base class handles the message first, then the screen adds its own answers.
  NpcFuncPopup::OnMessage(sender, msg, param);
  switch (msg) {
    using enum EPopupMsg;
    case UserInfoUpdated:
      // A changed player can alter the used entries and the deck's state, so both are drawn again.
      entryPanel->Refresh();
      battleSettingSelector->UpdateComfortLevel();
      break;
    case GoToWorldMap: Close(); break;
    default: break;
  }
}

void SnowmanDungeonEventMenu::Close() {
  Send(EPopupMsg::HideTargetNpc, {false});
  NpcFuncPopup::Close();
}
