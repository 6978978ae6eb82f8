/*
 * Saves a 24-bit packed DIB to disk as BMP or PNG. WriteImageFile picks the format from the
 * target's extension and has WriteBmp or WritePng fill a temporary file, which it then renames
 * over the target. Both writers take the same memory block, a header with the pixel rows behind
 * it, and report through an HRESULT. The temporary file must be closed before the rename, so each
 * writer lets go of it before returning.
 */
#include <windows.h>
#include <wincodec.h>
#include <wchar.h>

#include <iterator>

#include "image_file.h"
#include "paths.h"

int IsImageFileName(const WCHAR* path) {
    return HasExtension(path, L".png") || HasExtension(path, L".bmp");
}

// Size of the pixel rows alone, without the header. The height must be positive, as in a bottom-up
// DIB; a negative one would give a negative size.
static long long ImageBytes(const PackedDib* image) {
    return DibStride(image->biWidth, 24) * image->biHeight;
}

// A failed step can leave the error code at 0, for example after a short write.
// HRESULT_FROM_WIN32(0) is S_OK, so that case becomes E_FAIL to keep a failure from passing as
// success.
static HRESULT LastError(void) {
    DWORD code = GetLastError();
    return code == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(code);
}

// A BMP file is the packed DIB with a file header in front, so header and pixels go out in one
// write, with no row reordering.
static HRESULT WriteBmp(const WCHAR* path, const PackedDib* image) {
    long long pixelBytes = ImageBytes(image);
    BITMAPFILEHEADER fileHeader = {};
    fileHeader.bfType = 0x4D42; /* "BM" */
    fileHeader.bfOffBits = sizeof(BITMAPFILEHEADER) + DIB_HEADER_SIZE;
    fileHeader.bfSize = (DWORD)(fileHeader.bfOffBits + pixelBytes);

    HANDLE file =
        CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        return LastError();
    }
    HRESULT hr = S_OK;
    DWORD written = 0;
    DWORD bodySize = (DWORD)(DIB_HEADER_SIZE + pixelBytes);
    if (!WriteFile(file, &fileHeader, sizeof(fileHeader), &written, NULL) ||
        written != sizeof(fileHeader) || !WriteFile(file, image, bodySize, &written, NULL) ||
        written != bodySize) {
        hr = LastError();
    }
    // Closing can fail too, but an earlier error is kept because it names the first cause.
    if (!CloseHandle(file) && SUCCEEDED(hr)) {
        hr = LastError();
    }
    return hr;
}

// Each step runs only while hr is a success, so the first failure skips the rest and falls through
// to the releases.
static HRESULT WritePng(const WCHAR* path, const PackedDib* image) {
    // This fails when the thread already uses another COM threading model. COM is still usable
    // then, so the result only decides whether CoUninitialize is owed at the end.
    HRESULT init = CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);
    IWICImagingFactory* factory = NULL;
    IWICStream* stream = NULL;
    IWICBitmapEncoder* encoder = NULL;
    IWICBitmapFrameEncode* frame = NULL;
    UINT width = (UINT)image->biWidth;
    UINT height = (UINT)image->biHeight;
    UINT stride = (UINT)DibStride(image->biWidth, 24);
    const BYTE* pixels = (const BYTE*)image + DIB_HEADER_SIZE;

    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, NULL, CLSCTX_INPROC_SERVER,
                                  IID_IWICImagingFactory, (void**)&factory);
    if (SUCCEEDED(hr))
        hr = factory->CreateStream(&stream);
    if (SUCCEEDED(hr))
        hr = stream->InitializeFromFilename(path, GENERIC_WRITE);
    if (SUCCEEDED(hr))
        hr = factory->CreateEncoder(GUID_ContainerFormatPng, NULL, &encoder);
    if (SUCCEEDED(hr))
        hr = encoder->Initialize(stream, WICBitmapEncoderNoCache);
    if (SUCCEEDED(hr))
        hr = encoder->CreateNewFrame(&frame, NULL);
    if (SUCCEEDED(hr))
        hr = frame->Initialize(NULL);
    if (SUCCEEDED(hr))
        hr = frame->SetSize(width, height);
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    if (SUCCEEDED(hr))
        hr = frame->SetPixelFormat(&format);
    // SetPixelFormat may put a different supported format into its argument. The rows are 24-bit
    // BGR, so any substitute would misread them.
    if (SUCCEEDED(hr) && !IsEqualGUID(format, GUID_WICPixelFormat24bppBGR))
        hr = WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
    /* The DIB stores rows bottom-up; PNG wants them top-down, one call a row. */
    for (UINT row = 0; SUCCEEDED(hr) && row < height; row++) {
        // With height 3, output rows 0, 1 and 2 read memory rows 2, 1 and 0.
        BYTE* line = (BYTE*)pixels + (size_t)(height - 1 - row) * stride;
        hr = frame->WritePixels(1, stride, stride, line);
    }
    // The frame has to be committed before its encoder.
    if (SUCCEEDED(hr))
        hr = frame->Commit();
    if (SUCCEEDED(hr))
        hr = encoder->Commit();

    // The interfaces must be released before CoUninitialize; pointers never filled are still NULL
    // and are skipped.
    if (frame)
        frame->Release();
    if (encoder)
        encoder->Release();
    if (stream)
        stream->Release();
    if (factory)
        factory->Release();
    if (SUCCEEDED(init))
        CoUninitialize();
    return hr;
}

HRESULT WriteImageFile(const WCHAR* path, const PackedDib* image) {
    int png = HasExtension(path, L".png");
    if (!png && !HasExtension(path, L".bmp")) {
        return E_INVALIDARG;
    }
    /* Written beside the target under another name and moved into place when
       complete, so a failure never leaves a half-written image. */
    WCHAR tempPath[PATH_UNITS + 16];
    // For "a.png" the temporary name is "a.png.part.png", in the same folder as the target.
    int n =
        _snwprintf(tempPath, std::size(tempPath), L"%ls.part%ls", path, png ? L".png" : L".bmp");
    // _snwprintf returns a negative number when the text is too long, and exactly the buffer size
    // when it fits without room for the terminator; both are refused.
    if (n < 0 || n >= (int)std::size(tempPath)) {
        return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
    }
    HRESULT hr = png ? WritePng(tempPath, image) : WriteBmp(tempPath, image);
    if (SUCCEEDED(hr) && !MoveFileExW(tempPath, path, MOVEFILE_REPLACE_EXISTING)) {
        hr = LastError();
    }
    if (FAILED(hr)) {
        // hr already holds the cause, so the outcome of this deletion cannot change what is
        // reported.
        DeleteFileW(tempPath);
    }
    return hr;
}
