/*
 * Converts settings between little-endian bytes and integers: reading fills an Image that is
 * decoded field by field on demand, while writing turns each Field into a patch of its own bytes.
 */
#include "SettingsFile.h"

#include <vector>

#include "FileBytes.h"

namespace kal {

// Does no range check: callers ask Has(offset) first, as a short file leaves zeros here.
std::uint32_t SettingsFile::Image::UInt(int offset) const {
    return static_cast<std::uint32_t>(bytes[offset]) | static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[offset + 2]) << 16 | static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

std::int32_t SettingsFile::Image::Int(int offset) const { return static_cast<std::int32_t>(UInt(offset)); }

bool SettingsFile::Read(const std::string& path, Image& image) {
    return ReadFileHead(path, image.bytes, kSize, image.length);
}

bool SettingsFile::Write(const std::string& path, std::initializer_list<Field> fields) {
    std::vector<FilePatch> patches;
    patches.reserve(fields.size());
    for (const Field& field : fields) {
        FilePatch& p = patches.emplace_back();
        p.offset = field.offset;
        const auto v = static_cast<std::uint64_t>(field.value);
        // Lowest byte first: 300 with width 4 becomes 2C 01 00 00.
        for (int i = 0; i < field.width; ++i) p.bytes += static_cast<char>(static_cast<unsigned char>(v >> (8 * i)));
    }
    return PatchFileBytes(path, patches);
}

}  // namespace kal
