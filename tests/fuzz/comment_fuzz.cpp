// The comment tool. Input: a flags byte (bit 0: inside placement), the two
// line-number fields as typed (a length byte and up to 7 bytes each), then
// the list. Properties:
//  - the range check accepts only digit fields with 1 <= from <= to <= 15000;
//  - adding the mark and then removing it gives the list back, in both
//    placements (a line with no byte, or only marker bytes and no line end,
//    gets no mark and loses none);
//  - removing takes at most one "//" per line and nothing else;
//  - neither changes the number of lines.
#include <algorithm>

#include "FuzzSupport.h"
#include "ListTools.h"

using namespace kal;
using namespace kal::listtools;

namespace {

std::size_t CountLf(std::string_view s) { return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n')); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    fuzz::Input in(bytes, size);
    const bool inner = in.Byte() & 1;
    const std::string fromText = in.Bytes(in.Byte() % 8);
    const std::string toText = in.Bytes(in.Byte() % 8);
    const std::string data = in.Rest();

    CommentRange range;
    if (ValidateRange(fromText, toText, range)) {
        KAL_CHECK(!fromText.empty() && fromText.find_first_not_of("0123456789") == std::string::npos);
        KAL_CHECK(toText.find_first_not_of("0123456789") == std::string::npos);
        KAL_CHECK(range.from >= 1 && range.from <= range.to && range.to <= 15000);
    } else {
        // Refused fields: process a range taken from the input all the same.
        range.from = 1 + static_cast<int>(fromText.size());
        range.to = range.from + static_cast<int>(toText.size()) * 3;
    }

    const std::string added = ToggleComments(data, range, 0, inner);
    KAL_CHECK(CountLf(added) == CountLf(data));
    KAL_CHECK(added.size() >= data.size() && (added.size() - data.size()) % 2 == 0);
    KAL_CHECK(ToggleComments(added, range, 1, inner) == data);

    const std::string removed = ToggleComments(data, range, 1, inner);
    KAL_CHECK(CountLf(removed) == CountLf(data));
    KAL_CHECK(removed.size() <= data.size() && (data.size() - removed.size()) % 2 == 0);
    KAL_CHECK(data.size() - removed.size() <= 2 * fuzz::ListLines(data).size());
    // What stays is the list with some "//" pairs taken out, in order.
    std::size_t j = 0;
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (j < removed.size() && data[i] == removed[j]) {
            ++j;
            continue;
        }
        KAL_CHECK(data[i] == '/');
    }
    KAL_CHECK(j == removed.size());
    return 0;
}
