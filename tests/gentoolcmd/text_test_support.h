// Helpers shared by the tests of the text procedures.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

#include "gentoolcmd/gentoolcmd.h"
#include "platform/system.h"

namespace gentoolcmd::text_test {

// The kind of the gentoolcmd::Error that f throws; a failure when it throws none.
template <typename F>
ErrorKind KindOf(F&& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.kind();
    }
    ADD_FAILURE() << "no gentoolcmd::Error thrown";
    return ErrorKind::TypeMismatch;
}

// One unit more than a 16-bit length can count.
inline const std::u16string kTooLong(32768, u'a');

// Printable form of a text for failure messages (non-ASCII as \uXXXX).
inline std::string Show(const std::u16string& text) {
    std::string out = "\"";
    for (char16_t c : text) {
        if (c >= 0x20 && c < 0x7F) {
            out.push_back(static_cast<char>(c));
        } else {
            char buf[8];
            snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
            out += buf;
        }
    }
    return out + "\"";
}

// Input and expected result of a procedure of one text.
using Case = std::pair<std::u16string, std::u16string>;

template <typename F, size_t N>
void ExpectAll(F f, const Case (&cases)[N]) {
    for (const auto& [input, expected] : cases) EXPECT_EQ(f(input), expected) << Show(input);
}

// Gives back the real program folder after a test that set its own.
class ProgramFolderTest : public ::testing::Test {
  protected:
    void TearDown() override { platform::SetProgramFolderOverride(std::nullopt); }
};

}  // namespace gentoolcmd::text_test
