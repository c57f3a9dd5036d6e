/*
 * Does the arithmetic of feeding experience items: the sum of units times experience is weighed
 * against maxExp, and price, refund and trimming all follow from that sum. Trimming after a change
 * by hand and trimming in AutoSelect both go through RemoveOverlowItem, which cuts the rows in
 * place and gives back the new total.
 */
#include "features/cards/growth/exp_item_choice.h"

#include "data/master/const_value.h"

int ItemSelectInfo::Exp() const { return useCount * info->Exp; }

int ExpItemChoice::TotalExp() const {
  int total = 0;
  for (const ItemSelectInfo& row : rows) total += row.Exp();
  return total;
}

List<int> ExpItemChoice::UseCounts() const {
  return rows.Select([](const ItemSelectInfo& row) { return row.useCount; });
}

void ExpItemChoice::RemoveAll() {
  for (int index = 0; index < rows.Count(); ++index) rows[index].useCount = 0;
}

// The division rounds down, so a cut never takes the total below maxExp. With maxExp 600, three
// units of 100 and a target unit of 500, the total of 800 is 200 over: two of the 100s go and 600
// is left.
int ExpItemChoice::RemoveOverlowItem(int totalExp, int maxExp, List<ItemSelectInfo>& rows, int targetItem) {
  int first = 0;
  while (first < rows.Count() && rows[first].useCount <= 0) ++first;
  for (int index = first; index < rows.Count() && index != targetItem; ++index) {
    ItemSelectInfo& row = rows[index];
    if (row.info->Exp <= 0) continue;
    const int surplus = std::min((totalExp - maxExp) / row.info->Exp, row.useCount);
    if (surplus <= 0) continue;
    row.useCount -= surplus;
    totalExp -= surplus * row.info->Exp;
  }
  return totalExp;
}

int ExpItemChoice::RemoveOverflow() {
  const int total = TotalExp();
  int last = rows.Count() - 1;
  while (last >= 0 && rows[last].useCount <= 0) --last;
  if (total <= maxExp || last < 0) return total;
  return RemoveOverlowItem(total, maxExp, rows, last);
}

void ExpItemChoice::AutoSelect() {
  if (maxExp <= 0) return;
  int total = TotalExp();
  while (total < maxExp) {
    const int target = rows.FindIndex([](const ItemSelectInfo& row) { return row.useCount < row.maxCount; });
    if (target < 0) break;
    rows[target].useCount += 1;
    total += rows[target].info->Exp;
    if (total > maxExp) {
      total = RemoveOverlowItem(total, maxExp, rows, target);
      break;
    }
  }
}

int ExpItemChoice::Price(double ratio) const { return CeilToInt(ratio * std::min(TotalExp(), maxExp)); }

int ExpItemChoice::ReturnedExp() const {
  const int overflow = TotalExp() - maxExp;
  if (overflow <= 0 || rows.Empty() || rows[0].info->Exp <= 0) return 0;
  // An overflow of 250 with a first kind worth 100 gives 200; the odd 50 is left out.
  return overflow - overflow % rows[0].info->Exp;
}
