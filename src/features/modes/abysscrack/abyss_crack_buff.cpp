/*
 * Shows which target cards of the abyss season strengthen the chosen deck, and by how much. The
 * panel's Apply finds the season, builds a row for its target cards and ends with
 * UpdateBattleSettingIdx, which passes the deck to the rows and writes the total. Later deck
 * changes need that last call alone. Without a season both calls return early, and the panel keeps
 * what it showed.
 */
#include "features/modes/abysscrack/abyss_crack_menu.h"

#include "battle/model/card_info.h"
#include "data/master/master_abyss_crack.h"
#include "data/master/master_skill.h"
#include "data/master/record_helpers.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "ui/framework/load_scene.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/widgets/cards/card_viewer_simple.h"

namespace {

constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1};
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kBlack{0, 0, 0, 1};

}  // namespace

// ---- The target card row ----

void UIListItem_AbyssCrackBuffCard::Apply(const int& masterCardID) {
  UIListItem::Apply(masterCardID);
  mac = AbyssSeasonOf(_userInfo);
}

void UIListItem_AbyssCrackBuffCard::UpdateBattleSetting(const Ref<BattleSetting>& setting) {
  if (!mac || !_userInfo) return;
  Ref<CardInfo> card =
      _userInfo->allCards.Find([&](const Ref<CardInfo>& owned) { return owned->MasterCardID == data; });
  const bool owned = card != nullptr;
  // The viewer needs a card to draw, so one that the player lacks is replaced by a mock with the
  // same master id, shown in black.
  if (!card) card = CardInfo::CreateMockCardInfo(-1, data, -1, -1, false, false, 0, -1, true);
  // The mock must not count as used, hence the test for owned before its ID is looked up in the
  // deck.
  const bool used = owned && setting && setting->CardList.Contains(card->ID);
  const double buff = used ? mac->GetBuffValue(card) : 0;
  cardViewer->Apply(card, setting ? setting->CardList : List<int>());
  cardViewer->SetColor(!owned ? kBlack : used ? kWhite : kGrey);
  if (!owned) {
    buffValue->SetText(ClientUtil::GetLocalStr("LABEL_NOT_HAVE"));
  } else if (buff != 0) {
    buffValue->SetText(Format("{0:0%}", buff));
  } else {
    buffValue->SetText(ClientUtil::GetLocalStr("NOT_USE_IN_BS"));
  }
  buffValue->SetColor(used ? kGreen : owned ? kWhite : kGrey);
  SetTooltip(card, used);
}

void UIListItem_AbyssCrackBuffCard::SetTooltip(const Ref<CardInfo>& card, bool used) {
  // Puts the line that applies now in colour: the first line for a card not in use, otherwise the
  // line of its step.
  const auto mark = [](const std::string& text, bool on) { return on ? "[98f306]" + text + "[-]" : text; };
  std::string text = mark(ClientUtil::GetLocalStr("LABEL_ABYSSCRACK_BUFF_DESC_NOTUSE"), !used) + "\n";
  // Index into BuffByEvolveRatio. Grade 2 without IsTr gives 2, the line numbered 3. With IsTr,
  // Grade 5 and TrGrade 0 give 6, the first of the TR lines, which count from 1 again.
  const int step = card->Grade + (card->IsTr ? card->TrGrade + 1 : 0);
  for (int i = 0; i < mac->BuffByEvolveRatio.Count(); ++i) {
    const std::string key = i < 6 ? "LABEL_ABYSSCRACK_BUFF_DESC_USE" : "LABEL_ABYSSCRACK_BUFF_DESC_USE_TR";
    text += mark(FormatLocal(key, mac->BuffByEvolveRatio[i], i < 6 ? i + 1 : i - 5), used && i == step);
    if (i + 1 < mac->BuffByEvolveRatio.Count()) text += "\n";
  }
  if (mac->BuffByPlusRatio > 0) {
    // With a ratio of 0.01, a used card at Plus 5 shows 0.05 as its share; an unused one shows 0.
    const double plus = used ? mac->BuffByPlusRatio * card->Plus : 0;
    text += "\n" + mark(FormatLocal("LABEL_ABYSSCRACK_BUFF_DESC_PLUS", mac->BuffByPlusRatio, plus), used);
  }
  if (tooltip) tooltip->SetDesc(text);
}

// ---- The buff panel ----

void AbyssCrackBuffViewer::Apply(const Ref<UserInfo>& player, int battleSettingIdx,
                                 const Handle<ScenePopupController>& screen) {
  user = player;
  father = screen;
  mac = AbyssSeasonOf(player);
  if (!mac) return;
  buffCardList->Apply(mac->TargetCards, user, screen);
  if (tooltip) tooltip->SetDesc(FormatLocal("LABEL_ABYSSCRACK_BUFF_RULE", mac->MaxBuffRatio));
  cardList = AbyssPreviewCards(*mac);
  // Comes last, because it walks the rows that buffCardList has just made.
  UpdateBattleSettingIdx(battleSettingIdx);
}

void AbyssCrackBuffViewer::UpdateBattleSettingIdx(int idx) {
  // An index that names no deck changes nothing, so curBSIdx keeps the last valid choice for
  // ShowCards.
  if (!mac || !user->BattleSetting.HasIndex(idx)) return;
  curBSIdx = idx;
  for (const auto& row : buffCardList->GetAllItems<UIListItem_AbyssCrackBuffCard>()) {
    row->UpdateBattleSetting(user->BattleSetting[idx]);
  }
  std::string total = FormatLocal("FORM_ABYSSCRACK_BUFF", mac->GetTotalBuffValue(user, idx));
  // The season's extra skill is optional and is described at its highest level on a second line.
  if (const Ref<MasterSkill> skill = mac->GetAdditionalSkill()) {
    total += "\n" + FormatLocal("FORM_ABYSSCRACK_BUFF_2", skill->GetDesc(skill->MaxLv, "", 1, 0));
  }
  totalBuffRatio->SetText(total);
}

void AbyssCrackBuffViewer::ShowCards() {
  // The callback works on these local copies and not on the panel's fields, so it does not depend
  // on the panel when the scene is loaded.
  const Ref<UserInfo> player = user;
  const List<Ref<CardInfo>> cards = cardList;
  const Handle<Node> anchor = cardPopPos ? cardPopPos : GetNode();
  // The cards show the transcendence skills that the deck on the ready screen has chosen.
  const auto slots = std::make_shared<Dict>(
      user->BattleSetting.HasIndex(curBSIdx) ? user->BattleSetting[curBSIdx]->CardTrSkillIdxList : Dict());
  ClientUtil::LoadScene<CardMenu>(
      "CardMenu",
      [player, cards, anchor, slots](Handle<CardMenu> menu) { menu->Open(player, cards, anchor, slots, {}, 0.01f); },
      father);
}
