/*
 * Builds the scenes and templates in checking mode and gathers what goes wrong as text. Run takes
 * the theme errors, then goes through clip sets, scenes and templates, passing each file through
 * Attempt so that an Error from one does not keep the next from its turn. Scenes and templates
 * first put the names they use into used_, and a template is built on its own only when its name
 * is not there.
 */
#include "platform/scene/scene_check.h"

#include "platform/scene/scene_builder.h"
#include "platform/scene/scene_set.h"

namespace {

// "templates/Fx/Spark.xml" in "templates" is "Fx/Spark".
std::string ResourceName(const std::string& path, std::string_view folder) {
  // For "templates/Fx/Spark.xml" the folder has 9 characters and the last dot is at 18, so this
  // takes 18 - 9 - 1 = 8 characters from position 10.
  return path.substr(folder.size() + 1, path.rfind('.') - folder.size() - 1);
}

class Checker {
 public:
  List<std::string> Run() {
    faults_ = library_.ThemeErrors();
    for (const std::string& path : Resources::ListFiles("clips", ".xml")) {
      Attempt([&] { Clip::LoadSet(ResourceName(path, "clips")); });
    }
    for (const std::string& path : Resources::ListFiles("scenes", ".xml")) Attempt([&] { CheckScene(path); });

    // A template that something uses has been checked there, with its surroundings.
    const List<std::string> templates = Resources::ListFiles("templates", ".xml").Select([](const std::string& path) {
      return ResourceName(path, "templates");
    });
    for (const std::string& name : templates) Attempt([&] { NoteUses(name, *library_.FindTemplate(name)); });
    // Needs the loop above to be finished, because a template late in the list may use an earlier
    // one.
    for (const std::string& name : templates) {
      if (!used_.Contains(name)) Attempt([&] { Build(*library_.FindTemplate(name)); });
    }
    // An unused template that cannot be read throws in both loops and so adds the same text twice.
    return faults_.Distinct();
  }

 private:
  void Attempt(const std::function<void()>& action) {
    try {
      action();
    } catch (const Error& error) {
      faults_.Add(error.what());
    }
  }

  void CheckScene(const std::string& path) {
    const size_t start = path.rfind('/') + 1;
    const std::string name = path.substr(start, path.rfind('.') - start);
    const std::string& winner = library_.SceneFiles()[name];
    // scenes/a/Menu.xml and scenes/b/Menu.xml share the entry Menu. The path that is not in the
    // entry is reported here and not checked further.
    if (winner != path) throw FormatError(Format("assets/{0}:1: assets/{1} has the same name", path, winner));
    const Blueprint& blueprint = *library_.FindScene(name);
    if (blueprint.name != name)
      faults_.Add(Format("assets/{0}:1: the scene must be named '{1}' like its file", path, name));
    NoteUses("", blueprint);
    Build(blueprint);
  }

  void NoteUses(const std::string& user, const Blueprint& blueprint) {
    faults_.AddRange(blueprint.errors);
    // A template that names itself must not count as used, or it would never be built.
    used_.AddRange(blueprint.templatesUsed.Where([&](const std::string& name) { return name != user; }));
  }

  void Build(const Blueprint& blueprint) {
    SceneBuilder builder(blueprint, SceneBuilder::Purpose::Check);
    for (const Handle<Node>& root : builder.Build(SceneSet::Get().Dormant())) DestroyNow(root);
    faults_.AddRange(builder.Errors());
  }

  SceneLibrary& library_ = SceneLibrary::Get();
  List<std::string> faults_;
  List<std::string> used_;
};

}  // namespace

List<std::string> CheckSceneFiles() { return Checker().Run(); }
