// The texts, pictures and guide pages that rows name.

#include "platform/scene/resources.h"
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

// The fields that name what a price is paid in; a player short of it is told so in that currency's own words.
bool NamesCurrency(const std::string& field) {
  return field.starts_with("CurrencyType") || field == "ResetCostType" || field == "ReplaceableCurrency";
}

void RequireShortageText(const RowCheck& check, std::string_view path, const std::string& currency) {
  if (Util::IsNullOrEmptyOrNone(currency) || currency == "Time" || currency == "Free") return;
  check.RequireText(path, "SHORTAGE_" + Text::ToUpper(currency));
}

void CheckTextsIn(const RowCheck& check, const Value& value, const std::string& field) {
  if (value.IsList()) {
    for (const Value& element : value.AsList()) CheckTextsIn(check, element, field);
  } else if (value.IsMap()) {
    for (const auto& [name, inner] : value.AsMap()) CheckTextsIn(check, inner, name);
  } else if (value.IsText() && kTextFields.Contains(field) && !Util::IsNullOrEmptyOrNone(value.AsText())) {
    check.RequireText(field, value.AsText());
  } else if (value.IsText() && NamesCurrency(field)) {
    RequireShortageText(check, field, value.AsText());
  }
}

// The guide page that a row asks for: an open condition's on reaching its level, and a mode token's when the chapter
// before it unlocks it. A chapter is opened by the road to it, which shows no page.
std::string GuidePageOf(const RowCheck& check) {
  if (check.table == "OpenCondition") return check.Text("Guide");
  const bool unlocked = !check.Text("PrevTokenGUID").empty() && check.Text("StartScene") != "Outpost";
  return check.table == "MasterWorldMapToken" && unlocked ? "Guide" + check.Text("Mod") : "";
}

}  // namespace

void CheckResources(const RowCheck& check) {
  CheckTextsIn(check, check.row, "");
  for (const Value& currency : check.At("Price.RewardType"))
    RequireShortageText(check, "Price.RewardType", currency.ToString());
  for (const PictureField& picture : kPictureFields) {
    if (picture.table != check.table) continue;
    const auto names = check.At(picture.path).Select(&Value::ToString).Where(std::not_fn(Util::IsNullOrEmptyOrNone));
    if (names.Empty() && picture.required) check.Report(Format("{0}: a picture is needed", picture.path));
    for (const std::string& name : names) check.RequireSprite(picture.path, std::string(picture.atlas) + name);
  }
  if (const std::string page = GuidePageOf(check);
      !page.empty() && !Resources::FindFile(Format("templates/Guide/{0}.xml", page))) {
    check.Report(Format("there is no guide page Guide/{0}", page));
  }
}
