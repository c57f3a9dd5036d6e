/*
 * Expands a parsed scene or template document into a Blueprint whose tree has its template uses,
 * slots and styles resolved. Expand takes one element at a time: it fills in the parameters, drops
 * the element if its condition fails, then copies it, fills a slot or hands it to UseTemplate.
 * That method expands the definition with a Filling of its own and so comes back to Expand.
 * Attributes merge in order and the later source wins. Unknown templates, styles and slots are
 * added to the blueprint's errors, and expansion goes on.
 */
#include "platform/scene/scene_library.h"
#include "platform/scene/words.h"

namespace {

constexpr int kMaxNesting = 32;  // of templates in templates, and of styles based on styles

// Ids and components add up; any other attribute replaces an earlier one of its name.
void Merge(std::vector<XmlAttribute>& attributes, const XmlAttribute& added) {
  if (added.name != "id" && added.name != "component") {
    // The earlier attribute is erased and not overwritten, so a replaced attribute moves to the
    // end of the list.
    std::erase_if(attributes, [&](const XmlAttribute& each) { return each.name == added.name; });
  }
  attributes.push_back(added);
}

bool IsComponentClass(std::string_view name) {
  const ClassInfo* type = FindClass(name);
  return type && type->IsA(ClassOf<Component>());
}

bool HasSlot(const XmlElement& element) {
  return element.tag == "Slot" || std::ranges::any_of(element.children, HasSlot);
}

// One use of a template: the values of its parameters and the elements for its slots.
struct Filling {
  struct Content {
    std::string slot;
    XmlElement element;
  };
  std::vector<XmlAttribute> parameters;
  std::vector<Content> contents;

  // None when a parameter leaves the attribute empty, so that unused parameters set nothing.
  std::optional<XmlAttribute> Substitute(XmlAttribute attribute) const {
    // A value without a mark is kept even when it is empty; only a value that becomes empty by
    // substitution is dropped.
    if (!Text::Contains(attribute.value, "{")) return attribute;
    for (const XmlAttribute& parameter : parameters) {
      const std::string mark = "{" + parameter.name + "}";
      // When the whole value is one mark, errors about it should point to where the parameter was
      // given, not into the template.
      if (attribute.value == mark) attribute.place = parameter.place;
      attribute.value = Text::Replace(attribute.value, mark, parameter.value);
    }
    if (attribute.value.empty()) return std::nullopt;
    return attribute;
  }

  // Moves the contents out, so each is placed once. A second slot of the same name finds nothing
  // and falls back to its own children.
  void TakeSlot(std::string_view slot, std::vector<XmlElement>& into) {
    for (Content& content : contents) {
      if (content.slot == slot) into.push_back(std::move(content.element));
    }
    std::erase_if(contents, [slot](const Content& content) { return content.slot == slot; });
  }
};

class Expander {
 public:
  Expander(SceneLibrary& library, Blueprint& blueprint) : library_(library), blueprint_(blueprint) {}

  // Adds what `source` stands for to `into`. A faulty element is reported and left out.
  void Expand(const XmlElement& source, Filling& filling, std::vector<XmlElement>& into) {
    // `own` is the element as written, with its parameters filled in but no styles merged yet.
    XmlElement own{source.tag, source.place};
    for (const XmlAttribute& attribute : source.attributes) {
      if (auto filled = filling.Substitute(attribute)) own.attributes.push_back(std::move(*filled));
    }
    // The test is on `source` because Substitute drops an attribute that became empty. With
    // if="{icon}" and no icon given, `own` has no "if" left, and the element must still be
    // skipped.
    if (source.Find("if") && (own.ValueOf("if").empty() || own.ValueOf("if") == "false")) return;

    if (source.tag == "Slot") {
      const size_t before = into.size();
      filling.TakeSlot(own.ValueOf("name"), into);
      // Nothing was given for this slot, so its own children are the default content, expanded
      // with the same parameters.
      if (into.size() == before) ExpandChildren(source, filling, into);
    } else if (source.tag == "Clip") {
      // Clips are copied whole and unexpanded, so marks in braces inside them are not replaced.
      into.push_back(source);
    } else if (source.tag == "Node" || source.tag == "With" || source.tag == "Record" || IsComponentClass(source.tag)) {
      XmlElement element{source.tag, source.place};
      // A <With> takes the styles of the class it names, since its own tag says nothing about the
      // component.
      AddAttributes(element, own, source.tag == "With" ? own.ValueOf("class") : own.tag);
      ExpandChildren(source, filling, element.children);
      into.push_back(std::move(element));
    } else {
      UseTemplate(source, own, filling, into);
    }
  }

  void ExpandChildren(const XmlElement& source, Filling& filling, std::vector<XmlElement>& into) {
    for (const XmlElement& child : source.children) Expand(child, filling, into);
  }

 private:
  void Report(const SourcePlace& place, std::string_view message) { blueprint_.errors.Add(place.Say(message)); }

  const XmlElement* FindTemplate(const std::string& path, const SourcePlace& place) {
    try {
      if (const XmlElement* found = library_.FindTemplateSource(path)) return found;
      Report(place, Format("there is no component class or template '{0}'", path));
    } catch (const FormatError& error) {
      blueprint_.errors.Add(error.what());
    }
    return nullptr;
  }

  void UseTemplate(const XmlElement& source, XmlElement& own, Filling& outer, std::vector<XmlElement>& into) {
    const std::string path(own.tag == "Use" ? own.ValueOf("template") : own.tag);
    const XmlElement* definition = FindTemplate(path, own.place);
    if (!definition) return;
    // Recursion is recognised by depth alone: a template that leads back to itself would otherwise
    // expand without end. Content given to a template is expanded before the depth is raised, so
    // it counts at the level of its user.
    if (depth_ >= kMaxNesting) return Report(own.place, Format("the template '{0}' uses itself", path));
    if (!blueprint_.templatesUsed.Contains(path)) blueprint_.templatesUsed.Add(path);

    // Styles may set parameters too, unless the template takes the style itself as one.
    XmlElement given;
    if (definition->Find("style")) {
      // The style stays an ordinary attribute here, so it reaches the template's parameter of that
      // name and is not resolved for this use.
      given = own;
    } else {
      AddAttributes(given, own, path);
    }
    // The attributes of the definition are its parameters with their defaults; the loop below
    // replaces those that the use sets.
    Filling filling{definition->attributes};
    for (XmlAttribute& parameter : filling.parameters) {
      if (const XmlAttribute* value = given.Find(parameter.name)) parameter = *value;
    }
    for (const XmlElement& child : source.children) {
      std::vector<XmlElement> expanded;
      // Children belong to the place where they are written, so their marks are filled from the
      // outer template's parameters, not from this one's.
      Expand(child, outer, expanded);
      for (XmlElement& element : expanded) {
        const bool is_node = element.tag != "With" && element.tag != "Record" && element.tag != "Clip";
        // The slot name is read from the child as written, because "slot" is a directive and is
        // gone from the expanded element. A child without one goes to the unnamed slot.
        filling.contents.push_back({std::string(is_node ? child.ValueOf("slot") : kRootSlot), std::move(element)});
      }
    }

    std::vector<XmlElement> made;
    ++depth_;
    ExpandChildren(*definition, filling, made);
    --depth_;
    if (made.empty()) return;
    XmlElement& root = made.front();
    for (const XmlAttribute& attribute : given.attributes) {
      // What is not a parameter of the template is passed on to its root element, where it
      // overrides what the template wrote there.
      if (!IsDirective(attribute.name) && !definition->Find(attribute.name)) Merge(root.attributes, attribute);
    }
    // <With>, <Record> and <Clip> were kept for the root; so are plain children when there is no slot for them.
    filling.TakeSlot("", root.children);
    filling.TakeSlot(kRootSlot, root.children);
    // Slots took their contents while the definition was expanded, so whatever is left here named
    // a slot that was not found.
    for (const Filling::Content& stray : filling.contents) {
      Report(stray.element.place, Format("the template '{0}' has no slot '{1}'", path, stray.slot));
    }
    into.push_back(std::move(root));
  }

  static bool IsDirective(std::string_view name) {
    return name == "style" || name == "template" || name == "slot" || name == "if";
  }

  // The tag's default style, then the named styles, then the element's own attributes.
  void AddAttributes(XmlElement& element, const XmlElement& own, std::string_view tag) {
    // Order decides who wins. If the default style sets size 10, a named style 12 and the element
    // 14, the result is 14.
    if (const XmlElement* style = library_.FindStyle(tag)) AddStyle(element, *style, tag, 0);
    if (const XmlAttribute* names = own.Find("style")) AddNamedStyles(element, *names, tag, nullptr, 0);
    for (const XmlAttribute& attribute : own.attributes) {
      if (!IsDirective(attribute.name)) Merge(element.attributes, attribute);
    }
  }

  void AddNamedStyles(XmlElement& element, const XmlAttribute& names, std::string_view tag, const XmlElement* asker,
                      int depth) {
    for (std::string_view name : SplitWords(names.value)) {
      const XmlElement* style = library_.FindStyle(std::string(tag) + "." + std::string(name));
      // "big" is first looked up as "Tag.big". If that is the very style that asks, as when
      // "Tag.big" has the base "big", the plain "big" is taken instead of looping.
      if (!style || style == asker) style = library_.FindStyle(name);
      if (!style) {
        Report(names.place, Format("there is no style '{0}'", name));
      } else if (depth > kMaxNesting) {
        Report(names.place, Format("the style '{0}' is based on itself", name));
      } else {
        AddStyle(element, *style, tag, depth);
      }
    }
  }

  void AddStyle(XmlElement& element, const XmlElement& style, std::string_view tag, int depth) {
    // Bases are merged first so that the style's own attributes override them.
    if (const XmlAttribute* bases = style.Find("base")) AddNamedStyles(element, *bases, tag, &style, depth + 1);
    for (const XmlAttribute& attribute : style.attributes) {
      if (attribute.name != "name" && attribute.name != "base") Merge(element.attributes, attribute);
    }
  }

  static constexpr std::string_view kRootSlot = "<root>";

  SceneLibrary& library_;
  Blueprint& blueprint_;
  int depth_ = 0;
};

}  // namespace

Blueprint ExpandBlueprint(const XmlElement& document, SceneLibrary& library) {
  Blueprint blueprint;
  blueprint.name = document.ValueOf("name");
  blueprint.file = document.place.file;
  blueprint.isTemplate = document.tag == "Template";
  blueprint.isPiece = blueprint.isTemplate && (!document.attributes.empty() || HasSlot(document));
  Filling defaults;
  // A template expanded on its own uses its parameters' defaults. Other documents have no
  // parameters, so marks in them stay as text.
  if (blueprint.isTemplate) defaults.parameters = document.attributes;
  Expander(library, blueprint).ExpandChildren(document, defaults, blueprint.roots);
  return blueprint;
}
