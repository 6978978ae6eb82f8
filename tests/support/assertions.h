#ifndef BIO_ASSERTIONS_H
#define BIO_ASSERTIONS_H

#include <gtest/gtest.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "test_support.h"

/* Byte sequences compared whole, reporting the sizes and the first byte that
   differs rather than both sequences: EXPECT_TRUE(SameBytes(expected, actual)). */
inline testing::AssertionResult SameBytes(const std::vector<unsigned char>& expected,
                                          const std::vector<unsigned char>& actual) {
    size_t common = expected.size() < actual.size() ? expected.size() : actual.size();
    for (size_t i = 0; i < common; i++) {
        if (expected[i] != actual[i]) {
            char text[128];
            snprintf(text, sizeof(text),
                     "first difference at byte %u of %u: expected 0x%02X, got 0x%02X", (unsigned)i,
                     (unsigned)expected.size(), expected[i], actual[i]);
            return testing::AssertionFailure() << text;
        }
    }
    if (expected.size() != actual.size()) {
        return testing::AssertionFailure()
               << "expected " << expected.size() << " bytes, got " << actual.size()
               << " (the first " << common << " agree)";
    }
    return testing::AssertionSuccess();
}

/* Pixel sets (0xRRGGBB, rows of `width` pixels from the top) compared whole,
   reporting the first pixel that differs with its position. */
inline testing::AssertionResult SamePixels(const std::vector<unsigned>& expected,
                                           const std::vector<unsigned>& actual, int width) {
    if (expected.size() != actual.size()) {
        return testing::AssertionFailure()
               << "expected " << expected.size() << " pixels, got " << actual.size();
    }
    for (size_t i = 0; i < expected.size(); i++) {
        if (expected[i] != actual[i]) {
            char text[128];
            snprintf(text, sizeof(text), "first difference at %d,%d: expected %06X, got %06X",
                     (int)(i % width), (int)(i / width), expected[i], actual[i]);
            return testing::AssertionFailure() << text;
        }
    }
    return testing::AssertionSuccess();
}

/* A command line mistake as biohost must answer it: a non-zero exit code, nothing
   on standard output, and one line on standard error that mentions what was wrong. */
inline testing::AssertionResult OneLineMistake(unsigned exitCode, const std::string& out,
                                               const std::string& err, const char* mentions) {
    if (exitCode == 0) {
        return testing::AssertionFailure() << "exit code 0; standard error: " << err;
    }
    if (!out.empty()) {
        return testing::AssertionFailure() << "standard output: " << out;
    }
    if (CountLines(err) != 1 || err.find(mentions) == std::string::npos) {
        return testing::AssertionFailure()
               << CountLines(err) << " lines on standard error, expected one mentioning \""
               << mentions << "\": " << err;
    }
    return testing::AssertionSuccess();
}

/* A render that the host was told of once, with both parameters 0, and only
   after its last pixel: the copy the host window took when the message came
   is the image as the render left it. The window must watch the image. */
inline testing::AssertionResult MessageCameAfterTheLastPixel(const HostWindow& host,
                                                             const TestImage& image) {
    if (host.Messages() != 1) {
        return testing::AssertionFailure() << host.Messages() << " completion messages, not 1";
    }
    if (!host.parametersZero) {
        return testing::AssertionFailure()
               << "the completion message came with non-zero parameters";
    }
    testing::AssertionResult same = SameBytes(image.Snapshot(), host.imageAtMessage);
    if (!same) {
        return testing::AssertionFailure() << "the image changed after the completion message "
                                              "arrived (final vs at the message: "
                                           << same.message() << ")";
    }
    return testing::AssertionSuccess();
}

#endif
