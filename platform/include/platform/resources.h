// The program's own files (window layouts, icon, sounds), compiled into it so
// that it runs from its executable alone.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace platform {

// The bytes of a resource by its path below resources/ ("layouts/FrmMain.layout",
// "icon/yudetama.ico"); nullopt when there is none of that name.
std::optional<std::string_view> EmbeddedResource(std::string_view name);

// The names of every resource whose path starts with `folder` ("icon/").
std::vector<std::string_view> EmbeddedResourceNames(std::string_view folder);

}  // namespace platform
