// Reading executable paths from /proc.
#pragma once

#include <string>

namespace kal::procfs {

// The target of a /proc/.../exe link; empty when it cannot be read. A
// program whose file was replaced while it runs keeps its name (the kernel's
// " (deleted)" mark is dropped).
std::string ExePath(const std::string& link);

// The file name part of a path.
std::string BaseName(const std::string& path);

}  // namespace kal::procfs
