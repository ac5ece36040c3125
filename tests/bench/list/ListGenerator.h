// A list file of realistic make-up at the program's limit of 15,000 lines:
// mostly items (paths and URLs of up to ~300 bytes), items with one-shot and
// repeat schedules, comments, timed lines (both separators, timed wheel and
// close lines), wheel lines, waits and the keyword lines. Same bytes every time.
#pragma once

#include <random>
#include <string>

namespace kalbench {

inline std::string GenerateList(int lines = 15000) {
    std::mt19937 rng(20261215);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto two = [](int v) { return std::string(1, static_cast<char>('0' + v / 10)) + static_cast<char>('0' + v % 10); };
    auto three = [](int v) { return std::to_string(1000 + v).substr(1); };
    auto time = [&] { return two(pick(0, 23)) + ":" + two(pick(0, 59)) + ":" + two(pick(0, 59)); };
    auto word = [&](int len) {
        std::string w;
        for (int i = 0; i < len; ++i) w += static_cast<char>(pick(0, 3) ? 'a' + pick(0, 25) : '0' + pick(0, 9));
        return w;
    };
    // A path or URL of about `len` bytes.
    auto target = [&](int len) {
        std::string t = pick(0, 4) ? "C:\\Users\\owner\\Documents" : "https://intra.example.test/pages";
        const char sep = t[0] == 'C' ? '\\' : '/';
        while (static_cast<int>(t.size()) < len - 12) t += sep + word(pick(4, 20));
        static const char* const kExt[] = {".xlsx", ".docx", ".pdf", ".exe", ".html", ".txt"};
        return t + sep + word(4) + kExt[pick(0, 5)];
    };
    static const char* const kPrefix[] = {"*", "-", "/", "//", "*-", "-*", "//*", "//-", "+-*", "+*-", "///", "+*"};

    std::string out;
    out.reserve(static_cast<std::size_t>(lines) * 200);
    for (int i = 0; i < lines; ++i) {
        if (i) out += "\r\n";
        const int kind = pick(0, 99);
        if (kind < 45) out += target(pick(40, 300));                                    // item
        else if (kind < 63) out += kPrefix[pick(0, 11)] + target(pick(40, 290));        // scheduled / comment
        else if (kind < 73) out += target(pick(30, 290)) + (pick(0, 1) ? " " : "_") + time();  // timed
        else if (kind < 75) out.append("W").append(three(pick(1, 20))).append(pick(0, 1) ? "d " : "u ").append(time());  // timed wheel
        else if (kind < 76) out.append("CLOSE ").append(word(8)).append(".exe ").append(time());  // timed close
        else if (kind < 81) out.append("W").append(three(pick(1, 20))).append(pick(0, 1) ? "d" : "u");  // wheel
        else if (kind < 86) out += target(pick(40, 290)) + " " + three(pick(0, 30));   // item with a wait
        else if (kind < 90) out += "";                                                  // blank
        else {
            static const char* const kKeywords[] = {"WMAX", "WDEF", "WMAX 500 500", "S010 020", "H005",
                                                    "C003", "CLOSE browser.exe", "//WMAX", "WDEF", "S012"};
            out += kKeywords[pick(0, 9)];
        }
    }
    return out;
}

}  // namespace kalbench
