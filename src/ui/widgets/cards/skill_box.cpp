/*
 * Shows one skill of a card, in three settings: an owned card with its upgrade state, a card in
 * battle with current values and uses left, and a MasterTR that may be undetected. The first two
 * build on the Apply that takes a MasterSkill, which sets md, name and visibility; the latter two
 * clear ci, which switches off relocalizing and upgrading. An upgrade goes from OnUpgrade through
 * the payment and a cloud call to the menu's own routine and then the effect on the icon.
 * SkillViewer fills a row of such boxes from a card.
 */
#include "ui/widgets/cards/skill_box.h"
#include "data/player/refusal_text.h"

#include <array>

#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "core/services/object_pool.h"
#include "core/util.h"
#include "data/master/master_records.h"
#include "data/player/user_info.h"
#include "platform/render/particle_system.h"
#include "platform/scene/tweener.h"
#include "ui/widgets/optional_widgets.h"

using ClientUtil::GetLocalStr;

namespace {

std::string WithLevel(const MasterSkill& skill, int level) {
  return skill.GetName() + " " + GetLocalStr("CODE_LV", false, level);
}

std::string CostText(const std::string& cost) { return GetLocalStr("CODE_TR_SKILL_COST", false, cost); }

int TrSkillIndex(const CardInfo& card) {
  // Such a skill is the last of the card's list, so with four skill IDs it has index 3. The -1 for
  // other cards matches no index.
  return card.IsTr && (card.TrSkill || !card.TRSkills.Empty()) ? card.skillIDs.Count() - 1 : -1;
}

bool InGroup(const MasterSkill& skill, const List<int>& group) {
  // A skill counts as part of a group through its own ID or through one of its sub-skills.
  return group.Any([&](int id) { return id == skill.ID || skill.SubSkillIDs.Contains(id); });
}

std::string UsesLine(const char* key, int uses) { return "\n" + GetLocalStr(key, false, uses); }

std::string DefaultLimitLine(const MasterSkill& skill) {
  const auto constants = MasterTable::Const();
  const int group =
      constants->DefaultLimitSkillGroupList.FindIndex([&](const auto& ids) { return InGroup(skill, ids); });
  // Groups and counts are two lists matched by position, so a group without a count of its own
  // gives no line.
  if (group < 0 || group >= constants->DefaultLimitSkillCnts.Count()) return "";
  return UsesLine("Form_Limit_Skill_Remain_Cnt", constants->DefaultLimitSkillCnts[group]);
}

std::string BattleLimitLines(const MasterSkill& skill, const BattleSnapShot& state) {
  // A skill may fall under several limits, and the tightest is shown: groups with 3 and 1 left
  // give 1. The optional tells "no limit" from a count of 0, which still gets its line.
  std::optional<int> fewest;
  for (const auto& group : state.LimitSkillGroups) {
    if (InGroup(skill, group->SkillMIDs)) fewest = std::min(fewest.value_or(group->Count), group->Count);
  }
  std::string lines = fewest ? UsesLine("Form_Limit_Skill_Remain_Cnt", *fewest) : "";
  if (const auto perTurn =
          state.LimitSkillInTurnGroups.Find([&](const auto& group) { return group->ShowDesc(skill.ID); })) {
    // What is left this turn: a limit of 2 with 1 already used shows 1.
    lines += UsesLine("Form_Limit_Skill_InTurn_Remain_Cnt", perTurn->LimitCount - perTurn->ActiveCount);
  }
  return lines;
}

// Parameters are read from a copy of the battle, as some of them draw random numbers.
std::string BattleDesc(GameMaster& master, const CardInfoInBattle& card, const SkillMetaData& slot,
                       const List<Ref<Skill>>& skillInfos, double comfortRatio) {
  const Ref<MasterSkill> skill = slot.GetMasterSkill();
  const Ref<BattleSnapShot> state = master.battleStatus->PreviewCopy();
  Ref<Skill> instance = skillInfos.Find(
      [&](const Ref<Skill>& active) { return active->CasterCardID == card.ID && active->masterSkillID == skill->ID; });
  if (!instance && state->field.Contains(card.ID)) instance = master.GetDummySkill(card.ID, skill->ID);
  if (instance) return instance->GetDesc(state);

  std::string extra;
  if (Text::Contains(skill->MonMagic, "Extra1") || Text::Contains(skill->CardMagic, "Extra1")) {
    extra = GetLocalStr("CARD_EXTRA_TEXT", false, card.Extra1);
  } else {
    double gathered = 0;
    // Adds up the first parameter of each of the card's skills with this ID. A sum of 12 appears
    // as "(+12)" on a new line, and a sum of zero or less adds nothing.
    for (const Ref<Skill>& own : *card.skills) gathered += own->masterSkillID == skill->ID ? own->GetParam1(state) : 0;
    if (gathered > 0) extra = FormatValue(gathered, "\n(+#);\n(-#);");
  }
  return skill->GetDesc(slot.Level, extra, comfortRatio, slot.BTSkillLevel);
}

}  // namespace

void SkillBox::Apply(const Ref<MasterSkill>& skill) {
  // An ID of 0 hides the box, though name and md are still set.
  SetActive(skill->ID != 0);
  skillName->SetText(skill->GetName());
  md = skill;
}

void SkillBox::ShowKind(const MasterSkill& skill, const std::string& icon, int btLevel) {
  ShowIfBound(passiveTip, !skill.LeaderSkill);
  ShowIfBound(leaderTip, skill.LeaderSkill);
  if (skillIcon) ClientUtil::SetTexture(skillIcon, "SkillIcon", icon);
  WriteIfBound(LBBTSkillLv, btLevel >= 1 ? Format("(+{0})", btLevel) : "");
}

void SkillBox::ShowLook(bool special) {
  skillName->gradientTop = Color::Rgb(special ? 0xEE8FFF : 0x00FFF6);
  if (background) background->SetSprite(special ? "skill_icon_18" : "skill_icon_11");
  if (!skillNameBG) return;
  skillNameBG->color = Color::Rgb(special ? 0x983CFF : 0x0E96FF);
  // Assigning the colour replaces its alpha as well, so the transparency has to be set after it.
  skillNameBG->SetAlpha(120 / 255.f);
}

void SkillBox::Apply(const Ref<CardInfo>& card, int index, bool hideIfNotUsable, bool showTrSkillPopupBtn) {
  // Compared before ci is replaced: filling the box again with the same card, as after an upgrade,
  // lets the effect play on, while another card must not inherit it.
  if (card != ci) ClearEffect();
  ci = card;
  index_ = index;
  const auto& skills = MasterTable::Instance().MasterSkill;
  // An index past the card's skills, or an ID outside the master table, hides the box. Clearing md
  // also keeps OnLocalize from writing the former skill's text. The index itself must not be
  // negative.
  if (index >= ci->skillIDs.Count() || ci->skillIDs[index] < 0 || ci->skillIDs[index] >= skills.Count()) {
    md = nullptr;
    return SetActive(false);
  }
  Apply(skills[ci->skillIDs[index]]);
  // Has to follow the Apply above, which makes the box active for every ID but 0.
  if (hideIfNotUsable && ci->skillLVs[index] < 1) SetActive(false);
  const bool isTrSkill = index == TrSkillIndex(*ci);
  reqGrade = ci->GetSkillReqGrade(index);
  ShowKind(*md, md->IconFullName, ci->GetBTSkillLevel(index));
  // The special look is also for a skill whose required grade exceeds the number of entries in
  // LvLimit: with six entries, a required grade of 7 has it.
  ShowLook(isTrSkill || ci->GetMasterCard()->LvLimit.Count() < reqGrade);
  skillName->color = IsIdleInDeck() ? ViewColor::kGrey : ViewColor::kWhite;
  ShowIfBound(skillCost, isTrSkill);
  if (isTrSkill) WriteIfBound(skillCost, CostText(FormatValue(ci->skillCosts[0], "+0;-0")));
  ShowOwnedTexts();
  isTrSkill ? ShowIfBound(upgradeBtn, false) : ShowUpgrade(index);
  ShowIfBound(trSkillPopupBtn, isTrSkill && showTrSkillPopupBtn);
}

void SkillBox::ShowOwnedTexts() {
  const int level = ci->GetSkillLevel(index_);
  const std::string extra =
      Text::Contains(md->CardMagic, "Extra1") ? GetLocalStr("CARD_EXTRA_TEXT", false, ci->Extra1) : "";
  WriteIfBound(skillDesc, md->GetDesc(level, extra, 1, ci->GetBTSkillLevel(index_)) + DefaultLimitLine(*md));
  WriteIfBound(skillLevel, GetLocalStr("LEVEL_PER_MAX_LEVEL", false, level, md->MaxLv));
  // The level goes into the name only when there is no label of its own for it.
  skillName->SetText(skillLevel ? md->GetName() : WithLevel(*md, ci->skillLVs[index_]));
}

// The name and the plain description again, in the new language: the extra text and the limit line wait for the next
// `Apply`.
void SkillBox::OnLocalize() {
  if (!ci || !md) return;
  const int level = ci->GetSkillLevel(index_);
  skillName->SetText(skillLevel ? md->GetName() : WithLevel(*md, level));
  WriteIfBound(skillDesc, md->GetDesc(level, "", 1, ci->GetBTSkillLevel(index_)));
}

bool SkillBox::IsIdleInDeck() {
  const Handle<ISkillBoxMenu> menu = Menu();
  const std::optional<List<int>> deck = menu ? menu->JudgedCardList() : std::nullopt;
  // Only a skill that takes effect before the battle can be idle, and only where the menu judges a
  // certain deck.
  if (md->ActivateTiming != "BeforeBattleStart" || !deck) return false;
  const Ref<UserInfo> user = menu->MenuUser();
  if (!user) return true;
  // The player's cards are narrowed to the deck, and the skill is idle if nothing these cards
  // apply beforehand was caused by it. Without a user it counts as idle.
  const auto cards = user->allCards.Where([&](const Ref<CardInfo>& card) { return deck->Contains(card->ID); });
  return !UserInfo::GetPreApplySkills(AsICardInfos(cards)).Any([this](const auto& skill) {
    return skill->CausedMasterSkillID == md->ID;
  });
}

void SkillBox::ShowUpgrade(int index) {
  const Ref<MasterCard> master = ci->GetMasterCard();
  const bool upgradable = ci->IsSkillUpgradable(index);
  const int level = ci->GetSkillLevel(index);
  if (reqGradeToUnlock) {
    // For a skill that can't be raised, the grade shown is at least two above the card's present
    // one: grade 2 with no TrGrade and a required grade of 3 gives 4.
    const int needed = upgradable ? reqGrade : std::max(reqGrade, ci->Grade + ci->TrGrade + 2);
    const int plainGrades = master->LvLimit.Count();
    const bool transcended = plainGrades < needed;
    int star = 0;
    for (const Handle<Sprite>& sprite : reqGradeToUnlock->GetAllInChildren<Sprite>(Search::WithInactive)) {
      // The count starts at 0, so the bound itself is included. With six entries in LvLimit, a
      // needed grade of 4 lights five plain stars, and one of 8 lights two of the other kind,
      // which count only the grades beyond the six.
      sprite->SetActive(star++ <= (transcended ? needed - plainGrades - 1 : needed));
      sprite->SetSprite(transcended ? "grade_icon3" : "grade_icon2");
    }
    reqGradeToUnlock->Reposition();
    reqGradeToUnlock->SetActive(!upgradable);
    ShowIfBound(upgradeBtn, upgradable && UpgradingUser());
    if (skillIcon) skillIcon->gray = ci->skillLVs[index] < 1;
  }
  // A skill at its highest level can't be raised either, but it isn't locked.
  ShowIfBound(lockedIcon, !upgradable && level != md->MaxLv);
  // Kept in a field because OnUpgrade charges this same price.
  upgradePriceVal = MasterTable::Instance().GetSkillEnchantPrice(level + reqGrade, ci->tier());
  WriteIfBound(upgradePrice, ToText(upgradePriceVal));
  WriteIfBound(skillUpgradeText, GetLocalStr(ci->skillLVs[index] != 0 ? "EVO_REQ_TO_UPGRADE" : "EVO_REQ_TO_LEARN"));
}

void SkillBox::Apply(GameMaster& master, const Ref<CardInfoInBattle>& cib, int index,
                     const List<Ref<Skill>>& skillInfos, double comfortRatio) {
  ci = nullptr;
  if (index >= cib->SkillMetaDatas.Count()) return SetActive(false);
  const Ref<SkillMetaData> slot = cib->SkillMetaDatas[index];
  const Ref<MasterSkill> skill = slot->GetMasterSkill();
  // An entry with neither name nor icon has nothing to show.
  if (Util::IsNullOrEmptyOrNone(skill->Name) && Util::IsNullOrEmptyOrNone(skill->IconFullName)) return SetActive(false);
  Apply(skill);
  ShowKind(*skill, skill->IconFullName, slot->BTSkillLevel);
  // One kind of silence covers all the player's cards, the other only those in hand. A skill that
  // has already been activated gets no mark.
  const bool silenced = master.User()->HasBuff(BuffType::Silence) ||
                        (master.User()->HasBuff(BuffType::HandSilence) && master.battleStatus->hand.Contains(cib->ID));
  ShowIfBound(silenceMark, silenced && !master.GetActivatedSkills().Contains(skill->ID));
  if (skillDesc) {
    skillDesc->SetText(BattleDesc(master, *cib, *slot, skillInfos, comfortRatio) +
                       BattleLimitLines(*skill, *master.battleStatus));
  }
  // Decides visibility anew after the Apply above, which looked at the ID alone: a skill still
  // below level 1 is hidden here.
  SetActive(slot->Level >= 1 && skill->ID != 0);
  if (skill->MaxLv != 1) skillName->SetText(WithLevel(*skill, slot->Level));
}

void SkillBox::Apply(const Ref<MasterTR>& trSkill, bool detectedSkill) {
  ci = nullptr;
  const Ref<MasterSkill> skill = trSkill->GetMasterSkill();
  const int level = trSkill->GetSkillLv();
  ShowKind(*skill, trSkill->Img, 0);
  if (skillIcon) skillIcon->color = detectedSkill ? ViewColor::kWhite : ViewColor::kGrey;
  ShowIfBound(skillCost, true);
  if (detectedSkill) {
    skillName->SetText(trSkill->GetName());
    // The level is capped for display, so level 7 of a skill that ends at 5 reads as 5.
    WriteIfBound(skillLevel, GetLocalStr("LEVEL_PER_MAX_LEVEL", false, std::min(level, skill->MaxLv), skill->MaxLv));
    WriteIfBound(skillDesc, skill->GetDesc(level) + DefaultLimitLine(*skill));
    WriteIfBound(skillCost, CostText(FormatValue(trSkill->Cost, "+0;-0;0")));
  } else {
    skillName->SetText("???");
    WriteIfBound(skillLevel, GetLocalStr("LEVEL_PER_MAX_LEVEL", false, "?", "?"));
    // Even an undetected skill shows its limit of uses; name, level, description and cost stay
    // hidden.
    WriteIfBound(skillDesc, GetLocalStr("NOT_DETECTED_TRSKILL_DESC") + DefaultLimitLine(*skill));
    WriteIfBound(skillCost, CostText("??"));
  }
}

void SkillBox::AddLeaderSkillEff(const Handle<Node>& effect, float delay) {
  After(delay, [this, effect] {
    const Handle<Node> copy = PoolManager::Instance()->Instantiate(effect);
    copy->SetParent(leaderTip);
    ClientUtil::InitTransform(copy);
    copy->SetLayerWithChildren(GetNode()->Layer());
    copy->Get<ParticleSystem>()->Play();
  });
}

void SkillBox::SetUnusable(bool unusable) {
  skillName->color = unusable ? Color{0.2f, 0.2f, 0.2f, 1} : ViewColor::kWhite;
  if (skillIcon) skillIcon->color = skillName->color;
}

void SkillBox::Deselect() { Get<Button>()->SetInteractable(ci->Grade >= reqGrade); }

void SkillBox::SetBoxTweener(bool play) {
  if (!boxTwenner) return;
  if (play) return boxTwenner->Replay();
  boxTwenner->SetEnabled(false);
  // A tween stopped midway would leave the box partly transparent.
  boxTwenner->Get<Widget>()->SetAlpha(1);
}

// A lesson lifts the skills out of the menu and above its cover for a while, and a tap on a lifted box still upgrades
// for the menu; the box keeps the menu it was last found in, until that is destroyed.
Handle<ISkillBoxMenu> SkillBox::Menu() {
  if (const Handle<ISkillBoxMenu> around = GetInParents<ISkillBoxMenu>()) menu_ = around;
  return menu_;
}

// The player who may raise this box's skill: the menu's, and only while the card is theirs.
Ref<UserInfo> SkillBox::UpgradingUser() {
  const Handle<ISkillBoxMenu> menu = Menu();
  // OnUpgrade sends its messages and toasts through the screen, so a menu that isn't a
  // ScenePopupController yields no user.
  const Ref<UserInfo> user = menu.Is<ScenePopupController>() ? menu->MenuUser() : nullptr;
  return user && ci && user->GetCardInfo(ci->ID) ? user : nullptr;
}

void SkillBox::OnUpgrade() {
  const Ref<UserInfo> user = UpgradingUser();
  // Checked again on the tap, since the card may have changed after the button was shown.
  if (!user || !ci->IsSkillUpgradable(index_)) return;
  const Handle<ISkillBoxMenu> menu = Menu();
  const Handle<ScenePopupController> screen = menu.As<ScenePopupController>();
  // A refused payment ends the upgrade here, before the wait box is up and the server is called.
  if (!user->OnUsing("Gold", upgradePriceVal, {.listener = screen.Lock()})) return;
  screen->Send(EPopupMsg::WaitBoxOn);
  // The level as the player sees it: the server refuses a card whose skill has moved on since.
  const int seen = std::array{ci->SkillLevel1, ci->SkillLevel2, ci->SkillLevel3}.at(index_);
  // Skills count from 0 here and from 1 in the request, so the first box sends 1. The lookup above
  // covers indices 0 to 2 and throws for a higher one.
  user->CallCloudFunction("CardSkillEnchant",
                          {{"UserCardID", ci->ID}, {"SkillIndex", index_ + 1}, {"SkillLevel", seen}},
                          Bind([this, menu, screen = screen.Lock()](const CloudResult& result) {
                            // The wait box goes away for either outcome, before a refusal is shown
                            // or the upgrade is carried out.
                            screen->Send(EPopupMsg::WaitBoxOff);
                            if (!result.Succeeded()) return screen->Toast(result.ErrNo());
                            // The menu may be gone when the reply arrives, so its handle is tested
                            // again.
                            if (menu) OnUpgraded(menu, result);
                          }));
}

void SkillBox::OnUpgraded(const Handle<ISkillBoxMenu>& menu, const CloudResult& result) {
  // Started on the menu and not on the box, because it is the menu's own work.
  menu.As<Component>()->StartRoutine(menu->OnUpgradeComplete(result.reply, "SkillUp"));
  ShowSkillUpgradeEff();
}

void SkillBox::ShowSkillUpgradeEff() {
  // Removes an effect from a recent upgrade together with its timer, so that the new one gets its
  // full 3 s.
  ClearEffect();
  const Handle<ISkillBoxMenu> menu = Menu();
  const Handle<Node> effect = menu ? menu->SkillUpEffect() : nullptr;
  if (!effect || !skillIcon) return;  // a menu may have none
  upgradeEff = Instantiate(effect, skillIcon);
  ClientUtil::InitTransform(upgradeEff);
  upgradeEff->SetActive(true);
  After(3, &SkillBox::ClearEffect).Named("ClearEffect");
}

void SkillBox::ClearEffect() {
  // A timer left from the former effect would otherwise remove the next one too early.
  CancelCalls("ClearEffect");
  if (upgradeEff) Destroy(upgradeEff);
  upgradeEff = nullptr;
}

void SkillViewer::OnCreate() {
  oriGridPos = grid->GetNode()->LocalPosition();
  parentPanel = GetInParents<Panel>();
}

void SkillViewer::Apply(const Ref<CardInfo>& ci) {
  // A box whose index lies past the card's skills hides itself, so the layout is updated after all
  // of them are filled.
  for (int i = skillBoxes.Count() - 1; i >= 0; --i) skillBoxes[i]->Apply(ci, i, true, true);
  grid->UpdateLayout();
}

Vec3 SkillViewer::ConstrainWithinPanel() {
  // Begins at the original place, so the result is the whole shift and not just the change since
  // the last call: a grid moved from y -100 to -80 returns 20 in y.
  grid->GetNode()->SetLocalPosition(oriGridPos);
  parentPanel->KeepInside(grid);
  return grid->GetNode()->LocalPosition() - oriGridPos;
}

void SkilliconTextureChanger::OnCreate() {
  const Handle<Picture> picture = Get<Picture>();
  const std::string path = picture->GetTexture()->Name();
  // Takes the part after the last slash, so "a/b/icon" gives "icon". Without a slash, rfind
  // returns npos, adding 1 wraps it to 0, and the whole name is used.
  ClientUtil::SetTexture(picture, "SkillIcon", path.substr(path.rfind('/') + 1));
}
