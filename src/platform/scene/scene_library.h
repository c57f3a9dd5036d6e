#pragma once

#include <map>

#include "platform/scene/clip.h"
#include "platform/scene/engine.h"
#include "platform/scene/resources.h"
#include "platform/scene/xml.h"

// A scene or template with its templates and styles written out, ready to be built any number of times.
struct Blueprint {
  std::vector<XmlElement> roots;
  std::string name;  // as the <Scene> element gives it
  std::string_view file;
  bool isTemplate = false;
  bool isPiece = false;  // a template with parameters or slots, which only makes sense inside another file
  List<std::string> templatesUsed;
  List<std::string> errors;
};

// What an engine has read from the asset roots. Each file is read once.
class SceneLibrary : public EngineSystem {
 public:
  SceneLibrary();
  static SceneLibrary& Get() { return Engine::Current().Use<SceneLibrary>(); }

  const std::vector<std::string>& Roots() const { return roots_; }
  const List<std::string>& LayerNames();
  const Map<std::string, std::string>& SceneFiles();  // by scene name

  // Null when there is no such file; these throw FormatError for one that cannot be read.
  const Blueprint* FindScene(const std::string& name);
  const Blueprint* FindTemplate(const std::string& path);
  const XmlElement* FindTemplateSource(const std::string& path);
  Blueprint ReadScene(std::string_view text, std::string_view file);

  const XmlElement* FindStyle(std::string_view name);
  std::optional<Color> FindColor(std::string_view name);
  const List<std::string>& ThemeErrors();

  std::vector<std::function<std::optional<std::string>(std::string_view)>> templateSources;
  std::map<std::string, Handle<Node>, std::less<>> prototypes;
  std::map<std::string, List<Ref<Clip>>> clipSets;

 private:
  struct Theme {
    std::map<std::string, XmlElement, std::less<>> styles;
    std::map<std::string, Color, std::less<>> colors;
    List<std::string> errors;
  };
  const Theme& LoadedTheme();

  std::vector<std::string> roots_;
  std::optional<List<std::string>> layer_names_;
  std::optional<Map<std::string, std::string>> scene_files_;
  std::optional<Theme> theme_;
  std::map<std::string, XmlElement> template_sources_;
  std::map<std::string, Blueprint> scenes_;
  std::map<std::string, Blueprint> templates_;
};

// Writes out the templates and styles in the children of a <Scene> or <Template> element.
Blueprint ExpandBlueprint(const XmlElement& document, SceneLibrary& library);
