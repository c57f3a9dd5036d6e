#pragma once

#include "platform/scene/node.h"

// Files of the game by path relative to the asset roots, with forward slashes. Paths may come from data: one that is
// absolute or climbs with ".." names nothing. What does not exist is none, never a placeholder.
namespace Resources {

std::optional<std::string> FindFile(std::string_view path);  // the full path
std::optional<std::string> ReadFile(std::string_view path);
// The relative paths of all files below `folder` that end in `extension`, sorted.
List<std::string> ListFiles(std::string_view folder, std::string_view extension);

// The template assets/templates/<path>.xml, as an original for Instantiate. Nothing on it runs or shows.
Handle<Node> LoadTemplate(std::string_view path);
// LoadTemplate and Instantiate in one; empty when there is no such template.
Handle<Node> Spawn(std::string_view path, const NodeLike& parent = {});
// Supplies the XML text of templates that have no file, such as those made from one-line recipes.
void AddTemplateSource(std::function<std::optional<std::string>(std::string_view path)> source);

// Lets scene files set `Ref<T>` fields, T being the class of that name, by path: openSound="Sound/open". Loaders
// belong to the process, so one may be set before there is an engine.
using Loader = std::function<Ref<Object>(const std::string& path)>;
void SetLoader(std::string class_name, Loader loader);
const Loader* FindLoader(std::string_view class_name);

}  // namespace Resources
