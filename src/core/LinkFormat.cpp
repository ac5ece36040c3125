#include "LinkFormat.h"

namespace kal::linkfmt {

bool IsDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!IsDigit(c)) return false;
    return true;
}

// Does not test for digits, so callers check with IsDigits first. Once the value reaches 100000000
// further digits are dropped, which keeps it within int: "1234567890" gives 123456789.
int DigitsValue(std::string_view s) {
    int v = 0;
    for (char c : s) {
        if (v < 100000000) v = v * 10 + (c - '0');
    }
    return v;
}

// "a\r\nb" gives "a" with its CR LF and "b" with no break; "a\n" gives "a" and an empty last line.
// Even empty data yields one line, provided the limit is above zero.
std::vector<LineSpan> SplitLines(std::string_view data, std::size_t limit) {
    std::vector<LineSpan> lines;
    std::size_t start = 0;
    const std::size_t n = data.size();
    while (lines.size() < limit) {
        std::size_t end = start;
        while (end < n && data[end] != '\r' && data[end] != '\n') ++end;
        std::size_t next = end;
        // CR LF must be taken as one break here, or each such line would be followed by an empty
        // one.
        if (next < n) next += (data[next] == '\r' && next + 1 < n && data[next + 1] == '\n') ? 2 : 1;
        lines.push_back({data.substr(start, end - start), data.substr(end, next - end)});
        if (next == end) break;  // the end of the data ended this line
        start = next;
    }
    return lines;
}

std::vector<std::string> SplitRunLines(std::string_view data, bool& over) {
    // Asking for one line more than allowed is enough to tell that there are too many, without
    // splitting the rest of a huge file.
    const std::vector<LineSpan> spans = SplitLines(data, static_cast<std::size_t>(kMaxLines) + 1);
    over = spans.size() > static_cast<std::size_t>(kMaxLines);
    std::vector<std::string> lines;
    if (over) return lines;
    lines.reserve(spans.size());
    for (const LineSpan& s : spans) lines.emplace_back(s.text);
    return lines;
}

// More lenient than SplitRunLines: 15000 lines that each end with a break pass here, while the
// empty line after them puts SplitRunLines over. When over is set, the first 15000 lines are still
// returned.
std::vector<std::string_view> SplitLinesForTimed(std::string_view data, bool& over) {
    const std::vector<LineSpan> spans = SplitLines(data, static_cast<std::size_t>(kMaxLines) + 1);
    std::vector<std::string_view> lines;
    lines.reserve(spans.size());
    for (const LineSpan& s : spans) lines.push_back(s.text);
    over = false;
    if (lines.size() > static_cast<std::size_t>(kMaxLines)) {
        // Only the empty line after a final line break may follow the last line allowed.
        const LineSpan& extra = spans.back();
        over = !extra.text.empty() || !extra.lineBreak.empty();
        lines.pop_back();
    }
    return lines;
}

std::string JoinCrLf(const std::vector<std::string>& lines) {
    std::string out;
    std::size_t size = 0;
    for (const auto& l : lines) size += l.size() + 2;
    out.reserve(size);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) out += "\r\n";
        out += lines[i];
    }
    return out;
}

std::string DropLines(std::string_view list, const std::vector<std::string>& entries, bool comment) {
    std::string out;
    const bool endsWithBreak = !list.empty() && (list.back() == '\n' || list.back() == '\r');
    if (!list.empty() && !endsWithBreak) out += "\r\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i) out += "\r\n";
        if (comment) out += "//";
        out += entries[i];
    }
    return out;
}

ListFit CheckListFile(std::string_view data) {
    if (data.find('\0') != std::string_view::npos) return ListFit::NotText;
    if (SplitLines(data, static_cast<std::size_t>(kMaxLines) + 1).size() > static_cast<std::size_t>(kMaxLines))
        return ListFit::TooManyLines;
    return ListFit::Fits;
}

std::size_t Utf8CharLength(std::string_view s) {
    if (s.empty()) return 0;
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = b(0);
    if (c < 0x80) return 1;
    std::size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) lo = 0xA0;  // no overlong forms
        if (c == 0xED) hi = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (s.size() < n || b(1) < lo || b(1) > hi) return 0;
    for (std::size_t i = 2; i < n; ++i)
        if (b(i) < 0x80 || b(i) > 0xBF) return 0;
    return n;
}

namespace {
bool IsHalfWidthKana(unsigned char c) { return c >= 0xA1 && c <= 0xDF; }

// Valid UTF-8 throughout; `distinctive` tells whether a character Shift-JIS
// text does not make is among it.
bool ScanUtf8(std::string_view s, bool& distinctive) {
    distinctive = false;
    while (!s.empty()) {
        const std::size_t n = Utf8CharLength(s);
        if (n == 0) return false;
        if (n > 2 || (n == 2 && !(IsHalfWidthKana(static_cast<unsigned char>(s[0])) &&
                                  IsHalfWidthKana(static_cast<unsigned char>(s[1])))))
            distinctive = true;
        s.remove_prefix(n);
    }
    return true;
}

constexpr std::string_view kBom = "\xEF\xBB\xBF";
}  // namespace

bool Utf8Only(std::string_view s) {
    bool distinctive = false;
    return ScanUtf8(s, distinctive) && distinctive;
}

ListEncoding DecideListEncoding(std::string_view data) {
    if (StartsWith(data, kBom)) return ListEncoding::Utf8;
    bool distinctive = false;
    if (ScanUtf8(data, distinctive)) {
        // Pure ASCII reads the same either way.
        bool ascii = true;
        for (char c : data) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        if (ascii || distinctive) return ListEncoding::Utf8;
    }
    return ListEncoding::ShiftJis;
}

std::string LineForSystem(std::string_view line, ListEncoding encoding) {
    if (StartsWith(line, kBom)) line.remove_prefix(kBom.size());
    bool distinctive = false;
    if (!ScanUtf8(line, distinctive)) return std::string(line);  // Shift-JIS bytes: the systems convert them
    if (encoding == ListEncoding::Utf8 || distinctive) return std::string(line);
    // Shift-JIS that is also valid UTF-8: ASCII and half-width katakana only
    // (A1-DF, U+FF61 to U+FF9F).
    std::string out;
    out.reserve(line.size() * 2);
    for (char ch : line) {
        const auto c = static_cast<unsigned char>(ch);
        if (!IsHalfWidthKana(c)) {
            out += ch;
            continue;
        }
        const unsigned code = 0xFF61u + (c - 0xA1u);
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

bool HasTimeShape(std::string_view line) {
    const std::size_t n = line.size();
    if (n < 9) return false;
    const std::string_view t = line.substr(n - 9);
    return (t[0] == ' ' || t[0] == '_') && IsDigit(t[1]) && IsDigit(t[2]) && t[3] == ':' && IsDigit(t[4]) &&
           IsDigit(t[5]) && t[6] == ':' && IsDigit(t[7]) && IsDigit(t[8]);
}

// "a 07:05:09" gives 25200 + 300 + 9 = 25509. "a 24:00:00" has the shape but gives -1, so it
// counts as untimed.
int TimeSuffixSeconds(std::string_view line) {
    if (!HasTimeShape(line)) return -1;
    const std::string_view t = line.substr(line.size() - 8);
    const int h = (t[0] - '0') * 10 + (t[1] - '0');
    const int m = (t[3] - '0') * 10 + (t[4] - '0');
    const int s = (t[6] - '0') * 10 + (t[7] - '0');
    if (h > 23 || m > 59 || s > 59) return -1;
    return h * 3600 + m * 60 + s;
}

bool IsWaitPair(std::string_view s, char letter) {
    // The length is settled first, so the fixed positions read below exist.
    if (s.size() != 4 && s.size() != 8) return false;
    if (s[0] != letter || !IsDigits(s.substr(1, 3))) return false;
    return s.size() == 4 || (s[4] == ' ' && IsDigits(s.substr(5, 3)));
}

bool IsNormalWait(std::string_view s) { return s.size() == 4 && s[0] == 'C' && IsDigits(s.substr(1)); }

bool IsWmax(std::string_view s, bool* withPosition) {
    const bool plain = s == "WMAX";
    const bool pos = s.size() == 12 && s.substr(0, 5) == "WMAX " && IsDigits(s.substr(5, 3)) && s[8] == ' ' &&
                     IsDigits(s.substr(9, 3));
    if (withPosition) *withPosition = pos;
    return plain || pos;
}

bool IsWheelLine(std::string_view text, bool raw, bool bare) {
    if (!raw) {
        std::size_t i = 0;
        while (i < text.size() && (IsPrefixChar(text[i]) || text[i] == '+')) ++i;
        text.remove_prefix(i);
    }
    // 14 is the 5 bytes of the wheel form plus a 9-byte time suffix. The suffix itself is not
    // looked at here.
    const std::size_t want = (raw && !bare) ? 14 : 5;
    if (text.size() != want) return false;
    return text[0] == 'W' && IsDigits(text.substr(1, 3)) && (text[4] == 'd' || text[4] == 'u');
}

int GetWheelNotches(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (IsPrefixChar(text[i]) || text[i] == '+')) ++i;
    text.remove_prefix(i);
    // Too short to hold a count and a direction, so it adds nothing. The form is otherwise taken
    // for granted: callers test with IsWheelLine first.
    if (text.size() < 5) return 0;
    const int n = DigitsValue(text.substr(1, 3));
    return text[4] == 'd' ? -n : n;
}

namespace {

// The run mark given by the prefix characters just before the content.
int MarkFromPrefix(std::string_view prefix, bool disabledByPlus) {
    // The character nearest the content decides, and a '*' there wins even over a misplaced '+'.
    if (!prefix.empty() && prefix.back() == '*') return RUNMARK_RUN_ADVANCE;
    if (disabledByPlus) return RUNMARK_DISABLED;
    if (prefix.empty()) return RUNMARK_RUN;
    if (prefix.back() == '-') return RUNMARK_SKIP_ADVANCE;
    std::size_t slashes = 0;
    while (slashes < prefix.size() && prefix[prefix.size() - 1 - slashes] == '/') ++slashes;
    // Exactly two slashes next to the content disable the line: "//app" is disabled, while "/app"
    // and "///app" are skipped and advanced.
    return slashes == 2 ? RUNMARK_DISABLED : RUNMARK_SKIP_ADVANCE;
}

}  // namespace

RunLine ParseRunLine(std::string raw, bool& block) {
    RunLine line;
    std::string prefix;
    bool disabledByPlus = false;
    std::size_t i = 0;
    for (; i < raw.size(); ++i) {
        const char b = raw[i];
        // Only the first '+' is the repeat marker; a second one ends the prefix and starts the
        // content. After a prefix character it disables the line, so "/+app" is disabled but
        // "+/app" is skipped and advanced.
        if (b == '+' && !line.repeat) {
            line.repeat = true;
            disabledByPlus = !prefix.empty();
            continue;
        }
        if (!IsPrefixChar(b)) break;
        prefix += b;
    }
    // A line made of markers alone keeps RUNMARK_NONE, so it is neither run nor advanced.
    if (i < raw.size()) {
        line.hasContent = true;
        line.contentStart = i;
        line.runMark = MarkFromPrefix(prefix, disabledByPlus);
    }
    line.timed = IsTimed(raw);
    line.raw = std::move(raw);
    const std::string_view content = line.Content();
    if (IsWmax(content)) block = true;
    else if (IsWdef(content)) block = false;
    line.block = block;
    return line;
}

std::string AdvanceSchedule(const RunLine& line) {
    std::string s = line.raw;
    const bool marker = !s.empty() && s[0] == '+';
    // The last prefix character before the content (a misplaced '+' is passed over).
    std::size_t q = std::string::npos;
    bool plusSeen = marker;
    for (std::size_t i = marker ? 1 : 0; i < s.size(); ++i) {
        if (IsPrefixChar(s[i])) q = i;
        else if (s[i] == '+' && !plusSeen) plusSeen = true;
        else break;
    }
    // Nothing to use up: a line without prefix characters stays as it is.
    if (q == std::string::npos) return s;
    if (!marker) {
        s.erase(q, 1);
    } else {
        const char c = s[q];
        s.erase(q, 1);
        s.insert(1, 1, c);
    }
    return s;
}

}  // namespace kal::linkfmt
