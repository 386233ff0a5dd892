/*
 * Brings pictures from files and from the screen into one form, 32-bit pixels in top-down rows, so
 * that they can be compared channel by channel. Decoding goes through WIC and the screen is copied
 * through a GDI bitmap; either gives an empty image on failure. The comparison scores that as 256,
 * one more than two channels can differ, so a failed capture is never taken for a match and the
 * polling goes on.
 */
#include "screen.h"

#include <wincodec.h>

#include <algorithm>
#include <cstdlib>

#include "checks.h"
#include "platform/win32/handles.h"

namespace probe {

using platform::win32::ComPtr;

Pixels decodeFile(const std::wstring& path) {
    ComPtr<IWICImagingFactory> factory;
    HRESULT result =
        CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                         IID_IWICImagingFactory, reinterpret_cast<void**>(factory.put()));
    ComPtr<IWICBitmapDecoder> decoder;
    // Each step runs only if the one before it succeeded, so the first failure is carried down to
    // the single check before the pixels are copied.
    if (SUCCEEDED(result)) {
        result = factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                                    WICDecodeMetadataCacheOnDemand, decoder.put());
    }
    ComPtr<IWICBitmapFrameDecode> frame;
    if (SUCCEEDED(result)) {
        result = decoder->GetFrame(0, frame.put());
    }
    ComPtr<IWICFormatConverter> converter;
    if (SUCCEEDED(result)) {
        result = factory->CreateFormatConverter(converter.put());
    }
    if (SUCCEEDED(result)) {
        // Blue comes first in memory, which puts it in the lowest byte of each 32-bit value, the
        // same layout as the screen's bitmap.
        result = converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGRA,
                                       WICBitmapDitherTypeNone, nullptr, 0.0,
                                       WICBitmapPaletteTypeCustom);
    }
    UINT width = 0;
    UINT height = 0;
    if (SUCCEEDED(result)) result = converter->GetSize(&width, &height);
    Pixels image;
    // The limit also keeps the byte count within a UINT: 4096 * 4096 * 4 is 67108864.
    if (FAILED(result) || width == 0 || height == 0 || width > 4096 || height > 4096) return image;
    image.bgra.resize(std::size_t{width} * height);
    if (FAILED(converter->CopyPixels(nullptr, width * 4, width * height * 4,
                                     reinterpret_cast<BYTE*>(image.bgra.data())))) {
        image.bgra.clear();
        return image;
    }
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    return image;
}

// The copy is taken from the screen itself, not from the window, so anything lying over the client
// area is in it too.
Pixels onScreen(HWND hwnd) {
    RECT client{};
    GetClientRect(hwnd, &client);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    Pixels image;
    if (client.right <= 0 || client.bottom <= 0) return image;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = client.right;
    info.bmiHeader.biHeight = -client.bottom;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    const HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (memory && dib && bits) {
        // The old bitmap is kept to be selected back, as one still selected into a DC cannot be
        // deleted.
        const HGDIOBJ previous = SelectObject(memory, dib);
        if (BitBlt(memory, 0, 0, client.right, client.bottom, screen, origin.x, origin.y,
                   SRCCOPY)) {
            // GDI may batch its drawing, so the copy has to be finished before the bits are read
            // directly.
            GdiFlush();
            const auto* first = static_cast<const std::uint32_t*>(bits);
            image.bgra.assign(first, first + std::size_t(client.right) * client.bottom);
            image.width = client.right;
            image.height = client.bottom;
        }
        SelectObject(memory, previous);
    }
    if (dib) DeleteObject(dib);
    if (memory) DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return image;
}

Pixels doubled(const Pixels& image) {
    Pixels out{image.width * 2, image.height * 2, {}};
    out.bgra.resize(std::size_t(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            // Halving drops the remainder: columns 4 and 5 both take source column 2.
            out.bgra[std::size_t(y) * out.width + x] =
                image.bgra[std::size_t(y / 2) * image.width + x / 2];
        }
    }
    return out;
}

int largestDifference(const Pixels& a, const Pixels& b) {
    // Two empty images do not count as equal either.
    if (a.bgra.empty() || a.width != b.width || a.height != b.height) return 256;
    int largest = 0;
    for (std::size_t i = 0; i < a.bgra.size(); ++i) {
        // Stops before the top byte, which in a copy from the screen carries no meaningful alpha.
        for (int shift = 0; shift < 24; shift += 8) {
            const int difference = std::abs(static_cast<int>((a.bgra[i] >> shift) & 0xFF) -
                                            static_cast<int>((b.bgra[i] >> shift) & 0xFF));
            largest = std::max(largest, difference);
        }
    }
    return largest;
}

int shownDifference(HWND hwnd, const Pixels& expected, int tolerance) {
    // Each attempt overwrites this, so after a timeout the last difference measured is returned,
    // which tells how far off the picture was.
    int difference = 256;
    waitFor(
        [&] {
            difference = largestDifference(onScreen(hwnd), expected);
            return difference <= tolerance;
        },
        3000);
    return difference;
}

}  // namespace probe
