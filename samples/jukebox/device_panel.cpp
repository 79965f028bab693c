// The jukebox's screen. Every layer uses the fixed-pitch face, so that the lit key row,
// which holds spaces where a key is up, lines up with the dim row under it.
#include "device_panel.h"

#include <cstdio>
#include <string>

namespace {

// The status, dim and lit layers all step by this height, so status line n and key-row line n fall
// at the same pixel row.
constexpr int kLineHeight = 18;
constexpr int kStatusTop = 44;
// The status lines that the key rows are drawn on (left blank in the status text).
constexpr int kJoystickRow = 11;
constexpr int kKeyboardRow = 14;
// Lines kept for the status block; the help layer starts below them, at 44 + 16 * 18 + 20 = 352.
constexpr int kStatusLines = 16;

// The index of each name is the key number that JoystickHeld passes to IsPress.
const char* const kJoystickKeys[6] = {"UP", "DOWN", "LEFT", "RIGHT", "B1", "B2"};
// The index is the pitch class: MIDI note n takes kNoteNames[n % 12].
const char* const kNoteNames[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                    "F#", "G",  "G#", "A",  "A#", "B"};

const char kHelp[] =
    "Z wave  X MP3  C loop MP3  Up/Down volume  Left/Right pan  Q/W frequency\n"
    "M song (fades in)  P pause/resume  F fade out  L loop on/off\n"
    "D CD play/stop  E pause/resume  ,/. previous/next track  R repeat\n"
    "Esc quit";

template <typename... Args>
std::string Format(const char* format, Args... args) {
    // Longer output is cut to 159 characters by snprintf, so no line overflows the buffer.
    char line[160];
    std::snprintf(line, sizeof line, format, args...);
    return line;
}

// A registered fixed-pitch text layer; a shadow colour of -1 draws no shadow.
CTextLayer* MakeLayer(int x, int y, int size, COLORREF color, int shadow = -1) {
    auto* layer = new CTextLayer;
    layer->SetFont(0);
    layer->SetSize(size);
    layer->SetLineSpacing(size + 2);
    layer->SetPos(x, y);
    layer->SetColor(static_cast<int>(color));
    layer->SetShadowColor(shadow);
    RegisterLayer(layer);
    return layer;
}

std::string SoundLines(const JukeboxState& state) {
    CDirectSound* device = GetDirectSound();
    std::string text =
        device->GetDevice()
            ? Format("SOUND  device ready, primary format %d\n", device->GetPrimaryFormat())
            : std::string("SOUND  no sound device: running silent\n");
    for (const JukeboxState::Effect& effect : state.effects) {
        CSound* sound = effect.sound;
        // The checks run in this order, so a sound with no file reads "not loaded" before any
        // state query is made on it, and pausing outranks playing.
        const char* status = !sound || sound->GetFileName().empty() ? "not loaded"
                             : sound->GetPauseCount() > 0           ? "paused"
                             : !sound->IsPlay()                     ? "-"
                             : sound->IsLoop()                      ? "looping"
                                                                    : "playing";
        text += Format("  [%s] %-14s %-10s vol %+6ld  pan %+6ld  freq %.2f\n", effect.key,
                       effect.name, status, static_cast<long>(state.volume),
                       static_cast<long>(state.pan), state.frequency);
    }
    return text;
}

std::string SongLines(const JukeboxState& state) {
    CMIDIPlayer* player = GetMIDIPlayer();
    if (!state.songLoaded) return "MIDI SONG  song.mid did not load\n";
    const char* status = "stopped";
    if (player->IsPlaying()) {
        status = state.songFade == JukeboxState::Fade::Out ? "playing, fading out"
                 : state.songFade == JukeboxState::Fade::In && player->GetFadeOffset() < 0
                     ? "playing, fading in"
                     : "playing";
    } else if (player->GetPauseCount() > 0) {
        status = "paused";
    }
    // A song division of zero falls back to 480 ticks per beat, which also keeps the divisions
    // below from being by zero.
    const int division = player->GetSong().m_wDivision ? player->GetSong().m_wDivision : 480;
    const auto tick = static_cast<unsigned long long>(player->GetSongTick());
    // Four beats to a bar: with division 480, tick 2000 gives bar 2000 / 1920 + 1 = 2 and beat
    // (2000 / 480) % 4 + 1 = 1.
    const unsigned long long bar = tick / (4ull * division) + 1;
    const unsigned long long beat = tick / division % 4 + 1;
    return Format("MIDI SONG  song.mid  %-20s loop %-3s  bar %llu beat %llu (tick %llu)\n", status,
                  state.songLoop ? "on" : "off", bar, beat, tick);
}

std::string CdLines(const JukeboxState& state) {
    CCDDA* cd = GetCDDA();
    // Two line breaks, as the open case writes two lines, so the rows below keep their line
    // numbers.
    if (!cd->IsOpen()) return "CD AUDIO  no disc (tones.cue not found)\n\n";
    std::string text = Format("CD AUDIO  disc open, %d tracks, repeat %s\n", cd->GetTrackCount(),
                              cd->GetLoop() ? "on" : "off");
    const char* status = cd->GetPauseCount() > 0 ? "paused" : cd->IsPlay() ? "playing" : "stopped";
    DWORD position = 0;
    cd->GetCurrentPos(&position);
    // Positions are in the time format chosen at Open: tracks, minutes, seconds, frames.
    text += Format("  track %d  %-8s position track %u %02u:%02u:%02u\n", state.cdTrack, status,
                   MCI_TMSF_TRACK(position), MCI_TMSF_MINUTE(position), MCI_TMSF_SECOND(position),
                   MCI_TMSF_FRAME(position));
    return text;
}

std::string SoundingNotes() {
    const std::uint8_t* keys = GetMIDIInput()->GetKeyState();
    std::string notes;
    for (int note = 0; note < 128; ++note)
        if (keys[note]) notes += Format(" %s%d", kNoteNames[note % 12], note / 12 - 1);
    // The pedals are read from the same key-state array, at the indices that CMIDIInput names.
    if (keys[CMIDIInput::kSustainPedalKey]) notes += " sustain";
    if (keys[CMIDIInput::kSostenutoPedalKey]) notes += " sostenuto";
    if (keys[CMIDIInput::kSoftPedalKey]) notes += " soft";
    // " -" stands for nothing sounding, so the keyboard line never ends at its colon.
    return notes.empty() ? " -" : notes;
}

// One key row: the names separated by two spaces; `held` says which to write (the others
// become spaces of the same width).
template <std::size_t N, typename Held>
std::string KeyRow(const char* const (&names)[N], Held held) {
    std::string row = "  ";
    for (std::size_t i = 0; i < N; ++i) {
        const std::string name = names[i];
        // An unheld name becomes spaces of its own width, so every later name starts in the same
        // column as in the dim row.
        row += held(static_cast<int>(i)) ? name : std::string(name.size(), ' ');
        row += "  ";
    }
    return row;
}

bool JoystickHeld(int key) { return GetJoyStick()->IsPress(key); }

bool PitchHeld(int pitch) {
    const std::uint8_t* notes = GetMIDIInput()->GetKeyState();
    // Reports a pitch class as held when it sounds in any octave: pitch 0 checks notes 0, 12, ...
    // up to 120.
    for (int note = pitch; note < 128; note += 12)
        if (notes[note]) return true;
    return false;
}

std::string KeyRows(bool lit) {
    auto all = [](int) { return true; };
    std::string text(kJoystickRow, '\n');
    text += lit ? KeyRow(kJoystickKeys, JoystickHeld) : KeyRow(kJoystickKeys, all);
    text += std::string(kKeyboardRow - kJoystickRow, '\n');
    text += lit ? KeyRow(kNoteNames, PitchHeld) : KeyRow(kNoteNames, all);
    return text;
}

// The held names of a row, each after a space.
template <std::size_t N>
std::string HeldNames(const char* const (&names)[N], bool (*held)(int)) {
    std::string text;
    for (std::size_t i = 0; i < N; ++i)
        if (held(static_cast<int>(i))) text += std::string(" ") + names[i];
    return text.empty() ? " -" : text;
}

}  // namespace

void CDevicePanel::Show() {
    // Only the title passes a shadow colour.
    m_pTitle = MakeLayer(16, 8, 24, RGB(255, 255, 255), static_cast<int>(RGB(0, 0, 128)));
    m_pTitle->SetText("jukebox: every sound and input device");
    m_pStatus = MakeLayer(16, kStatusTop, 16, RGB(230, 230, 230));
    m_pKeysDim = MakeLayer(16, kStatusTop, 16, RGB(90, 90, 90));
    // Placed at the same point as the dim layer, so each held name covers its dim copy.
    m_pKeysLit = MakeLayer(16, kStatusTop, 16, RGB(255, 230, 0));
    // Pins all three overlapping layers to kLineHeight, the spacing that the row constants count
    // in.
    for (CTextLayer* layer : {m_pStatus, m_pKeysDim, m_pKeysLit})
        layer->SetLineSpacing(kLineHeight);
    m_pHelp = MakeLayer(16, kStatusTop + kStatusLines * kLineHeight + 20, 16, RGB(0, 220, 255));
    m_pHelp->SetText(kHelp);
}

void CDevicePanel::Hide() {
    // Each pointer is nulled after deletion, so Refresh and Describe return early, and a second
    // Hide deletes nothing.
    for (CTextLayer** layer : {&m_pTitle, &m_pStatus, &m_pKeysDim, &m_pKeysLit, &m_pHelp}) {
        delete *layer;  // leaves the registry
        *layer = nullptr;
    }
}

void CDevicePanel::Refresh(const JukeboxState& state) {
    // Does nothing until Show has made the layers.
    if (!m_pStatus) return;
    CJoystickInput* joystick = GetJoyStick();
    CMIDIInput* keyboard = GetMIDIInput();
    std::string text = SoundLines(state) + "\n" + SongLines(state) + "\n" + CdLines(state) + "\n";
    text += joystick->IsAvailable() ? Format("JOYSTICK  id %u\n", joystick->GetJoystickId())
                                    : std::string("JOYSTICK  none attached\n");
    text += "\n\n";  // the joystick's key row, and a gap
    text += Format("MIDI KEYBOARD  %d input device(s), notes:", keyboard->GetDeviceCount()) +
            SoundingNotes() + "\n";
    m_pStatus->SetText(text.c_str());
    m_pKeysDim->SetText(KeyRows(false).c_str());
    m_pKeysLit->SetText(KeyRows(true).c_str());
}

std::string CDevicePanel::Describe() const {
    // Without layers there is no screen text to describe.
    if (!m_pStatus) return {};
    // The held keys are read from the devices at this call and written as names, not as the
    // screen's padded columns.
    return m_pStatus->GetText() + "joystick held:" + HeldNames(kJoystickKeys, JoystickHeld) +
           "\nkeyboard held:" + HeldNames(kNoteNames, PitchHeld) + "\n";
}
