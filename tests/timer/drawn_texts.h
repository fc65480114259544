// Reading what the timer's windows drew, for the tests of its windows.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/headless.h"

namespace timer::test {

// Every text written on a surface, in order, across clears.
inline std::vector<std::u16string> TextsDrawn(const platform::headless::Session& s,
                                              const platform::Control& surfaceOwner) {
    std::vector<std::u16string> out;
    for (const auto& r : s.Drawing(surfaceOwner))
        if (r.Op == "text") out.push_back(r.Text);
    return out;
}

// The texts without a text that repeats the one before it.
inline std::vector<std::u16string> WithoutRepeats(std::vector<std::u16string> texts) {
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    return texts;
}

// The clock texts from `from` seconds down to 0, one a second.
inline std::vector<std::u16string> CountDownTexts(int from) {
    std::vector<std::u16string> out;
    for (int v = from; v >= 0; --v) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", v / 3600, v / 60 % 60, v % 60);
        out.emplace_back(buf, buf + std::char_traits<char>::length(buf));
    }
    return out;
}

}  // namespace timer::test
