// Loading a sound: sharing another sound's samples, reading the file, finding its
// format and data in memory (or taking it as MP3), converting compressed data to PCM,
// and filling a new buffer.
#include <algorithm>
#include <cstring>

#include "platform/mmio/mmio.h"
#include "sdk/files/file_reader.h"
#include "sdk/frame/error_log.h"
#include "sdk/sound/acm.h"
#include "sdk/sound/direct_sound.h"
#include "sdk/sound/sound.h"

namespace {

// The bytes of a PCM format record without cbSize.
constexpr DWORD kPcmRecordBytes = 16;

// The mixer plays 8- and 16-bit PCM with one or two channels; other PCM (24 and 32
// bits) goes through a converter like compressed data.
bool PlayableAsIs(const WAVEFORMATEX& format) {
    return format.wFormatTag == WAVE_FORMAT_PCM &&
           (format.wBitsPerSample == 8 || format.wBitsPerSample == 16) &&
           (format.nChannels == 1 || format.nChannels == 2);
}

}  // namespace

int CSound::LoadWaveFile(const std::string& strFileName) {
    m_bLoop = false;
    m_strFileName.clear();
    LPDIRECTSOUND lpDevice = CDirectSound::GetCurrentDevice();
    if (!lpDevice) return 0;
    Release();
    if (strFileName.empty()) return 0;

    // Sharing: a sound that holds the same file gives its samples.
    for (CSound* other : AllSounds()) {
        if (other == this || other->m_strFileName != strFileName || !other->m_lpBuffer) continue;
        DWORD dwStatus = 0;
        if (FAILED(other->m_lpBuffer->GetStatus(&dwStatus)) || (dwStatus & DSBSTATUS_BUFFERLOST))
            continue;
        if (FAILED(lpDevice->DuplicateSoundBuffer(other->m_lpBuffer, &m_lpBuffer))) {
            m_lpBuffer = nullptr;
            return 1;
        }
        m_strFileName = strFileName;
        m_dwBaseFrequency = other->m_dwBaseFrequency;
        return 0;
    }

    CFileReader reader;
    if (reader.Read(strFileName) != 0) {
        CErrorLog::Report("CSound::LoadWaveFile" + strFileName + "のファイル読み込み時のエラー");
        return 1;
    }
    BYTE* lpFile = reader.GetMemory();
    const DWORD dwFileSize = reader.GetSize();

    MMIOINFO info{};
    info.fccIOProc = FOURCC_MEM;
    info.pchBuffer = reinterpret_cast<char*>(lpFile);
    info.cchBuffer = static_cast<LONG>(dwFileSize);
    HMMIO hFile = mmioOpen(nullptr, &info, MMIO_READ);
    if (!hFile) {
        CErrorLog::Report("CSound::LoadWaveFile : mmioOpenの失敗");
        return 2;
    }

    CAcm acm;
    WAVEFORMATEX pcmRecord{};  // a 16-byte PCM record, completed
    LPWAVEFORMATEX lpFormat = nullptr;
    BYTE* lpData = nullptr;
    DWORD dwDataSize = 0;

    MMCKINFO riff{};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    if (mmioDescend(hFile, &riff, nullptr, MMIO_FINDRIFF) != MMSYSERR_NOERROR) {
        mmioClose(hFile, 0);
        if (acm.Open(lpFile, dwFileSize) != 0) {
            CErrorLog::Report("CSound::LoadWaveFile : Waveファイルでない");
            return 3;
        }
    } else {
        MMCKINFO chunk{};
        chunk.ckid = mmioFOURCC('f', 'm', 't', ' ');
        const bool found = mmioDescend(hFile, &chunk, &riff, MMIO_FINDCHUNK) == MMSYSERR_NOERROR;
        const LONG at = found ? mmioSeek(hFile, 0, SEEK_CUR) : -1;
        // The record must lie inside the chunk and the file: a 16-byte PCM record is
        // completed with cbSize 0; a longer one is used in place with the extra bytes
        // its cbSize claims, which must be there too.
        const DWORD dwPresent =
            at < 0 ? 0 : std::min<DWORD>(chunk.cksize, dwFileSize - static_cast<DWORD>(at));
        bool usable = found && dwPresent >= kPcmRecordBytes;
        if (usable && dwPresent < sizeof(WAVEFORMATEX)) {
            std::memcpy(&pcmRecord, lpFile + at, kPcmRecordBytes);
            lpFormat = &pcmRecord;
        } else if (usable) {
            lpFormat = reinterpret_cast<LPWAVEFORMATEX>(lpFile + at);
            if (lpFormat->wFormatTag == WAVE_FORMAT_PCM) {
                std::memcpy(&pcmRecord, lpFormat, kPcmRecordBytes);
                lpFormat = &pcmRecord;
            } else if (sizeof(WAVEFORMATEX) + lpFormat->cbSize > dwPresent) {
                usable = false;
            }
        }
        if (!usable) {
            CErrorLog::Report("CSound::LoadWaveFile : fmtチャンクが指定できない");
            mmioClose(hFile, 0);
            return 4;
        }
        mmioAscend(hFile, &chunk, 0);

        MMCKINFO data{};
        data.ckid = mmioFOURCC('d', 'a', 't', 'a');
        if (mmioDescend(hFile, &data, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) {
            CErrorLog::Report("CSound::LoadWaveFile : データチャンクに行けない");
            mmioClose(hFile, 0);
            return 6;
        }
        const LONG dataAt = mmioSeek(hFile, 0, SEEK_CUR);
        mmioClose(hFile, 0);
        lpData = lpFile + dataAt;
        // A chunk that claims more than the file holds is cut to the bytes present.
        dwDataSize = std::min<DWORD>(data.cksize, dwFileSize - static_cast<DWORD>(dataAt));

        if (lpFormat->nChannels == 0 || lpFormat->nSamplesPerSec == 0 ||
            lpFormat->nBlockAlign == 0) {
            CErrorLog::Report("CSound::非対応のWAVE FORMAT");
            return 6;
        }
        if (PlayableAsIs(*lpFormat)) {
            // Whole frames only.
            dwDataSize -= dwDataSize % lpFormat->nBlockAlign;
        } else if (acm.Open(lpFormat, lpData, dwDataSize) != 0) {
            CErrorLog::Report("CSound::非対応のWAVE FORMAT");
            return 6;
        }
    }
    if (acm.IsOpen()) {
        lpFormat = acm.GetDestFormat();
        dwDataSize = acm.GetDestSize();
    }
    if (!lpFormat) {  // neither the file nor a conversion gave a format record
        CErrorLog::Report("CSound::非対応のWAVE FORMAT");
        return 6;
    }
    if (const int result = LoadWave(*lpFormat, lpData, dwDataSize, acm)) return result;
    m_strFileName = strFileName;
    return 0;
}

int CSound::LoadWave(const WAVEFORMATEX& format, const BYTE* lpData, DWORD dwSize, CAcm& acm) {
    LPDIRECTSOUND lpDevice = CDirectSound::GetCurrentDevice();
    WAVEFORMATEX bufferFormat = format;
    // Pan as well, for SetPan; frequency control may be missing on the second try.
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC),
                      DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY, dwSize, 0,
                      &bufferFormat};
    if (FAILED(lpDevice->CreateSoundBuffer(&desc, &m_lpBuffer, nullptr))) {
        desc.dwFlags = DSBCAPS_CTRLVOLUME;
        if (FAILED(lpDevice->CreateSoundBuffer(&desc, &m_lpBuffer, nullptr))) {
            m_lpBuffer = nullptr;
            CErrorLog::Report("CSound::LoadWaveのCreateSoundBuffer()で失敗！");
            return 7;
        }
    }

    LPVOID lpLocked = nullptr;
    DWORD dwLocked = 0;
    HRESULT hr = m_lpBuffer->Lock(0, dwSize, &lpLocked, &dwLocked, nullptr, nullptr, 0);
    if (hr == DSERR_BUFFERLOST) {
        m_lpBuffer->Restore();
        hr = m_lpBuffer->Lock(0, dwSize, &lpLocked, &dwLocked, nullptr, nullptr, 0);
    }
    if (FAILED(hr)) {
        CErrorLog::Report("CSound::LoadWaveのLock()に失敗！");
        return 8;
    }

    if (acm.IsOpen()) {
        if (acm.Convert(static_cast<LPBYTE>(lpLocked)) != 0) {
            CErrorLog::Report("CSound::Acmでの変換に失敗");
            return 9;
        }
    } else {
        std::memcpy(lpLocked, lpData, std::min(dwSize, dwLocked));
    }

    if (FAILED(m_lpBuffer->Unlock(lpLocked, dwSize, nullptr, 0))) {
        CErrorLog::Report("CSound::LoadWaveのUnlock()に失敗！");
        return 10;
    }

    WAVEFORMATEX loaded{};
    if (SUCCEEDED(m_lpBuffer->GetFormat(&loaded, sizeof loaded, nullptr)) &&
        loaded.nSamplesPerSec != 0)
        m_dwBaseFrequency = loaded.nSamplesPerSec;
    else
        m_dwBaseFrequency = 0;
    return 0;
}
