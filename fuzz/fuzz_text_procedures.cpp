// The module's text procedures: an input decodes to one procedure and its
// arguments. A procedure may refuse its arguments with gentoolcmd::Error;
// anything else that comes out (another exception, a crash, undefined
// behaviour) is a finding.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "fuzz_target.h"
#include "gentoolcmd/gentoolcmd.h"

using namespace gentoolcmd;

namespace {

using Procedure = std::function<void(fuzz::Input&)>;

// The table is built on the first call and kept for the whole run, so later inputs pay only for
// the procedure they pick. An entry's place is what an input selects it by: adding, removing or
// moving entries changes what saved inputs run.
const std::vector<Procedure>& Procedures() {
    static const std::vector<Procedure> all = {
        [](fuzz::Input& in) { ByteLen(in.Text()); },
        [](fuzz::Input& in) { ByteLeft(in.Text(), in.Int16()); },
        [](fuzz::Input& in) { ByteRight(in.Text(), in.Int16()); },
        [](fuzz::Input& in) {
            // C++ leaves the order in which a call's arguments are evaluated open. Drawing text
            // and start into locals first, with one draw left in the call, lets the same bytes
            // give the same arguments under any compiler.
            const std::u16string text = in.Text();
            const int16_t start = in.Int16();
            ByteMid(text, start, in.Int16());
        },
        [](fuzz::Input& in) { IsKanji(in.Text()); },
        [](fuzz::Input& in) {
            const int16_t max = in.Int16();
            FormatPathName(max, in.Text());
        },
        [](fuzz::Input& in) {
            const int16_t n = in.Int16(), length = in.Int16();
            ItoS(n, length, in.Int32());
        },
        [](fuzz::Input& in) {
            const int32_t n = in.Int32();
            const int16_t length = in.Int16();
            LtoS(n, length, in.Int32());
        },
        [](fuzz::Input& in) {
            // Only the chosen branch draws bytes. Real brings fractions, infinities and NaN; the
            // raw 64 bits reach amounts a double cannot hold exactly, such as a raw
            // 9007199254740993 (2^53 + 1).
            const Currency c = in.Flag()
                                   ? Currency(in.Real())
                                   : Currency::FromRaw(in.Provider().ConsumeIntegral<int64_t>());
            const int16_t length = in.Int16();
            CtoS(c, length, in.Int32());
        },
        [](fuzz::Input& in) {
            const std::u16string target = in.Text();
            EraseString(target, in.Text());
        },
        [](fuzz::Input& in) {
            // The commas here separate declarators, not arguments, so the three texts are drawn
            // from left to right.
            const std::u16string target = in.Text(), old = in.Text(), with = in.Text();
            RePlase(target, old, with, in.Flag());
        },
        [](fuzz::Input& in) {
            const std::u16string target = in.Text();
            InstrChar(target, in.Text());
        },
        [](fuzz::Input& in) { SearchCtrlCode(in.Text()); },
        [](fuzz::Input& in) { StripTerminator(in.Text()); },
        [](fuzz::Input& in) {
            const int32_t mode = in.Int32();
            Lconv(mode, in.Text());
        },
        [](fuzz::Input& in) {
            const int32_t mode = in.Int32();
            const int16_t length = in.Int16();
            ChangeNum(mode, length, in.Text());
        },
        [](fuzz::Input& in) {
            const int32_t mode = in.Int32();
            const std::u16string date = in.Text();
            ChangeDate(mode, date, in.Text());
        },
        [](fuzz::Input& in) { CheckDate(in.Text()); },
        [](fuzz::Input& in) {
            const int32_t code = in.Int32(), conv = in.Int32();
            CodeConv(code, conv, in.Text());
        },
        [](fuzz::Input& in) { GetBit(in.Int32()); },
        [](fuzz::Input& in) {
            // Both procedures share the first number, but each gets a second one of its own.
            const int16_t a = in.Int16();
            IsMin(a, in.Int16());
            IsMax(a, in.Int16());
        },
        [](fuzz::Input& in) {
            const int16_t key = in.Int16();
            ChangeKeyCode(key, in.Int16());
        },
        [](fuzz::Input& in) { TimeToTimer(in.Text()); },
        [](fuzz::Input& in) { TimerToTime(in.Int32()); },
        [](fuzz::Input& in) { AddDirSep(in.Text()); },
        [](fuzz::Input& in) { GetFileName(in.Text()); },
        [](fuzz::Input& in) { GetPathName(in.Text()); },
        [](fuzz::Input& in) { GetFileExt(in.Text()); },
        [](fuzz::Input& in) {
            const std::u16string from = in.Text();
            TimeDiff(from, in.Text());
        },
        [](fuzz::Input& in) { GetWeek(in.Text()); },
    };
    return all;
}

}  // namespace

// Each input runs one table entry: the first draw picks it and the rest of the bytes become its
// arguments. An empty input is valid too: it picks entry 0 and passes an empty text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const auto& all = Procedures();
    // The provider reduces the drawn byte to the range by remainder, so with 30 entries a byte of
    // 31 picks entry 1.
    const size_t which = in.Provider().ConsumeIntegralInRange<size_t>(0, all.size() - 1);
    try {
        // The results are dropped, since nothing here checks values. An exception that is not an
        // Error leaves this function uncaught and ends the run as a finding.
        all[which](in);
    } catch (const Error&) {
        // The procedure refused its arguments as the module says it may.
    }
    // Refused inputs return 0 as well, so libFuzzer may keep them in its corpus when they reach
    // new code.
    return 0;
}
