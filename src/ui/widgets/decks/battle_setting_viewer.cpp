/*
 * Shows one deck in full: name, runes, guild skills, cards, equipment, totals and skin. The
 * viewer's Apply overloads store what to show and end in UpdateUI, which takes levels and totals
 * from the battle seed if there is one and from the user otherwise. The big selector puts a
 * carousel above such a viewer: it listens to the carousel, and each BattleSettingSelected message
 * applies the viewer again with the new index. Renaming goes through a cloud call, and the deck
 * changes only when that succeeds.
 */
#include "ui/widgets/decks/battle_setting_viewer.h"

#include "battle/model/battle_seed.h"
#include "data/master/master_records.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "platform/scene/tweener.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/skins/ui_skin.h"
#include "ui/widgets/cards/card_back.h"
#include "ui/widgets/cards/card_viewer_simple.h"
#include "ui/widgets/decks/battle_setting_selector.h"
#include "ui/widgets/decks/ui_list_item_deck.h"
#include "ui/widgets/decks/user_stat_viewer.h"
#include "ui/widgets/equipment/user_equip_viewer.h"
#include "ui/widgets/optional_widgets.h"
#include "ui/widgets/runes/rune_board.h"

using ClientUtil::GetLocalStr;

void UIListItemGuildSkillSimple::Apply(const int& skillID) {
  UIListItem::Apply(skillID);
  const Ref<MasterGuildSkill> skill = FindByID(MasterTable::Instance().MasterGuildSkill, skillID);
  // A free slot finds no skill and shows its place instead: idx 2 gives "3".
  if (index) index->SetText(skill ? "" : ToText(idx + 1));
  if (skillObj) skillObj->SetActive(skill != nullptr);
  // Until a level is known there is nothing to tell; a reused row must not keep another skill's words either.
  if (tooltip) tooltip->SetEnabled(false);
  if (!skill) return;
  ClientUtil::SetTexture(icon, "SkillIcon", skill->Icon);
  if (skillName) skillName->SetText(skill->GetName());
  if (_userInfo) UpdateUserInfo(_userInfo);
}

// Learnt 5 with a guild level of 3 shows 3 in red. Without a guild the allowed level is 0, so the
// same player gets a red 0 beside a grey icon.
void UIListItemGuildSkillSimple::UpdateUserInfo(const Ref<UserInfo>& user) {
  if (!Skill() || !user) return;
  const int learnt = user->GetGuildSkillLevel(data);
  const int allowed = user->HasGuild() ? user->GuildInfo->GetSkillLevel(data) : 0;
  ShowLevel(std::min(learnt, allowed), allowed < learnt);
}

void UIListItemGuildSkillSimple::UpdateUserInfoByBattleSeed(const Ref<BattleSeed>& seed) {
  if (!Skill() || !seed->userInfo) return;
  // The seed's level is shown as it stands, with no guild limit and so never in red.
  ShowLevel(seed->userInfo->GetGuildSkillLevel(data), false);
}

Ref<MasterGuildSkill> UIListItemGuildSkillSimple::Skill() const {
  return FindByID(MasterTable::Instance().MasterGuildSkill, data);
}

void UIListItemGuildSkillSimple::SetColor(const Color& color) {
  icon->SetColor(color);
  level->SetColor(color);
  if (skillName) skillName->SetColor(color);
}

void UIListItemGuildSkillSimple::ShowLevel(int skillLevel, bool aboveTheGuild) {
  level->SetText(GetLocalStr("CODE_LV", false, skillLevel));
  SetColor(skillLevel > 0 ? Color{1, 1, 1, 1} : Color{0.5f, 0.5f, 0.5f, 1});
  // Has to follow SetColor, which would paint over the red.
  if (aboveTheGuild) level->SetColor(Color::Rgb(0xFF0000));
  ApplyTooltip(skillLevel);
}

void UIListItemGuildSkillSimple::ApplyTooltip(int skillLevel) {
  if (!tooltip) return;
  // Must not be null here. Both update methods check Skill() before they come this way through
  // ShowLevel.
  const Ref<MasterGuildSkill> skill = Skill();
  tooltip->SetEnabled(true);
  tooltip->SetDesc(skillLevel > 0 ? skill->GetName() + "\n" + GetLocalStr("CODE_LEVEL") + " : " + ToText(skillLevel) +
                                        "\n[CCDDFF]" + skill->GetDesc(skillLevel)
                                  : "[999999]" + skill->GetName() + "\n" + skill->GetDesc(0));
}

void DeckCardPress::OnPress(bool down) {
  const Handle<BattleSettingViewer> viewer = GetInParents<BattleSettingViewer>();
  down ? viewer->OnCardPressed(Get<UIListItemCardViewer>()) : viewer->OnCardReleased();
}

void BattleSettingCardListViewer::Apply(const Ref<UserInfo>& user, const Ref<BattleSetting>& deck, bool useTeamBonus) {
  List<Ref<CardInfo>> cards;
  for (int slot = 0; slot < deck->CardList.Count(); ++slot) {
    const int id = deck->CardList[slot];
    const Ref<CardInfo> card = user->GetCardInfo(id);
    // Slots whose id gives no card of this user are left out of the lists.
    if (!card) continue;
    // The card object comes from the user and not from the deck, so what an earlier deck set on it
    // is cleared before this deck's values go in.
    card->Clear();
    // The index counts skipped slots too: if the first slot has no card, the card in the second
    // still gets 1.
    card->SetTempCardIndex(deck->CardList.IndexOf(id));
    card->UpdateBasicInfo(deck->GetCardTrSkillIdx(id));
    if (useTeamBonus) card->CalcTeamBonus(user);
    cards.Add(card);
  }
  for (const auto& [list, category] :
       {std::pair{swordList, JobCategory::Sword}, {magicList, JobCategory::Magic}, {faithList, JobCategory::Faith}}) {
    list->Apply(cards.Where([&](const Ref<CardInfo>& card) { return card->GetClass() == category; }));
    // Rows exist only after the list has been applied, so the starting cards are marked last.
    for (const auto& row : list->GetAllItems<UIListItemCardViewer>()) row->ApplyStartingCards(deck->CardList);
  }
}

// A tooltip takes the scale of its button, but should read the same all over the panel.
void BattleSettingViewer::OnCreate() {
  for (const Handle<TooltipBtn>& button : GetAllInChildren<TooltipBtn>(Search::WithInactive)) {
    // With the panel at scale 1.5 and a button at 1, a font size of 15 becomes 22.5 and is rounded
    // to the even 22. The sizes are multiplied in place, so a second run would scale them again.
    const float ratio = GetNode()->WorldScale().x / button->GetNode()->WorldScale().x;
    button->fontSize = ToInt32(RoundHalfEven(ratio * static_cast<float>(button->fontSize)));
    button->descWidth = ToInt32(RoundHalfEven(ratio * static_cast<float>(button->descWidth)));
  }
}

void BattleSettingViewer::Apply(const Ref<UserInfo>& owner, int index, const std::string& overrideName, bool teamBonus,
                                bool allGuildSkills, const std::optional<List<int>>& artifacts) {
  user = owner;
  battleSettingIndex = index;
  useTeamBonus = teamBonus;
  useAllGuildSkills = allGuildSkills;
  guildBattleArtifacts = artifacts;
  // The enlarged card may belong to the deck shown before.
  ShowIfBound(focusItem, false);
  selectedGuildSkillRoot->SetActive(!useAllGuildSkills);
  ShowIfBound(allGuildSkillRoot, useAllGuildSkills);
  // The flags, the artifacts and the two skill roots have changed by now even for a negative
  // index, but nothing is redrawn from them.
  if (index < 0) return;
  bs = user->BattleSetting[index];
  UpdateUI(overrideName);
  HideAllGuildSkills();
}

// Takes the deck itself, which need not be in the user's list. The team bonus, guild skill and
// artifact settings stay as the last call left them.
void BattleSettingViewer::Apply(const Ref<BattleSetting>& battleSetting, const Ref<UserInfo>& userInfo, int index) {
  bs = battleSetting;
  user = userInfo;
  battleSettingIndex = index;
  UpdateUI({});
}

void BattleSettingViewer::Apply(const Ref<BattleSeed>& battleSeed) {
  seed = battleSeed;
  bs = seed->battleSetting;
  user = seed->userInfo;
  battleSettingIndex = -1;
  UpdateUI(GetLocalStr("Format_Deck_Name", false, user->GetNickname()));
}

void BattleSettingViewer::UpdateUI(const std::string& overrideName) {
  textName->SetText(overrideName.empty() ? bs->GetDeckName() : overrideName);
  settingNumber->SetText(ToText(battleSettingIndex + 1));
  runePanel->Apply(user, bs->RuneSetting);
  // Comes before the seed branch: it fills the rows with the user's levels, which the seed's
  // levels then replace.
  ShowGuildSkills();
  ShowCards();
  if (seed) {
    equipViewer->Apply(seed, {}, true);
    if (userStat) userStat->Apply(seed);
    const Handle<UIList> skills = useAllGuildSkills ? guildAllSkillList : guildSkillList;
    if (skills) {
      for (const auto& row : skills->GetAllItems<UIListItemGuildSkillSimple>()) row->UpdateUserInfoByBattleSeed(seed);
    }
  } else {
    equipViewer->Apply(user, bs, user->GetEquips(bs->EquippedItems), {}, true, useTeamBonus, useAllGuildSkills);
    if (userStat) userStat->Apply(bs, user, guildBattleArtifacts, true);
  }
  ShowLooks();
}

// Fills just the list in use. The list of all skills leaves out those not enabled in the master
// table.
void BattleSettingViewer::ShowGuildSkills() {
  if (!useAllGuildSkills && guildSkillList) guildSkillList->Apply(bs->GuildSkills, user);
  if (!useAllGuildSkills || !guildAllSkillList) return;
  const auto enabled = MasterTable::Instance().MasterGuildSkill.Where([](const auto& skill) { return skill->Enabled; });
  guildAllSkillList->Apply(enabled.Select([](const auto& skill) { return skill->ID; }), user);
}

void BattleSettingViewer::ShowCards() {
  cardListViewer->Apply(user, bs, useTeamBonus);
  // An id of 0 or less means no myth card. The view is also hidden when the user has no card for
  // the id.
  const Ref<CardInfo> myth = bs->MythCard > 0 ? user->GetCardInfo(bs->MythCard) : nullptr;
  mythCard->SetActive(myth != nullptr);
  if (!myth) return;
  myth->Clear();
  myth->UpdateBasicInfo();
  mythCard->Apply(myth);
}

void BattleSettingViewer::ShowLooks() {
  ApplyDeckSkin(*this, *bs);
  const int skinID = bs->UISkinID == kStandardSkinID ? GetDefaultSkinID() : bs->UISkinID;
  // Cleared first, so that the last deck's skin does not remain when no skin is found for this
  // one.
  skinImage->SetTexture(nullptr);
  if (const auto skin = FindByID(MasterTable::Instance().UISkin, skinID)) ClientUtil::LoadTexture(skin->Img, skinImage);
  if (const auto back = FindShownCardBack(bs->CardBackID)) ClientUtil::LoadTexture(back->Img, cardBackImage);
}

void BattleSettingViewer::OnCardPressed(const Handle<UIListItemCardViewer>& row) {
  const Vec3 place = row->GetNode()->WorldPosition();
  if (focusItem) {
    // Placed and filled while still hidden, so that the old card does not flash up.
    focusItem->GetNode()->SetWorldPosition(place);
    focusItem->Apply(row->data, bs->CardList);
    focusItem->SetActive(true);
  }
  if (father) father->Send(EPopupMsg::ShowCardInfoBox, {row->data, place, place.x >= 0});
}

// OnDisable calls this too, so a card held while the panel goes away leaves no info box behind. It
// may run with nothing pressed.
void BattleSettingViewer::OnCardReleased() {
  ShowIfBound(focusItem, false);
  if (father) father->Send(EPopupMsg::HideCardInfoBox);
}

void BattleSettingViewer::OnNameEdit() {
  // Starts from the stored name, not from GetDeckName, which supplies the text of the label.
  input->SetText(bs->CardDeckName, false);
  input->SetActive(true);
  input->SetFocused(true);
  ShowIfBound(nameFace, false);
}

// Only the keyboard's submit saves a name: leaving the field puts the shown name back.
void BattleSettingViewer::OnNameEditEnd() {
  // A further end, after the field has been put away, does nothing.
  if (!input->IsActive()) return;
  input->SetActive(false);
  ShowIfBound(nameFace, true);
}

void BattleSettingViewer::OnNameSubmit(const std::string& text) {
  // An unchanged name is not sent, nor is one that still waits for its answer: submitting "A"
  // twice in a row makes one call.
  if (text == bs->CardDeckName || (pendingName_ && *pendingName_ == text)) return;
  pendingName_ = text;
  user->CallCloudFunction("SaveCardDeckName", {{"CardDeckName", text}, {"BattleSettingIndex", battleSettingIndex}},
                          Bind(&BattleSettingViewer::OnNameSaved, bs, battleSettingIndex, text));
}

// By now the viewer may show another deck, or be gone.
void BattleSettingViewer::OnNameSaved(const Ref<BattleSetting>& deck, int index, const std::string& text,
                                      const CloudResult& result) {
  // Cleared on failure as well, or the same name could not be submitted again.
  pendingName_.reset();
  if (result.Succeeded()) deck->CardDeckName = text;
  if (textName && bs == deck) textName->SetText(deck->GetDeckName());
  if (!result.Succeeded()) {
    if (input) input->SetFocused(false);
    return AppServices::Get().Toast(RefusalText(result));
  }
  // Index first, then text: DeckCarousel::Relay reads them in this order.
  if (father) father->Send(EPopupMsg::DeckName, {index, text});
  if (input) input->SetFocused(false);
  if (father) father->Send(EPopupMsg::NewUserInfoReceived);
}

void BattleSettingViewer::ShowAllGuildSkills() {
  ShowIfBound(AllGuildSkillPop, true);
  if (showPopupTween) showPopupTween->Replay();
}

void BattleSettingViewer::HideAllGuildSkills() { ShowIfBound(AllGuildSkillPop, false); }

void BattleSettingBigSelector::Open(const Ref<UserInfo>& user, const Handle<ScenePopupController>& screen,
                                    std::function<void(int)> selected, CardInfo::StatReviseType reviseType,
                                    bool teamBonus, bool allGuildSkills) {
  father = screen;
  onSelect = std::move(selected);
  SetActive(true);
  // Passing itself as listener brings the carousel's messages to OnMessage below.
  selector->Apply(user, this, BattleSettingSelector::kCachedIndexKey, reviseType);
  ShowViewer(teamBonus, allGuildSkills, {}, 0);
}

void BattleSettingBigSelector::Open(const Ref<UserInfo>& user, const Handle<ScenePopupController>& screen,
                                    int selectedBattleSettingIndex, CardInfo::StatReviseType reviseType, bool teamBonus,
                                    bool allGuildSkills, const std::optional<List<int>>& guildBattleArtifacts) {
  father = screen;
  SetActive(true);
  selector->Apply(user, this, selectedBattleSettingIndex, reviseType);
  ShowViewer(teamBonus, allGuildSkills, guildBattleArtifacts, 40);
  for (const Handle<Node>& part : hideForSelectedDeck) part->SetActive(false);
}

void BattleSettingBigSelector::ShowViewer(bool teamBonus, bool allGuildSkills,
                                          const std::optional<List<int>>& artifacts, float drop) {
  // Kept from the first opening, so that the drop does not add up: from 100, a drop of 40 gives 60
  // each time, not 20 on the second.
  if (!oriViewerPosY) oriViewerPosY = viewer->GetNode()->LocalPosition().y;
  useTeamBonus = teamBonus;
  useAllGuildSkills = allGuildSkills;
  viewer->father = father;
  // Reads the user from the selector, which may hold a clone with revised stats. That is why the
  // selector is applied first.
  viewer->Apply(selector->user, selector->battleSettingIndex, {}, teamBonus, allGuildSkills, artifacts);
  viewer->GetNode()->SetLocalPosition({0, *oriViewerPosY - drop, 0});
}

void BattleSettingBigSelector::OnBattleSettingChanged(int index) {
  viewer->Apply(selector->user, index, {}, useTeamBonus, useAllGuildSkills);
}

void BattleSettingBigSelector::OnSelect() {
  if (onSelect) onSelect(selector->battleSettingIndex);
}

void BattleSettingBigSelector::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  // Ends here and is not passed on to father; other messages are.
  if (msg == EPopupMsg::BattleSettingSelected) return OnBattleSettingChanged(param[0].As<int>());
  if (father) father->OnMessage(sender, msg, param);
}

void BattleSettingBigSelector::StackingRequest(const Ref<IPopup>& popup, const Ref<RequestData>& req) {
  if (father) father->StackingRequest(popup, req);
}
