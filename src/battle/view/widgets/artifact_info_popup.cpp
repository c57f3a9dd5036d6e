/*
 * Fills the artifact list and hides what the player has not met. The popup takes the enabled
 * artifacts, puts the known ones first and hands them to the list; it then goes over the finished
 * rows to mask the unknown ones and count the rest. Masking has to follow Apply, which writes the
 * plain name and description into the row.
 */
#include "battle/view/widgets/artifact_info_popup.h"

#include "base/text.h"
#include "core/local_text.h"
#include "core/services/textures.h"
#include "data/master/master_artifact.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"

namespace {

constexpr int kUnknownAfter = 100000;  // unknown artifacts sort after every known one

}  // namespace

void UIListItemArtifactInfo::Apply(const Ref<MasterLabArtifact>& artifact) {
  UIListItem::Apply(artifact);
  ClientUtil::LoadTexture("Artifact/" + artifact->Img, icon);
  artifactName->SetText(artifact->GetName());
  desc->SetText(artifact->GetDesc());
}

std::string UIListItemArtifactInfo::ReplaceQuestionMark(const std::string& text) {
  std::u32string points = Text::ToCodePoints(text);
  for (char32_t& point : points) {
    if (point != U' ') point = U'?';
  }
  return Text::FromCodePoints(points);
}

void UIListItemArtifactInfo::UpdateKnownList(const List<int>& known) {
  const bool met = known.Contains(data->ID);
  const std::string name = data->GetName();
  const std::string text = data->GetDesc();
  artifactName->SetText(met ? name : ReplaceQuestionMark(name));
  desc->SetText(met ? text : ReplaceQuestionMark(text));
  icon->SetColor(met ? Color{1, 1, 1, 1} : Color{0, 0, 0, 1});
  artifactName->SetAlpha(met ? 1 : 0.5f);
  desc->SetAlpha(met ? 1 : 0.5f);
}

void ArtifactInfoPopup::Init(const Ref<UserInfo>& user) {
  const List<int> known = user->GetArtifactHistory();
  List<Ref<MasterLabArtifact>> rows =
      MasterTable::Instance().MasterLabArtifact.Where([](const auto& row) { return row && row->Enabled; });
  // Known artifacts keep their ID as the key and the others get the offset added: a known 12 sorts
  // before an unknown 3, whose key is 100003. This holds as long as IDs stay below the offset.
  rows.SortBy(
      [&known](const Ref<MasterLabArtifact>& row) { return row->ID + (known.Contains(row->ID) ? 0 : kUnknownAfter); });
  artifactList->Apply(rows, user);
  int found = 0;
  // Counting over the rows leaves out history entries whose artifact is disabled, so the count
  // fits the total beside it.
  for (const Handle<UIListItemArtifactInfo>& row : artifactList->GetAllItems<UIListItemArtifactInfo>()) {
    row->UpdateKnownList(known);
    if (known.Contains(row->GetData()->ID)) ++found;
  }
  knownArtifacts->SetText(Format(ClientUtil::GetLocalStr("KNOWN_ARTIFACTS"), found, rows.Count()));
}
