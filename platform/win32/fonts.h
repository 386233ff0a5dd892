#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

#include "platform/definition.h"
#include "platform/win32/handles.h"

namespace platform::win32 {

// Whether a face is installed with glyphs for this character set.
bool faceInstalled(std::string_view face, int charset);

// The face a font is drawn in, as the layer chooses it; the default is the face of the window
// system's dialog text.
std::wstring chooseTypeface(const Font& font, std::wstring_view guiFace);

// LOGFONT height of a size in points: negative, a character height in pixels.
int fontHeight(double points, UINT dpi);

FontHandle createFont(const Font& font, std::wstring_view face, double points, UINT dpi);
// The font of controls that name none.
FontHandle createGuiFont(UINT dpi);
std::wstring guiFace(UINT dpi);

// The size at which a stand-in face wraps the text into the box without cutting it, as the layer
// fits it.
double fittingPoints(const Font& font, std::wstring_view face, UINT dpi, std::wstring_view text,
                     SIZE box);

}  // namespace platform::win32
