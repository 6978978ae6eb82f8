#include <windows.h>
#include <wincodec.h>
#include <stdio.h>
#include <string.h>

#include <iterator>

#include "image_file.h"
#include "system_message.h"

int HasExtension(const WCHAR* path, const WCHAR* extension) {
    int length = lstrlenW(path);
    int extLength = lstrlenW(extension);
    return length > extLength && lstrcmpiW(path + length - extLength, extension) == 0;
}

static long long ImageBytes(const PackedDib* image) {
    return DibStride(image->biWidth, 24) * image->biHeight;
}

static int WriteBmp(const WCHAR* path, const PackedDib* image) {
    long long pixelBytes = ImageBytes(image);
    BITMAPFILEHEADER fileHeader = {};
    fileHeader.bfType = 0x4D42; /* "BM" */
    fileHeader.bfOffBits = sizeof(BITMAPFILEHEADER) + DIB_HEADER_SIZE;
    fileHeader.bfSize = (DWORD)(fileHeader.bfOffBits + pixelBytes);

    HANDLE file =
        CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        return 0;
    }
    DWORD written = 0;
    BOOL ok = WriteFile(file, &fileHeader, sizeof(fileHeader), &written, NULL) &&
              written == sizeof(fileHeader);
    DWORD bodySize = (DWORD)(DIB_HEADER_SIZE + pixelBytes);
    ok = ok && WriteFile(file, image, bodySize, &written, NULL) && written == bodySize;
    ok = CloseHandle(file) && ok;
    return ok;
}

static int WritePng(const WCHAR* path, const PackedDib* image) {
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
    if (SUCCEEDED(hr) && !IsEqualGUID(format, GUID_WICPixelFormat24bppBGR))
        hr = E_FAIL;
    /* The DIB stores rows bottom-up; PNG wants them top-down, one call a row. */
    for (UINT row = 0; SUCCEEDED(hr) && row < height; row++) {
        BYTE* line = (BYTE*)pixels + (size_t)(height - 1 - row) * stride;
        hr = frame->WritePixels(1, stride, stride, line);
    }
    if (SUCCEEDED(hr))
        hr = frame->Commit();
    if (SUCCEEDED(hr))
        hr = encoder->Commit();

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
    return SUCCEEDED(hr);
}

int WriteImageFile(const WCHAR* path, const PackedDib* image, char* error, int errorSize) {
    int png = HasExtension(path, L".png");
    if (!png && !HasExtension(path, L".bmp")) {
        snprintf(error, errorSize, "the name must end in .bmp or .png");
        return 0;
    }
    /* Written beside the target under another name and moved into place when
       complete, so a failure never leaves a half-written image. */
    WCHAR tempPath[MAX_PATH + 16];
    int n =
        _snwprintf(tempPath, std::size(tempPath), L"%ls.part%ls", path, png ? L".png" : L".bmp");
    if (n < 0 || n >= (int)std::size(tempPath)) {
        snprintf(error, errorSize, "the path is too long");
        return 0;
    }
    int ok = png ? WritePng(tempPath, image) : WriteBmp(tempPath, image);
    if (ok && MoveFileExW(tempPath, path, MOVEFILE_REPLACE_EXISTING)) {
        return 1;
    }
    DWORD code = GetLastError();
    DeleteFileW(tempPath);
    snprintf(error, errorSize, "cannot be written: %s", SystemMessage(code));
    return 0;
}
