// In-memory files behind the program's file access (FileBytes.h), with a
// record of every whole replace and every field patch.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "FileBytes.h"

namespace kal::fuzz {

struct MemFiles {
    std::map<std::string, std::string> files;
    struct Patch {
        std::string path;
        FilePatch patch;
    };
    std::vector<Patch> patches;
    struct Replace {
        std::string path;
        std::string bytes;
    };
    std::vector<Replace> replaces;
    std::vector<Replace> appends;
    void Clear() {
        files.clear();
        patches.clear();
        replaces.clear();
        appends.clear();
    }
};

MemFiles& Files();

}  // namespace kal::fuzz
