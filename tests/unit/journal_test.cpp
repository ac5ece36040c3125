// The journal of a rewrite in place: it reads back only whole, and it tells
// a file as a cut-short rewrite leaves it from one changed since.
#include <gtest/gtest.h>

#include "RewriteJournal.h"

namespace kal::journal {
namespace {

TEST(RewriteJournal, ReadsBackOnlyWhole) {
    const Entry entry{"/home/u/予定/link_path.txt", "2049-1234", std::string("a\r\n\0b\nend\n", 10), "new\nend\n"};
    const std::string bytes = Encode(entry);
    Entry back;
    ASSERT_TRUE(Decode(bytes, back));
    EXPECT_EQ(back.target, entry.target);
    EXPECT_EQ(back.key, entry.key);
    EXPECT_EQ(back.old, entry.old);
    EXPECT_EQ(back.fresh, entry.fresh);
    // Cut anywhere, or with anything after it: no journal.
    for (std::size_t size = 0; size < bytes.size(); ++size) EXPECT_FALSE(Decode(bytes.substr(0, size), back)) << size;
    EXPECT_FALSE(Decode(bytes + "x", back));
    EXPECT_EQ(FileName("2049-1234"), "rewrite-2049-1234.journal");
}

TEST(RewriteJournal, TellsACutShortRewriteFromAFileChangedSince) {
    const Entry shorter{"l", "k", "a.txt\r\nb.txt\r\nc.txt", "new.txt\r\n"};
    const Entry longer{"l", "k", "a.txt", "//a.txt\r\n//b.txt"};
    struct Case {
        const Entry* entry;
        std::string current;
        bool inRewrite;
    } cases[] = {
        {&shorter, shorter.old, true},
        {&shorter, shorter.fresh, true},
        {&shorter, "new.t" + shorter.old.substr(5), true},             // cut short in the write
        {&shorter, shorter.fresh + shorter.old.substr(9), true},       // written, the length not yet set
        {&shorter, "a.tx" + std::string("t\r\n") + shorter.old.substr(7), true},
        {&shorter, "a.txt\r\nb.txt", true},                            // the old put back over the new, in part
        {&shorter, "a.txt\r\nc.txt", false},                           // an editor saved another list
        {&shorter, "x" + shorter.old.substr(1), false},
        {&shorter, shorter.old + "\r\n", false},
        {&longer, "//a.t", true},                                       // the same length, new bytes
        {&longer, "//a.txt\r\n/", true},                                // past the old end
        {&longer, longer.fresh, true},
        {&longer, "a.tx", false},                                       // shorter than both
        {&longer, "//a.txt\r\n//b.txt\r\n", false},
        {&longer, "//a.txt\r\nXX", false},
    };
    for (const Case& c : cases) EXPECT_EQ(InRewrite(*c.entry, c.current), c.inRewrite) << c.current;
}

}  // namespace
}  // namespace kal::journal
