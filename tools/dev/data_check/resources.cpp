// The texts and pictures that rows name.

#include "core/util.h"
#include "dev/data_check/row_check.h"

namespace {

// In any table and at any depth.
const List<std::string> kTextFields = {"Name", "Desc", "Title", "DescLocalization", "BTDesc", "SetName"};

struct PictureField {
  std::string_view table;
  std::string_view path;
  std::string_view atlas;  // empty for any
  bool required = false;
};

constexpr PictureField kPictureFields[] = {
    {"MasterCard", "Img", "CharImg/", true},
    {"MasterMonster", "Img", "CharImg/", true},
    {"Character", "Image", "CharImg/", true},
    {"LoadingTip", "Img", "CharImg/"},
    {"ConstValue", "TitleSceneInfos.CardSet.Img", "CharImg/"},
    {"MasterSkill", "IconFullName", "SkillIcon/"},
    {"MasterMonsterSkill", "Icon", "SkillIcon/"},
    {"MasterMonster", "Skills.ActionIcon", "SkillIcon/"},
    {"MasterMonster", "Pattern.SkillGroups.Skills.ActionIcon", "SkillIcon/"},
    {"MasterHardOutpost", "MonsterBuffSkills.ActionIcon", "SkillIcon/"},
    {"MasterOutpost", "Img", "Map/", true},
    {"MapInfo", "Map", "Map/", true},
    {"MasterRune", "Img", "MasteryAtlas/", true},
    {"MasterEquipment", "Img", "MasteryAtlas/", true},
    {"MasterCardBack", "Img", "", true},
    {"MasterGuildMark", "Img", "GuildMark/", true},
    {"MasterCard", "Illustration.Image", ""},
    {"MasterCard", "Illustration.FullImage", ""},
    {"MasterCardSkin", "Illustration.Image", ""},
    {"MasterCardSkin", "Illustration.FullImage", ""},
};

void CheckTextsIn(const RowCheck& check, const Value& value, const std::string& field) {
  if (value.IsList()) {
    for (const Value& element : value.AsList()) CheckTextsIn(check, element, field);
  } else if (value.IsMap()) {
    for (const auto& [name, inner] : value.AsMap()) CheckTextsIn(check, inner, name);
  } else if (value.IsText() && kTextFields.Contains(field) && !Util::IsNullOrEmptyOrNone(value.AsText())) {
    check.RequireText(field, value.AsText());
  }
}

}  // namespace

void CheckResources(const RowCheck& check) {
  CheckTextsIn(check, check.row, "");
  for (const PictureField& picture : kPictureFields) {
    if (picture.table != check.table) continue;
    const auto names = check.At(picture.path).Select(&Value::ToString).Where(std::not_fn(Util::IsNullOrEmptyOrNone));
    if (names.Empty() && picture.required) check.Report(Format("{0}: a picture is needed", picture.path));
    for (const std::string& name : names) check.RequireSprite(picture.path, std::string(picture.atlas) + name);
  }
}
