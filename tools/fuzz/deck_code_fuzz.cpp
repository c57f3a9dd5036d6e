#include "data/player/battle_setting_packet.h"
#include "fuzz/fuzz.h"

// A pasted text that reads as a deck code writes back as the same code, which reads again.
void Fuzz(std::string_view input) {
  const std::string text(input);
  if (!BattleSettingPacket::IsValidCode(text)) return;
  const std::string code = BattleSettingPacket::FromCode(text)->GetCode();
  Require(BattleSettingPacket::FromCode(code)->GetCode() == code);
}
