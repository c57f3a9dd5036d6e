#include "ui/widgets/localized_component.h"

#include "base/localization.h"

void LocalizedComponent::OnLateFrame() {
  const int now = Localization::Revision();
  if (std::exchange(revision_, now).value_or(now) != now) OnLocalize();
}
