/*
 * Turns an image file embedded in the module into a bitmap GDI can draw. The resource's bytes go
 * through a chain of WIC objects (stream, decoder, first frame, converter to 32-bit pixels), whose
 * output is copied into a new DIB section. Each step runs only if the one before succeeded, so the
 * first failure is the status returned.
 */
#include "platform/win32/picture.h"

#include <wincodec.h>

#include <climits>

#include "platform/win32/com.h"
#include "platform/win32/text.h"

namespace platform::win32 {

Status loadPicture(HINSTANCE module, int resourceId, Picture& picture) {
    const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(resourceId), RT_RCDATA);
    if (!found) return lastErrorStatus();
    const HGLOBAL loaded = LoadResource(module, found);  // mapped with the module: never freed
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) return lastErrorStatus();
    return decodePicture(bytes, SizeofResource(module, found), picture);
}

Status decodePicture(const void* bytes, DWORD size, Picture& picture) {
    ComPtr<IWICImagingFactory> factory;
    HRESULT result =
        ole32::coCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, reinterpret_cast<void**>(factory.put()));
    if (FAILED(result)) return statusOf(result);

    ComPtr<IWICStream> stream;
    result = factory->CreateStream(stream.put());
    // WIC only reads the bytes, but its signature wants them writable.
    if (SUCCEEDED(result)) {
        // The stream reads from this memory without copying it, so the bytes must stay valid until
        // the pixels are copied below.
        result = stream->InitializeFromMemory(static_cast<BYTE*>(const_cast<void*>(bytes)), size);
    }
    ComPtr<IWICBitmapDecoder> decoder;
    if (SUCCEEDED(result)) {
        result = factory->CreateDecoderFromStream(stream.get(), nullptr,
                                                  WICDecodeMetadataCacheOnDemand, decoder.put());
    }
    ComPtr<IWICBitmapFrameDecode> frame;
    if (SUCCEEDED(result)) result = decoder->GetFrame(0, frame.put());
    ComPtr<IWICFormatConverter> converter;
    if (SUCCEEDED(result)) result = factory->CreateFormatConverter(converter.put());
    if (SUCCEEDED(result)) {
        // GDI draws premultiplied BGRA; a JPEG is opaque, so this is plain BGR plus 0xFF.
        result = converter->Initialize(frame.get(), GUID_WICPixelFormat32bppPBGRA,
                                       WICBitmapDitherTypeNone, nullptr, 0.0,
                                       WICBitmapPaletteTypeCustom);
    }
    UINT width = 0;
    UINT height = 0;
    if (SUCCEEDED(result)) result = converter->GetSize(&width, &height);
    if (FAILED(result)) return statusOf(result);
    // Zero is ruled out before the division by height. The limit keeps width * 4 * height within
    // an int: at height 30000, INT_MAX / 4 / height is 17895, so a width of 20000 is refused.
    if (width == 0 || height == 0 || width > INT_MAX / 4 / height) {
        return statusOf(WINCODEC_ERR_IMAGESIZEOUTOFRANGE);
    }

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    info.bmiHeader.biHeight = -static_cast<LONG>(height);  // top-down, as WIC gives the rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    // The section owns the memory that pixels points to, which lasts as long as the bitmap.
    BitmapHandle bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0));
    if (!bitmap || !pixels) return lastErrorStatus();
    // Rows of four-byte pixels need no padding to reach the DIB's four-byte alignment: 301 pixels
    // take 1204 bytes.
    const UINT stride = width * 4;
    result = converter->CopyPixels(nullptr, stride, stride * height, static_cast<BYTE*>(pixels));
    if (FAILED(result)) return statusOf(result);
    GdiFlush();

    // The caller's picture is changed only here, so a failed decode leaves it as it was.
    picture.bitmap = std::move(bitmap);
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    return kOk;
}

}  // namespace platform::win32
