#pragma once

#include <cstdint>

// Numeric conventions of the audio engine. They keep the values of the audio
// library the Windows program was written against, because the program shows
// error codes to users, stores nothing else, and compares these numbers.
namespace kes::engine {

using Handle = std::uint32_t; // 0 = no stream

// Error codes (lastError()).
enum Error : int {
    ErrorOk = 0,
    ErrorMemory = 1,
    ErrorFileOpen = 2, // file or server could not be opened (404, missing file)
    ErrorDriver = 3,   // no audio server
    ErrorHandle = 5,   // unknown handle
    ErrorFormat = 6,   // unsupported sample format
    ErrorPosition = 7,
    ErrorInit = 8, // no output device initialised
    ErrorStart = 9,
    ErrorSsl = 10,
    ErrorAlready = 14, // device already initialised
    ErrorNotAudio = 17,
    ErrorIllegalType = 19,
    ErrorIllegalParam = 20,
    ErrorDevice = 23, // no such device number
    ErrorNoPlay = 24,
    ErrorNotFile = 27, // not a network stream
    ErrorNotAvailable = 37,
    ErrorNoNet = 32,    // no connection could be made
    ErrorCreate = 33,   // an output file could not be created
    ErrorTimeout = 40,  // the server did not answer in time
    ErrorFileForm = 41, // not a stream we can play
    ErrorCodec = 44,
    ErrorEnded = 45,
    ErrorBusy = 46,
    ErrorProtocol = 48,
    ErrorDenied = 49,
    ErrorUnknown = -1,
    ErrorWrite = 0x10001, // our own: an output file could not be written (a full disk)
};

// Channel states (isActive()).
enum ActiveState : int {
    ActiveStopped = 0,
    ActivePlaying = 1,
    ActiveStalled = 2,
    ActivePaused = 3,
};

// Stream and channel flags (open calls, setFlags()).
enum Flag : std::uint32_t {
    FlagLoop = 0x4,
    FlagAutoFree = 0x40000,
    FlagRestrate = 0x80000,
    FlagStatus = 0x800000,
    FlagBlock = 0x100000,
    FlagUnicode = 0x80000000,
};
constexpr std::uint32_t NetStreamFlags = FlagStatus | FlagBlock | FlagAutoFree; // 0x940000

// Positions of the download side (filePosition()).
enum FilePos : int {
    FilePosCurrent = 0,
    FilePosDecode = 0,
    FilePosDownload = 1,
    FilePosEnd = 2,
    FilePosStart = 3,
    FilePosConnected = 4,
    FilePosBuffer = 5,
    FilePosSocket = 6,
    FilePosAsyncBuf = 7,
    FilePosSize = 8,
    FilePosBuffering = 9,
};

// Position modes (position()).
enum PosMode : int {
    PosByte = 0,
};

// Tag kinds (tags()).
enum TagType : int {
    TagId3 = 0,
    TagOgg = 2,
    TagHttp = 3,
    TagIcy = 4,
    TagMeta = 5,
    TagWaveFormat = 14,
};

// Sync kinds (setSync()).
enum SyncType : std::uint32_t {
    SyncEnd = 2,
    SyncMeta = 4,
    SyncStall = 6,    // data 0 = stalled, 1 = resumed
    SyncDownload = 7, // the whole stream has been read
    SyncFree = 8,
    SyncHlsSegment = 0x10300,
    SyncMixtime = 0x40000000,
    SyncOnetime = 0x80000000,
};

// Channel attributes.
enum Attribute : int {
    AttribFreq = 1,
    AttribVol = 2,
};

// Channel types (channelInfo().ctype).
enum ChannelType : std::uint32_t {
    CtypeStream = 0x10000, // any other format
    CtypeOgg = 0x10002,
    CtypeMp1 = 0x10003,
    CtypeMp2 = 0x10004,
    CtypeMp3 = 0x10005,
    CtypeAiff = 0x10006,
    CtypeWma = 0x10300,
    CtypeFlac = 0x10900,
    CtypeAac = 0x10B00,
    CtypeMp4 = 0x10B01,
    CtypeOpus = 0x11200,
    CtypeWav = 0x40000, // + the WAV format tag for other WAV codecs
    CtypeWavPcm = 0x50001,
    CtypeWavFloat = 0x50003,
};

// Settings (setConfig()).
enum Config : int {
    ConfigBuffer = 0,       // read-ahead buffer, ms (500..30000)
    ConfigNetTimeout = 11,  // ms
    ConfigNetPrebuf = 15,   // % of the buffer an open waits for
    ConfigNetAgent = 16,    // text (setConfigText)
    ConfigNetProxy = 17,    // text (setConfigText)
    ConfigNetPlaylist = 21, // 0 = never follow playlists, 1 = follow them
    ConfigUnicode = 42,
    ConfigNetRetries = 0x10000, // our own: reconnect attempts after a drop
};

// Data requests (data()).
constexpr std::uint32_t DataFft1024 = 0x80000002;

// Output devices.
constexpr int DeviceDefault = -1;
constexpr int DeviceNoSound = 0;

} // namespace kes::engine
