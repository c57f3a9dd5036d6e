/*
 * Draws one raid on a bar and keeps it current while the bar is enabled. Apply stores the record
 * and paints owner, boss and fighters in that order, because the last step reads a colour set by
 * the first. OnEnable starts the countdown and the greying of a switched-off bar, and subscribes
 * to RadioStation, whose news repaints the bar with a newer record. Two dates rule the display:
 * fighting stops at EndDate, and the result is settled at RealEndDate. The mode's map token sets
 * its own marks from RaidCache.
 */
#include "features/modes/raid/raid_bar.h"

#include "base/numbers.h"
#include "battle/model/card_info.h"
#include "core/colors.h"
#include "core/enum_util.h"
#include "core/radio_station.h"
#include "core/server_clock.h"
#include "core/services/game_settings.h"
#include "core/time_text.h"
#include "data/client/raid_cache.h"
#include "data/master/const_value.h"
#include "data/master/master_card.h"
#include "data/master/master_monster.h"
#include "data/master/master_raid.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/master/rules_host.h"
#include "data/player/user_info.h"
#include "features/modes/raid/enter_raid.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/characters/character_manager.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/rewards/tooltip.h"

namespace {

constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1};
constexpr Color kLightGrey{0.7f, 0.7f, 0.7f, 1};
constexpr Color kWhite{1, 1, 1, 1};

Ref<UserInfo> Player() { return RulesHost::Get().CurrentUser(); }

// A bar carries only some of the widgets, so a missing one is skipped here rather than tested at
// each call.
void Show(const Handle<Node>& node, bool shown) {
  if (node) node->SetActive(shown);
}

void SetSprite(const Handle<Sprite>& sprite, const std::string& name) {
  if (sprite) sprite->SetSprite(name);
}

}  // namespace

void ShowBossFigure(const MasterMonster& boss, bool dark, const Handle<Picture>& img, const Handle<Picture>& shadow) {
  // The dark form's picture is found under the boss's image name with "_T" added.
  const Ref<Texture> texture = CharacterManager::Instance()->LoadCharacterTexture(boss.Img + (dark ? "_T" : ""));
  const Ref<MasterCard> hero =
      FindRow(Tables().MasterCard, [&](const MasterCard& card) { return card.CharacterID == boss.CharacterID; });
  const double scale = hero ? hero->ImageScale : 1.0;
  for (const Handle<Picture>& picture : {img, shadow}) {
    if (!picture) continue;
    picture->SetTexture(texture);
    // Without a texture the picture keeps its former size. Otherwise a width of 301 at a scale of
    // 0.5 gives 150.5, which rounds to the even 150.
    if (texture) {
      picture->SetSize({static_cast<float>(RoundHalfEven(texture->Width() * scale)),
                        static_cast<float>(RoundHalfEven(texture->Height() * scale))});
    }
  }
}

void RaidBar::OnEnable() {
  // On a bar that has no raid yet this routine ends at once; Apply starts it again when the raid
  // is set.
  StartRoutine(UpdateRemainTime(), "UpdateRemainTime");
  StartRoutine(GrayIfDisabled(), "GrayIfDisabled");
  // OnDisable removes this subscription, so a disabled bar hears no changes and keeps the record
  // it last had.
  RadioStation::OnRaidInfoChanged.Subscribe(this, &RaidBar::RaidInfoChanged);
}

// A bar whose own button is switched off reads as out of play: its pieces greyed, its health in the plain bar.
Routine RaidBar::GrayIfDisabled() {
  // Apply colours the same widgets and may run in the frame in which the bar is switched on.
  // Waiting one frame puts the grey on last.
  co_await NextFrame();
  const Handle<Button> button = Get<Button>();
  if (!button || button->IsInteractable()) co_return;
  if (rewardIcon) {
    if (const Handle<Widget> icon = rewardIcon->Get<Widget>()) icon->SetColor(kGrey);
  }
  for (const Handle<Widget>& widget : grayWhenFinish) {
    if (widget) widget->SetColor(kGrey);
  }
  if (hpGauge && hpGauge->bar && hpGauge->bar->foreground) {
    if (const Handle<Sprite> front = hpGauge->bar->foreground.As<Sprite>()) {
      front->SetSprite("monster_life_bar");
      front->SetColor(kGrey);
    }
  }
  if (stamina) stamina->SetColor(kGrey);
  if (hpText) hpText->SetColor(kLightGrey);
}

void RaidBar::OnDisable() { RadioStation::OnRaidInfoChanged.Unsubscribe(this, &RaidBar::RaidInfoChanged); }

void RaidBar::RaidInfoChanged(const Ref<UserRaid>& raid) {
  // Raids are matched by id, because the news may carry another record object for the same raid.
  if (raidInfo && raid && raid->objectId == raidInfo->objectId) Apply(raid);
}

void RaidBar::ShowRaidDetail() {
  // The call is not forced, so the hub may answer it from its cache. A bar without an opener
  // ignores the press.
  if (mom && raidInfo) mom->ShowRaidDetail(raidInfo->objectId, false, true, {});
}

void RaidBar::Apply(const Ref<UserRaid>& raid) {
  raidInfo = raid;
  const Ref<UserInfo> user = Player();
  const DateTime now = Util::GetServerTime();
  // ShowOwner has to come before ShowFighters, which takes its shade from the reward icon coloured
  // here.
  ShowOwner(*raid, *user, now);
  ShowBoss(*raid, raid->RealEndDate < now);
  ShowFighters(*raid, *user, now);
  // An inactive bar gets its countdown from OnEnable once it is switched on.
  if (IsActiveInScene()) {
    RestartRoutine(UpdateRemainTime(), "UpdateRemainTime");
  }
}

// Whose raid it is, what entering it costs, and whether it pays the player.
void RaidBar::ShowOwner(const UserRaid& raid, const UserInfo& user, DateTime now) {
  const bool own = raid.OwnerObjectID == user.objectId;
  const bool ended = raid.EndDate < now;
  SetSprite(back, own ? "DungeonBar_06" : "DungeonBar_03");
  SetSprite(rightAcc, own ? "DungeonBar_05" : "DungeonBar_02");

  if (ownerName) {
    // The part of the nickname from "#" on is set in another colour: "Bob#12" becomes
    // "Bob[AAAAAA]#12[-]", where "[-]" ends the colour.
    ownerName->SetText(FormatLocal("CODE_LV", raid.OwnerLevel) + " " +
                       Text::Replace(raid.OwnerNickname, "#", "[AAAAAA]#") + "[-]");
  }
  if (stamina) {
    stamina->SetText(ToText(raid.GetEnterStamina(user, now)));
    stamina->GetNode()->SetActive(!ended);
  }
  Show(supportStaminaMark, raid.CanSupportStamina(user));
  const bool reward = raid.ExistReward(user.objectId, now);
  Show(rewardIcon, reward);
  Show(reSummonIcon, false);
  if (rewardIcon) {
    // Grey tells a reward already taken from one still to be claimed. The same tint later shades
    // the other pieces of the bar.
    if (const Handle<Widget> icon = rewardIcon->Get<Widget>())
      icon->SetColor(raid.RewardTaken(user.objectId) ? kGrey : kWhite);
  }
}

// The boss at its level (a dark level has its own frame and name), and its health, greyed once the raid is settled.
void RaidBar::ShowBoss(const UserRaid& raid, bool settled) {
  const Ref<MasterMonster> boss = FindByID(Tables().MasterMonster, raid.MonsterID);
  // Levels count from 1 and rows from 0, so level 3 reads row 2. A level without a row is drawn as
  // a normal one.
  const Ref<MasterRaid> level = Tables().MasterRaid.GetOr(raid.RaidLevel - 1);
  const bool dark = level && level->ReqDarkPiece > 0;
  if (raidLevel) {
    raidLevel->SetText(ToText(raid.RaidLevel));
    if (trColor.a > 0) raidLevel->gradientBottom = dark ? trColor : normalColor;
  }
  if (monsterName && boss) {
    monsterName->SetText(dark ? FormatLocal("TR_RAID_BOSS_PREFIX", boss->GetName()) : boss->GetName());
  }
  if (flavorText && boss) flavorText->TOOLTIP_STRING = Format("BOSS_MONSTER_FLAVOR_TEXT_{0}", boss->ID);
  if (atb && boss) atb->SetSprite("CardInner_" + boss->Element);
  SetSprite(frame, dark ? "circle2" : "circle");
  SetSprite(raidLevelBG, dark ? "monster_HP_bar3" : "monster_HP_bar2");
  Show(trAcc, dark);

  // Health below zero is shown as 0. The gauge's maximum is held at 1 or more, so a raid with a
  // MaxHP of 0 does not give it an empty range.
  const double left = std::max(0.0, raid.CurrentHP);
  if (hpGauge) hpGauge->SetGauge(left, std::max(raid.MaxHP, 1.0), true);
  if (hpText) {
    hpText->SetText(Format("{0:#,##0} / {1:#,##0}", left, raid.MaxHP));
    hpText->SetColor(settled ? kLightGrey : kWhite);
  }
  if (hpGauge && hpGauge->bar && hpGauge->bar->foreground && boss) {
    if (const Handle<Sprite> front = hpGauge->bar->foreground.As<Sprite>()) {
      // An Earth boss in colour-blind mode gets the plain bar tinted with Earth's attribute
      // colour. A settled raid also uses the plain bar, but its grey takes precedence over that
      // tint.
      const bool plain = settled || (GameSettings::ColorBlindMode && boss->Element == "Earth");
      front->SetSprite(plain ? "monster_life_bar" : "monster_HP_" + boss->Element);
      front->SetColor(settled ? kGrey : plain ? ClientUtil::GetAttributeColor(CardAttribute::Earth) : kWhite);
    }
  }
  if (boss) ShowBossFigure(*boss, dark, img, shadow);
}

// Who fought it, whether the player may still strike, and to whom it is open.
void RaidBar::ShowFighters(const UserRaid& raid, const UserInfo& user, DateTime now) {
  const bool ended = raid.EndDate < now;
  const bool settled = raid.RealEndDate < now;
  const bool global = raid.IsGlobalOpened(now);
  if (userCount) {
    std::string text = FormatLocal("RAID_USER_COUNT", raid.PlayedUsers.Count());
    if (global) {
      const int cap = MasterTable::Const()->MaxGlobalRaidPlayer;
      // With 12 players, 3 of them in the global list and a cap of 20, the long form gives 12 with
      // 3 and 20 in brackets, and the short form gives only "3/20".
      text = showGlobalAddedUserCnt
                 ? text + " (" + FormatLocal("CODE_RAID_GLOBAL_ADDED_USER", raid.GlobalPlayedUsers.Count(), cap) + ")"
                 : FormatLocal("RAID_USER_COUNT", Format("{0}/{1}", raid.GlobalPlayedUsers.Count(), cap));
    }
    userCount->SetText(text);
  }
  // The two marks exclude each other through `global`, and both go out when the fighting ends.
  Show(attackMark, !ended && !raid.PlayedUsers.Contains(user.objectId) && !global);
  Show(globalAttackMark, !ended && !raid.IsPlaying(user.objectId, now) && global);
  // A visible reward icon lends its colour, so an ended raid with an unclaimed reward stays bright
  // and a claimed one turns grey. Without the icon, the end of the fighting decides.
  const Color shade = rewardIcon && rewardIcon->IsActive() && rewardIcon->Get<Widget>()
                          ? rewardIcon->Get<Widget>()->GetColor()
                          : (ended ? kGrey : kWhite);
  for (const Handle<Widget>& widget : grayWhenFinish) {
    if (widget) widget->SetColor(shade);
  }
  // Success is not flagged before settlement, even if the boss is already down to zero.
  Show(successFlag, settled && raid.CurrentHP <= 0);
  Show(openToFriendsBadge, raid.OpenToFriends && !global);
  Show(openToGlobalBadge, global);
}

Routine RaidBar::UpdateRemainTime() {
  if (!remainTime || !raidInfo) co_return;
  while (true) {
    const DateTime now = Util::GetServerTime();
    if (now > raidInfo->RealEndDate) {
      const TimeSpan span = raidInfo->RemainExpireTime(now);
      const int days = static_cast<int>(span.TotalDays());
      remainTime->SetText(days < 0 ? ClientUtil::GetRemainTimeStr(span) : ClientUtil::DaysText(days));
    } else if (now > raidInfo->EndDate) {
      remainTime->SetText(GetLocalStr("RAID_CALCULATION_TIME"));
    } else {
      // A default GlobalOpenDate means that no global opening is set, so the time runs to the end.
      // With an opening at 14:00 and an end at 18:00, a bar at 13:00 counts one hour to the
      // opening, and after the opening it counts to 18:00.
      const bool toEnd = raidInfo->IsGlobalOpened(now) || raidInfo->GlobalOpenDate == DateTime();
      const DateTime target = toEnd ? raidInfo->EndDate : raidInfo->GlobalOpenDate;
      const std::string time = ClientUtil::GetRemainTimeStr(target - now);
      remainTime->SetText(onlyShowEndDateTimer
                              ? time
                              : FormatLocal(toEnd ? "LABEL_UNTILL_END" : "LABEL_UNTILL_RAID_GLOBAL_OPEN", time));
    }
    // The state is taken at the same `now` that drew the text, so an opening during the wait is
    // noticed on the next tick.
    const bool wasGlobal = raidInfo->IsGlobalOpened(now);
    co_await Seconds(1);
    if (raidInfo->IsGlobalOpened(Util::GetServerTime()) != wasGlobal) {
      // On an active bar Apply starts a new run of this routine, so this one must end instead of
      // ticking on beside it.
      Apply(raidInfo);
      co_return;
    }
  }
}

void RaidToken::UpdateUserData(const Ref<UserInfo>& user) {
  GameContentToken::UpdateUserData(user);
  const DateTime now = Util::GetServerTime();
  bool waiting = false;
  bool pending = false;
  // Just the raids in raidDetailInfos count here; those held only in the global list light no
  // mark.
  for (const auto& [id, detail] : RaidCache::Instance().raidDetailInfos) {
    const Ref<UserRaid> raid = detail->raidInfo;
    const bool waits = raid->EndDate > now && !raid->PlayedUsers.Contains(user->objectId);
    waiting = waiting || waits;
    pending = pending || waits || raid->RemainReward(user->objectId, now);
  }
  // The general mark also answers to a reward left to claim or a Soul Stone to spend, while
  // newRaidNoti needs a running raid that the player has not fought.
  if (notiIcon) notiIcon->SetActive(!IsLocked() && (pending || user->SoulStone > 0));
  if (newRaidNoti) newRaidNoti->SetActive(waiting);
}
