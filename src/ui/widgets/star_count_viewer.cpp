#include "ui/widgets/star_count_viewer.h"

#include "core/local_text.h"
#include "platform/widgets/label.h"
#include "ui/framework/rewards/tooltip.h"

void UserStarCountViewer::Apply(int stars, int trStars) {
  starCount = stars;
  trStarCount = trStars;
  const std::string unknown = "??";
  starCountLB->SetText(stars < 1 ? unknown : std::to_string(stars));
  trStarCountLB->SetText(stars < 1 ? unknown : std::to_string(trStars));
  trStarCountRoot->SetActive(trStars > 0);
  starCountRoot->SetActive(stars > 0);
  // A player who owns no star shows none of the widget, and no touch that would explain it.
  SetActive(stars > 0);
  UpdateTooltip();
}

void UserStarCountViewer::UpdateTooltip() {
  if (starCount == std::numeric_limits<int>::min() || !starTooltip) return;
  starTooltip->TOOLTIP_STRING =
      starCount < 1 ? "" : Format(ClientUtil::GetLocalStr("TOOLTIP_STARCOUNT"), starCount, trStarCount);
}
