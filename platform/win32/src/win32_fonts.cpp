// The fonts of the design's faces: a face that is not installed stands for
// one that is.
#include <algorithm>
#include <cmath>
#include <string>

#include "win32_internal.h"

namespace platform {

namespace {

// The enumeration calls this for a font that matches. Returning 0 ends it at the first match, and
// `found` carries the address of FacePresent's flag.
int CALLBACK FaceFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

bool FacePresent(const std::wstring& face) {
    // The name field holds LF_FACESIZE characters with its terminator, so a name of 32 cannot fit.
    // The zeroed struct ends the shorter ones.
    if (face.empty() || face.size() >= LF_FACESIZE) return false;
    LOGFONTW lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    bool found = false;
    HDC dc = GetDC(nullptr);
    EnumFontFamiliesExW(dc, &lf, FaceFound, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, dc);
    return found;
}

}  // namespace

// The answer is kept even when it is empty, so the system's fonts are searched once for each
// wanted name. Empty means that neither the face nor a fallback is installed.
std::wstring Win32Backend::Impl::PresentFace(const std::wstring& wanted) {
    auto it = faces.find(wanted);
    if (it != faces.end()) return it->second;
    std::wstring face = wanted;
    if (!FacePresent(face)) {
        // The Japanese UI faces of the Windows versions, then free ones.
        static const wchar_t* const kFallbacks[] = {
            L"MS PGothic", L"MS UI Gothic", L"Yu Gothic UI", L"Meiryo UI",
            L"Meiryo",     L"IPAPGothic",   L"IPAGothic",    L"Noto Sans CJK JP"};
        face.clear();
        for (const wchar_t* f : kFallbacks)
            if (FacePresent(f)) {
                face = f;
                break;
            }
    }
    faces[wanted] = face;
    return face;
}

// The key holds what shapes the font, the twips per pixel included, so another resolution gets
// another font. Callers share the cached handle and must not delete it.
HFONT Win32Backend::Impl::Font(const FontSpec& wanted, bool plain, int width) {
    std::wstring key = W(wanted.Name) + L"|" + std::to_wstring(wanted.Size) + L"|" +
                       (wanted.Bold ? L"b" : L"") + (wanted.Italic ? L"i" : L"") +
                       (plain ? L"p" : L"") + L"|" + std::to_wstring(Tppy()) + L"|" +
                       std::to_wstring(width);
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second;
    const double points = wanted.Size > 0 ? wanted.Size : 9;
    LOGFONTW lf{};
    // A negative height asks for the character height, without the internal leading. At 15 twips
    // per pixel, 9 points are 180 twips and give -12.
    lf.lfHeight = -static_cast<LONG>(std::lround(points * 20 / Tppy()));
    lf.lfWidth = width;
    lf.lfWeight = wanted.Bold ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = wanted.Italic ? TRUE : FALSE;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = plain ? NONANTIALIASED_QUALITY : DEFAULT_QUALITY;
    const std::wstring face = PresentFace(W(wanted.Name));
    if (face.empty()) lf.lfCharSet = SHIFTJIS_CHARSET;  // let the mapper find a Japanese face
    std::copy_n(face.begin(), std::min<size_t>(face.size(), LF_FACESIZE - 1), lf.lfFaceName);
    HFONT f = CreateFontIndirectW(&lf);
    fonts[key] = f;
    return f;
}

}  // namespace platform
