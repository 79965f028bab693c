// Fuzzes the converter's wave codecs: the input is a wave format record (with the
// extra bytes its cbSize claims, as far as the input has them) followed by the data,
// opened through the generic form and converted whole. The converter must stay inside
// the record, the data and its destination.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/acm_conversion_check.h"
#include "sound/acm.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < sizeof(WAVEFORMATEX) || size > 1u << 20) return 0;
    // The record in a block of exactly its claimed size, its cbSize cut to the input.
    WAVEFORMATEX head;
    std::memcpy(&head, data, sizeof head);
    head.cbSize = static_cast<WORD>(std::min<std::size_t>(head.cbSize, size - sizeof head));
    const std::size_t recordBytes = sizeof head + head.cbSize;
    auto record = std::make_unique<BYTE[]>(recordBytes);
    std::memcpy(record.get(), data, recordBytes);
    std::memcpy(record.get(), &head, sizeof head);
    std::vector<BYTE> samples(data + recordBytes, data + size);

    CAcm acm;
    if (acm.Open(reinterpret_cast<LPWAVEFORMATEX>(record.get()), samples.data(),
                 static_cast<DWORD>(samples.size())) != 0)
        return 0;
    ConvertWholeOrAbort(acm);
    return 0;
}
