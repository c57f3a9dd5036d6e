#pragma once

// What the routines of the battle's rules share: the rule's icon in the row of the status display, its field effect
// and the value written on its icon.

#include "battle/view/scene/game_view.h"

namespace RuleIcons {

// Formats of a value on an icon.
constexpr const char* kPercentValue = "{0:0%}";      // 0.25 reads "25%"
constexpr const char* kSignedValue = "{0:+#;-#;0}";  // 3 reads "+3", 0 reads "0"

// `format` is composite ("{0:0%}"); an empty one writes the whole number toward zero.
std::string ValueText(double value, const std::string& format);

// The text that the rule's parameter `key` holds; empty when it holds none or no text.
std::string TextParam(const ExtraComponent& rule, const std::string& key);

// The row opens and shows the rule's icon, named by its parameter `iconKey`, with `value` on it; it closes a second
// later. Update writes the turns left; Remove takes the icon away, if the rule has one.
void Pulse(GameView& view, const Ref<ExtraComponent>& rule, const std::string& iconKey, const std::string& value);
void Update(GameView& view, const Ref<ExtraComponent>& rule);
void Remove(GameView& view, const Ref<ExtraComponent>& rule, const std::string& iconKey);

// The field effect that the rule's parameter `key` names is shown once for all the rules that name it; with `dim` the
// background darkens while it shows. FieldEffectOff is true once the last of them has gone.
void FieldEffectOn(GameView& view, const Ref<ExtraComponent>& rule, const std::string& key, bool dim);
bool FieldEffectOff(GameView& view, const Ref<ExtraComponent>& rule, const std::string& key, bool dim);

}  // namespace RuleIcons
