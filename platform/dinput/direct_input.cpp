// The keyboard input object: made by CoCreateInstance (then Initialize) or by the
// "DirectInputCreateA" export of the built-in "dinput.dll"; it makes the keyboard device.
#include <array>

#include "platform/base/faults.h"
#include "platform/dinput/dinput_internal.h"
#include "platform/ole/ref_counted.h"

const CLSID CLSID_DirectInput = {
    0x25E609E0, 0xB259, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const IID IID_IDirectInputA = {
    0x89521360, 0xAA8A, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const IID IID_IDirectInputDeviceA = {
    0x5944E680, 0xC92E, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_SysKeyboard = {
    0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_Key = {
    0x55728220, 0xD33C, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

namespace {

// Object types of the keyboard format's entries: an optional button with its instance.
constexpr DWORD kOptionalButton = 0x8000000Cu;

// Builds the keyboard format's objects at compile time, one per scan code. Entry k reads key k
// into byte k of the 256-byte state and ORs k shifted left by 8 into the type; for example k =
// 0x1E gives offset 0x1E and type kOptionalButton | 0x1E00. The device's format check compares
// only these offsets.
constexpr std::array<DIOBJECTDATAFORMAT, 256> MakeKeyObjects() {
    std::array<DIOBJECTDATAFORMAT, 256> keys{};
    for (DWORD k = 0; k < 256; ++k) keys[k] = {&GUID_Key, k, kOptionalButton | (k << 8), 0};
    return keys;
}
constexpr std::array<DIOBJECTDATAFORMAT, 256> kKeyObjects = MakeKeyObjects();

// Initialize accepts versions from kOldestVersion to kNewestVersion inclusive. A newer version
// fails with DIERR_OLDDIRECTINPUTVERSION and an older one with DIERR_INVALIDPARAM.
constexpr DWORD kOldestVersion = 0x0300;
constexpr DWORD kNewestVersion = 0x0500;

class DirectInput final : public vorn::platform::RefCounted<IDirectInput> {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        return Answer(iid, IID_IDirectInputA, object);
    }

    // The output is cleared right after the null check, so every later failure leaves the caller
    // holding null. An injected fault is checked before any state check.
    HRESULT CreateDevice(REFGUID device, LPDIRECTINPUTDEVICE* out, LPUNKNOWN outer) override {
        if (!out) return DIERR_INVALIDPARAM;
        *out = nullptr;
        if (std::int64_t result = DIERR_GENERIC;
            vorn::platform::ShouldFail("IDirectInput::CreateDevice", this, &result))
            return static_cast<HRESULT>(result);
        // An object made through CreateDirectInputObject stays uninitialized until Initialize
        // succeeds, so CreateDevice refuses it until then.
        if (!m_initialized) return DIERR_NOTINITIALIZED;
        if (outer) return CLASS_E_NOAGGREGATION;
        if (!(device == GUID_SysKeyboard)) return DIERR_DEVICENOTREG;
        *out = vorn::platform::NewSystemKeyboard(this);
        // A null keyboard is taken as an allocation failure.
        return *out ? DI_OK : DIERR_OUTOFMEMORY;
    }

    HRESULT Initialize(HINSTANCE instance, DWORD version) override {
        if (std::int64_t result = DIERR_GENERIC;
            vorn::platform::ShouldFail("IDirectInput::Initialize", this, &result))
            return static_cast<HRESULT>(result);
        if (version > kNewestVersion) return DIERR_OLDDIRECTINPUTVERSION;
        if (version < kOldestVersion) return DIERR_INVALIDPARAM;
        m_initialized = true;
        return DI_OK;
    }

private:
    bool m_initialized = false;
};

}  // namespace

// Callers may pass this shared format itself, which the device accepts by address alone. Any copy
// of it must match its sizes and its 256 offsets.
const DIDATAFORMAT c_dfDIKeyboard = {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), 0, 256, 256,
                                     kKeyObjects.data()};

namespace vorn::platform {

// If QueryInterface fails, this Release drops the creation reference, so the object is deleted and
// nothing leaks.
HRESULT CreateDirectInputObject(REFIID iid, void** object) {
    auto* input = new DirectInput;
    const HRESULT result = input->QueryInterface(iid, object);
    input->Release();  // the asked interface holds the only reference left
    return result;
}

// Unlike the CoCreateInstance path, this returns an object that is already initialized. If
// Initialize refuses the version, the new object is released and *out stays null.
HRESULT DirectInputCreateA(HINSTANCE instance, DWORD version, LPDIRECTINPUTA* out,
                           LPUNKNOWN outer) {
    if (!out) return DIERR_INVALIDPARAM;
    *out = nullptr;
    if (std::int64_t result = DIERR_GENERIC; ShouldFail("DirectInputCreateA", nullptr, &result))
        return static_cast<HRESULT>(result);
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* input = new DirectInput;
    const HRESULT result = input->Initialize(instance, version);
    if (FAILED(result)) {
        input->Release();
        return result;
    }
    *out = input;
    return DI_OK;
}

}  // namespace vorn::platform
