// Fuzzes the MP3 path of the converter: arbitrary bytes opened as an MP3 file and,
// when they open, converted whole. The conversion must stay inside its destination
// and fill all of it.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "sound/acm.h"

namespace {
// Larger estimates are legitimate (a few bytes of low bit rate claim long sounds) but
// only cost the fuzzer time.
constexpr DWORD kLargestDestination = 16u << 20;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1u << 20) return 0;
    std::vector<BYTE> file(data, data + size);  // the converter may not write its source
    CAcm acm;
    if (acm.Open(file.data(), static_cast<DWORD>(file.size())) != 0) return 0;
    const WAVEFORMATEX* pcm = acm.GetDestFormat();
    if (!pcm || pcm->wFormatTag != WAVE_FORMAT_PCM || pcm->nBlockAlign == 0) std::abort();
    if (acm.GetDestSize() == 0) std::abort();
    if (acm.GetDestSize() > kLargestDestination) return 0;
    // Exactly the destination size, so that a write past it is caught.
    std::vector<BYTE> dest(acm.GetDestSize(), 0x55);
    if (acm.Convert(dest.data()) != 0) std::abort();
    if (!std::equal(data, data + size, file.begin())) std::abort();
    return 0;
}
