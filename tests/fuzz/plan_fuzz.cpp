// The output of `kalvoreth-list plan`. Input: the time of day (4 bytes), the
// three wait settings (4 bytes each), then the list. Properties:
//  - the JSON form is always one valid JSON object (RFC 8259) in valid UTF-8;
//  - the table form is valid UTF-8 with no control character but the line end;
//  - "rewritten" is present exactly when the run rewrites the file.
#include <cctype>

#include "FuzzSupport.h"
#include "JsonText.h"
#include "PlanOutput.h"
#include "PlanReport.h"

using namespace kal;

namespace {

// Steps from one sequence to the next by its length. A length of 0 marks bytes that start no valid
// sequence, and it has to end the walk, since adding it would loop forever. Empty text passes.
bool ValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = cli::Utf8SequenceLength(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

// A strict JSON reader that only says whether the text is one valid value.
class JsonCheck {
public:
    // Keeps only a view, so the text must outlive the checker.
    explicit JsonCheck(std::string_view s) : s_(s) {}
    // Good for one call per object, as the cursor is never put back to the start. Text left over
    // after the value fails it: "{} x" stops at the x.
    bool Document() {
        Space();
        if (!Value(0)) return false;
        Space();
        return i_ == s_.size();
    }
    // Set from the first character before the rest is read, so it means something only once
    // Document() has returned true.
    bool objectAtTop = false;

private:
    bool Value(int depth) {
        // Bounds the recursion: the top value is depth 0, and a value at depth 65 is refused.
        if (depth > 64 || i_ >= s_.size()) return false;
        const char c = s_[i_];
        if (depth == 0) objectAtTop = c == '{';
        if (c == '{') return Object(depth);
        if (c == '[') return Array(depth);
        if (c == '"') return String();
        if (c == '-' || (c >= '0' && c <= '9')) return Number();
        // A failed Word leaves the cursor in place, so the next one tries the same spot.
        return Word("true") || Word("false") || Word("null");
    }
    bool Object(int depth) {
        ++i_;
        Space();
        if (Eat('}')) return true;
        for (;;) {
            Space();
            // After a comma a key must follow, so {"a":1,} fails here at the closing brace.
            if (i_ >= s_.size() || s_[i_] != '"' || !String()) return false;
            Space();
            if (!Eat(':')) return false;
            Space();
            if (!Value(depth + 1)) return false;
            Space();
            if (Eat('}')) return true;
            if (!Eat(',')) return false;
        }
    }
    bool Array(int depth) {
        ++i_;
        Space();
        if (Eat(']')) return true;
        for (;;) {
            Space();
            if (!Value(depth + 1)) return false;
            Space();
            if (Eat(']')) return true;
            if (!Eat(',')) return false;
        }
    }
    bool String() {
        ++i_;
        while (i_ < s_.size()) {
            // Unsigned, or UTF-8 bytes from 0x80 up could turn negative and be refused as control
            // characters.
            const auto c = static_cast<unsigned char>(s_[i_]);
            if (c == '"') {
                ++i_;
                return true;
            }
            if (c < 0x20) return false;
            if (c == '\\') {
                if (++i_ >= s_.size()) return false;
                const char e = s_[i_++];
                if (e == 'u') {
                    for (int k = 0; k < 4; ++k, ++i_)
                        if (i_ >= s_.size() || !std::isxdigit(static_cast<unsigned char>(s_[i_]))) return false;
                } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
                    return false;
                }
                // The escape has already moved the cursor past itself.
                continue;
            }
            ++i_;
        }
        return false;
    }
    bool Number() {
        Eat('-');
        // A leading zero stands alone: for 01 this reads the 0 and leaves the 1, which the caller
        // then refuses.
        if (Eat('0')) {
        } else if (!Digits()) {
            return false;
        }
        if (Eat('.') && !Digits()) return false;
        if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
            ++i_;
            if (!Eat('+')) Eat('-');
            if (!Digits()) return false;
        }
        return true;
    }
    bool Digits() {
        const std::size_t start = i_;
        while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
        return i_ > start;
    }
    bool Word(std::string_view w) {
        if (s_.substr(i_, w.size()) != w) return false;
        i_ += w.size();
        return true;
    }
    bool Eat(char c) {
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    // Just the four blanks JSON allows; isspace would also let form feed and vertical tab through.
    void Space() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) ++i_;
    }
    std::string_view s_;
    // Next unread byte, shared by all the readers and never beyond the end of the text.
    std::size_t i_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    fuzz::Input in(bytes, size);
    const int at = static_cast<int>(in.U32() % 86400);
    const auto startup = static_cast<std::int32_t>(in.U32());
    const auto resume = static_cast<std::int32_t>(in.U32());
    const auto normal = static_cast<std::int32_t>(in.U32());
    const std::string data = in.Rest();

    const cli::PlanReport report = cli::BuildPlanReport(data, WheelWaits::FromSettings(startup, resume, normal), at);
    KAL_CHECK(report.rewritten.has_value() == (!report.run.overLimit && !report.run.endsWithQuit));

    const std::string json = cli::PlanJson(report);
    KAL_CHECK(ValidUtf8(json));
    JsonCheck check(json);
    // Document() has to run first, because it fills in objectAtTop.
    KAL_CHECK(check.Document() && check.objectAtTop);

    const std::string text = cli::PlanText(report, "link_path.txt");
    KAL_CHECK(ValidUtf8(text));
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        KAL_CHECK(u >= 0x20 || c == '\n');
        // DEL lies above 0x20, so the check before lets it pass.
        KAL_CHECK(u != 0x7f);
    }
    // U+0085, for example, is the bytes c2 85, while U+00A0 (c2 a0) is allowed. Writing i + 1 <
    // size() keeps empty text from wrapping round.
    for (std::size_t i = 0; i + 1 < text.size(); ++i)  // C1 controls, U+0080..U+009F
        KAL_CHECK(!(static_cast<unsigned char>(text[i]) == 0xc2 && static_cast<unsigned char>(text[i + 1]) < 0xa0));
    return 0;
}
