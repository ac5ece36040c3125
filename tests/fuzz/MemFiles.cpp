// The program's file access kept in memory for the fuzz targets: no disk, and
// every write is recorded so a target can check where the program wrote.
#include "MemFiles.h"

#include "FileBytes.h"

namespace kal {

namespace fuzz {
MemFiles& Files() {
    static MemFiles files;
    return files;
}
}  // namespace fuzz

// Files here are always regular and writable; a missing one is the only failure.
bool ReadFileBytes(const std::string& path, std::string& out) {
    auto it = fuzz::Files().files.find(path);
    if (it == fuzz::Files().files.end()) return false;
    out = it->second;
    return true;
}

bool ReadFileHead(const std::string& path, unsigned char* buf, int size, int& length) {
    auto it = fuzz::Files().files.find(path);
    length = 0;
    if (it == fuzz::Files().files.end()) return false;
    const std::string& f = it->second;
    while (length < size && static_cast<std::size_t>(length) < f.size()) {
        buf[length] = static_cast<unsigned char>(f[static_cast<std::size_t>(length)]);
        ++length;
    }
    return true;
}

bool ReplaceFileBytes(const std::string& path, const std::string& bytes) {
    fuzz::Files().replaces.push_back({path, bytes});
    fuzz::Files().files[path] = bytes;
    return true;
}

bool AppendFileBytes(const std::string& path, const std::string& bytes) {
    auto it = fuzz::Files().files.find(path);
    if (it == fuzz::Files().files.end()) return false;  // never created
    fuzz::Files().appends.push_back({path, bytes});
    it->second += bytes;
    return true;
}

FileFault LastFileFault() { return FileFault::None; }

bool PatchFileBytes(const std::string& path, const std::vector<FilePatch>& patches) {
    auto it = fuzz::Files().files.find(path);
    if (it == fuzz::Files().files.end()) return false;  // never created
    std::string& f = it->second;
    for (const FilePatch& p : patches) {
        fuzz::Files().patches.push_back({path, p});
        // As a seek and write would: a write past the end extends the file.
        const auto end = static_cast<std::size_t>(p.offset) + p.bytes.size();
        if (f.size() < end) f.resize(end, '\0');
        f.replace(static_cast<std::size_t>(p.offset), p.bytes.size(), p.bytes);
    }
    return true;
}

}  // namespace kal
