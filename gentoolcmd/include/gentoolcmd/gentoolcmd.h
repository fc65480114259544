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

namespace platform {
class Control;
class Form;
}  // namespace platform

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
    Currency(
        double value);  // NOLINT(google-explicit-constructor): a currency literal reads naturally
    static constexpr Currency FromRaw(int64_t raw) {
        Currency c;
        c.raw_ = raw;
        return c;
    }
    constexpr int64_t Raw() const { return raw_; }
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

// ---------------------------------------------------------------------------
// Window placement and decoration, 3-D text, progress bar and panel
// (drawing in twips; Frm is a form, Ctl and Pic a form or picture box: any
// other control is a MissingProperty error)
// ---------------------------------------------------------------------------

void CenterForm(platform::Form& Frm);
// SetMode: -1 topmost, -2 no longer topmost, 0 top, 1 bottom.
void SetWindow(platform::Form& Frm, int32_t SetMode);
void DrawLine3D(platform::Form& Frm, int32_t StartX, int32_t StartY, int32_t EndX, int32_t EndY);
void DrawMenuUnderLine(platform::Form& Frm);
// Mode3D: 1 raised, 2 sunken, anything else flat.
void PrintMsg3D(platform::Control& Ctl, int32_t Mode3D, const std::u16string& Msg);
void ProgressBar(platform::Control& Pic, int32_t MaxValue, int32_t Value,
                 const std::u16string& ShowMsg = u"");
// Style: 0 drawn raised frame, 1 single-line border.
void Panel(platform::Control& Pic, int16_t Style);

// ---------------------------------------------------------------------------
// Windows exit request
// ---------------------------------------------------------------------------

// Mode: the exit flags (0 log off, 1 shut down, 2 restart), passed on
// unchanged; a refused request is told to the user in an error box.
void ExitWindows(int32_t Mode);

// ===========================================================================
// Files, shell operations, drives, processes, dialogs, window utilities, the
// input method's reading, delay and stopwatch. Paths are native paths of the
// platform; on Linux "/" separates folders as "\" does.
// ===========================================================================

// --- Window utilities (twips and pixels use the horizontal twips per pixel)

// Greys the Close command of the window's frame for good.
void EndButtonEnabled(platform::Form& Frm);
// True: the mouse pointer to the middle of the screen; false: to its top-right corner.
void MouseEnabled(bool Flag);
int16_t TwipToPixel(int32_t TwipValue);   // Overflow outside 16 bits
int32_t PixelToTwip(int16_t PixelValue);  // Overflow outside 32 bits
// Sets a list box's horizontal scroll width in pixels; other controls are left alone.
void SetListBoxScrollBar(platform::Control& Lst, int16_t BarSize);
// Selects the whole text of a text box; other controls are a MissingProperty error.
void SelAllText(platform::Control& Ctl);

// --- Input method

// The reading of the text the input method last committed to the control;
// empty when there is none. A control without a window is a MissingProperty error.
std::u16string ResultRead(platform::Control& Txt);

// --- Common dialogs (the empty text for a cancel or any failure)

// Filter: description and pattern pairs, each piece followed by a NUL.
std::u16string ShowOpenFile(const platform::Form& Frm, const std::u16string& Filter,
                            const std::u16string& DefDir);
std::u16string ShowSaveFile(const platform::Form& Frm, const std::u16string& Filter,
                            const std::u16string& DefDir);
// SelectType: the root of the browser; 0 the desktop.
std::u16string SelectFolder(const platform::Form& Frm, int32_t SelectType = 0);

// --- File existence and folder creation

// True when the file can be opened for reading (never for a folder, a name
// with wildcards or the empty text).
bool ExistFile(const std::u16string& PathName);
// Deletes the file if it exists; a failed deletion is thrown.
void ExistKill(const std::u16string& FileName);
// Tells the user in a warning box when the file does not exist.
void FileFound(const std::u16string& FileName);
// Creates the folder and every missing folder above it, ignoring failures;
// MakeDir comes back ending in a separator.
void DirMake(std::u16string& MakeDir);

// --- Shell copy, move and delete: 1 done, -1 failed, -9 aborted

// CopyMode: 0 copy, 1 move (silent, no questions); 2 copy, 3 move (progress,
// no questions); 4 copy, 5 move (progress and questions). A trailing separator
// is removed from FileName; DestPath is created first.
int16_t Copy(const platform::Form& Frm, int32_t CopyMode, std::u16string& FileName,
             const std::u16string& DestPath);
// TrashMode: 0 for good, 1 into the trash (wildcards take files only);
// 2 for good, 3 into the trash (folders too). MsgFlag: ask first.
int16_t Trash(const platform::Form& Frm, int32_t TrashMode, bool MsgFlag,
              const std::u16string& FileName);

// --- Drives and the system folder

// DriveType: 0 unknown, 1 first removable, 2 second removable, 3 fixed,
// 4 network, 5 optical, 6 RAM disk. The drive's root ending in a separator,
// or the empty text.
std::u16string GetDrive(int32_t DriveType);
// 0 when a file can be written to the drive's root, otherwise the file
// error's number. A file the user keeps there is never touched.
int16_t DriveCheck(const std::u16string& Drive);
// GetMode 1: the drive's size in bytes, otherwise its free space; decimal
// digits, or the empty text on failure.
std::u16string GetDiskSpace(int32_t GetMode, const std::u16string& Drive);
// Ejects the medium of the drive GetDrive(DriveType) finds; nothing when none.
void MediaEject(int32_t DriveType);
// The system folder ending in a separator, or the empty text.
std::u16string GetWindowsSysDir();

// --- Starting a program and waiting for its end

// Style: 0 hidden, 1 normal, 2 minimised, 3 maximised, 4 normal inactive,
// 6 minimised inactive. True when the program started, ran and ended; false
// when the file does not exist or could not be waited for. A file that is no
// program is thrown.
bool WaitShell(const std::u16string& FileName, int16_t Style);

// --- Stopwatch, delay, banner

// Mode 0 starts a measurement, 1 reports it in a message box.
void DebugWatch(int32_t Mode);
// Waits DelayTime seconds while the program stays responsive.
void Delay(int16_t DelayTime);
// Ends the Delay that is running.
void DelayCancel();
void GenTool();

}  // namespace gentoolcmd
