// Searching, erasing and replacing characters in a text.
#include <algorithm>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gentoolcmd/gentoolcmd.h"
#include "gentoolcmd/rules.h"

namespace gentoolcmd {
namespace {

using detail::TextLength;

// A set of UTF-16 units, so that a set as long as the text costs no more
// than a short one.
class UnitSet {
  public:
    explicit UnitSet(std::u16string_view units) : bits_(std::make_unique<std::bitset<65536>>()) {
        for (char16_t u : units) bits_->set(u);
    }
    bool Has(char16_t u) const { return bits_->test(u); }

  private:
    std::unique_ptr<std::bitset<65536>> bits_;
};

// Units whose ANSI code is below 32: the control characters and every unit
// that becomes a two-byte character (its code is negative). Built once, since
// a conversion per unit would dominate a walk over half-width katakana.
class ControlCodes {
  public:
    ControlCodes() {
        for (uint32_t u = 0; u <= 0xFFFF; ++u) {
            if (detail::AnsiCode(static_cast<char16_t>(u)) < 32) bits_.set(u);
        }
    }
    bool Has(char16_t u) const { return bits_.test(u); }

  private:
    std::bitset<65536> bits_;
};

const ControlCodes& Controls() {
    static const ControlCodes table;  // thread-safe initialisation
    return table;
}

// For every i, the length of the longest common prefix of text[i..] and
// pattern (Z-algorithm). Lengths are 16-bit, as the texts are.
std::vector<uint16_t> CommonPrefixes(std::u16string_view pattern, std::u16string_view text) {
    const size_t m = pattern.size();
    std::vector<uint16_t> z(m, 0);  // z[i]: common prefix of pattern[i..] and pattern
    for (size_t i = 1, l = 0, r = 0; i < m; ++i) {
        size_t k = i < r ? std::min<size_t>(r - i, z[i - l]) : 0;
        while (i + k < m && pattern[k] == pattern[i + k]) ++k;
        z[i] = static_cast<uint16_t>(k);
        if (i + k > r) {
            l = i;
            r = i + k;
        }
    }
    std::vector<uint16_t> out(text.size(), 0);
    for (size_t i = 0, l = 0, r = 0; i < text.size(); ++i) {
        // Inside [l, r) text agrees with pattern[0, r - l).
        size_t k = i < r ? std::min<size_t>(r - i, z[i - l]) : 0;
        while (k < m && i + k < text.size() && pattern[k] == text[i + k]) ++k;
        out[i] = static_cast<uint16_t>(k);
        if (i + k > r) {
            l = i;
            r = i + k;
        }
    }
    return out;
}

}  // namespace

std::u16string EraseString(const std::u16string& TargetStr, const std::u16string& EraseStr) {
    TextLength(TargetStr);
    TextLength(EraseStr);
    if (EraseStr.empty()) return TargetStr;
    // Removing occurrences one by one ends with none of them left, whatever
    // the order: keeping every other unit gives the same text in one pass.
    UnitSet erase(EraseStr);
    std::u16string out;
    out.reserve(TargetStr.size());
    for (char16_t u : TargetStr) {
        if (!erase.Has(u)) out.push_back(u);
    }
    return out;
}

// Overwrites in place, left to right: at each position whose piece of
// |OldStr| units is chosen (equal to OldStr, or different from it with
// AnyTargetFlag), NewStr and two NULs are written over at most |OldStr|
// units, and later pieces see what was written. NULs are removed at the end.
//
// A write at position c covers [c, c + k) and is the furthest reaching one so
// far, so the text from any later position j is the rest of that write
// followed by the untouched original. Whether a piece at j equals OldStr thus
// reduces to two precomputed facts: does the rest of the write equal the
// start of OldStr, and does the original text up to j + |OldStr| end with the
// rest of OldStr. Both come from Z-functions, which keeps the whole pass
// linear whatever the lengths.
std::u16string RePlase(const std::u16string& TargetStr, const std::u16string& OldStr,
                       const std::u16string& NewStr, bool AnyTargetFlag) {
    TextLength(TargetStr);
    TextLength(OldStr);
    TextLength(NewStr);
    const size_t n = TargetStr.size();
    const size_t oldLen = OldStr.size();
    if (oldLen == 0) return EraseString(TargetStr, std::u16string(1, u'\0'));

    const std::u16string written = NewStr + std::u16string(2, u'\0');
    if (oldLen == 1) {
        // One-unit pieces: a write covers its own unit only, so every later
        // piece is the original text and one pass does it.
        std::u16string out;
        out.reserve(n);
        for (char16_t unit : TargetStr) {
            if ((unit == OldStr[0]) != AnyTargetFlag) unit = written[0];
            if (unit != u'\0') out.push_back(unit);
        }
        return out;
    }
    const size_t fullWrite = std::min(oldLen, written.size());
    const std::u16string_view writeHead = std::u16string_view(written).substr(0, fullWrite);

    // headFits(d): the write from its d-th unit on equals the start of OldStr.
    const std::vector<uint16_t> head = CommonPrefixes(OldStr, writeHead);
    auto headFits = [&](size_t d) { return head[d] >= fullWrite - d; };
    // tailFits(e, m): the original text before index e ends with the last m
    // units of OldStr.
    const std::u16string oldReversed(OldStr.rbegin(), OldStr.rend());
    const std::u16string targetReversed(TargetStr.rbegin(), TargetStr.rend());
    const std::vector<uint16_t> tail = CommonPrefixes(oldReversed, targetReversed);
    auto tailFits = [&](size_t e, size_t m) { return m == 0 || tail[n - e] >= m; };

    std::u16string out;
    out.reserve(n);
    bool anyWrite = false;
    size_t writeAt = 0;   // position of the last write
    size_t writeLen = 0;  // units it covered
    for (size_t j = 0; j < n; ++j) {
        const size_t covered = anyWrite && j < writeAt + writeLen ? writeAt + writeLen - j : 0;
        bool equal = false;
        if (j + oldLen <= n) {
            // A full piece after a write means that write was a full one.
            equal =
                (covered == 0 || headFits(j - writeAt)) && tailFits(j + oldLen, oldLen - covered);
        }
        if (equal != AnyTargetFlag) {
            anyWrite = true;
            writeAt = j;
            writeLen = std::min(fullWrite, n - j);
        }
        const char16_t unit =
            anyWrite && j < writeAt + writeLen ? written[j - writeAt] : TargetStr[j];
        if (unit != u'\0') out.push_back(unit);
    }
    return out;
}

int16_t InstrChar(const std::u16string& TargetStr, const std::u16string& CheckStr) {
    TextLength(TargetStr);
    TextLength(CheckStr);
    if (CheckStr.empty()) return 0;
    UnitSet sought(CheckStr);
    for (size_t i = 0; i < TargetStr.size(); ++i) {
        if (sought.Has(TargetStr[i])) return static_cast<int16_t>(i + 1);
    }
    return 0;
}

int16_t SearchCtrlCode(const std::u16string& Tmp) {
    TextLength(Tmp);
    const ControlCodes& controls = Controls();
    for (size_t i = 0; i < Tmp.size(); ++i) {
        if (controls.Has(Tmp[i])) return static_cast<int16_t>(i + 1);
    }
    // One past the end, which no longer fits 16 bits for the longest text.
    return detail::CheckInt16(static_cast<int64_t>(Tmp.size()) + 1);
}

std::u16string StripTerminator(std::u16string StrString) {
    TextLength(StrString);
    size_t nul = StrString.find(u'\0');
    if (nul != std::u16string::npos) StrString.erase(nul);
    return StrString;
}

}  // namespace gentoolcmd
