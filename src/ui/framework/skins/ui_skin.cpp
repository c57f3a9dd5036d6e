/*
 * Works out which skin is in force and dresses scene elements with its values. GetSkinChangeData
 * turns a stored id into a list: the chosen skin, then the event layers of higher priority. An
 * element's Apply keeps that list, asks GetChangeData for the winning value of its type and passes
 * the text to ApplyValue, where each subclass gives it its meaning, such as a colour, a texture
 * name or gravity. When no skin in the list has a value, ApplyValue is not called.
 */
#include "ui/framework/skins/ui_skin.h"

#include "core/services/cdn.h"
#include "core/services/textures.h"
#include "data/master/master_records.h"
#include "data/master/record_helpers.h"
#include "data/master/rules_host.h"
#include "data/player/user_info.h"
#include "platform/physics/physics.h"
#include "platform/render/renderers.h"
#include "platform/scene/engine.h"
#include "platform/scene/resources.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/app_services.h"

namespace {

constexpr std::string_view kTemplateFolder = "UiSkin/Prefab/";

bool IsUnset(const std::string& text) { return text.empty() || text == "None"; }

// A text column named like the kind shadows the skin's list of changes.
Ref<UISkinData> ValueOf(const MasterUISkin& skin, const std::string& type) {
  const FieldInfo* column = ClassOf(skin).FindField(type);
  if (!column) return skin.ChangeInfo.Find([&](const Ref<UISkinData>& change) { return change->Type == type; });
  const Ref<UISkinData> change = New<UISkinData>();
  change->Type = type;
  change->Param = GetField(skin, type).ToString();
  // An unset column ends the search without a look at ChangeInfo, and the null lets another skin
  // in the list supply the value.
  return IsUnset(change->Param) ? nullptr : change;
}

}  // namespace

int GetDefaultSkinID() {
  const auto event =
      RulesHost::Get().GetCurrEvent().FindLast([](const auto& e) { return e->Action == "SetDefaultSkin"; });
  // An event that names an unknown skin is ignored, so callers get either an id in the table or
  // the standard one.
  return event && Tables().UISkin.HasIndex(ToInt32(event->Param2)) ? ToInt32(event->Param2) : kStandardSkinID;
}

int GetDefaultCardBackID() {
  const int skinID = GetDefaultSkinID();
  if (skinID == kStandardSkinID) return kStandardCardBackID;
  // The default card back is the partner of the default skin: a skin sold in a set with card back
  // 3 gives 3, one without a set gives the standard card back.
  const auto set = Tables().UISkinSet.Find([&](const Ref<MasterUISkinSet>& each) { return each->UISkinID == skinID; });
  return set && Tables().MasterCardBack.HasIndex(set->CardBackID) ? set->CardBackID : kStandardCardBackID;
}

SkinList UISkinBase::GetSkinChangeData(int skinID) {
  const Ref<MasterUISkin> chosen = Tables().UISkin.GetOr(skinID == kStandardSkinID ? GetDefaultSkinID() : skinID);
  if (!chosen) return {};
  SkinList skins{chosen};
  for (Ref<EnchantEvent> event : RulesHost::Get().GetCurrEvent()) {
    if (event->Action != "AppendSkin") continue;
    const Ref<MasterUISkin> layer = Tables().UISkin.GetOr(ToInt32(event->Param2));
    // A layer of equal or lower priority is dropped: over a chosen skin of priority 2, layers of 2
    // and 5 leave only the 5.
    if (layer && layer->Priority > chosen->Priority) skins.Add(layer);
  }
  return skins;
}

Ref<UISkinData> UISkinBase::GetChangeData(const std::string& type, const SkinList& skins) {
  Ref<UISkinData> winner;
  int best = 0;
  for (Ref<MasterUISkin> skin : skins) {
    // The first value found is taken whatever its priority; later ones must beat it, so a tie
    // stays with the earlier skin. Skins without a value do not raise the bar: with priorities 1,
    // 3 and 2, where the 3 has none, the 2 wins.
    if (winner && best >= skin->Priority) continue;
    if (const Ref<UISkinData> change = ValueOf(*skin, type)) {
      winner = change;
      best = skin->Priority;
    }
  }
  return winner;
}

void UISkinBase::Apply(const SkinList& skins) {
  // Stored before ApplyValue runs, because UISkinObject passes this list on to the elements inside
  // its new copy.
  skinSettings = skins;
  if (IsUnset(type)) return;
  if (const Ref<UISkinData> change = GetChangeData(type, skins)) ApplyValue(change->Param);
}

void UISkinSprite::ApplyValue(const std::string& param) { (sprite ? sprite : Get<Sprite>())->SetSprite(param); }

void UISkinSpriteColor::FindSprite() {
  if (!sprite) sprite = Get<Sprite>();
  if (type.empty()) type = sprite->SpriteName();
}

void UISkinSpriteColor::Apply(const SkinList& skins) {
  // Comes before the base Apply, which skips an element with an empty type, and makes Apply work
  // even if OnCreate has not run yet.
  FindSprite();
  UISkinBase::Apply(skins);
}

// A button is drawn by this same sprite, so its pressed and disabled looks follow.
void UISkinSpriteColor::ApplyValue(const std::string& param) { sprite->color = OpaqueColorOfHex(param); }

void UISkinLightColor::ApplyValue(const std::string& param) {
  const Handle<Drawable> glow = Get<Drawable>();
  // The skin sets only the colour; the glow keeps its own alpha.
  glow->color = OpaqueColorOfHex(param).WithAlpha(glow->color.a);
}

FilterMode UISkinTexture::GetFilterMode() const {
  const Ref<Texture> shown = ShownTexture();
  return shown ? shown->Filter() : FilterMode::Point;
}

void UISkinTexture::ApplyValue(const std::string& param) {
  const std::string name = ClientUtil::ReplaceCDN(param);
  // The name is recorded before the texture arrives, so a repeated request loads nothing, and when
  // B is asked for while A still loads, the late A no longer matches and is dropped.
  if (std::exchange(prevTexture, name) == name) return;
  const auto arrive = BindWeak([this, name](const Ref<Texture>& texture) {
    if (texture && name == prevTexture) ApplyTexture(texture);
  });
  // On the host, because this node may be hidden meanwhile.
  Engine::Current().Host().StartRoutine(ClientUtil::LoadTexture(name, arrive, GetFilterMode()));
}

Ref<Material> UISkinMaterial::Target() const { return mat ? mat : Get<Drawable>()->material; }
void UISkinMaterial::ApplyTexture(const Ref<Texture>& texture) { Target()->mainTexture = texture; }
Ref<Texture> UISkinMaterial::ShownTexture() const { return Target()->mainTexture; }

void UISkinMeshRenderer::ApplyTexture(const Ref<Texture>& texture) {
  // Goes to the renderer's own material, whereas UISkinMaterial writes into the material it was
  // given or the one its drawable holds.
  meshRenderer->OwnMaterial().mainTexture = texture;
}

Ref<Texture> UISkinMeshRenderer::ShownTexture() const {
  return meshRenderer->material ? meshRenderer->material->mainTexture : nullptr;
}

void UISkinObject::ApplyValue(const std::string& param) {
  // The former copy goes first, so changing skins does not pile up templates under the node.
  Destroy(created);
  created = Resources::Spawn(std::string(kTemplateFolder) + param, this);
  if (!created) return;
  for (Handle<UISkinBase> inner : created->GetAllInChildren<UISkinBase>(Search::WithInactive))
    inner->Apply(skinSettings);
}

void UISkinPrefab::ApplyValue(const std::string& param) {
  prefab = Resources::LoadTemplate(std::string(kTemplateFolder) + param);
}

void UISkinBGM::SetMainMenuBGMCallback(std::function<void(const std::string&)> callback) {
  setMainMenuBGM = std::move(callback);
  // The callback is called right here and so must not be empty; a name applied before it was set
  // reaches it now.
  setMainMenuBGM(clipName);
}

void UISkinBGM::ApplyValue(const std::string& param) {
  clipName = param;
  if (setMainMenuBGM) setMainMenuBGM(param);
}

// Remembered before OnEnable replaces the world's gravity, so that OnDisable has the former value
// to put back.
void UISkinPhysicSetting::OnCreate() { oriGravity = Physics::Gravity(); }
void UISkinPhysicSetting::OnEnable() { Physics::SetGravity(skinGravity); }
void UISkinPhysicSetting::OnDisable() { Physics::SetGravity(oriGravity); }

void UISkinPhysicSetting::ApplyValue(const std::string& param) {
  const List<float> numbers = Text::Split(param, ',').Select([](const std::string& part) {
    return static_cast<float>(Text::ParseDouble(part));
  });
  // The third number points down and becomes negative y: "0,1,9.8" gives (0, -9.8, 1). On a node
  // with a SkinnedTable the text needs five numbers, since the last two are read as drags.
  skinGravity = {numbers[0], -numbers[2], numbers[1]};
  // While inactive the value is only kept, and OnEnable puts it into force.
  if (IsActiveInScene()) Physics::SetGravity(skinGravity);
  if (const auto table = Get<SkinnedTable>()) table->SetCardDrag(numbers[3], numbers[4]);
}

void UISkinEngrave::Apply(const SkinList& skins) {
  UISkinBase::Apply(skins);
  const Ref<UserInfo> user = AppServices::CurrentUser();
  if (!user) return;
  const Ref<SkinItemInfo> owned = user->SkinItems.Find([&](const Ref<SkinItemInfo>& items) {
    return skins.Any([&](const Ref<MasterUISkin>& skin) { return items->SkinType == Format("Skin{0}", skin->ID); });
  });
  for (Handle<Node> child : GetNode()->Children()) {
    // With skin 7 among the applied skins and items of type "Skin7" owned, only the child "Skin7"
    // shows. Without a match every child is hidden, so the next line does not touch an empty
    // owned.
    child->SetActive(owned && child->Name() == owned->SkinType);
    if (child->IsActive()) child->Get<Label>()->SetText(owned->Engrave);
  }
}
