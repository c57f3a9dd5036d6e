/*
 * Reads layers, scenes, templates and the theme on first request and keeps the results for as long
 * as the library lives. A scene or template goes from file text through ParseDocument to
 * ExpandBlueprint, which receives the library as well. The Find methods return pointers into
 * std::map entries, which stay where they are while more entries are added. Scene and template
 * faults are thrown to the caller, whereas theme faults are collected in a list. ThemeColor and
 * the Layers functions work on the library of the current engine.
 */
#include "platform/scene/scene_library.h"

#include "platform/scene/attribute.h"
#include "platform/scene/words.h"

namespace {

XmlElement ParseDocument(std::string_view text, std::string_view file, std::string_view root_tag) {
  XmlElement root = XmlElement::Parse(text, file);
  if (root.tag != root_tag) throw FormatError(root.place.Say(Format("the file must start with <{0}>", root_tag)));
  return root;
}

}  // namespace

SceneLibrary::SceneLibrary() {
  const EngineOptions& options = Engine::Current().Options();
  roots_ = options.extra_asset_roots;
  roots_.insert(roots_.end(), options.asset_roots.begin(), options.asset_roots.end());
  // The two default folders stand in only for empty asset_roots; extra roots alone do not keep
  // them out.
  if (options.asset_roots.empty())
    roots_.insert(roots_.end(), {Paths::SourceDir() + "/assets", Paths::BuildDir() + "/assets"});
}

const List<std::string>& SceneLibrary::LayerNames() {
  // A layer's position in the file is its number and its bit in a uint32_t mask, hence the limit
  // of 32. Without the file there is one layer, Default.
  if (!layer_names_)
    layer_names_ = Text::Tokens(Resources::ReadFile("layers.txt").value_or("Default"), "\r\n").Take(32);
  return *layer_names_;
}

const Map<std::string, std::string>& SceneLibrary::SceneFiles() {
  if (!scene_files_) {
    scene_files_.emplace();
    for (const std::string& path : Resources::ListFiles("scenes", ".xml")) {
      const size_t start = path.rfind('/') + 1;
      // In "scenes/ui/Menu.xml" the name starts at 10 and the dot is at 14, which gives "Menu".
      // Subfolders are not part of the key.
      scene_files_->Set(path.substr(start, path.rfind('.') - start), path);
    }
  }
  return *scene_files_;
}

Blueprint SceneLibrary::ReadScene(std::string_view text, std::string_view file) {
  return ExpandBlueprint(ParseDocument(text, file, "Scene"), *this);
}

const Blueprint* SceneLibrary::FindScene(const std::string& name) {
  if (const auto known = scenes_.find(name); known != scenes_.end()) return &known->second;
  if (!SceneFiles().Contains(name)) return nullptr;
  const std::string& path = SceneFiles()[name];
  // The entry is made only after ReadScene has returned, so a file that throws is not remembered
  // and is read again on the next call.
  return &scenes_.emplace(name, ReadScene(Resources::ReadFile(path).value_or(""), "assets/" + path)).first->second;
}

const XmlElement* SceneLibrary::FindTemplateSource(const std::string& path) {
  if (const auto known = template_sources_.find(path); known != template_sources_.end()) return &known->second;
  const std::string file = "templates/" + path + ".xml";
  std::optional<std::string> text = Resources::ReadFile(file);
  // A file in the asset roots goes first; after that the first source to give text wins. Such text
  // must pass the same checks, and its errors name the path the file would have had.
  for (size_t i = 0; !text && i < templateSources.size(); ++i) text = templateSources[i](path);
  if (!text) return nullptr;
  XmlElement source = ParseDocument(*text, "assets/" + file, "Template");
  if (source.children.size() != 1) throw FormatError(source.place.Say("a template holds exactly one element"));
  return &template_sources_.emplace(path, std::move(source)).first->second;
}

const Blueprint* SceneLibrary::FindTemplate(const std::string& path) {
  if (const auto known = templates_.find(path); known != templates_.end()) return &known->second;
  const XmlElement* source = FindTemplateSource(path);
  return source ? &templates_.emplace(path, ExpandBlueprint(*source, *this)).first->second : nullptr;
}

const SceneLibrary::Theme& SceneLibrary::LoadedTheme() {
  if (theme_) return *theme_;
  // The theme counts as loaded before it is filled, because ThemeColor below comes back here
  // through FindColor. That call gets the part read so far, so a colour may build on one defined
  // above it, as "Gold 0.5" does after Gold. Setting theme_ at the end would make this recurse
  // without end.
  Theme& theme = theme_.emplace();
  XmlElement document;
  try {
    document = ParseDocument(Resources::ReadFile("theme.xml").value_or("<Theme/>"), "assets/theme.xml", "Theme");
  } catch (const FormatError& error) {
    theme.errors.Add(error.what());
  }
  for (const XmlElement& entry : document.children) {
    const std::string name(entry.ValueOf("name"));
    try {
      if (name.empty() || (entry.tag != "Color" && entry.tag != "Style")) {
        throw FormatError("a theme holds named <Color> and <Style> elements");
      }
      // emplace keeps the first definition when a name comes twice. Styles and colours have
      // separate maps, so one of each may share a name.
      const bool is_new = entry.tag == "Style" ? theme.styles.emplace(name, entry).second
                                               : theme.colors.emplace(name, ThemeColor(entry.ValueOf("value"))).second;
      if (!is_new) throw FormatError(Format("'{0}' is defined twice", name));
    } catch (const FormatError& error) {
      // The errors thrown in this loop carry no place of their own, so the entry's place is added
      // here.
      theme.errors.Add(entry.place.Say(error.what()));
    }
  }
  for (const std::string& error : theme.errors) Log::Error(error);
  return theme;
}

const List<std::string>& SceneLibrary::ThemeErrors() { return LoadedTheme().errors; }

const XmlElement* SceneLibrary::FindStyle(std::string_view name) {
  const auto& styles = LoadedTheme().styles;
  const auto found = styles.find(name);
  return found == styles.end() ? nullptr : &found->second;
}

std::optional<Color> SceneLibrary::FindColor(std::string_view name) {
  const auto& colors = LoadedTheme().colors;
  const auto found = colors.find(name);
  return found == colors.end() ? std::nullopt : std::optional(found->second);
}

Color ThemeColor(std::string_view text) {
  const std::vector<std::string_view> words = SplitWords(text);
  std::optional<Color> color;
  if (words.size() == 1 || words.size() == 2) {
    // A theme colour takes precedence over whatever Color::TryParse makes of the same word. A word
    // with '#' skips the theme.
    if (!words[0].starts_with('#')) color = SceneLibrary::Get().FindColor(words[0]);
    if (!color) color = Color::TryParse(words[0]);
  }
  if (!color) throw FormatError(Format("'{0}' is not a colour", text));
  // The second word scales the alpha and does not replace it: a colour with alpha 0.5 and the word
  // 0.5 gives 0.25.
  return words.size() == 2 ? color->WithAlpha(color->a * ReadNumber(words[1])) : *color;
}

int Layers::Find(std::string_view name) { return SceneLibrary::Get().LayerNames().IndexOf(std::string(name)); }

std::string Layers::NameOf(int layer) { return SceneLibrary::Get().LayerNames().GetOr(layer); }

uint32_t Layers::Mask(std::initializer_list<std::string_view> names) {
  uint32_t mask = 0;
  for (std::string_view name : names) {
    // A name that is not found adds no bit, so a mask of unknown names only is 0.
    if (const int layer = Find(name); layer >= 0) mask |= Bit(layer);
  }
  return mask;
}
