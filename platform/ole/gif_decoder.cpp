// GIF pictures through giflib, record by record up to the first image: its extensions
// give the transparent colour, its rows come in four passes when it is interlaced.
#include "platform/ole/gif_decoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace vorn::platform {
namespace {

struct MemoryInput {
    const BYTE* data;
    std::size_t size;
    std::size_t at;
};

int ReadMemory(GifFileType* gif, GifByteType* buffer, int count) {
    auto* input = static_cast<MemoryInput*>(gif->UserData);
    const std::size_t n =
        std::min(static_cast<std::size_t>(std::max(count, 0)), input->size - input->at);
    std::memcpy(buffer, input->data + input->at, n);
    input->at += n;
    return static_cast<int>(n);
}

// The rows of an image in the order they are stored: interlaced images in four passes,
// every eighth row from 0, every eighth from 4, every fourth from 2, every second from 1.
std::vector<int> StoredRowOrder(int height, bool interlaced) {
    std::vector<int> rows;
    if (!interlaced) {
        for (int row = 0; row < height; ++row) rows.push_back(row);
        return rows;
    }
    for (auto [first, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
        for (int row = first; row < height; row += step) rows.push_back(row);
    return rows;
}

// Reads an extension with its sub-blocks; the transparent colour index that a graphic
// control extension gives, else `transparent` unchanged.
int ReadExtension(GifFileType* gif, int transparent) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return transparent;
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr) {
        GraphicsControlBlock control;
        if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
            transparent = control.TransparentColor;
    }
    while (block != nullptr) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) break;
    }
    return transparent;
}

bool DecodeImage(GifFileType* gif, int transparent, int* width, int* height,
                 std::vector<DWORD>* pixels) {
    if (DGifGetImageDesc(gif) == GIF_ERROR) return false;
    const GifImageDesc& image = gif->Image;
    if (image.Width <= 0 || image.Height <= 0) return false;
    const ColorMapObject* map = image.ColorMap ? image.ColorMap : gif->SColorMap;
    DWORD colors[256] = {};  // indexes past the colour map are black
    for (int i = 0; map != nullptr && i < map->ColorCount && i < 256; ++i) {
        const GifColorType& c = map->Colors[i];
        colors[i] = static_cast<DWORD>(c.Red << 16 | c.Green << 8 | c.Blue);
    }
    if (transparent >= 0 && transparent < 256) colors[transparent] = 0;

    *width = image.Width;
    *height = image.Height;
    pixels->assign(static_cast<std::size_t>(image.Width) * image.Height, 0);
    std::vector<GifPixelType> line(static_cast<std::size_t>(image.Width));
    for (int row : StoredRowOrder(image.Height, image.Interlace)) {
        if (DGifGetLine(gif, line.data(), image.Width) == GIF_ERROR) break;
        DWORD* out = pixels->data() + static_cast<std::size_t>(row) * image.Width;
        for (int x = 0; x < image.Width; ++x) out[x] = colors[line[static_cast<std::size_t>(x)]];
    }
    return true;
}

}  // namespace

bool DecodeGif(const BYTE* data, std::size_t size, int* width, int* height,
               std::vector<DWORD>* pixels) {
    MemoryInput input{data, size, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&input, ReadMemory, &error);
    if (gif == nullptr) return false;
    bool decoded = false;
    int transparent = NO_TRANSPARENT_COLOR;
    for (bool more = true; more;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR) break;
        switch (record) {
            case EXTENSION_RECORD_TYPE:
                transparent = ReadExtension(gif, transparent);
                break;
            case IMAGE_DESC_RECORD_TYPE:
                decoded = DecodeImage(gif, transparent, width, height, pixels);
                more = false;
                break;
            default:  // the end, or a record giflib does not know
                more = false;
                break;
        }
    }
    DGifCloseFile(gif, &error);
    return decoded;
}

}  // namespace vorn::platform
