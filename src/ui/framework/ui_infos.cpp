/*
 * Applies layout and style settings from data to the widgets that a component holds in named
 * fields. ApplyUIInfos looks up each field by reflection, then runs the style helpers that fit the
 * field's declared class. Settings left at their "not given" value, such as -1, kNotSet or an
 * empty text, mostly keep what the widget already has. Resize and Place report whether a size or
 * position was given, and only then are the parent grids and tables laid out again.
 */
#include "ui/framework/ui_infos.h"

#include "core/enum_util.h"
#include "data/master/shop_ui_info.h"
#include "ui/framework/screen.h"

namespace {

// False, and no change, for an empty text or one that is no colour.
bool SetColor(Color& color, const std::string& digits) {
  const std::optional<Color> parsed = Color::TryParse("#" + digits);
  // A failed parse puts the old colour back, so callers can pass empty settings without checking
  // them.
  color = parsed.value_or(color);
  return parsed.has_value();
}

void StyleLabel(Label& label, const ShopUIInfo& info) {
  SetColor(label.color, info.Color);
  // The |= still calls SetColor each time, so both colours are applied. A gradient can only be
  // switched on here; one that the label already has stays on.
  label.applyGradient |= SetColor(label.gradientTop, info.GradationTop);
  label.applyGradient |= SetColor(label.gradientBottom, info.GradationBottom);
  SetColor(label.outline, info.OutLine);
  // Sizes and spacings count as given only above 0, unlike the grid settings, where -1 means not
  // given.
  if (info.FontSize > 0) label.fontSize = info.FontSize;
  if (info.SpacingX > 0) label.spacingX = info.SpacingX;
  if (info.SpacingY > 0) label.spacingY = info.SpacingY;
  if (!info.LabelText.empty()) label.SetText(ClientUtil::GetLocalStr(info.LabelText));
  if (!info.TextAlignment.empty()) label.alignment = Util::StringToEnum<TextAlignment>(info.TextAlignment);
}

// True when a size was given.
bool Resize(Widget& widget, const ShopUIInfo& info) {
  // -1 means not given, so a height of 0 is applied. A pivot alone does not count as a new size.
  if (info.Height != -1) widget.SetHeight(info.Height);
  if (info.Width != -1) widget.SetWidth(info.Width);
  if (!info.Pivot.empty()) widget.SetPivot(Util::StringToEnum<Pivot>(info.Pivot));
  return info.Height != -1 || info.Width != -1;
}

void StyleGrid(Grid& grid, const ShopUIInfo& info) {
  if (info.GridHeight != -1) grid.cellHeight = info.GridHeight;
  if (info.GridWidth != -1) grid.cellWidth = info.GridWidth;
  if (info.GridLinePerCell != -1) grid.maxPerLine = info.GridLinePerCell;
  // Runs even when no cell setting was given, so the grid is always arranged after its info.
  grid.Reposition();
}

void StyleList(UIList& list, const ShopUIInfo& info) {
  if (info.GridLinePerCell != -1) list.SetMaxPerLine(info.GridLinePerCell);
  list.RePositionGrid();
}

void StyleImage(const Handle<BasicSprite>& image, const ShopUIInfo& info) {
  if (!info.FlipType.empty()) image->flip = Util::StringToEnum<Flip>(info.FlipType);
  // Unlike for labels, the gradient is switched off when neither colour is given.
  image->applyGradient = !info.GradationTop.empty() || !info.GradationBottom.empty();
  SetColor(image->color, info.Color);
  SetColor(image->gradientTop, info.GradationTop);
  SetColor(image->gradientBottom, info.GradationBottom);

  if (const Handle<Picture> picture = image.As<Picture>()) {
    ClientUtil::LoadTexture(info.TexturePath, picture);
    // An atlas sprite needs both names; it is set after the texture path, so it is the later of
    // the two.
    if (!info.SpriteAtlasName.empty() && !info.SpriteName.empty()) {
      ClientUtil::SetTexture(picture, info.SpriteAtlasName, info.SpriteName);
    }
  }
  if (const Handle<Sprite> sprite = image.As<Sprite>(); sprite && !info.SpriteName.empty()) {
    sprite->SetSprite(info.SpriteName);
  }
}

// True when a place or a scale was given.
bool Place(Node& node, const ShopUIInfo& info) {
  // Compared with a marker value because 0 and negative numbers are real positions.
  constexpr float kNotSet = ShopUIInfo::kNotSet;
  if (info.PosX != kNotSet) node.SetLocalX(info.PosX);
  if (info.PosY != kNotSet) node.SetLocalY(info.PosY);
  if (info.Scale != kNotSet) node.SetLocalScale(info.Scale);
  return info.PosX != kNotSet || info.PosY != kNotSet || info.Scale != kNotSet;
}

// What the field holds, and the class the field declares: the declared class decides which settings apply, so a field
// declared as a plain widget takes only a widget's settings, whatever it holds.
struct FieldTarget {
  Handle<SceneObject> target;
  const ClassInfo* declared = nullptr;

  template <class T>
  Handle<T> As() const {
    // The declared class must be T or derive from it, and the held object must be one too. A field
    // declared Label passes for both Label and Widget.
    return declared && declared->IsA(ClassOf<T>()) ? target.As<T>() : Handle<T>();
  }
};

FieldTarget FindTarget(const Component& owner, const std::string& fieldName) {
  const FieldInfo* field = ClassOf(owner).FindField(fieldName);
  // Only weak handle fields may be read as WeakBase below, so this check has to come before the
  // cast.
  if (!field || field->type->kind != TypeKind::WeakRecord) return {};
  const auto* held = static_cast<const WeakBase*>(field->In(InstanceOf(owner)));
  // An empty handle gives a null target, which the caller skips.
  return {dynamic_cast<SceneObject*>(held->Owner()), field->type->Class()};
}

}  // namespace

// The infos are applied in list order, so for the same field a later one overrides an earlier one.
void ClientUtil::ApplyUIInfos(const Handle<Component>& obj, const List<Ref<ShopUIInfo>>& uiInfos,
                              const List<Handle<LayoutContainer>>& parentTables) {
  bool changed = false;
  for (const Ref<ShopUIInfo>& info : uiInfos) {
    const FieldTarget field = FindTarget(*obj, info->FieldName);
    const Handle<SceneObject>& target = field.target;
    // An unknown field name or an empty field is passed over, and the remaining infos still apply.
    if (!target) continue;
    // A hidden target takes none of its other settings. Leaving Hide off does not show a target
    // that is already hidden.
    if (info->Hide) {
      target->SetActive(false);
      continue;
    }
    if (const auto label = field.As<Label>()) StyleLabel(*label, *info);
    // Layout containers take no width or height from their info; the grid and list steps below
    // handle their own settings.
    if (const auto widget = field.As<Widget>(); widget && !field.As<LayoutContainer>())
      changed |= Resize(*widget, *info);
    if (const auto grid = field.As<Grid>()) StyleGrid(*grid, *info);
    if (const auto list = field.As<UIList>()) StyleList(*list, *info);
    if (const auto image = field.As<BasicSprite>()) StyleImage(image, *info);
    // Applies to every shown target whatever its class, because it works on the node.
    changed |= Place(*target->GetNode(), *info);
  }
  // Only grids and tables are laid out again; any other container in the list is left as it is.
  if (!changed) return;
  // The layout is requested once, after all the infos are applied, rather than after each change.
  for (const Handle<LayoutContainer>& container : parentTables) {
    if (container.As<Grid>() || container.As<Table>()) container->RepositionLater();
  }
}
