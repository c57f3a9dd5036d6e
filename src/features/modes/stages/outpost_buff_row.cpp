/*
 * Fills a buff's row from the skill's parameters, with the second parameter put into the format
 * text they carry.
 */
#include "features/modes/stages/outpost_buff_row.h"

#include "battle/rules/components/extra_component.h"
#include "core/services/textures.h"
#include "platform/widgets/label.h"
#include "ui/framework/rewards/tooltip.h"

void UIListItem_OutpostBuff::Apply(const Ref<MasterOutpostBuff>& buff) {
  UIListItem::Apply(buff);
  const Dict& params = buff->Buff->Params;
  ClientUtil::SetTexture(icon, "SkillIcon", params.GetOr("BuffIcon").ToString());
  value->SetText(Format(params.GetOr("IconValueFormat").ToString(), buff->Buff->Param2));
  // A missing IsDebuff counts as false, so the value is white unless the flag is there and true.
  const Value debuff = params.GetOr("IsDebuff");
  value->SetColor(!debuff.IsNone() && debuff.To<bool>() ? Color{1, 0, 0, 1} : Color{1, 1, 1, 1});
  tooltip->SetDesc(buff->GetDesc());
}
