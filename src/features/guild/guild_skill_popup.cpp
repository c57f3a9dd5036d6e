/*
 * Lets a member put guild skills in a deck's slots and raise skill levels, their own or the
 * guild's. Edits live in a list of IDs, one per slot with a negative one for empty, apart from the
 * player's saved list; rows and slots take their marks from comparing the two. A tap opens a
 * detail panel, which hands its buttons back to the screen. Placing or removing a skill redraws
 * slots, rows and deck stats in that order. Saves and raises go through cloud calls whose answers
 * refresh the same views.
 */
#include "features/guild/guild_skill_popup.h"

#include "core/record_copy.h"
#include "data/master/master_guild_skill.h"
#include "data/master/master_table.h"
#include "data/player/battle_setting.h"
#include "data/player/guild_info.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/guild/guild_skill_rows.h"
#include "platform/device/preferences.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/screen.h"
#include "ui/widgets/decks/battle_setting_selector.h"

using ClientUtil::GetLocalStr;

namespace {

constexpr float kEffectSeconds = 3;

// The flag alone picks the shade. UpdateUI passes whether the level can still be raised, not
// whether the balance covers it; LearnSkill and EnchantSkill check that on the tap.
std::string Priced(int price, bool affordable) {
  return Format("[{0}]{1}[-]", affordable ? "FFFFFF" : "999999", price);
}

}  // namespace

Handle<GuildSkillPopup> GuildSkillContext::Screen() const { return GetInParents<GuildSkillPopup>(); }

void GuildSkillContext::Open(const Handle<UIListItemGuildSkillInven>& row,
                             const Handle<UIListItemUsingGuildSkill>& slot) {
  skillView = row;
  usingSkillView = slot;
  const Handle<GuildSkillPopup> screen = Screen();
  panel->SetAlpha(0);
  panel->SetActive(true);
  if (const Handle<AlphaTweener> fade = panel->Get<AlphaTweener>()) fade->Replay();
  PopupController::Open(screen);
  skillName->SetText(row->skillName->GetText());
  ClientUtil::SetTexture(skillIcon, "SkillIcon", row->GetData()->Icon);
  // The edited list decides, not the saved one, so a skill placed a moment ago already offers its
  // removal.
  const bool placed = screen->editGuildSkills.Contains(row->GetData()->ID);
  if (useBtn) useBtn->SetActive(!placed);
  if (removeBtn) removeBtn->SetActive(placed);
  if (usingMark) usingMark->SetActive(row->isUsing);
  if (tempUsingMark) tempUsingMark->SetActive(row->isTempUsing);
  if (removingMark) removingMark->SetActive(row->isRemoving);
  UpdateUI();
}

void GuildSkillContext::Close() {
  PopupController::Close();
  panel->SetAlpha(0);
  panel->SetActive(false);
  CancelCalls("ClearEffect");
}

// The timer is cancelled first and its work done at once, so no late call comes for the flare.
void GuildSkillContext::OnDisable() {
  CancelCalls("ClearEffect");
  ClearEffect();
  PopupController::OnDisable();
}

// Serves both panels: the widgets wired in the scene pick the part that runs. Both levels are read
// afresh from the player's state, so it can follow any change to them.
void GuildSkillContext::UpdateUI() {
  const Handle<GuildSkillPopup> screen = Screen();
  if (!skillView || !screen || !screen->user) return;
  const Ref<MasterGuildSkill>& skill = skillView->GetData();
  const Ref<UserInfo>& user = screen->user;
  const int guild = GuildSkillLevels::OfGuild(user->GuildInfo, skill->ID);
  const int member = GuildSkillLevels::OfMember(*user, skill->ID);
  if (enchantBtn) {
    // The guild's level caps the member's. With member 3, guild 5 and maximum 10 the button works
    // and the label reads 3/5. With member 5 and guild 5 it stays visible but disabled; at 10 the
    // maximum mark replaces it.
    const bool enabled = member < guild;
    enchantBtn->SetInteractable(enabled);
    enchantBtn->SetActive(member < skill->MaxLevel);
    if (maxSkillLevel) maxSkillLevel->SetActive(member >= skill->MaxLevel);
    if (enchantPrice) enchantPrice->SetText(Priced(skill->GetUserPrice(member), enabled));
    skillLevel->SetText(guild < 1 && member < 1 ? "" : GetLocalStr("CODE_LV", false, Format("{0}/{1}", member, guild)));
    skillLevel->SetColor(skillView->level->color);
    // The text is that of the lower level. Member 5 under guild 3 gets the text of level 3 in red
    // with the limit line; under guild 0 the shade is grey.
    std::string color = "CCDDFF";
    if (guild < member) color = guild > 0 ? "FF0000" : "999999";
    std::string text = "[" + color + "]" + skill->GetDesc(std::min(member, guild)) + "[-]";
    if (guild < member) text += "\n" + GetLocalStr("LABEL_GUILD_LIMIT_LEVEL");
    skillDesc->SetText(text);
  }
  if (learnBtn) {
    learnBtn->SetInteractable(guild < skill->MaxLevel);
    learnBtn->SetActive(guild < skill->MaxLevel);
    if (maxSkillLevel) maxSkillLevel->SetActive(guild >= skill->MaxLevel);
    if (learnPrice) learnPrice->SetText(Priced(skill->GetGuildPrice(guild), guild < skill->MaxLevel));
    skillLevel->SetText(GetLocalStr("CODE_LV", false, Format("{0}/{1}", guild, skill->MaxLevel)));
    skillDesc->SetText("[CCDDFF]" + skill->GetDesc(guild < 2 ? 1 : guild) + "[-]");
  }
  // The member's own level is enough here; a drag from the row also needs a guild level above
  // zero.
  if (useBtn) useBtn->SetInteractable(member > 0);
}

void GuildSkillContext::OnCreate() {
  PopupController::OnCreate();
  oriDescColor = skillDesc->GetColor();
}

void GuildSkillContext::LevelUp() {
  // The old timer must go, or it would cut the new flare short: after a second raise one second
  // later, the flare would last two seconds instead of three.
  CancelCalls("ClearEffect");
  // A flare still burning from the raise before goes: the clean-up to come takes only the newest.
  ClearEffect();
  if (levelUpEffect) {
    eff_ = Instantiate(levelUpEffect, skillIcon->GetNode());
    eff_->SetLocalPosition(Vec3::From(skillIcon->LocalRect().Center()));  // on the icon's middle
    eff_->SetActive(true);
  }
  After(kEffectSeconds, &GuildSkillContext::ClearEffect).Named("ClearEffect");
  UpdateUI();
}

void GuildSkillContext::ClearEffect() {
  if (eff_) Destroy(eff_);
  eff_ = {};
}

void GuildSkillContext::OnLearn() { Screen()->LearnSkill(skillView, this); }

void GuildSkillContext::OnEnchant() { Screen()->EnchantSkill(skillView, this); }

void GuildSkillContext::OnUse() {
  // No slot is named, so AddSkill takes the first free one, or puts up the arrows and leaves the
  // choice to a tap.
  Screen()->AddSkill({}, skillView);
  Close();
}

void GuildSkillContext::OnRemove() {
  Screen()->RemoveSkill(usingSkillView);
  Close();
}

void GuildSkillPopup::Init(const Ref<UserInfo>& player) {
  user = player;
  battleSettingIndex = Preferences::GetInt(BattleSettingSelector::kCachedIndexKey, 0);
  if (!user->BattleSetting.HasIndex(battleSettingIndex)) battleSettingIndex = 0;
  battleSettingSelector->Apply(user, this, battleSettingIndex);
  invenList->Apply(GuildSkillGroup::All(), user, this);
  // Rows exist once the list is filled, so their link to the screen comes after Apply; without it
  // their taps go nowhere.
  for (const Handle<UIGuildSkillGroup>& group : invenList->GetAllItems<UIGuildSkillGroup>()) {
    for (const Handle<UIListItemGuildSkillInven>& row : group->Rows()) row->father = this;
  }
  ShowDeck(battleSettingIndex);
  NormalMode();
}

// Replaces the edited list with the saved one, so edits worth keeping must be sent before the
// call. The title counts from one.
void GuildSkillPopup::ShowDeck(int index) {
  battleSettingIndex = index;
  curUsingTitle->SetText(GetLocalStr("DESC_CUR_GUILD_SKILL", false, index + 1));
  editGuildSkills = Saved();
  RefillSlots();
  OnEditingChanged();
}

List<int> GuildSkillPopup::Saved() const { return user->GetGuildSkills(battleSettingIndex); }

// Position counts too: [7, -1] against [-1, 7] is an edit. Moving the skill back makes the lists
// equal and no save is sent.
bool GuildSkillPopup::Edited() const { return Saved() != editGuildSkills; }

List<Handle<UIListItemGuildSkillInven>> GuildSkillPopup::SkillRows() const {
  List<Handle<UIListItemGuildSkillInven>> rows;
  for (const Handle<UIGuildSkillGroup>& group : invenList->GetAllItems<UIGuildSkillGroup>())
    rows.AddRange(group->Rows());
  return rows;
}

List<Handle<UIListItemUsingGuildSkill>> GuildSkillPopup::Slots() const {
  return usingList->GetAllItems<UIListItemUsingGuildSkill>();
}

// Draws the edited list, so that must be changed first. Slots are applied a second time because a
// new one has no father during the first pass, and its marks need one.
void GuildSkillPopup::RefillSlots() {
  usingList->Apply(editGuildSkills, user, this);
  for (const Handle<UIListItemUsingGuildSkill>& slot : Slots()) {
    slot->father = this;
    slot->Apply(slot->GetData());  // now with its father's marks
  }
}

void GuildSkillPopup::HideEquipArrows() {
  for (const Handle<UIListItemUsingGuildSkill>& slot : Slots()) slot->HideEquipArrow();
}

void GuildSkillPopup::Close() {
  if (!sceneClosed && user && Edited()) OnSave();
  GuildSubMenu::Close();
}

void GuildSkillPopup::ReqClose() { managing ? NormalMode() : Close(); }

void GuildSkillPopup::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  if (msg == EPopupMsg::BattleSettingSelected && !param.Empty()) {
    // Saving comes first: OnSave reads the deck index and the edited list, and ShowDeck replaces
    // both.
    if (Edited()) OnSave();
    ShowDeck(param[0].As<int>());
  } else if (msg == EPopupMsg::UserInfoUpdated && battleSettingSelector) {
    battleSettingSelector->UpdateComfortLevel();
  }
  GuildSubMenu::OnMessage(sender, msg, param);
}

void GuildSkillPopup::NormalMode() {
  managing = false;
  skillManagePanel->SetActive(false);
  skillManageBtn->SetActive(true);
  battleSettingSelector->SetInteractable(true);
  for (const Handle<UIListItemGuildSkillInven>& row : SkillRows()) row->NormalMode();
}

// A second call returns to the normal mode. Waiting arrows are withdrawn, because a tap on their
// slot would still place the skill.
void GuildSkillPopup::UseSkillPointMode() {
  if (managing) return NormalMode();
  managing = true;
  skillManagePanel->SetActive(true);
  skillManageBtn->SetActive(false);
  battleSettingSelector->SetInteractable(false);
  for (const Handle<UIListItemGuildSkillInven>& row : SkillRows()) row->PointUseMode();
  HideEquipArrows();
}

void GuildSkillPopup::OnClickSkill(const Handle<UIListItemGuildSkillInven>& row) {
  if (managing) return manageContextPopup->Open(row, {});
  const Handle<UIListItemUsingGuildSkill> slot = Slots().Find(
      [&](const Handle<UIListItemUsingGuildSkill>& kept) { return kept->GetData() == row->GetData()->ID; });
  usingContextPopup->Open(row, slot);
  HideEquipArrows();
}

// While arrows are up, the tap settles a waiting AddSkill and the skill replaces the one in this
// slot. Otherwise the slot opens its own skill's details.
void GuildSkillPopup::OnClickSlot(const Handle<UIListItemUsingGuildSkill>& slot) {
  if (const Handle<UIListItemGuildSkillInven> waiting = slot->equipArrowTarget) {
    AddSkill(slot, waiting);
    return HideEquipArrows();
  }
  const Handle<UIListItemGuildSkillInven> row = SkillRows().Find(
      [&](const Handle<UIListItemGuildSkillInven>& kept) { return kept->GetData()->ID == slot->GetData(); });
  if (row) usingContextPopup->Open(row, slot);
}

void GuildSkillPopup::OnPress(const Handle<UIListItemGuildSkillInven>&) {
  if (!managing) HideEquipArrows();
}

// Without a slot the skill takes the first free one; with none free, every slot offers itself for a tap.
void GuildSkillPopup::AddSkill(const Handle<UIListItemUsingGuildSkill>& slot,
                               const Handle<UIListItemGuildSkillInven>& row) {
  Handle<UIListItemUsingGuildSkill> target = slot;
  if (!target) {
    target = Slots().Find([](const Handle<UIListItemUsingGuildSkill>& kept) { return kept->GetData() < 0; });
    if (!target) {
      for (const Handle<UIListItemUsingGuildSkill>& each : Slots()) each->ShowEquipArrow(row);
      return;
    }
  }
  const int id = row->GetData()->ID;
  const int position = target->GetIndex();
  // The skill leaves its old place before it is written to the new one, so it holds one slot. With
  // [7, -1, 9], putting 9 in slot 1 gives [7, 9, -1], and in slot 0 [9, -1, -1]. In the reverse
  // order the loop would wipe the new entry.
  for (int slot = 0; slot < editGuildSkills.Count(); ++slot) {
    if (editGuildSkills[slot] == id) editGuildSkills[slot] = -1;
  }
  editGuildSkills[position] = id;
  RefillSlots();
  OnEditingChanged();
  PreviewGuildSkillStat();
  row->RollbackDragObjectTarget();
}

void GuildSkillPopup::RemoveSkill(const Handle<UIListItemUsingGuildSkill>& slot) {
  if (!slot) return;
  const int id = slot->GetData();
  for (int slot = 0; slot < editGuildSkills.Count(); ++slot) {
    if (editGuildSkills[slot] == id) editGuildSkills[slot] = -1;
  }
  RefillSlots();
  OnEditingChanged();
  PreviewGuildSkillStat();
}

void GuildSkillPopup::OnReset() {
  editGuildSkills = Saved();
  RefillSlots();
  OnEditingChanged();
  PreviewGuildSkillStat();
}

// Makes the rows compare the saved and edited lists again. It does not refill the slots; callers
// run RefillSlots before it.
void GuildSkillPopup::OnEditingChanged() {
  for (const Handle<UIGuildSkillGroup>& group : invenList->GetAllItems<UIGuildSkillGroup>()) {
    group->Apply(user->GuildInfo, user, battleSettingIndex, editGuildSkills);
  }
  usingList->RePositionGrid();
  HideEquipArrows();
}

// The deck's stats as they will be with the edited slots, on a copy.
void GuildSkillPopup::PreviewGuildSkillStat() {
  const Ref<BattleSetting> preview = Util::DeepCopy(user->BattleSetting[battleSettingIndex]);
  preview->GuildSkills = editGuildSkills;
  battleSettingSelector->UpdateDeckStat(preview, battleSettingIndex);
}

// Refreshes the decks whose saved slots hold the raised skill. The shown deck goes through the
// preview so that its unsaved edits still count; the others are drawn as saved.
void GuildSkillPopup::GuildSkillLevelUpdated(int skillID) {
  for (int deck = 0; deck < user->BattleSetting.Count(); ++deck) {
    if (!user->BattleSetting[deck]->GuildSkills.Contains(skillID)) continue;
    if (deck == battleSettingIndex) {
      PreviewGuildSkillStat();
    } else {
      battleSettingSelector->UpdateDeckStat(user->BattleSetting[deck], deck);
    }
  }
}

void GuildSkillPopup::OnSave() {
  const List<int> slots = editGuildSkills;
  user->CallCloudFunction("SaveGuildSkill", {{"BattleSettingIndex", battleSettingIndex}, {"GuildSkills", Value(slots)}},
                          Bind([this](const CloudResult& result) {
                            // A failure shows the error and resets nothing. Close itself can start
                            // a save, so the answer may find the scene closed; the father is still
                            // told, and just the redraw is skipped.
                            if (result.failed) return Toast(result.error);
                            SendToFather(EPopupMsg::NewUserInfoReceived);
                            if (!sceneClosed) OnReset();
                            SendToFather(EPopupMsg::AppliedGuildSkillChanged);
                          }));
}

// Without a guild, below the needed guild level or at the maximum, the call ends silently; a
// shortage of money gets a message. The price goes by the current level: at level 3 the guild's
// money must cover GetGuildPrice(3).
void GuildSkillPopup::LearnSkill(const Handle<UIListItemGuildSkillInven>& row,
                                 const Handle<GuildSkillContext>& context) {
  const Ref<MasterGuildSkill> skill = row->GetData();
  const Ref<GuildInfo>& guild = user->GuildInfo;
  if (!guild || guild->Level < skill->ReqGuildLv) return;
  const int level = guild->GetSkillLevel(skill->ID);
  if (level >= skill->MaxLevel) return;
  if (guild->Money < skill->GetGuildPrice(level)) return Toast(GetLocalStr("SHORTAGE_GUILDMONEY"));
  SendToFather(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction("LearnGuildSkill", {{"SkillID", skill->ID}},
                          Bind([this, context, id = skill->ID](const CloudResult& result) {
                            // The wait box goes before the checks below, or their early returns
                            // would leave it up.
                            SendToFather(EPopupMsg::WaitBoxOff);
                            if (result.failed) return Toast(RefusalText(result));
                            if (sceneClosed) return;
                            // Rows keep a copy of the guild's level from their last Apply, so they
                            // need another to show the new one.
                            for (const Handle<UIGuildSkillGroup>& group : invenList->GetAllItems<UIGuildSkillGroup>()) {
                              group->Apply(user->GuildInfo, user, battleSettingIndex, editGuildSkills);
                            }
                            if (context) context->LevelUp();
                            SendToFather(EPopupMsg::GuildInfoUpdated);
                            SendToFather(EPopupMsg::GuildSkillUpdated);
                            RefillSlots();
                            SendToFather(EPopupMsg::AppliedGuildSkillChanged);
                            GuildSkillLevelUpdated(id);
                          }));
}

// Raises the member's own level up to the guild's: at member 4 and guild 4 nothing is sent. The
// member's guild points pay, not the guild's money.
void GuildSkillPopup::EnchantSkill(const Handle<UIListItemGuildSkillInven>& row,
                                   const Handle<GuildSkillContext>& context) {
  const Ref<MasterGuildSkill> skill = row->GetData();
  const Ref<GuildInfo>& guild = user->GuildInfo;
  if (!guild || guild->Level < skill->ReqGuildLv) return;
  const int level = user->GetGuildSkillLevel(skill->ID);
  if (level >= guild->GetSkillLevel(skill->ID)) return;
  if (user->GuildPoint < skill->GetUserPrice(level)) return Toast(GetLocalStr("SHORTAGE_GUILDPOINT"));
  SendToFather(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction("EnchantGuildSkill", {{"SkillId", skill->ID}},
                          Bind([this, row, context, id = skill->ID](const CloudResult& result) {
                            SendToFather(EPopupMsg::WaitBoxOff);
                            if (result.failed) return Toast(result.error);
                            if (sceneClosed) return;
                            if (context) context->LevelUp();
                            SendToFather(EPopupMsg::NewUserInfoReceived);
                            // One row is enough: the member's level is what was raised, and
                            // NormalMode reads it afresh from the player's state.
                            if (row) row->NormalMode();
                            RefillSlots();
                            SendToFather(EPopupMsg::AppliedGuildSkillChanged);
                            GuildSkillLevelUpdated(id);
                          }));
}
