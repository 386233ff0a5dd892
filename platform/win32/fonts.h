#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

#include "platform/definition.h"
#include "platform/win32/handles.h"

namespace platform::win32 {

// Whether a face is installed with glyphs for this character set.
bool faceInstalled(std::wstring_view face, int charset);
using FaceTest = std::function<bool(std::wstring_view face, int charset)>;

// The face a font is drawn in: its own if installed, else a script face that has its character
// set, else the face of the window system's dialog text.
std::wstring chooseTypeface(const Font& font, std::wstring_view guiFace,
                            const FaceTest& installed = faceInstalled);

// LOGFONT height of a size in points: negative, a character height in pixels.
int fontHeight(double points, UINT dpi);

FontHandle createFont(const Font& font, std::wstring_view face, double points, UINT dpi);
// The font of controls that name none.
FontHandle createGuiFont(UINT dpi);
std::wstring guiFace(UINT dpi);

// A stand-in face is often wider than the one asked for: the size, down to 70 % of the asked
// one, at which the text wraps into the box without being cut.
double fittingPoints(const Font& font, std::wstring_view face, UINT dpi, std::wstring_view text,
                     SIZE box);

}  // namespace platform::win32
