/*
 * Fills the rank widgets of player rows and ranking screens from a place number, a title ID or a
 * PvP tier. In PvPRankItem the Apply and UpdateRecord methods pass through ApplyTier for the
 * tier's look and then ShowRank for the number, in that order, because ApplyTier decides whether
 * the rank label is shown at all. The tier kept in `mprt` lets a later update tell whether the
 * look has to be redrawn.
 */
#include "ui/widgets/ranks/rank_widgets.h"

#include "core/colors.h"
#include "core/local_text.h"
#include "core/services/textures.h"
#include "data/master/master_achievement.h"
#include "data/master/master_pvp.h"
#include "data/master/master_table.h"
#include "data/player/rank_records.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/counters/count.h"

void RankNumber::Apply(int number) {
  rankNumber = number;
  if (rankFirst) rankFirst->SetActive(number == 1);
  if (rankSecond) rankSecond->SetActive(number == 2);
  if (rankThird) rankThird->SetActive(number == 3);
  if (rank) {
    // At 0 or below, the medals and the number are all hidden; the text is still written but not
    // seen.
    rank->SetActive(number > 3);
    rank->SetText(std::to_string(number));
  }
}

void ShowPlaceNumber(const Handle<Label>& rankNum, const List<Handle<Label>>& colorRankNum, int rank) {
  const bool podium = rank >= 1 && rank <= 3;
  if (rankNum) {
    rankNum->SetText(ToText(rank));
    // The plain number gives way only when a coloured label can stand in: rank 2 with coloured
    // labels hides it, rank 2 without them or rank 4 shows it.
    rankNum->SetActive(!podium || colorRankNum.Empty());
  }
  for (int place = 0; place < colorRankNum.Count(); ++place) {
    colorRankNum[place]->SetActive(podium && place == rank - 1);
    if (podium && place == rank - 1) colorRankNum[place]->SetText(ToText(rank));
  }
}

Ref<MasterUserTitle> ShowUserTitle(const Handle<Label>& label, int titleID) {
  const Ref<MasterUserTitle> title = FindByID(MasterTable::Instance().MasterUserTitle, titleID);
  if (label) {
    label->SetColor({1, 1, 1, 1});
    label->SetText(title && title->Enabled ? title->GetNameWithTierColor() : "");
  }
  return title;
}

void ShowTitleBadge(const Handle<Sprite>& plate, const Ref<MasterUserTitle>& title, const std::string& ownSprite,
                    Color ownColor) {
  if (!plate) return;
  const bool badge = title && !title->TitleIcon.empty();
  plate->SetSprite(badge ? title->TitleIcon : ownSprite);
  plate->SetColor(badge ? Color{1, 1, 1, 1} : ownColor);
}

void PvPRankItem::ApplyTier(const Ref<MasterPvPRankTier>& tier) {
  // Stored before the null check: a missing tier leaves the widgets as they were but clears
  // `mprt`, so the next UpdateRecord applies its tier afresh.
  mprt = tier;
  if (!tier) return;
  const Color sub = tier->GetSubTierColor();
  const Color bottom = tier->GetRankColorBottom();
  if (mainTitle) {
    mainTitle->SetText(tier->GetName());
    mainTitle->color = sub;
  }
  if (mainIcon) mainIcon->SetSprite(tier->SmallImg);
  if (mainIconBig) ClientUtil::SetTexture(mainIconBig, "RankIcon", tier->Img);
  // A SubTier of -1 means the tier has no grades. Such a tier shows the champion label if it
  // starts at rank 1, else the rank label.
  const bool graded = tier->SubTier != -1;
  if (championLabel) championLabel->SetActive(!graded && tier->MinRank == 1);
  if (subIcon) {
    subIcon->SetActive(graded);
    if (graded) {
      subIcon->SetSprite("pvp_grade_c_0" + std::to_string(tier->SubTier));
      subIcon->color = sub;
    }
  }
  if (rankLabel) {
    rankLabel->SetActive(!graded && tier->MinRank != 1);
    rankLabel->applyGradient = true;
    rankLabel->gradientTop = bottom;
    rankLabel->gradientBottom = sub;
  }
  if (rankDescLabel) {
    rankDescLabel->applyGradient = true;
    rankDescLabel->gradientTop = sub;
    rankDescLabel->gradientBottom = bottom;
  }
  // Last, because the new title and the labels switched above change what the table has to lay
  // out.
  if (nameTable) nameTable->Reposition();
}

void PvPRankItem::ShowRank(int rank) {
  if (!rankLabel || !rankLabel->IsActive()) return;
  // The tier beyond the ranked places names no place of its own, and a record outside the ranking has none either.
  if (rank < 1 || rank == kUnranked) return rankLabel->SetActive(false);
  rankLabel->SetText(ClientUtil::GetLocalStr("Rank_Label", false, rank));
}

void PvPRankItem::Apply(const Ref<MasterPvPRankTier>& tier) {
  ApplyTier(tier);
  if (!tier) return;
  ShowRank(tier->MinRank);
  if (pvpPointLabel) pvpPointLabel->SetTargetValue(tier->MinPvPPoint, true);
}

void PvPRankItem::Apply(const Ref<PvPRankRecord>& record) {
  ApplyTier(record->GetPvPTier());
  ShowRank(record->Rank);
  if (pvpPointLabel) pvpPointLabel->SetTargetValue(record->PvPPoint, true);
}

void PvPRankItem::UpdateRecord(const Ref<PvPRankRecord>& record) {
  const Ref<MasterPvPRankTier> tier = record->GetPvPTier();
  // Compared by ID, so another record object of the same tier does not redraw the look. With no
  // tier shown yet, the look is applied too.
  if (!mprt || !tier || tier->ID != mprt->ID) ApplyTier(tier);
  ShowRank(record->Rank);
  if (pvpPointLabel) pvpPointLabel->SetTargetValue(record->PvPPoint);
}

void PvPRankItem::OnEnable() {
  if (nameTable) nameTable->Reposition();
}
