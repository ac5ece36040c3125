// The grammar of link_path.txt, in one place: line splitting, the repeat
// marker and prefixes with their run marks, the time, wait and quit
// suffixes, the keyword forms, wheel lines, and advancing a schedule.
// Every reader and writer of the list uses these.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kal::linkfmt {

enum RunMark : int {
    RUNMARK_NONE = -1,
    RUNMARK_RUN_ADVANCE = 0,
    RUNMARK_RUN = 1,
    RUNMARK_SKIP_ADVANCE = 2,
    RUNMARK_DISABLED = 3,
};

inline constexpr int kMaxLines = 15000;
inline constexpr int kMaxLaunches = 100;
inline constexpr const char* kFileName = "link_path.txt";
inline constexpr const char* kOpenFailed = "link_path.txtが開けません";
inline constexpr const char* kTooManyLines = "パスの書き込み上限を超えました";

inline bool IsPrefixChar(char c) { return c == '*' || c == '/' || c == '-'; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
// A difference of seconds of day taken round the clock: a negative one gets a day added.
inline int AroundDay(int seconds) { return seconds < 0 ? seconds + 86400 : seconds; }
bool IsDigits(std::string_view s);   // non-empty, ASCII digits only
int DigitsValue(std::string_view s);  // value of a run of digits (saturating)

// ---- lines ----
// One line of the list and the break that ends it. CR LF, LF and a lone CR each
// end a line; the end of the data ends the last line, whose break is empty (and
// which is empty itself when the data ends with a line break, or is empty).
struct LineSpan {
    std::string_view text;
    std::string_view lineBreak;
};
// The lines of `data`, at most `limit` of them. Every reader of the list splits
// it here, so that all of them see the same lines.
std::vector<LineSpan> SplitLines(std::string_view data, std::size_t limit = static_cast<std::size_t>(-1));
// Lines as the list run, its rewrite and the quit check see them. `over` is set
// when there are more than kMaxLines lines, the empty line after a final line
// break included.
std::vector<std::string> SplitRunLines(std::string_view data, bool& over);
// Lines as the timed-list loader sees them. `over` is set when data remains after
// kMaxLines lines.
std::vector<std::string_view> SplitLinesForTimed(std::string_view data, bool& over);
// Joins lines with CR LF between them and none after the last.
std::string JoinCrLf(const std::vector<std::string>& lines);
// What a drop appends to a list holding `list`: the entries as lines joined
// with CR LF (each after "//" when `comment`), after a CR LF of their own
// unless the list is empty or already ends with a line break.
std::string DropLines(std::string_view list, const std::vector<std::string>& entries, bool comment);

// Why a file cannot be the list: a NUL byte (no text file has one), or more
// lines than the list run takes (as SplitRunLines counts them).
enum class ListFit { Fits, NotText, TooManyLines };
ListFit CheckListFile(std::string_view data);

// ---- text encoding ----
// The design's own program writes the list in Shift-JIS (code page 932);
// lists saved by today's editors and lines dropped onto it are UTF-8. The
// encoding is decided for the whole file: UTF-8 when it starts with a UTF-8
// byte order mark, or is valid UTF-8 throughout and holds a sequence that
// Shift-JIS text does not make (see Utf8Only); Shift-JIS otherwise. In a
// Shift-JIS file, a line that is valid UTF-8 with such a sequence is UTF-8
// all the same: a line a drop added.
enum class ListEncoding { Utf8, ShiftJis };
ListEncoding DecideListEncoding(std::string_view data);
// A line as the systems' "open" takes it: as it is when it is UTF-8 (without
// a byte order mark) or holds bytes that are no UTF-8 (the systems read
// those as Shift-JIS); a Shift-JIS line whose bytes also form UTF-8 (only
// half-width katakana can) is made UTF-8 here, so that no system misreads it.
std::string LineForSystem(std::string_view line, ListEncoding encoding);
// The length of the valid UTF-8 character at the start of `s`, or 0.
std::size_t Utf8CharLength(std::string_view s);
// Valid UTF-8 with a character Shift-JIS text does not make: one of three or
// four bytes (Japanese text in UTF-8 is made of them), or of two bytes not
// both in A1-DF, the range of Shift-JIS half-width katakana.
bool Utf8Only(std::string_view s);

// ---- suffixes ----
// The last 9 bytes have the shape of a time: separator (space or '_'), then
// digits and colons in the places of hh:mm:ss. Values are not tested.
bool HasTimeShape(std::string_view line);
// Seconds of day of a valid time suffix, or -1 when the line is not timed.
int TimeSuffixSeconds(std::string_view line);
inline bool IsTimed(std::string_view line) { return TimeSuffixSeconds(line) >= 0; }

// ---- keyword forms (on the text they apply to) ----
bool IsWaitPair(std::string_view s, char letter);    // "S012" or "S012 034" (letter S or H)
bool IsNormalWait(std::string_view s);               // "C012"
bool IsWmax(std::string_view s, bool* withPosition = nullptr);  // "WMAX" or "WMAX 500 500"
inline bool IsWdef(std::string_view s) { return s == "WDEF"; }
inline bool IsCloseLine(std::string_view s) { return s.substr(0, 6) == "CLOSE "; }

// Wheel lines: W ddd d|u. Leading prefix characters and '+' are skipped unless
// `raw`; the rest must be 14 bytes (with its time) when raw and not bare, else 5.
bool IsWheelLine(std::string_view text, bool raw, bool bare);
int GetWheelNotches(std::string_view text);  // negative downwards

// ---- one line of the run ----
struct RunLine {
    std::string raw;          // the line as read, CR dropped
    std::size_t contentStart = 0;
    bool hasContent = false;
    bool repeat = false;
    int runMark = RUNMARK_NONE;
    bool timed = false;
    bool block = false;       // maximise-block state after this line
    // The line without repeat marker and prefix.
    std::string_view Content() const { return std::string_view(raw).substr(hasContent ? contentStart : raw.size()); }
};
// Parses one line; `block` carries the maximise-block state from line to line.
RunLine ParseRunLine(std::string raw, bool& block);

// The line with its schedule advanced (marks 0 and 2 of untimed lines only):
// without repeat marker the last prefix character goes, with it that character
// moves to the front of the prefix.
std::string AdvanceSchedule(const RunLine& line);

}  // namespace kal::linkfmt
