// The MIDI output device.
#include "sound/midi_output.h"

#include "files/path.h"
#include "frame/error_log.h"

int CMIDIOutput::Open(UINT device) {
    if (m_hMidiOut) {
        // Opening the device that is already open is reported as success without reopening it.
        if (device == m_uDevice) return 1;
        Close();
    }
    m_uDevice = device;
    HMIDIOUT handle = nullptr;
    // m_uDevice records the requested id even when the open fails; the handle then stays null.
    if (midiOutOpen(&handle, device, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) return 0;
    m_hMidiOut = handle;
    return 1;
}

int CMIDIOutput::Close() {
    if (!m_hMidiOut) return 0;
    // midiOutReset turns off sounding notes before the handle is closed.
    midiOutReset(m_hMidiOut);
    midiOutClose(m_hMidiOut);
    m_hMidiOut = nullptr;
    return 1;
}

int CMIDIOutput::ShortMsg(DWORD message) {
    if (!m_hMidiOut) return 0;
    return midiOutShortMsg(m_hMidiOut, message) == MMSYSERR_NOERROR ? 1 : 0;
}

int CMIDIOutput::LongMsg(MIDIHDR* header) {
    if (!m_hMidiOut || !header) return 0;
    // The flags are cleared before preparing; the caller's buffer must stay valid only for this
    // call, since it is unprepared before return.
    header->dwFlags = 0;
    midiOutPrepareHeader(m_hMidiOut, header, sizeof(MIDIHDR));
    const MMRESULT result = midiOutLongMsg(m_hMidiOut, header, sizeof(MIDIHDR));
    midiOutUnprepareHeader(m_hMidiOut, header, sizeof(MIDIHDR));
    return result == MMSYSERR_NOERROR ? 1 : 0;
}

int CMIDIOutput::SetSoundFont(const char* fileName) {
    // Null or "" passes an empty path, which selects the default soundfont.
    const std::string path = fileName && *fileName ? MakeFullPath(fileName) : std::string();
    if (vorn::platform::SetSynthSoundFont(path.c_str()) != MMSYSERR_NOERROR) {
        CErrorLog::Report("CMIDIOutput::SetSoundFontでサウンドフォントの読み込みに失敗");
        return 0;
    }
    return 1;
}
