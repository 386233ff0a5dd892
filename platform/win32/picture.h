#pragma once

#include <windows.h>

#include "platform/status.h"
#include "platform/win32/handles.h"

namespace platform::win32 {

// A decoded picture: a top-down 32 bpp DIB section.
struct Picture {
    BitmapHandle bitmap;
    int width = 0;
    int height = 0;
};

// Decodes an image file (JPEG, PNG, ...) held as an RCDATA resource, with WIC. COM must be
// initialised on the calling thread.
Status loadPicture(HINSTANCE module, int resourceId, Picture& picture);
Status decodePicture(const void* bytes, DWORD size, Picture& picture);

}  // namespace platform::win32
