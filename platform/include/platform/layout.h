// Window layouts: the design of a form and its controls, kept as data in
// resources/layouts/<Form>.layout and read by every backend.
//
// The format is UTF-8 text, one entry a line:
//
//     # comment
//     form     FrmMain caption="Yudetama Timer" place=7485,1755,4110,7860 border=1
//     frame    Frame(0) caption="タイマー設定" place=0,480,4095,1935
//     option   OptMode(0) in=Frame(0) caption="お目覚めタイマー" place=240,360,1695,255 value=1
//       tooltip="指定された時間に起こしてくれます"
//
// An entry is a kind, a name (with an index in parentheses for an element of
// a control array) and key=value fields. A line that starts with blanks
// continues the entry above. Values are bare words or "quoted" texts with the
// escapes \" \\ \n \r \t and \0 (NUL). `in=` names the container (a frame,
// picture box or, for a menu item, its menu); without it the control sits on
// the form. The first entry is the form. Fields:
//
//   caption, text   the caption or text (the same field; `text+=` appends)
//   place           left,top,width,height in twips
//   points          x1,y1,x2,y2 of a line
//   tooltip, tag, picture, icon (a form's; files under resources/)
//   enabled, visible, value, min, max, smallchange, largechange, listindex,
//   border (0 none, 1 single; a form's 0..5), align (left, right, center),
//   multiline, locked, scrollbars, stretch, autoredraw, checked,
//   controlbox, minbutton, maxbutton, windowstate   numbers (0/1 for yes/no)
//   startup         manual, owner, screen (where a form first shows)
//   takefocus       0: a form shows without taking the keyboard from the
//                   window the user is in (an alert that must not catch typing)
//   focus           the control that has the focus once the form is first
//                   made active (a form's; default: the first in tab order)
//   backcolor, forecolor, bordercolor   &H80000005 or &HBBGGRR or decimal
//   font            "name",size[,bold][,italic]
//   item            one list entry; repeated in order
//
// Kinds: form label button checkbox option textbox vscroll combo frame picture
// line image menu.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui.h"

namespace platform {

struct Place {
    double Left = 0, Top = 0, Width = 0, Height = 0;
    friend bool operator==(const Place&, const Place&) = default;
};
struct Points {
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    friend bool operator==(const Points&, const Points&) = default;
};

struct LayoutEntry {
    ControlKind Kind = ControlKind::Label;
    std::u16string Name;
    int16_t Index = -1;
    std::u16string Container;  // full name ("Frame(0)"); empty: the form
    int SourceLine = 0;

    std::optional<std::u16string> Caption;
    std::optional<Place> Placement;
    std::optional<Points> LinePoints;
    std::optional<std::u16string> ToolTip, Tag, Picture, Icon;
    std::optional<bool> Enabled, Visible, MultiLine, Locked, Stretch, AutoRedraw, Checked;
    std::optional<bool> ControlBox, MinButton, MaxButton, TakeFocus;
    std::optional<std::u16string> FirstFocus;
    std::optional<int32_t> Value, Min, Max, SmallChange, LargeChange, ListIndex;
    std::optional<int32_t> BorderStyle, ScrollBars, WindowState, StartUpPosition;
    std::optional<TextAlign> Alignment;
    std::optional<Color> BackColor, ForeColor, BorderColor;
    std::optional<FontSpec> Font;
    std::vector<std::u16string> Items;

    // "VscM(4)" or "CmdStart".
    std::u16string FullName() const;
};

struct Layout {
    LayoutEntry Form;
    std::vector<LayoutEntry> Controls;
    std::string SourceName;  // for messages

    // The entry of that full name; null if none.
    const LayoutEntry* FindEntry(std::u16string_view fullName) const;
};

// A layout that cannot be read: the message names the file and line.
class LayoutError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

Layout ParseLayout(std::string_view utf8Text, std::string sourceName);

// Layouts come from the program's own resources; a folder set here (for
// development) is read first.
void SetLayoutFolder(std::optional<std::filesystem::path> folder);

// Reads <formName>.layout; LayoutError when it is missing or bad.
Layout LoadLayout(std::u16string_view formName);

}  // namespace platform
