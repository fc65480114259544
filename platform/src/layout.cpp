/*
 * Turns the text of a layout file into a Layout: one form entry, then its controls in file order.
 * LoadLayout picks the text, from the override folder or the embedded resources, and hands it to
 * ParseLayout, which walks the lines and keeps a pointer to the current entry. For each entry the
 * Parser reads the name, then the key=value fields, which Field sends to a table of member
 * pointers or to OtherField. ParseLayout must advance the parser's line number before calling
 * these, since a parse failure throws a LayoutError that starts with source and line.
 */
#include "platform/layout.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string_view>

#include "internal.h"
#include "platform/resources.h"

namespace platform {
namespace {

// One comma-separated piece of a field's value.
struct Piece {
    std::string Text;
    // Set once any part of the piece stood in quotes. Number refuses such a piece, while Font
    // demands one for its name.
    bool Quoted = false;
};

struct Parser {
    std::string source;
    int line = 0;

    // Gives messages such as "Main.layout:12: not a number: x". It never returns, so the functions
    // below need no return after it.
    [[noreturn]] void Fail(const std::string& what) const {
        throw LayoutError(source + ":" + std::to_string(line) + ": " + what);
    }

    // Reads a value starting at s[i] up to the next blank outside quotes.
    std::vector<Piece> ReadValue(std::string_view s, size_t& i) const {
        // There is one piece from the start, so an empty value gives a single empty piece, and
        // "a,,b" gives three with an empty one in the middle. Quoted and bare text without a comma
        // between them join: ab"c d"e is the one piece "abc de".
        std::vector<Piece> pieces(1);
        while (i < s.size() && s[i] != ' ' && s[i] != '\t') {
            const char c = s[i];
            if (c == ',') {
                pieces.emplace_back();
                ++i;
            } else if (c == '"') {
                pieces.back().Quoted = true;
                ++i;
                // Inside quotes blanks and commas are plain text. The loop leaves only at an
                // unescaped quote, so a text cannot run on to the next line; text+ is there for
                // that.
                for (;;) {
                    if (i >= s.size()) Fail("a text without its closing quote");
                    const char q = s[i++];
                    if (q == '"') break;
                    if (q != '\\') {
                        pieces.back().Text += q;
                        continue;
                    }
                    if (i >= s.size()) Fail("a backslash at the end of the line");
                    switch (s[i++]) {
                        case 'n':
                            pieces.back().Text += '\n';
                            break;
                        case 'r':
                            pieces.back().Text += '\r';
                            break;
                        case 't':
                            pieces.back().Text += '\t';
                            break;
                        case '0':
                            pieces.back().Text += '\0';
                            break;
                        case '"':
                            pieces.back().Text += '"';
                            break;
                        case '\\':
                            pieces.back().Text += '\\';
                            break;
                        default:
                            Fail("an unknown escape");
                    }
                }
            } else {
                pieces.back().Text += c;
                ++i;
            }
        }
        return pieces;
    }

    double Number(const Piece& p) const {
        // The empty piece has to be refused here: strtod would read nothing, leave end at the
        // terminator and pass it off as 0.
        if (p.Quoted || p.Text.empty()) Fail("a number expected");
        char* end = nullptr;
        const double v = std::strtod(p.Text.c_str(), &end);
        // The whole piece must be used up, so "12px" fails; the finite test turns away "inf",
        // "nan" and overflows such as 1e999.
        if (*end != '\0' || !std::isfinite(v)) Fail("not a number: " + p.Text);
        return v;
    }
    int32_t Integer(const Piece& p) const {
        const double v = Number(p);
        // Checked while still a double, because casting a value outside the int32_t range is
        // undefined. The bound is symmetric, so -2147483648 is refused too. "1e3" passes as 1000,
        // "1.5" does not.
        if (v != std::floor(v) || std::abs(v) > 2147483647.0) Fail("not an integer: " + p.Text);
        return static_cast<int32_t>(v);
    }
    bool Flag(const Piece& p) const {
        const int32_t v = Integer(p);
        if (v != 0 && v != 1) Fail("0 or 1 expected");
        return v == 1;
    }
    Color ColorValue(const Piece& p) const {
        std::string t = p.Text;
        // The closing '&' is optional: "&H80FF&" becomes "&H80FF", and the digits from the third
        // character on give 0x80FF, or 33023. Ten characters at most means eight hex digits, which
        // keeps the value within 32 bits.
        if (!t.empty() && t.back() == '&') t.pop_back();
        if (t.size() > 2 && (t[0] == '&') && (t[1] == 'H' || t[1] == 'h')) {
            char* end = nullptr;
            const unsigned long v = std::strtoul(t.c_str() + 2, &end, 16);
            if (*end != '\0' || t.size() > 10) Fail("not a colour: " + p.Text);
            return static_cast<Color>(v);
        }
        // Anything without the &H prefix must be a decimal integer; the untouched piece goes in,
        // so "255&" fails.
        return static_cast<Color>(Integer(p));
    }

    // Checks the count before a caller indexes the pieces. The result is a copy, so a reference to
    // one of its pieces lasts only to the end of the calling expression.
    std::vector<Piece> Expect(const std::vector<Piece>& v, size_t n, const std::string& key) const {
        if (v.size() != n) Fail(key + " takes " + std::to_string(n) + " value(s)");
        return v;
    }

    // Quotes are not required, but a bare comma splits the value in two and fails the count, so a
    // text with commas or blanks needs them.
    std::u16string Text(const std::vector<Piece>& v, const std::string& key) const {
        return FromUtf8(Expect(v, 1, key)[0].Text);
    }

    // The fields that take one value of a kind, by the entry's member they set.
    template <typename T>
    using FieldsOf = std::map<std::string_view, std::optional<T> LayoutEntry::*>;
    // The keys view string literals, so they outlive the map. "caption" and "text" set the same
    // member; when an entry has both, the later one wins.
    static const FieldsOf<std::u16string>& TextFields() {
        static const FieldsOf<std::u16string> fields = {
            {"caption", &LayoutEntry::Caption},      {"text", &LayoutEntry::Caption},
            {"tooltip", &LayoutEntry::ToolTip},      {"tag", &LayoutEntry::Tag},
            {"picture", &LayoutEntry::Picture},      {"icon", &LayoutEntry::Icon},
            {"label", &LayoutEntry::AccessibleName}, {"focus", &LayoutEntry::FirstFocus}};
        return fields;
    }
    static const FieldsOf<bool>& FlagFields() {
        static const FieldsOf<bool> fields = {
            {"enabled", &LayoutEntry::Enabled},     {"visible", &LayoutEntry::Visible},
            {"multiline", &LayoutEntry::MultiLine}, {"locked", &LayoutEntry::Locked},
            {"stretch", &LayoutEntry::Stretch},     {"autoredraw", &LayoutEntry::AutoRedraw},
            {"checked", &LayoutEntry::Checked},     {"controlbox", &LayoutEntry::ControlBox},
            {"takefocus", &LayoutEntry::TakeFocus}, {"minbutton", &LayoutEntry::MinButton},
            {"maxbutton", &LayoutEntry::MaxButton}, {"default", &LayoutEntry::Default},
            {"cancel", &LayoutEntry::Cancel}};
        return fields;
    }
    static const FieldsOf<int32_t>& IntegerFields() {
        static const FieldsOf<int32_t> fields = {{"value", &LayoutEntry::Value},
                                                 {"min", &LayoutEntry::Min},
                                                 {"max", &LayoutEntry::Max},
                                                 {"smallchange", &LayoutEntry::SmallChange},
                                                 {"largechange", &LayoutEntry::LargeChange},
                                                 {"listindex", &LayoutEntry::ListIndex},
                                                 {"border", &LayoutEntry::BorderStyle},
                                                 {"scrollbars", &LayoutEntry::ScrollBars},
                                                 {"windowstate", &LayoutEntry::WindowState}};
        return fields;
    }
    static const FieldsOf<Color>& ColorFields() {
        static const FieldsOf<Color> fields = {{"backcolor", &LayoutEntry::BackColor},
                                               {"forecolor", &LayoutEntry::ForeColor},
                                               {"bordercolor", &LayoutEntry::BorderColor}};
        return fields;
    }

    // The word must match exactly, in lower case; quoted or not makes no difference.
    int32_t StartUpPosition(const Piece& p) const {
        const std::string& w = p.Text;
        if (w == "manual") return 0;
        if (w == "owner") return 1;
        if (w == "screen") return 2;
        Fail("startup is manual, owner or screen");
    }
    TextAlign Alignment(const Piece& p) const {
        const std::string& w = p.Text;
        if (w == "left") return TextAlign::Left;
        if (w == "right") return TextAlign::Right;
        if (w == "center") return TextAlign::Center;
        Fail("align is left, right or center");
    }
    FontSpec Font(const std::vector<Piece>& v) const {
        if (v.size() < 2 || !v[0].Quoted) Fail("font is \"name\",size[,bold][,italic]");
        FontSpec f;
        f.Name = FromUtf8(v[0].Text);
        f.Size = Number(v[1]);
        if (!(f.Size > 0)) Fail("a font size must be positive");
        // Styles start at the third piece and may come in either order; an empty piece, as after a
        // trailing comma, is refused.
        for (size_t k = 2; k < v.size(); ++k) {
            if (v[k].Text == "bold")
                f.Bold = true;
            else if (v[k].Text == "italic")
                f.Italic = true;
            else
                Fail("font styles are bold and italic");
        }
        return f;
    }

    // The fields of a shape of their own; false for a key that is none of them.
    bool OtherField(LayoutEntry& e, const std::string& key, const std::vector<Piece>& v) const {
        if (key == "in") {
            e.Container = Text(v, key);
        } else if (key == "text+" || key == "caption+") {
            // Appends to what the entry has so far, or to nothing: text="a\n" and then text+="b"
            // give "a\nb". A later plain text= would replace it all.
            e.Caption = e.Caption.value_or(u"") + Text(v, key);
        } else if (key == "place") {
            Expect(v, 4, key);
            e.Placement = Place{Number(v[0]), Number(v[1]), Number(v[2]), Number(v[3])};
            // Only the size is held to zero or more; a negative position is accepted.
            if (e.Placement->Width < 0 || e.Placement->Height < 0) Fail("a negative size");
        } else if (key == "points") {
            Expect(v, 4, key);
            e.LinePoints = Points{Number(v[0]), Number(v[1]), Number(v[2]), Number(v[3])};
        } else if (key == "item") {
            // Each item field adds one more, so their order in the file is the order of the list.
            e.Items.push_back(Text(v, key));
        } else if (key == "startup") {
            e.StartUpPosition = StartUpPosition(Expect(v, 1, key)[0]);
        } else if (key == "align") {
            e.Alignment = Alignment(Expect(v, 1, key)[0]);
        } else if (key == "font") {
            e.Font = Font(v);
        } else {
            return false;
        }
        return true;
    }

    // The tables are tried first and OtherField last; its false is what marks a key as unknown.
    // Repeating a table field overwrites the earlier value.
    void Field(LayoutEntry& e, const std::string& key, const std::vector<Piece>& v) const {
        if (auto it = TextFields().find(key); it != TextFields().end())
            e.*it->second = Text(v, key);
        else if (auto flag = FlagFields().find(key); flag != FlagFields().end())
            e.*flag->second = Flag(Expect(v, 1, key)[0]);
        else if (auto n = IntegerFields().find(key); n != IntegerFields().end())
            e.*n->second = Integer(Expect(v, 1, key)[0]);
        else if (auto color = ColorFields().find(key); color != ColorFields().end())
            e.*color->second = ColorValue(Expect(v, 1, key)[0]);
        else if (!OtherField(e, key, v))
            Fail("unknown field '" + key + "'");
    }

    void Fields(LayoutEntry& e, std::string_view s, size_t i) const {
        for (;;) {
            while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
            if (i >= s.size()) return;
            const size_t eq = s.find('=', i);
            const size_t blank = s.find_first_of(" \t", i);
            // The '=' must come before the next blank: in "bold size=1" it lies beyond the blank
            // at 4, so "bold" is reported instead of being merged into a key. Without a blank the
            // position is npos, which no '=' exceeds.
            if (eq == std::string_view::npos || eq > blank) Fail("key=value expected");
            const std::string key(s.substr(i, eq - i));
            i = eq + 1;
            // ReadValue moves i past the value, to the blank or the line's end where the loop goes
            // on.
            Field(e, key, ReadValue(s, i));
        }
    }

    void Name(LayoutEntry& e, std::string_view word) const {
        const size_t open = word.find('(');
        if (open == std::string_view::npos) {
            e.Name = FromUtf8(word);
        } else {
            if (word.back() != ')') Fail("a name's index must be closed by ')'");
            e.Name = FromUtf8(word.substr(0, open));
            // For "Box(3)" the bracket is at 3 and the length 6, so one character from 4 on is
            // taken: "3". "Box()" gives an empty piece, which Integer refuses.
            const Piece index{std::string(word.substr(open + 1, word.size() - open - 2)), false};
            const int32_t v = Integer(index);
            // The upper bound is the largest int16_t, so the cast below loses nothing; negatives
            // are kept out because FullName takes them to mean no index.
            if (v < 0 || v > 32767) Fail("an index is 0..32767");
            e.Index = static_cast<int16_t>(v);
        }
        if (e.Name.empty()) Fail("an entry without a name");
    }
};

const std::map<std::string, ControlKind>& Kinds() {
    static const std::map<std::string, ControlKind> kinds = {
        {"form", ControlKind::Form},
        {"label", ControlKind::Label},
        {"button", ControlKind::CommandButton},
        {"checkbox", ControlKind::CheckBox},
        {"option", ControlKind::OptionButton},
        {"textbox", ControlKind::TextBox},
        {"vscroll", ControlKind::VScrollBar},
        {"combo", ControlKind::ComboBox},
        {"frame", ControlKind::Frame},
        {"picture", ControlKind::PictureBox},
        {"line", ControlKind::Line},
        {"image", ControlKind::Image},
        {"menu", ControlKind::Menu},
    };
    return kinds;
}

// Shared by SetLayoutFolder and LoadLayout for the life of the process; empty means embedded
// layouts only.
std::optional<std::filesystem::path>& FolderOverride() {
    static std::optional<std::filesystem::path> folder;
    return folder;
}

}  // namespace

std::u16string LayoutEntry::FullName() const {
    if (Index < 0) return Name;
    return Name + u"(" + FromUtf8(std::to_string(Index)) + u")";
}

// The index is part of the match, as in "Box(3)". The form is tried first, then the controls in
// file order, so the earlier of two equal names is found. The pointer is into this Layout and must
// not be kept once Controls changes.
const LayoutEntry* Layout::FindEntry(std::u16string_view fullName) const {
    if (Form.FullName() == fullName) return &Form;
    for (const LayoutEntry& e : Controls)
        if (e.FullName() == fullName) return &e;
    return nullptr;
}

Layout ParseLayout(std::string_view text, std::string sourceName) {
    Parser p{std::move(sourceName)};
    Layout layout;
    layout.SourceName = p.source;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    LayoutEntry* current = nullptr;
    bool haveForm = false;
    size_t pos = 0;
    // With <= an empty text still gets one pass, and a final newline yields one more empty line,
    // which is skipped. At the end pos becomes size + 1 and the loop stops.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // Counted before blank and comment lines are skipped, so that the numbers match the file.
        ++p.line;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '#') continue;
        // A leading blank makes the line a continuation: its fields go to the entry last begun.
        if (first > 0) {
            if (!current) p.Fail("a continuation line without an entry");
            p.Fields(*current, line, first);
            continue;
        }
        const size_t kindEnd = line.find_first_of(" \t");
        const std::string kindWord(line.substr(0, kindEnd));
        auto kind = Kinds().find(kindWord);
        if (kind == Kinds().end()) p.Fail("unknown kind '" + kindWord + "'");
        if (kindEnd == std::string_view::npos) p.Fail("an entry without a name");
        const size_t nameStart = line.find_first_not_of(" \t", kindEnd);
        if (nameStart == std::string_view::npos) p.Fail("an entry without a name");
        size_t nameEnd = line.find_first_of(" \t", nameStart);
        if (nameEnd == std::string_view::npos) nameEnd = line.size();
        if (kind->second == ControlKind::Form) {
            if (haveForm) p.Fail("a second form entry");
            haveForm = true;
            current = &layout.Form;
        } else {
            if (!haveForm) p.Fail("the first entry must be the form");
            layout.Controls.emplace_back();
            // Taken afresh after each emplace_back, as growing the vector may move the entries and
            // leave an older pointer dangling.
            current = &layout.Controls.back();
        }
        current->Kind = kind->second;
        current->SourceLine = p.line;
        p.Name(*current, line.substr(nameStart, nameEnd - nameStart));
        p.Fields(*current, line, nameEnd);
    }
    if (!haveForm) {
        p.line = 0;
        p.Fail("no form entry");
    }
    if (layout.Form.Index >= 0) {
        // The parser is at the end of the text by now, so the error is pointed back at the form's
        // own line.
        p.line = layout.Form.SourceLine;
        p.Fail("a form has no index");
    }
    return layout;
}

void SetLayoutFolder(std::optional<std::filesystem::path> folder) {
    FolderOverride() = std::move(folder);
}

Layout LoadLayout(std::u16string_view formName) {
    const std::string file = ToUtf8(formName) + ".layout";
    if (FolderOverride()) {
        const std::filesystem::path path = *FolderOverride() / file;
        std::error_code ec;
        // The error_code form does not throw; a file that is absent or cannot be queried falls
        // through to the embedded layout.
        if (std::filesystem::is_regular_file(path, ec)) {
            std::ifstream in(path, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            // A file that exists but could not be opened is an error, not a reason to use the
            // embedded layout.
            if (!in && !in.eof()) throw LayoutError("cannot read " + path.string());
            return ParseLayout(text.str(), file);
        }
    }
    const auto text = EmbeddedResource("layouts/" + file);
    if (!text) throw LayoutError("no layout " + file);
    return ParseLayout(*text, file);
}

}  // namespace platform
