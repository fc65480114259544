// The files of resources/ compiled into the layer (generated at build time).
#pragma once

#include <cstddef>

namespace platform::detail {

struct EmbeddedFile {
    const char* Name;  // the path below resources/, with "/"
    const unsigned char* Data;
    std::size_t Size;
};

// Sorted by name; the last entry has no name.
extern const EmbeddedFile kEmbeddedFiles[];

}  // namespace platform::detail
