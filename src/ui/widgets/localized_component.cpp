/*
 * Compares localization revisions each late frame; a watch without an earlier revision reports no
 * change.
 */
#include "ui/widgets/localized_component.h"

#include "base/localization.h"

bool LanguageWatch::Changed() {
  const int now = Localization::Revision();
  return std::exchange(revision_, now).value_or(now) != now;
}

void LocalizedComponent::OnLateFrame() {
  if (language_.Changed()) OnLocalize();
}
