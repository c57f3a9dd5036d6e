/*
 * Moves a sprite's fill between two amounts and can lay out the surrounding table after each step.
 */
#include "ui/framework/counters/filled_tweener.h"

#include "platform/widgets/layouts.h"
#include "platform/widgets/sprite.h"

float FilledTweener::value() const { return sprite->fillAmount; }
void FilledTweener::SetValue(float amount) { sprite->fillAmount = amount; }

void FilledTweener::Apply(float factor) {
  SetValue(to * factor + (1 - factor) * from);
  if (!updateTable) return;
  if (!table_) table_ = GetInParents<Table>();
  // Without a table the option turns itself off, which ends the search.
  updateTable = static_cast<bool>(table_);
  if (table_) table_->Reposition();
}
