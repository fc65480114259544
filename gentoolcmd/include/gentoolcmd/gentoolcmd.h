// GenToolCmd: general procedures of Yudetama Timer, offered to any caller.
//
// Text is UTF-16; positions and lengths count UTF-16 units from 1. Where a
// procedure measures in bytes, the bytes are those of the Japanese ANSI code
// page (932). Failures that a procedure does not answer itself are thrown as
// gentoolcmd::Error.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace gentoolcmd {

// ---------------------------------------------------------------------------
// Errors
// ---------------------------------------------------------------------------

enum class ErrorKind {
    InvalidArgument,   // 5
    Overflow,          // 6
    TypeMismatch,      // 13
    MissingProperty,   // 438
    BadFileName,       // 52
    FileNotFound,      // 53
    PermissionDenied,  // 70
    DiskNotReady,      // 71
    PathFileAccess,    // 75
    PathNotFound,      // 76
};

// The Visual-Basic-compatible error number of a kind.
int32_t ErrorNumber(ErrorKind kind);

class Error : public std::runtime_error {
public:
    Error(ErrorKind kind, const std::string& what);
    explicit Error(ErrorKind kind);
    ErrorKind kind() const noexcept { return kind_; }
    int32_t number() const noexcept { return ErrorNumber(kind_); }

private:
    ErrorKind kind_;
};

// ---------------------------------------------------------------------------
// Currency: signed 64-bit count of ten-thousandths.
// ---------------------------------------------------------------------------

class Currency {
public:
    constexpr Currency() = default;
    // Rounds to four decimal places, halves to even; Overflow outside the range.
    Currency(double value);  // NOLINT(google-explicit-constructor): a currency literal reads naturally
    static constexpr Currency FromRaw(int64_t raw) {
        Currency c;
        c.raw_ = raw;
        return c;
    }
    constexpr int64_t Raw() const { return raw_; }
    double ToDouble() const { return static_cast<double>(raw_) / 10000.0; }
    friend constexpr bool operator==(Currency a, Currency b) { return a.raw_ == b.raw_; }

private:
    int64_t raw_ = 0;
};

// ---------------------------------------------------------------------------
// Byte-wise strings and path shortening
// ---------------------------------------------------------------------------

int16_t ByteLen(const std::u16string& StrData);
std::u16string ByteLeft(const std::u16string& StrData, int16_t Pos);
std::u16string ByteRight(const std::u16string& StrData, int16_t Pos);
std::u16string ByteMid(const std::u16string& StrData, int16_t StartPos, int16_t ByteNum = 0);
bool IsKanji(const std::u16string& CheckChr);
std::u16string FormatPathName(int16_t MaxLength, const std::u16string& PathName);

// ---------------------------------------------------------------------------
// Masked number strings
// ---------------------------------------------------------------------------

std::u16string ItoS(int16_t ConvPara, int16_t StrLength, int32_t MaskType = 0);
std::u16string LtoS(int32_t ConvPara, int16_t StrLength, int32_t MaskType = 0);
std::u16string CtoS(Currency ConvPara, int16_t StrLength, int32_t MaskType = 0);

// ---------------------------------------------------------------------------
// Search, erase and replace
// ---------------------------------------------------------------------------

std::u16string EraseString(const std::u16string& TargetStr, const std::u16string& EraseStr);
std::u16string RePlase(const std::u16string& TargetStr, const std::u16string& OldStr,
                       const std::u16string& NewStr, bool AnyTargetFlag = false);
int16_t InstrChar(const std::u16string& TargetStr, const std::u16string& CheckStr);
int16_t SearchCtrlCode(const std::u16string& Tmp);
std::u16string StripTerminator(std::u16string StrString);

// ---------------------------------------------------------------------------
// Number text: leading zeros and amounts
// ---------------------------------------------------------------------------

std::u16string Lconv(int32_t ConvMode, const std::u16string& TargetStr);
std::u16string ChangeNum(int32_t ConvMode, int16_t Length, const std::u16string& ConvStr);

// ---------------------------------------------------------------------------
// Date texts
// ---------------------------------------------------------------------------

std::u16string ChangeDate(int32_t ConvMode, const std::u16string& DateStr,
                          const std::u16string& MaskChar = u"");
int16_t CheckDate(const std::u16string& CheckData);

// ---------------------------------------------------------------------------
// Character code conversion
// ---------------------------------------------------------------------------

std::u16string CodeConv(int32_t CodeType, int32_t ConvType, const std::u16string& Code);

// ---------------------------------------------------------------------------
// Bit strings, smaller and larger, key translation
// ---------------------------------------------------------------------------

std::u16string GetBit(int32_t Bit);
int16_t IsMin(int16_t Para1, int16_t Para2);
int16_t IsMax(int16_t Para1, int16_t Para2);
int16_t ChangeKeyCode(int16_t ChangeKey, int16_t ChangeShift);

// ---------------------------------------------------------------------------
// Clock strings
// ---------------------------------------------------------------------------

int32_t TimeToTimer(const std::u16string& TimeStr);
std::u16string TimerToTime(int32_t TimerValue);

// ---------------------------------------------------------------------------
// Path pieces
// ---------------------------------------------------------------------------

std::u16string AddDirSep(const std::u16string& CheckStr);
std::u16string AddCurDrive(const std::u16string& PathName);
std::u16string GetFileName(const std::u16string& StrPath);
std::u16string GetPathName(const std::u16string& FileName);
std::u16string GetFileExt(const std::u16string& FileName);

// ---------------------------------------------------------------------------
// Stopwatch, delay and weekday
// ---------------------------------------------------------------------------

std::u16string TimeDiff(const std::u16string& StartTime, const std::u16string& EndTime);
std::u16string GetWeek(const std::u16string& DateStr);

}  // namespace gentoolcmd
