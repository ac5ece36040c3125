#include "RewriteJournal.h"

#include <algorithm>
#include <charconv>

namespace kal::journal {

namespace {
constexpr std::string_view kMagic = "kalvoreth rewrite journal 1\n";
constexpr std::string_view kEnd = "\nend\n";

// The text up to the next '\n' (taken off `rest`); false when there is none.
bool TakeLine(std::string_view& rest, std::string_view& line) {
    const std::size_t cut = rest.find('\n');
    if (cut == std::string_view::npos) return false;
    line = rest.substr(0, cut);
    rest.remove_prefix(cut + 1);
    return true;
}
}  // namespace

std::string Encode(const Entry& entry) {
    std::string out;
    out.reserve(kMagic.size() + entry.target.size() + entry.key.size() + entry.old.size() + 32);
    out += kMagic;
    out += entry.target;
    out += '\n';
    out += entry.key;
    out += '\n';
    for (const std::string* bytes : {&entry.old, &entry.fresh}) {
        out += std::to_string(bytes->size());
        out += '\n';
        out += *bytes;
        out += '\n';
    }
    out.pop_back();
    out += kEnd;
    return out;
}

namespace {
// A size line and that many bytes, then `after` (taken off `rest`).
bool TakeBytes(std::string_view& rest, std::string_view after, std::string& bytes) {
    std::string_view size;
    if (!TakeLine(rest, size) || size.empty()) return false;
    std::size_t length = 0;
    const auto [end, error] = std::from_chars(size.data(), size.data() + size.size(), length);
    if (error != std::errc() || end != size.data() + size.size()) return false;
    if (rest.size() < length + after.size() || rest.substr(length, after.size()) != after) return false;
    bytes = std::string(rest.substr(0, length));
    rest.remove_prefix(length + after.size());
    return true;
}
}  // namespace

bool Decode(std::string_view bytes, Entry& entry) {
    if (bytes.substr(0, kMagic.size()) != kMagic) return false;
    std::string_view rest = bytes.substr(kMagic.size()), target, key;
    if (!TakeLine(rest, target) || !TakeLine(rest, key) || key.empty()) return false;
    Entry read{std::string(target), std::string(key), {}, {}};
    if (!TakeBytes(rest, "\n", read.old) || !TakeBytes(rest, kEnd, read.fresh) || !rest.empty()) return false;
    entry = std::move(read);
    return true;
}

bool InRewrite(const Entry& entry, std::string_view current) {
    const std::string_view old = entry.old, fresh = entry.fresh;
    // Writes from the start, of the new bytes over the old ones or (putting
    // them back) of the old over the new, with the length set after each:
    // every byte is the old or the new one of its place, and the length is
    // between the two.
    if (current.size() < std::min(old.size(), fresh.size()) || current.size() > std::max(old.size(), fresh.size()))
        return false;
    for (std::size_t i = 0; i < current.size(); ++i) {
        const bool asOld = i < old.size() && current[i] == old[i];
        const bool asNew = i < fresh.size() && current[i] == fresh[i];
        if (!asOld && !asNew) return false;
    }
    return true;
}

std::string FileName(std::string_view key) { return "rewrite-" + std::string(key) + ".journal"; }

}  // namespace kal::journal
