// Fuzzes the MP3 path of the converter: arbitrary bytes opened as an MP3 file and,
// when they open, converted whole. The conversion must stay inside its destination
// and fill all of it.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/acm_conversion_check.h"
#include "sound/acm.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1u << 20) return 0;
    std::vector<BYTE> file(data, data + size);  // the converter may not write its source
    CAcm acm;
    if (acm.Open(file.data(), static_cast<DWORD>(file.size())) != 0) return 0;
    ConvertWholeOrAbort(acm);
    if (!std::equal(data, data + size, file.begin())) std::abort();
    return 0;
}
