/*
 * Checks which typefaces are installed, creates GDI fonts from point sizes, and finds the size at
 * which a text fits its box. The choice of face and the search over sizes are left to the platform
 * layer, which is handed faceInstalled and a measuring function to call back. Sizes stay in points
 * until fontHeight turns them into pixels for one DPI.
 */
#include "platform/win32/fonts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cwchar>

#include "platform/faces.h"
#include "platform/win32/dpi.h"
#include "platform/win32/text.h"

namespace platform::win32 {

namespace {

// Called only for a match, so being called at all is the answer; found points to the caller's
// bool.
int CALLBACK noteFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;  // one is enough
}

void copyFace(LOGFONTW& font, std::wstring_view face) {
    // lfFaceName holds LF_FACESIZE characters with its terminator, so a longer name is cut.
    const std::size_t length = std::min<std::size_t>(face.size(), LF_FACESIZE - 1);
    face.copy(font.lfFaceName, length);
    font.lfFaceName[length] = L'\0';
}

}  // namespace

bool faceInstalled(std::string_view utf8, int charset) {
    const std::wstring face = widen(utf8);
    // An overlong name is refused before copyFace could cut it and match some other face. An empty
    // one would enumerate every face and so always be found.
    if (face.empty() || face.size() >= LF_FACESIZE) return false;
    LOGFONTW wanted{};
    wanted.lfCharSet = static_cast<BYTE>(charset);
    copyFace(wanted, face);
    WindowDc screen(nullptr);
    bool found = false;
    EnumFontFamiliesExW(screen.get(), &wanted, noteFace, reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

std::wstring chooseTypeface(const Font& font, std::wstring_view guiFace) {
    return widen(platform::chooseTypeface(font, faceInstalled, narrow(guiFace)));
}

int fontHeight(double points, UINT dpi) {
    // Negative asks for the character height rather than the cell height. 9 points at 96 DPI give
    // -12, at 144 DPI -18.
    return -static_cast<int>(std::lround(points * dpi / 72.0));
}

FontHandle createFont(const Font& font, std::wstring_view face, double points, UINT dpi) {
    const std::wstring name(face.substr(0, LF_FACESIZE - 1));
    return FontHandle(CreateFontW(fontHeight(points, dpi), 0, 0, 0, font.weight, font.italic,
                                  font.underline, font.strikeOut, static_cast<DWORD>(font.charset),
                                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                                  DEFAULT_PITCH | FF_DONTCARE, name.c_str()));
}

FontHandle createGuiFont(UINT dpi) {
    LOGFONTW font{};
    if (messageFont(font, dpi)) return FontHandle(CreateFontIndirectW(&font));
    // Where even that fails: the stock font, made ours so that one deleter fits all.
    LOGFONTW stock{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof stock, &stock);
    return FontHandle(CreateFontIndirectW(&stock));
}

std::wstring guiFace(UINT dpi) {
    LOGFONTW font{};
    if (!messageFont(font, dpi)) GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    return font.lfFaceName;
}

double fittingPoints(const Font& font, std::wstring_view face, UINT dpi, std::wstring_view text,
                     SIZE box) {
    WindowDc screen(nullptr);
    // With nothing to measure, the defined size stands.
    if (!screen.get() || text.empty()) return font.points;
    const auto fits = [&](double points) {
        const FontHandle trial = createFont(font, face, points, dpi);
        // A size whose font cannot be created counts as fitting, since it cannot be measured.
        if (!trial) return true;
        // Declared after trial and so destroyed before it: a font should not be deleted while
        // selected into a DC.
        Selection selected(screen.get(), trial.get());
        // As the static control draws its text: word wrap, no prefix characters.
        RECT needed{0, 0, box.cx, 0};
        DrawTextW(screen.get(), text.data(), static_cast<int>(text.size()), &needed,
                  DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
        // The width is checked too, because DT_CALCRECT widens the rectangle for a single word
        // longer than the line.
        return needed.right <= box.cx && needed.bottom <= box.cy;
    };
    return platform::fittingPoints(font.points, fits);
}

}  // namespace platform::win32
