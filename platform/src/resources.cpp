/*
 * Searches a table of embedded files that ends at an entry with a null name, and returns views
 * into the table's own data, without copying. An empty folder prefix matches every name.
 */
#include "platform/resources.h"

#include "embedded_files.h"

namespace platform {

std::optional<std::string_view> EmbeddedResource(std::string_view name) {
    for (const detail::EmbeddedFile* f = detail::kEmbeddedFiles; f->Name; ++f)
        if (name == f->Name)
            return std::string_view(reinterpret_cast<const char*>(f->Data), f->Size);
    return std::nullopt;
}

std::vector<std::string_view> EmbeddedResourceNames(std::string_view folder) {
    std::vector<std::string_view> out;
    for (const detail::EmbeddedFile* f = detail::kEmbeddedFiles; f->Name; ++f)
        if (std::string_view(f->Name).starts_with(folder)) out.emplace_back(f->Name);
    return out;
}

}  // namespace platform
