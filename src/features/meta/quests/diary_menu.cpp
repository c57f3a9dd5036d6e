/*
 * Holds the rules for counting game events into quests, and fills the quest and achievement rows
 * that the diary and its toasts use. A diary row is filled in two steps: Apply writes what the
 * master record and the stored count give, then UpdateUserInfo adds what depends on the player,
 * such as membership marks, the myth card's name or the claim state. Toasts go through
 * ApplyForToast instead, and the guide quest through ApplyGuideQuest. Rows are reused, so these
 * methods cancel running tweens and reset what an earlier record left behind. A press of a reward
 * button is passed up to the DiaryMenu above the row.
 */
#include "features/meta/quests/diary_menu.h"

#include "features/meta/quests/day_progress_quest_popup.h"

#include "battle/model/card_info.h"
#include "core/bit_set.h"
#include "core/json_binding.h"
#include "core/local_text.h"
#include "core/server_clock.h"
#include "core/services/sound_manager.h"
#include "core/text_util.h"
#include "core/time_text.h"
#include "data/master/general_reward.h"
#include "data/master/illustration_info.h"
#include "data/master/master_abyss_crack.h"
#include "data/master/master_achievement.h"
#include "data/master/master_card.h"
#include "data/master/master_guild.h"
#include "data/master/master_quest.h"
#include "data/master/master_raid_pass.h"
#include "data/master/master_season_pass.h"
#include "data/master/master_table.h"
#include "data/master/monster_drop_info.h"
#include "data/master/reward_text.h"
#include "data/player/guild_info.h"
#include "data/player/local_user_info.h"
#include "data/player/noti_data.h"
#include "data/player/pass_records.h"
#include "data/player/player_host.h"
#include "data/player/quest_records.h"
#include "data/player/user_info.h"
#include "features/guild/guild_quest_toast.h"
#include "features/guild/guild_quest_viewer.h"
#include "features/meta/achievement_manager.h"
#include "features/meta/quests/abyss_crack_quest_toast.h"
#include "features/meta/quests/day_progress_quest_popup.h"
#include "features/meta/quests/season_pass_quest_toast.h"
#include "features/meta/social/social_achieve_helper.h"
#include "features/modes/raid/raid_pass.h"
#include "platform/scene/clock.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"
#include "ui/framework/ui_infos.h"
#include "ui/widgets/cards/card_viewer_base.h"

using ClientUtil::GetLocalStr;
using ClientUtil::GetRemainTimeStr;

namespace {

// Takes six hex digits without the leading sign and adds full opacity, so 00CC00 is parsed as
// #00CC00FF. Missing or unreadable text gives the fallback.
Color HexColor(const std::string& hex, Color fallback) {
  return Util::IsNullOrEmptyOrNone(hex) ? fallback : Color::TryParse("#" + hex + "FF").value_or(fallback);
}

// The count is capped for display: 7 of 5 reads 5 / 5.
std::string ProgressText(int64_t count, int64_t repeat) { return Format("{0} / {1}", std::min(count, repeat), repeat); }

// Gives null for an empty list, which Apply and ApplyForToast take as the sign to hide the reward
// box.
Ref<GeneralReward> FirstReward(const List<Ref<GeneralReward>>& rewards) {
  return rewards.Empty() ? nullptr : rewards[0];
}

// A toast writes a line break where its quest text holds a backslash and n; the diary rows show the text as written.
std::string WithBreaks(std::string text) { return Text::Replace(text, "\\n", "\n"); }

}  // namespace

// ---- counting rules ----

List<int> QuestCounting::FinishedQuests(const UserInfo& user) {
  return Util::ConvertBitArray(user.FinishedQuestHistory);
}

bool QuestCounting::PrevFinished(const MasterQuest& quest, const List<int>& finished) {
  // A quest that names no earlier quests passes, since All holds for an empty list.
  return quest.PrevQuest.All([&](int id) { return finished.Contains(id); });
}

bool QuestCounting::Accepts(const MasterQuest& quest, const std::string& condition) {
  const std::string& type = quest.CheckType;
  if (type == "KillMonster" || type == "AttackMonster") {
    try {
      // For the monster kinds the event's condition is JSON that describes the monster, and the
      // quest's own monster condition decides whether it matches.
      return quest.GetMonsterCondition()->CheckCondition(
          Util::DeserializeJson<MasterQuest::MonsterCondition>(condition));
    } catch (const FormatError&) {
      return false;  // a condition that is no monster counts for nothing
    }
  }
  // The event's text is searched for the quest's condition, not the other way round, so an event
  // may carry more than the quest asks for.
  if (type == "Attack") return Text::Contains(condition, quest.Condition);
  if (type == "AtkDamage" || type == "AtkMultiplier" || type == "Heal") {
    const auto value = Text::TryParseInt(condition);
    const auto wanted = Text::TryParseInt(quest.Condition);
    // The quest's number is a minimum: with 100 wanted, an event of 120 counts and one of 80 does
    // not. If either text is no number, the event does not count.
    return value && wanted && *value >= *wanted;
  }
  // A quest without drop info takes any item; otherwise the event must name the drop's reward
  // type.
  if (type == "TakeQuestItem") return !quest.DropInfo || quest.DropInfo->RewardType == condition;
  // The remaining kinds need an exact match, unless the quest sets no condition.
  return Util::IsNullOrEmptyOrNone(quest.Condition) || quest.Condition == condition;
}

float QuestCounting::ProgressRatio(int64_t count, int64_t repeat) {
  // The test for no repeat comes first and so also keeps the division from meeting a zero. 3 of 4
  // gives 0.75, and 9 of 4 is held at 1.
  return repeat <= 0 ? 1.0f : std::min(1.0f, static_cast<float>(count) / static_cast<float>(repeat));
}

void QuestCounting::Keep(List<Ref<LocalData>>& entries, int key, int64_t value) {
  const Ref<LocalData> entry = entries.Find([&](const Ref<LocalData>& one) { return one->Key == key; });
  // The cast to void gives both arms of the conditional the same type, so it can choose between
  // assigning and appending.
  entry ? void(entry->Value = value) : entries.Add(New<LocalData>(key, value));
}

int QuestCounting::GetCardCountQuestValue(const Ref<UserInfo>& user, const std::string& checkType,
                                          const std::string& condition) {
  // Shared by the filtered kinds below. A card whose master record is not found is left out here,
  // whereas plain CardCount takes the length of the whole list.
  const auto count = [&](auto test) {
    return user->allCards.Count([&](const Ref<CardInfo>& card) {
      const Ref<MasterCard> master = card->GetMasterCard();
      return master && test(*master);
    });
  };
  if (checkType == "CardCount") return user->allCards.Count();
  if (checkType == "CardCount_Job") return count([&](const MasterCard& card) { return card.Job == condition; });
  if (checkType == "CardCount_JobCategory") {
    return count([&](const MasterCard& card) { return MasterCard::GetJobCategory(card.Job) == condition; });
  }
  if (checkType == "CardCount_Atb") return count([&](const MasterCard& card) { return card.Element == condition; });
  if (checkType == "CardCount_Type") return count([&](const MasterCard& card) { return card.Type == condition; });
  if (checkType == "CardCount_KappasFriend") return count([](const MasterCard& card) { return card.KappasFriend; });
  // A check type that is not about card counts gives 0, the same as owning no matching card.
  return 0;
}

// ---- quest rows ----

void UIListItemQuest::Apply(const Ref<UserQuestInfo>& quest) {
  UIListItem::Apply(quest);
  const Ref<MasterQuest> master = quest ? quest->GetMasterQuest() : nullptr;
  // A row without a quest or master record hides itself and keeps its old texts, as nothing below
  // runs.
  if (!master) return SetActive(false);
  SetActive(true);
  // The row may still be sliding in from NewQuest; without the cancel, that tween would go on
  // moving it after the reset.
  Tween::CancelMoves(moveRoot);
  moveRoot->SetLocalPosition({0, 0, 0});
  // An event quest uses the tagged title only if the row has that label; otherwise it falls back
  // to the plain title, so one of the two is shown.
  const bool tagged = master->Type == "Event" && tagTitle;
  title->SetActive(!tagged);
  if (tagTitle) tagTitle->SetActive(tagged);
  if (tagRoot) tagRoot->SetActive(tagged);
  const Handle<Label> shownTitle = tagged ? tagTitle : title;
  shownTitle->SetText(GetLocalStr(master->Title));
  desc->SetText(master->GetDesc());
  progress->SetText(ProgressText(quest->Count, master->Repeat));
  progressBar->SetValue(QuestCounting::ProgressRatio(quest->Count, master->Repeat));
  const Color titleColor = HexColor(master->TitleColor, Color{1, 1, 1, 1});
  title->SetColor(titleColor);
  if (tagTitle) tagTitle->SetColor(titleColor);
  if (titleIcon) titleIcon->SetColor(titleColor);
  desc->SetColor(HexColor(master->TextColor, Color{1, 1, 1, 1}));
  if (progressBar->foreground) progressBar->foreground->SetColor(HexColor(master->GaugeColor, Color{1, 1, 1, 1}));
  if (rewardBox) {
    // The quest's own MembershipCount picks the list: below 2 the normal rewards, from 2 up the
    // double membership ones.
    const auto& rewards = quest->MembershipCount < 2 ? master->Rewards : master->DoubleMembershipRewards;
    const Ref<GeneralReward> reward = FirstReward(rewards);
    rewardBox->SetActive(static_cast<bool>(reward));
    if (reward) {
      rewardBox->SetBox(reward);
      if (reward->RewardType == "Card") rewardBox->SetRandomCardIcon();
    }
  }
  // Compares the raw count, not the capped one shown, so a count past the goal can be claimed as
  // well.
  const bool done = quest->Count >= master->Repeat;
  if (rewardBtn) rewardBtn->SetInteractable(done);
  if (rewardBtnImage) rewardBtnImage->SetActive(done);
  ShowCharacter(master->CharacterID, master->CharacterScale > 0 ? master->CharacterScale : 1);
  // A row that is applied again would otherwise keep the countdown of its former quest.
  StopRoutine("Countdown");
  if (timer) {
    timer->SetActive(master->Duration > 0);
    // A row that is not active in the scene starts no countdown here; OnEnable starts it once the
    // row appears.
    if (master->Duration > 0 && IsActiveInScene()) StartRoutine(Countdown(), "Countdown");
  }
  if (tooltipBtn) {
    tooltipBtn->SetActive(!Util::IsNullOrEmptyOrNone(master->Tooltip));
    if (tooltipBtn->IsActive()) tooltipBtn->SetDesc(master->GetTooltip());
    // The chain goes below the quest's own tooltip after a blank line, or stands alone when there
    // is none. The button's active state tells the two cases apart, so it must be set before this
    // step.
    if (const std::string chain = GroupChain(*master); !chain.empty()) {
      tooltipBtn->SetDesc(tooltipBtn->IsActive() ? tooltipBtn->desc + "\n\n" + chain : chain);
      tooltipBtn->SetActive(true);
    }
  }
  // From here on OnEnable may start the countdown; before the first Apply the timer's state says
  // nothing about a quest.
  applied = true;
  ClientUtil::ApplyUIInfos(this, master->UIInfos);
}

// The steps of a chain of quests that all start together, those before this one in green.
std::string UIListItemQuest::GroupChain(const MasterQuest& quest) {
  const List<Ref<MasterQuest>>& table = MasterTable::Instance().MasterQuest;
  const auto sameGroup = [&](const Ref<MasterQuest>& other) { return other && other->Group == quest.Group; };
  // One quest in the group with the StartType AllStartSameGroup is enough to give the whole group
  // a chain.
  if (quest.Group.empty() || !table.Any([&](const Ref<MasterQuest>& other) {
        return sameGroup(other) && other->StartType == "AllStartSameGroup";
      }))
    return {};
  std::string chain = "[" + quest.TextColor + "]" + GetLocalStr(quest.Group) + "[-]";
  for (const Ref<MasterQuest>& step : table) {
    if (!sameGroup(step)) continue;
    const Ref<GeneralReward> reward = FirstReward(step->Rewards);
    // The colour follows from the ids alone, not from what the player has finished: seen from
    // quest 12, step 11 is green while 12 and 13 are white. The steps keep the order of the table.
    chain += "\n[" + std::string(step->ID < quest.ID ? "00CC00" : "FFFFFF") + "]" + step->GetDesc() + " (" +
             (reward ? ClientUtil::GetRewardName(reward, true) : std::string()) + ")[-]";
  }
  return chain;
}

void UIListItemQuest::ShowCharacter(int characterID, float scale) {
  if (!charImage) return;
  // An id without a character hides both pictures. Callers use this by passing -1 to clear a
  // reused row.
  const Ref<CharacterData> character = MasterTable::Instance().Character.GetOr(characterID);
  charImage->SetActive(static_cast<bool>(character));
  if (charShadow) charShadow->SetActive(static_cast<bool>(character));
  if (!character) return;
  CardCharacterImageHelper::ApplyCharacterImage(charImage, character->Image, true);
  if (charShadow) CardCharacterImageHelper::ApplyCharacterImage(charShadow, character->Image, true);
  charImage->GetNode()->SetLocalScale(Vec3{scale, scale, scale});
}

void UIListItemQuest::UpdateUserInfo(const Ref<UserInfo>& user) {
  // Stored before the early return because Countdown waits for a player before it shows any time.
  player = user;
  if (!data || !user) return;
  const int needed = data->MembershipCount;
  const int have = user->GetMembershipCount();
  // Both marks concern only quests that need 2 or more. With 2 needed, a player who has 1 sees the
  // suggestion and one who has 2 sees the double icon; they are never on together.
  if (suggestMembership) suggestMembership->SetActive(needed >= 2 && have < needed);
  if (doubleMemberIcon) doubleMemberIcon->SetActive(needed >= 2 && have >= needed);
  if (membershipIcon && needed >= 2 && have >= needed) {
    membershipIcon->SetSprite(user->GetMembershipBonusIcon("button_icon_13"));
  }
  // A quest about the myth card the player picked names that card, and shows its hero.
  const Ref<MasterQuest> master = data->GetMasterQuest();
  const Ref<DayProgressEventInfo>& myth = user->MythQuest;
  if (!master || !myth || (master->CheckType != "FirstMythCardLevel" && master->CheckType != "MythCardLevel")) return;
  // MythCardLevel prefers the current MythCardID and falls back to the first pick while that is
  // not set; FirstMythCardLevel uses the first pick in either case.
  const int cardID =
      master->CheckType == "MythCardLevel" && myth->MythCardID > 0 ? myth->MythCardID : myth->FirstMythCardID;
  const Ref<CardInfo> card = user->GetCardInfo(cardID);
  const Ref<MasterCard> hero = card ? card->GetMasterCard() : nullptr;
  if (!hero) return;
  // Works on the text that Apply wrote, so Apply has to run first. Once replaced, the placeholder
  // is gone, and showing another card's name takes a new Apply.
  desc->SetText(Text::Replace(desc->GetText(), "[CARD_NAME]", hero->GetName()));
  if (tooltipBtn) tooltipBtn->SetDesc(Text::Replace(tooltipBtn->desc, "[CARD_NAME]", hero->GetName()));
  ShowCharacter(hero->CharacterID, master->CharacterScale > 0 ? master->CharacterScale : 1);
}

void UIListItemQuest::ApplyGuideQuest(const Ref<UserInfo>& user) {
  player = user;
  const Ref<UserGuideQuestInfo> guide = user->CurGuideQuest;
  const Ref<MasterGuideQuest> master = guide ? guide->GetMasterQuest() : nullptr;
  // The guide row disappears when there is no guide quest or the current one is already finished.
  if (!master || master->IsFinished(user)) return SetActive(false);
  SetActive(true);
  desc->SetText(master->GetDesc());
  if (rewardBox) rewardBox->SetBox(FirstReward(master->Rewards));
  // Whether the reward can be claimed is asked of the guide quest itself, not worked out from the
  // count shown below.
  const bool claimable = guide->IsRewardable(user);
  if (rewardBtn) rewardBtn->SetInteractable(claimable);
  if (rewardBtnImage) rewardBtnImage->SetActive(claimable);
  progress->SetText(ProgressText(guide->Count, master->Repeat));
  progressBar->SetValue(QuestCounting::ProgressRatio(guide->Count, master->Repeat));
  ShowCharacter(-1, 1);
}

void UIListItemQuest::ApplyForToast(const Ref<MasterQuest>& quest, int64_t prevCount, int64_t count, bool append) {
  // A stand-alone record that carries just the id, so that data leads to the right master quest;
  // the counts come from the arguments and are not stored in it.
  const auto fresh = New<UserQuestInfo>();
  fresh->MasterQuestID = quest->ID;
  data = fresh;
  if (finishEff) finishEff->SetActive(false);
  // A step left over from the previous toast would write its own count over the values set below.
  Tween::CancelAll(progressBar);
  const int64_t repeat = quest->Repeat;
  desc->SetText(WithBreaks(quest->GetDesc()));
  desc->SetColor(HexColor(quest->TextColor, Color{1, 1, 1, 1}));
  if (progressBar->foreground) progressBar->foreground->SetColor(HexColor(quest->GaugeColor, Color{1, 1, 1, 1}));
  progress->SetText(ProgressText(prevCount, repeat));
  progressBar->SetValue(QuestCounting::ProgressRatio(prevCount, repeat));
  // The toast is the errand's row, with the row's claim button: its reward stands beside it, named. The button is lit
  // as the row lights it, once the errand has reached its count, and here once the rolling count has reached it: a
  // toast of an errand still under way claims nothing, and none offers its reward beside a count short of the goal.
  if (rewardBox) {
    const Ref<GeneralReward> reward = FirstReward(quest->Rewards);
    rewardBox->SetActive(static_cast<bool>(reward));
    if (reward) rewardBox->SetBox(reward);
  }
  const auto light = [this](bool done) {
    if (rewardBtn) rewardBtn->SetInteractable(done);
    if (rewardBtnImage) rewardBtnImage->SetActive(done);
  };
  light(prevCount >= repeat);
  // The one toast row is used again and again: the hero a myth errand showed on it goes with that errand.
  ShowCharacter(-1, 1);
  animating = true;
  const auto step = BindWeak([this, prevCount, count, repeat, light](float value) {
    // Runs from the old count to the new one. From 2 to 5 with a goal of 5, the halfway value is
    // 3.5: the text rounds up to 4 / 5 while the bar stands at 0.7.
    const double shown = static_cast<double>(prevCount) + static_cast<double>(count - prevCount) * value;
    const int64_t whole = std::min<int64_t>(static_cast<int64_t>(std::ceil(shown)), repeat);
    // Read before the bar is moved, so the effect starts only on the step that crosses the goal. A
    // bar that was full from the start does not set it off.
    const float before = progressBar->GetValue();
    progress->SetText(Format("{0} / {1}", whole, repeat));
    if (whole >= repeat) light(true);
    const float bar = repeat <= 0 ? 1 : static_cast<float>(shown / static_cast<double>(repeat));
    progressBar->SetValue(std::min(bar, 1.0f));
    if (finishEff && before < 1 && bar >= 1) finishEff->SetActive(true);
  });
  // The value runs from 0 to 1 in half a second. An appended count starts almost at once, a new
  // toast after 0.6 seconds. Unscaled time keeps it running when the game's time is slowed or
  // stopped.
  Tween::Number(progressBar, 0, 1, 0.5f, step)
      .Eased(Ease::OutSine)
      .Delay(append ? 0.05f : 0.6f)
      .Unscaled()
      .OnComplete(BindWeak([this] { animating = false; }));
}

void UIListItemQuest::NewQuest() {
  // To be called after Apply, which cancels moves and puts the row at rest; in the other order the
  // slide would be lost.
  Tween::CancelMoves(moveRoot);
  moveRoot->SetLocalPosition({-400, 0, 0});
  Tween::Move(moveRoot, {0, 0, 0}, 0.5f).Eased(Ease::OutQuad).Unscaled();
}

void UIListItemQuest::OnReward() {
  // The diary is looked up among the row's parents, so a press on a row outside a DiaryMenu does
  // nothing.
  if (const Handle<DiaryMenu> diary = GetInParents<DiaryMenu>()) diary->OnQuestReward(this);
}

void UIListItemQuest::OnGuideReward() {
  if (const Handle<DiaryMenu> diary = GetInParents<DiaryMenu>()) diary->ClaimGuideQuestReward();
}

void UIListItemQuest::OnEnable() {
  // Covers rows that were applied while hidden. Apply leaves the timer active only for quests with
  // a duration, so other rows start nothing here.
  if (applied && timer && timer->IsActive()) StartRoutine(Countdown(), "Countdown");
}

// Rewrites the remaining time once a second. It has no end of its own after the first checks and
// runs until it is stopped from outside, as Apply does by its name.
Routine UIListItemQuest::Countdown() {
  while (!player) co_await NextFrame();
  const Ref<MasterQuest> master = data ? data->GetMasterQuest() : nullptr;
  if (!master || master->Duration < 1) co_return;
  while (true) {
    DateTime end = data->StartedAt.ToServerTime() + TimeSpan::FromHours(master->Duration);
    // An expiry date up to the start of 2000 counts as not set. Otherwise the earlier end wins: a
    // 24 hour quest started at 10:00 that expires at 18:00 the same day counts down to 18:00.
    if (master->ExpireDate.ToServerTime() > DateTime(2000, 1, 1))
      end = std::min(end, master->ExpireDate.ToServerTime());
    timer->SetText(GetRemainTimeStr(end - Util::GetServerTime(), false, true));
    co_await RealSeconds(1);
  }
}

// ---- achievement rows ----

namespace {

// A feat met once that the player's present state tells, rather than the count kept for it.
bool CountsByState(const MasterAchievement& achievement) {
  static const List<std::string> kStateKinds = {"FriendCount",    "StarCount",     "TrStarCount",
                                                "Level",          "FireCardCount", "WaterCardCount",
                                                "EarthCardCount", "CardCount",     "ChainLogin"};
  // For such a feat ConditionValue becomes the goal. A one-time Level feat with a value of 30 then
  // reads 12 / 30 at level 12, where the stored count would give 0 / 1.
  return !achievement.Accumulate && achievement.Repeat == 1 && kStateKinds.Contains(achievement.ConditionType);
}

}  // namespace

int64_t UIListItemAchieve::GetDetailProgress(const MasterAchievement& achievement, const Ref<UserInfo>& user) {
  const int64_t stored = user->GetAchieveProgress(achievement.ID);
  const std::string& kind = achievement.ConditionType;
  // Feats that accumulate, repeat or have another kind use the stored count, and the branches
  // below see only the kinds listed in CountsByState.
  if (!CountsByState(achievement)) return stored;
  const auto sum = [&](auto of) {
    int64_t total = 0;
    for (const Ref<CardInfo>& card : user->allCards) total += of(*card);
    return total;
  };
  const auto ofElement = [&](const char* element) {
    return user->allCards.Count([&](const Ref<CardInfo>& card) { return card->GetMasterCard()->Element == element; });
  };
  // Once the stored count has reached the repeat, the full goal is returned, so losing friends
  // later does not take the feat back. ChainLogin at the end works the same way.
  if (kind == "FriendCount")
    return stored < achievement.Repeat ? user->FriendInfos.Count() : achievement.ConditionValue;
  // Grades start at 0 and count as one star more: cards of grade 0 and 2 add up to 1 + 3 = 4. The
  // TrGrade sum follows the same rule.
  if (kind == "StarCount") return sum([](const CardInfo& card) { return int64_t{card.Grade} + 1; });
  if (kind == "TrStarCount") return sum([](const CardInfo& card) { return int64_t{card.TrGrade} + 1; });
  if (kind == "Level") return user->Level;
  if (kind == "FireCardCount") return ofElement("Fire");
  if (kind == "WaterCardCount") return ofElement("Water");
  if (kind == "EarthCardCount") return ofElement("Earth");
  if (kind == "CardCount") return user->allCards.Count();
  return stored < achievement.Repeat ? user->ChainLogin : achievement.ConditionValue;  // ChainLogin
}

int64_t UIListItemAchieve::GetDetailRepeat(const MasterAchievement& achievement) {
  // Uses the same test as GetDetailProgress, and must go on doing so; otherwise a level or card
  // total would be measured against a repeat of 1.
  return CountsByState(achievement) ? achievement.ConditionValue : achievement.Repeat;
}

void UIListItemAchieve::Apply(const Ref<MasterAchievement>& achievement) {
  UIListItem::Apply(achievement);
  // Reused rows may still be in the middle of NewAchievement's slide, so tweens are stopped before
  // the position is reset.
  Tween::CancelAll(moveRoot);
  Tween::CancelMoves(moveRoot);
  moveRoot->SetLocalPosition({0, 0, 0});
  title->SetText(achievement->GetName());
  desc->SetText(achievement->GetDesc());
  if (rewardBox) {
    rewardBox->SetBox(achievement->RewardType, static_cast<int>(achievement->RewardValue), -1);
    if (achievement->RewardType == "Card") rewardBox->SetRandomCardIcon();
  }
  if (userTitle) {
    const Ref<MasterUserTitle> title =
        achievement->UserTitleReward < 1
            ? nullptr
            : FindByID(MasterTable::Instance().MasterUserTitle, achievement->UserTitleReward);
    userTitle->SetActive(static_cast<bool>(title));
    if (title) {
      userTitle->SetText(title->GetName());
      if (userTitleIcon) userTitleIcon->SetSprite(title->TitleIcon.empty() ? "medal" : title->TitleIcon);
    }
  }
  SocialAchieveHelper::Reveal(achievement->GetSocialID(), false);
}

void UIListItemAchieve::UpdateUserInfo(const Ref<UserInfo>& user) {
  if (!data) return;
  const int64_t progressValue = GetDetailProgress(*data, user);
  const int64_t goal = GetDetailRepeat(*data);
  // Only the text and the bar use the capped value; the claim test below compares the full
  // progress.
  const int64_t shown = std::min(progressValue, goal);
  const bool claimed = user->RewardedAchievement.Contains(data->ID);
  if (progress) progress->SetText(claimed ? GetLocalStr("ACHIEVEMENT_REWARDED") : Format("{0} / {1}", shown, goal));
  if (progressBar) {
    progressBar->SetValue(goal <= 0 ? 1.0f
                                    : static_cast<float>(static_cast<double>(shown) / static_cast<double>(goal)));
  }
  // A claimed feat still meets its goal, so the claimed test is what keeps its button dark.
  const bool claimable = progressValue >= goal && !claimed;
  if (rewardBtn) rewardBtn->SetInteractable(claimable);
  if (rewardBtnImage) rewardBtnImage->SetActive(claimable);
  if (checkObj) checkObj->SetActive(claimed);
  const List<Handle<Widget>> parts = GreyedWhenClaimed();
  // Taken once, on the first call, before this method has greyed anything. Taking the colours
  // again later could store the grey as a part's own colour.
  if (!ownTones) ownTones = parts.Select([](const Handle<Widget>& part) { return part->GetColor(); });
  const Color grey{0.5f, 0.5f, 0.5f, 1};
  // Colours are matched to parts by position, so GreyedWhenClaimed must return the same parts in
  // the same order on each call.
  for (int i = 0; i < parts.Count(); ++i) parts[i]->SetColor(claimed ? grey : (*ownTones)[i]);
}

List<Handle<Widget>> UIListItemAchieve::GreyedWhenClaimed() const {
  List<Handle<Widget>> parts;
  // Optional parts that the row lacks are skipped, so the list's length depends on how the row was
  // built.
  const auto add = [&](const Handle<Widget>& part) {
    if (part) parts.Add(part);
  };
  if (progressBar) add(progressBar->foreground);
  if (rewardBox) {
    add(rewardBox->itemLabel);
    add(rewardBox->gemNum);
    add(rewardBox->tex1);
    add(rewardBox->tex2);
    add(rewardBox->gemImg);
  }
  add(userTitle);
  add(desc);
  add(title);
  return parts;
}

void UIListItemAchieve::ApplyForToast(const Ref<MasterAchievement>& achievement, int64_t, int64_t) {
  data = achievement;
  // Switched off first so that a reused toast row shows the effect anew when it comes on a third
  // of a second later.
  if (finishEff) finishEff->SetActive(false);
  title->SetText(achievement->GetName());
  desc->SetText(achievement->GetDesc());
  if (finishEff) AfterRealSeconds(0.33f, [this] { finishEff->SetActive(true); });
}

void UIListItemAchieve::NewAchievement() {
  Tween::CancelMoves(moveRoot);
  // Starts 400 units to the left and slides to the resting place that Apply sets. OnAchieveReward
  // calls this after the list has been rebuilt, so Apply does not cancel it.
  moveRoot->SetLocalPosition({-400, 0, 0});
  Tween::Move(moveRoot, {0, 0, 0}, 0.4f).Eased(Ease::OutQuad).Unscaled();
}

void UIListItemAchieve::OnReward() {
  if (const Handle<DiaryMenu> diary = GetInParents<DiaryMenu>()) diary->OnAchieveReward(this);
}
