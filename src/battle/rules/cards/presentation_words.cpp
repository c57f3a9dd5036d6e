// The words that only tell the view something. They read the skill's own extra parameters, never overrides.

#include "battle/rules/cards/card_magic.h"

namespace {

// Copies one parameter into the message when the skill has it. An absent key leaves the message
// without the entry, so no default is made up for the view. The two names may differ: ChangeImage
// reads ImageName and sends it as CardImageName.
template <class T>
void CopyIfPresent(const Dict& from, std::string_view key, const Ref<GameMessage>& message, const MessageKey& as) {
  if (const Value* value = from.Find(key)) message->Set(as, value->To<T>());
}

// Hide and Unhide differ in the message type and in the names of the wait and the motion. The wait
// is sent even when the skill has none, as 0, while the motion is left out if absent.
void ReportVisibility(const CardMagicStep& step, MessageType type, const MessageKey& waitKey,
                      const MessageKey& motionKey) {
  const Dict& extras = step.skill->ExtraParams;
  const auto message = step.Report(type)->Set("ChangeTime", extras["ChangeTime"].To<float>());
  message->Set(waitKey, extras.GetOr(waitKey.Text(), 0).To<float>());
  CopyIfPresent<bool>(extras, "HideWithChar", message, "HideWithChar");
  CopyIfPresent<std::string>(extras, motionKey.Text(), message, motionKey);
  // A Move of fewer than three entries is left out of the message; a longer one is sent whole.
  if (const Value* move = extras.Find("Move"); move && move->AsList().Count() >= 3)
    message->Set("Move", move->To<List<float>>());
}

void Hide(const CardMagicStep& step) { ReportVisibility(step, MessageType::HideCard, "WaitBeforeHide", "HideMotion"); }

void Unhide(const CardMagicStep& step) {
  ReportVisibility(step, MessageType::UnhideCard, "WaitAfterUnhide", "UnhideMotion");
}

void AttachEffect(const CardMagicStep& step) {
  const auto message = step.Report(MessageType::AttachEffToCard)->Set("Effect", step.skill->ExtraParticle.str());
  message->Set("PartsName", step.skill->ExtraParams.GetOr("PartsName", ""));
}

void DetachEffect(const CardMagicStep& step) {
  step.Report(MessageType::DetachEffFromCard)->Set("EffectPath", step.skill->ExtraParams.GetOr("EffectPath", ""));
}

void ChangeImage(const CardMagicStep& step) {
  const Value entries = step.OwnExtra("ChangeImageInfos");
  for (const Value& entry : entries.AsList()) {
    // Entries are tested one by one without stopping at a match, so a card listed in two of them
    // gets two messages, in list order.
    if (!entry["ChangeCardIDs"].AsList().Contains(step.target->MasterCardID)) continue;
    const auto message = step.Report(MessageType::ChangeCardImage);
    CopyIfPresent<std::string>(entry.AsMap(), "ImageName", message, "CardImageName");
    CopyIfPresent<float>(entry.AsMap(), "ImageScale", message, "ImageScale");
  }
}

void ShowIllustration(const CardMagicStep& step) { step.Report(MessageType::ShowIllustrationEff); }

void Rapunzel(const CardMagicStep& step) {
  const auto message = step.Report(MessageType::Rapunzel)->Card(step.skill->CasterCardID);
  message->Set("TargetCards", List<int>{step.target->ID})->Show("Skill", step.skill);
}

void ScaleFigure(const CardMagicStep& step) {
  // The scale is the natural logarithm of P1 with a floor of 1. P1 = 100 gives about 4.61, while
  // P1 = 2 gives 0.69 and is raised to 1, as is a P1 of zero.
  step.target->Set(&CardInfoInBattle::CharImgScale, std::max(1.0, std::log(step.P1())));
  step.Report(MessageType::ScaleCharImg)->Set("Param1", step.target->CharImgScale);
}

}  // namespace

CardMagicWords PresentationWords() {
  return {
      {"HideCard*", Always<Hide>},
      {"UnHideCard*", Always<Unhide>},
      {"AttachEffToCard", Always<AttachEffect>},
      {"DetachEffFromCard", Always<DetachEffect>},
      {"ChangeCardImage", Always<ChangeImage>},
      {"ShowIllustrationEff", Always<ShowIllustration>},
      {"Rapunzel", Always<Rapunzel>},
      {"ScaleCharImg", Always<ScaleFigure>},
  };
}
