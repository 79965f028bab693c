// Pictures other than bitmaps: the system picture decoder first, then the picture
// plug-in named after the file's suffix.
#include "display/picture_loader.h"

#include "display/dib_info.h"
#include "files/file_reader.h"
#include "files/path.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/module.h"

namespace {

// Plug-ins decide from the content's first bytes; shorter content is not offered.
constexpr DWORD kPluginHeaderBytes = 2048;

// Casts whatever GetProcAddress finds to the plug-in function type. A missing export gives null,
// and Load tests all three results before any is called.
template <typename Function>
Function Lookup(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(GetProcAddress(module, name));
}

}  // namespace

// Tries the system decoder on the reader's bytes first, then the plug-in picked by the suffix.
// Returns 0 when one of them holds the picture, 1 otherwise. A loader holds at most one of the
// two, because the plug-in path begins with Release.
int CPictureLoader::Load(CFileReader& reader) {
    IStream* stream = nullptr;
    // FALSE tells the stream not to free its memory on release, so the reader keeps ownership of
    // its bytes.
    if (SUCCEEDED(CreateStreamOnHGlobal(reader.GetMemory(), FALSE, &stream))) {
        const HRESULT loaded = OleLoadPicture(stream, static_cast<LONG>(reader.GetSize()), TRUE,
                                              IID_IPicture, reinterpret_cast<void**>(&m_lpPicture));
        // The stream is released whether or not the decoder succeeded.
        stream->Release();
        if (SUCCEEDED(loaded) && m_lpPicture != nullptr) return 0;
    }
    // Drops anything left by this attempt or by an earlier Load (picture, plug-in, decoded blocks)
    // before the plug-in path starts.
    Release();

    // A suffix text S names the file "spi/ifS.spi", resolved under the base folder by
    // MakeFullPath.
    const std::string path = MakeFullPath("spi/if" + reader.GetSuffix() + ".spi");
    m_hPlugin = LoadLibraryA(path.c_str());
    if (m_hPlugin == nullptr) return 1;
    m_lpIsSupported = Lookup<PluginIsSupported>(m_hPlugin, "IsSupported");
    m_lpGetPictureInfo = Lookup<PluginGetPictureInfo>(m_hPlugin, "GetPictureInfo");
    m_lpGetPicture = Lookup<PluginGetPicture>(m_hPlugin, "GetPicture");
    // All three exports are needed later, so a plug-in missing any one of them is unloaded at
    // once.
    if (m_lpIsSupported == nullptr || m_lpGetPictureInfo == nullptr || m_lpGetPicture == nullptr) {
        Release();
        return 1;
    }
    // GetSize and Render read the content again through this pointer, so the reader must outlive
    // every later call.
    m_lpReader = &reader;
    if (reader.GetSize() < kPluginHeaderBytes) return 1;  // the plug-in stays loaded until Release
    // IsSupported gets no name, only the content's first bytes; a nonzero answer accepts the file.
    if (m_lpIsSupported(nullptr, reader.GetMemory()) != 0) return 0;
    Release();
    return 1;
}

// Gives the size in pixels: the decoder's HIMETRIC size is scaled, and the plug-in is asked again
// on every call. Its result is not checked, so a failed query leaves the zeroed 0 x 0. Returns 1
// when nothing is loaded.
int CPictureLoader::GetSize(int& width, int& height) {
    if (m_lpPicture != nullptr) {
        OLE_XSIZE_HIMETRIC himetricWidth = 0;
        OLE_YSIZE_HIMETRIC himetricHeight = 0;
        m_lpPicture->get_Width(&himetricWidth);
        m_lpPicture->get_Height(&himetricHeight);
        // The float product is truncated toward zero.
        width = static_cast<int>(static_cast<float>(himetricWidth) * kPixelsPerHimetric);
        height = static_cast<int>(static_cast<float>(himetricHeight) * kPixelsPerHimetric);
        return 0;
    }
    if (m_hPlugin != nullptr && m_lpReader != nullptr) {
        PluginPictureInfo info = {};
        m_lpGetPictureInfo(reinterpret_cast<LPCSTR>(m_lpReader->GetMemory()),
                           static_cast<LONG>(m_lpReader->GetSize()), kPluginInMemory, &info);
        width = info.width;
        height = info.height;
        return 0;
    }
    return 1;
}

int CPictureLoader::Render(HDC dc) {
    int width = 0;
    int height = 0;
    if (GetSize(width, height) != 0) return 1;
    if (m_lpPicture != nullptr) {
        OLE_XSIZE_HIMETRIC himetricWidth = 0;
        OLE_YSIZE_HIMETRIC himetricHeight = 0;
        m_lpPicture->get_Width(&himetricWidth);
        m_lpPicture->get_Height(&himetricHeight);
        // HIMETRIC rows run upwards: starting at the top edge with a negative height
        // draws the picture upright.
        const HRESULT drawn = m_lpPicture->Render(dc, 0, 0, width, height, 0, himetricHeight,
                                                  himetricWidth, -himetricHeight, nullptr);
        return SUCCEEDED(drawn) ? 0 : 1;
    }

    // Frees the blocks of any earlier Render before GetPicture writes fresh handles into m_hInfo
    // and m_hBits.
    FreeDecodedBits();
    if (m_lpGetPicture(reinterpret_cast<LPCSTR>(m_lpReader->GetMemory()),
                       static_cast<LONG>(m_lpReader->GetSize()), kPluginInMemory, &m_hInfo,
                       &m_hBits, nullptr, 0) != 0) {
        Release();
        return 1;
    }
    // The plug-in's blocks are taken only as far as they really reach.
    const auto* info = static_cast<const BYTE*>(LocalLock(m_hInfo));
    const void* bits = LocalLock(m_hBits);
    DibInfo dib;
    int lines = 0;
    // Draws only when both blocks lock and the header parses within its own block. RowsToDraw caps
    // the rows by the size of the bits block.
    if (bits != nullptr && ReadDibInfo(info, LocalSize(m_hInfo), &dib)) {
        lines = SetDIBitsToDevice(dc, 0, 0, width, height, 0, 0, 0,
                                  RowsToDraw(&dib, LocalSize(m_hBits)), bits, dib.Get(),
                                  DIB_RGB_COLORS);
    }
    LocalUnlock(m_hInfo);
    LocalUnlock(m_hBits);
    // The blocks are freed after every draw, so each Render decodes the picture again.
    FreeDecodedBits();
    // SetDIBitsToDevice reports the lines it drew. Zero unloads the plug-in, and after that
    // GetSize and Render return 1.
    if (lines == 0) {
        Release();
        return 1;
    }
    return 0;
}

// Returns 1 when other references to the picture remain. The picture branch returns early because
// a loader never holds a picture and a plug-in together.
int CPictureLoader::Release() {
    if (m_lpPicture != nullptr) {
        const ULONG left = m_lpPicture->Release();
        m_lpPicture = nullptr;
        return left != 0 ? 1 : 0;
    }
    if (m_hPlugin != nullptr) {
        FreeLibrary(m_hPlugin);
        m_hPlugin = nullptr;
        m_lpIsSupported = nullptr;
        m_lpGetPictureInfo = nullptr;
        m_lpGetPicture = nullptr;
    }
    FreeDecodedBits();
    return 0;
}

// Nulling both handles turns a repeated call into a no-op.
void CPictureLoader::FreeDecodedBits() {
    if (m_hBits != nullptr) LocalFree(m_hBits);
    if (m_hInfo != nullptr) LocalFree(m_hInfo);
    m_hBits = nullptr;
    m_hInfo = nullptr;
}
