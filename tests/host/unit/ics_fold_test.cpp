/* iCalendar line folding without a file: parts of at most 75 octets, never
   inside a UTF-8 character, each continuation after CR LF and one space. */
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "host/report/ics.h"

static std::string Fold(const std::string& line) {
    char out[1024];
    size_t length = FoldContentLine(line.c_str(), out, sizeof(out));
    EXPECT_EQ(strlen(out), length);
    return std::string(out, length);
}

/* The folded text back as one line, as a reader unfolds it. */
static std::string Unfold(const std::string& folded) {
    std::string line;
    for (size_t at = 0; at < folded.size();) {
        size_t end = folded.find("\r\n", at);
        if (end == std::string::npos) {
            ADD_FAILURE() << "no CR LF after octet " << at << " of: " << folded;
            break;
        }
        line += folded.substr(at, end - at);
        at = end + 2;
        if (at < folded.size()) {
            EXPECT_EQ(' ', folded[at]);
            at++;
        }
    }
    return line;
}

TEST(IcsFold, PartsOfAtMost75OctetsThatUnfoldToTheLine) {
    /* "생" is three octets in UTF-8. */
    const std::string korean = "\xec\x83\x9d";
    const struct {
        const char* name;
        std::string line;
        size_t parts;
    } cases[] = {
        {"short", "VERSION:2.0", 1},
        {"exactly 75", std::string(75, 'a'), 1},
        {"76", std::string(76, 'a'), 2},
        {"75 then 74 a part", std::string(75 + 74, 'b'), 2},
        {"one more", std::string(75 + 74 + 1, 'b'), 3},
        {"a character across the 75th octet", std::string(74, 'c') + korean + "d", 2},
        {"characters only",
         "SUMMARY:" +
             [&] {
                 std::string s;
                 for (int i = 0; i < 60; i++) {
                     s += korean;
                 }
                 return s;
             }(),
         /* 8 + 22 * 3 = 74 octets, then 1 + 24 * 3 = 73, then the last 14. */
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string folded = Fold(c.line);
        EXPECT_EQ(c.line, Unfold(folded));
        size_t parts = 0;
        for (size_t at = 0; at < folded.size(); parts++) {
            size_t end = folded.find("\r\n", at);
            ASSERT_NE(std::string::npos, end);
            std::string part = folded.substr(at, end - at);
            EXPECT_LE(part.size(), 75u) << part;
            /* A part never starts with a continuation byte of the one before. */
            size_t first = parts == 0 ? 0 : 1;
            if (part.size() > first) {
                EXPECT_NE(0x80, (unsigned char)part[first] & 0xC0) << "part " << parts;
            }
            at = end + 2;
        }
        EXPECT_EQ(c.parts, parts);
    }
}

TEST(IcsFold, TooSmallGivesZero) {
    char out[16];
    EXPECT_EQ(0u, FoldContentLine(std::string(40, 'a').c_str(), out, sizeof(out)));
    EXPECT_EQ(13u, FoldContentLine("VERSION:2.0", out, 14));
    EXPECT_EQ(0u, FoldContentLine("VERSION:2.0", out, 13));
}
