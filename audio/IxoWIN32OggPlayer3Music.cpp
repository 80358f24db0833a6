// IxoWIN32OggPlayer3: the music streaming, its requests and its state machine.
#include "audio/IxoWIN32OggPlayer3.h"

#include "engine/core/IxoDebug.h"

#include <algorithm>

namespace {

// Streams one music track from memory through a small queue of buffers, as a state machine stepped
// on the audio thread. The requests leave a path, a play request or a new state under mLock;
// PlayQueuedBGM turns a waiting play request into OPENING, and UpdateBGM does one step for the
// state it finds. Opening loads the file and makes the source and buffers. While PLAYING, FeedBGM
// has played buffers refilled through StreamBGM and restarts a source that ran dry. mStreamReady
// is set only once all of the opening has succeeded, and playing, refilling and releasing test it
// first.
constexpr long kMaxMusicRate = 768000;

} // namespace

int32_t IxoWIN32OggPlayer3::ChunkBytes(int32_t channels, uint32_t rate, size_t fileSize)
{
    // A frame is 2 bytes in mono and 4 in stereo, so clearing the low one or two bits keeps whole
    // frames.
    const uint32_t roundDown = channels == 1 ? ~1u : ~3u;
    // One sixteenth of a second in bytes: 44100 Hz stereo gives 11025, rounded down to 11024;
    // 96000 Hz stereo gives 24000 and is cut to 16384.
    const uint32_t perChunk  = channels == 1 ? rate >> 3 : rate >> 2;
    uint32_t       chunk     = std::min<uint32_t>(perChunk, kMaxChunkBytes) & roundDown;
    const uint64_t quarter   = fileSize / 4;
    // Small files get smaller chunks: a 20000-byte stereo file at 44100 Hz gets 5000 bytes instead
    // of 11024. A file under 4 bytes gets 0, which StreamBGM refuses.
    if (chunk > quarter)
        chunk = static_cast<uint32_t>(quarter) & roundDown;
    return static_cast<int32_t>(chunk);
}

// ---- requests, main thread

void IxoWIN32OggPlayer3::SetMusicFile(int32_t track, const std::string& path)
{
    if (track < 0 || track >= kMusicTrackCount)
        return;
    // The audio thread copies the path when it opens the track.
    std::lock_guard<std::mutex> guard(mLock);
    mMusicFiles[static_cast<size_t>(track)] = path;
}

void IxoWIN32OggPlayer3::PlayBGM(int32_t track, bool loop)
{
    IxoDebug_print("IxoWIN32OggPlayer3::PlayBGM\n");
    if (track < 0 || track >= kMusicTrackCount)
        return;
    // The three fields change together, so the audio thread cannot pair one request's track with
    // another's loop flag. A second request made before the first is taken replaces it.
    std::lock_guard<std::mutex> guard(mLock);
    mTrack   = track;
    mLoop    = loop;
    mPlayBGM = true;
}

// A request overwrites whatever state the machine is in, except a stop on its way: then it only
// drops a play request that waits.
void IxoWIN32OggPlayer3::RequestBGMState(int32_t state)
{
    // Test and store must happen under one lock here and in EndStep; otherwise a step that ends at
    // the same moment could overwrite a stop just requested.
    std::lock_guard<std::mutex> guard(mLock);
    if (mBGMState.load() == STOPPING)
        mPlayBGM = false;
    else
        mBGMState.store(state);
}

void IxoWIN32OggPlayer3::PauseBGM()
{
    RequestBGMState(PAUSING);
}

void IxoWIN32OggPlayer3::ResumeBGM()
{
    RequestBGMState(RESUMING);
}

void IxoWIN32OggPlayer3::StopBGM()
{
    IxoDebug_print("IxoWIN32OggPlayer3::StopBGM\n");
    RequestBGMState(STOPPING);
    IxoDebug_print("STOPPING ; m_eBGMState == %d\n", mBGMState.load());
}

// ---- the state machine, audio thread

void IxoWIN32OggPlayer3::PlayQueuedBGM()
{
    std::lock_guard<std::mutex> guard(mLock);
    if (!mPlayBGM)
        return;
    // A waiting play request does not replace a stop: PlayBGM followed by StopBGM between two
    // passes ends in silence.
    if (mBGMState.load() == STOPPING)
        mPlayBGM = false;
    else
        mBGMState.store(OPENING);
    IxoDebug_print("m_playBGM == true ; m_eBGMState == %d\n", mBGMState.load());
}

// A step's own change of state gives way only to a stop that arrived while it worked.
void IxoWIN32OggPlayer3::EndStep(int32_t next)
{
    std::lock_guard<std::mutex> guard(mLock);
    if (mBGMState.load() == STOPPING)
        mPlayBGM = false;
    else
        mBGMState.store(next);
}

void IxoWIN32OggPlayer3::UpdateBGM()
{
    switch (mBGMState.load()) {
    case IDLE:
        break;
    case OPENING: {
        std::string path;
        {
            // Path and loop flag are copied so that the slow file load runs without the lock and
            // the main thread can go on leaving requests. mStreamLoop belongs to the open track; a
            // later PlayBGM changes it only when its own opening step runs.
            std::lock_guard<std::mutex> guard(mLock);
            path        = mMusicFiles[static_cast<size_t>(mTrack)];
            mStreamLoop = mLoop;
        }
        // The result is not needed here: after a failure mStreamReady is false, so PlayBGMStream
        // refuses in STARTING and the machine goes back to IDLE.
        OpenBGMFile(path);
        {
            std::lock_guard<std::mutex> guard(mLock);
            mPlayBGM = false;
        }
        EndStep(OPENED);
        break;
    }
    case OPENED:
        EndStep(STARTING);
        break;
    case STARTING:
        if (PlayBGMStream()) {
            EndStep(PLAYING);
        } else {
            IxoDebug_print("Ogg refused to play.\n");
            ReleaseBGMFile();
            EndStep(IDLE);
        }
        break;
    case PLAYING:
        FeedBGM();
        break;
    case PAUSING:
        EndStep(PAUSED);
        break;
    case PAUSED:
        break; // the source plays out what is queued and stops; nothing is refilled
    case RESUMING:
        IxoDebug_print("========= BEGIN ResumeBGM ========\n");
        // With no track open there is nothing to remake: PLAYING then has nothing to feed.
        if (mFileOpen) {
            // The buffers must be off the source before they can be deleted. The source is left
            // stopped with an empty queue, and the next PLAYING pass fills the new buffers from
            // where the decoder stands, unless a track that does not loop was already decoded to
            // its end.
            EmptyBuffers();
            mApi->alDeleteBuffers(kStreamBufferCount, mStreamBuffers.data());
            CheckALError("IxoWIN32OggPlayer3::UpdateBGM - alDeleteBuffers");
            mStreamBuffers.fill(0);
            mApi->alGenBuffers(kStreamBufferCount, mStreamBuffers.data());
            CheckALError("IxoWIN32OggPlayer3::UpdateBGM - alGenBuffers");
        }
        IxoDebug_print("========= END ResumeBGM ========\n");
        EndStep(PLAYING);
        break;
    case STOPPING: {
        IxoDebug_print("========= BEGIN StopBGM ========\n");
        ReleaseBGMFile();
        IxoDebug_print("========= END StopBGM ========\n");
        // Stored directly, because EndStep gives way to STOPPING and would leave the machine in
        // this state for good.
        std::lock_guard<std::mutex> guard(mLock);
        mBGMState.store(STOPPED);
        break;
    }
    case STOPPED: {
        std::lock_guard<std::mutex> guard(mLock);
        mBGMState.store(IDLE);
        break;
    }
    default:
        break;
    }
}

void IxoWIN32OggPlayer3::FeedBGM()
{
    // Also the way out when no track is open: after a release the state stays PLAYING, and each
    // pass ends here until a request changes it.
    if (!UpdateBGMStream())
        return;
    if (BGMIsPlaying())
        return;
    // The source has stopped. What is still queued (refilled buffers after a run dry, or the last
    // chunks of a track that does not loop) is played before anything else is done.
    const bool queued = QueuedBGMBuffers() > 0;
    if (mEndOfStream && !mStreamLoop && !queued) {
        ReleaseBGMFile();
        return;
    }
    bool restarted;
    if (queued) {
        mApi->alSourcePlay(mMusicSource);
        restarted = !CheckALError("IxoWIN32OggPlayer3::FeedBGM - alSourcePlay");
    } else {
        restarted = PlayBGMStream();
    }
    if (mEndOfStream && mStreamLoop) {
        IxoDebug_print("=== OGG === Reached end of stream... looping back to beginning!\n");
        RewindBGM();
    } else if (restarted) {
        IxoDebug_print("Ogg stream was interrupted.\n");
    } else {
        IxoDebug_print("Ogg abruptly stopped.\n");
        ReleaseBGMFile();
    }
}

void IxoWIN32OggPlayer3::ApplyMusicVolume()
{
    const float volume = mMusicVolume.load();
    if (mMusicSource == 0 || volume == mAppliedMusicVolume)
        return;
    // The applied value is remembered only when the library took it, so after an error the next
    // call tries again.
    std::lock_guard<std::mutex> guard(mLock);
    mApi->alSourcef(mMusicSource, AL_GAIN, volume);
    if (!CheckALError("IxoWIN32OggPlayer3::SetMusicVolume - alSourcef"))
        mAppliedMusicVolume = volume;
}

// ---- the stream

void IxoWIN32OggPlayer3::InitBGM()
{
    // This only forgets: no library object is deleted and the decoder is not cleared. Callers must
    // have done both before, or the source and buffers would leak and the decoder would lose the
    // image it reads from.
    mMusicSource = 0;
    mStreamBuffers.fill(0);
    mMemoryFile = OggMemoryFile();
    mSampleBuffer.clear();
    mStreamReady = false;
    mEndOfStream = false;
    mFileOpen    = false;
}

bool IxoWIN32OggPlayer3::OpenBGMFile(const std::string& path)
{
    if (mFileOpen)
        ReleaseBGMFile();
    InitBGM();
    switch (OggMemoryFile_load(path, kMaxFileBytes, mMemoryFile.data)) {
    case OggFileLoad::Ok:
        break;
    case OggFileLoad::NotFound:
        IxoDebug_print("Could not find: %s\n", path.c_str());
        return false;
    case OggFileLoad::TooLarge:
        IxoDebug_print("Could not open %s: larger than %zu bytes\n", path.c_str(), kMaxFileBytes);
        return false;
    case OggFileLoad::ReadFailed:
        IxoDebug_print("Could not read: %s\n", path.c_str());
        return false;
    }
    // A failed open leaves nothing in the decoder to clear, so only the image is dropped. The
    // later refusals need ov_clear first, while the image is still there.
    if (OggMemoryFile_open(mMemoryFile, mDecoder) < 0) {
        IxoDebug_print("Could not read Ogg file from memory\n");
        mMemoryFile = OggMemoryFile();
        return false;
    }
    const vorbis_info* info = ov_info(&mDecoder, -1);
    if (info == nullptr || info->channels < 1 || info->channels > 2 || info->rate < 1 ||
        info->rate > kMaxMusicRate) {
        IxoDebug_print("Could not play %s: %d channels at %ld Hz\n", path.c_str(), info ? info->channels : 0,
                       info ? info->rate : 0L);
        ov_clear(&mDecoder);
        mMemoryFile = OggMemoryFile();
        return false;
    }
    // Kept for the whole track: ReadBGM compares each later link with this layout, and every
    // upload uses it.
    mChannels  = info->channels;
    mRate      = static_cast<int32_t>(info->rate);
    mFormat    = mChannels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    mChunkSize = ChunkBytes(mChannels, static_cast<uint32_t>(mRate), mMemoryFile.data.size());
    mSampleBuffer.assign(static_cast<size_t>(std::max(mChunkSize, 0)), 0);
    if (!MakeStreamObjects()) {
        ov_clear(&mDecoder);
        InitBGM();
        return false;
    }
    mStreamReady = true;
    mFileOpen    = true;
    return true;
}

// The four buffers and the source; on an error, whatever was made is deleted again.
bool IxoWIN32OggPlayer3::MakeStreamObjects()
{
    // Takes any error left by earlier calls, so that the next check speaks for alGenBuffers alone.
    CheckALError("IxoWIN32OggPlayer3::OpenBGMFile - alGenBuffers1");
    mApi->alGenBuffers(kStreamBufferCount, mStreamBuffers.data());
    bool failed = CheckALError("IxoWIN32OggPlayer3::OpenBGMFile - alGenBuffers2");
    if (!failed) {
        mApi->alGenSources(1, &mMusicSource);
        failed = CheckALError("IxoWIN32OggPlayer3::OpenBGMFile - alGenSources");
    }
    if (failed) {
        // InitBGM set the names to zero beforehand, so a name other than zero was written by the
        // library during this attempt.
        if (mMusicSource != 0 && mApi->alIsSource(mMusicSource))
            mApi->alDeleteSources(1, &mMusicSource);
        for (ALuint buffer : mStreamBuffers)
            if (buffer != 0 && mApi->alIsBuffer(buffer))
                mApi->alDeleteBuffers(1, &buffer);
        mApi->alGetError();
        mMusicSource = 0;
        mStreamBuffers.fill(0);
        return false;
    }
    const float volume = mMusicVolume.load();
    PlaceAtListener(mMusicSource, volume);
    // Records the gain the source starts with, so ApplyMusicVolume calls the library only after a
    // change.
    mAppliedMusicVolume = volume;
    CheckALError("IxoWIN32OggPlayer3::OpenBGMFile - alSourcef");
    return true;
}

// A later link of a chained file with another layout counts as the end of the track.
long IxoWIN32OggPlayer3::ReadBGM(char* destination, int bytes)
{
    int        link = 0;
    const long got  = mApi->ov_read(&mDecoder, destination, bytes, 0, 2, 1, &link);
    if (got > 0) {
        const vorbis_info* info = ov_info(&mDecoder, link);
        if (info == nullptr || info->channels != mChannels || info->rate != mRate)
            return 0;
    }
    return got;
}

// One chunk into one buffer. A looping track goes on from its start in the same chunk, so the
// loop is seamless; a track that does not loop uploads its last, partial chunk. uploaded tells
// whether the buffer got new samples (not at the very end).
bool IxoWIN32OggPlayer3::StreamBGM(ALuint buffer, bool& uploaded)
{
    uploaded = false;
    if (mChunkSize <= 0)
        return false;
    int32_t filled  = 0;
    int32_t errors  = 0;
    bool    rewound = false;
    // One ov_read may give far less than was asked for, so a chunk is gathered from many. Asking
    // for just the space left keeps the writes inside mSampleBuffer.
    while (filled < mChunkSize) {
        const long got = ReadBGM(mSampleBuffer.data() + filled, mChunkSize - filled);
        if (got > 0) {
            filled += static_cast<int32_t>(got);
            rewound = false;
        } else if (got < 0) {
            ++errors;
            IxoDebug_print("streaming error: %ld\n", got);
            // The count covers one chunk and good reads do not reset it: ten errors are passed
            // over, the eleventh gives the chunk up.
            if (errors > kMaxDecodeErrors)
                return false;
        } else if (mStreamLoop && !rewound) {
            IxoDebug_print("=== OGG === Reached end of stream... looping back to beginning!\n");
            RewindBGM();
            rewound = true; // a track that gives nothing after its start has no samples at all
        } else {
            mEndOfStream = true;
            break;
        }
    }
    // Nothing was left to decode. That is no failure, so the answer is true, with uploaded still
    // false to keep the empty buffer off the queue.
    if (filled == 0)
        return true;
    mApi->alGetError();
    mApi->alBufferData(buffer, mFormat, mSampleBuffer.data(), filled, mRate);
    uploaded = !CheckALError("IxoWIN32OggPlayer3::StreamBGM - alBufferData");
    return uploaded;
}

bool IxoWIN32OggPlayer3::PlayBGMStream()
{
    if (!mStreamReady)
        return false;
    // A playing source still holds these buffers in its queue, and the library does not let a
    // queued buffer be filled again.
    if (BGMIsPlaying())
        return true;
    ALsizei filled = 0;
    for (ALuint buffer : mStreamBuffers) {
        bool uploaded = false;
        if (!StreamBGM(buffer, uploaded)) {
            IxoDebug_print(mEndOfStream ? "Reached EOF in PlayBGMStream\n"
                                        : "unknown streaming problem...\n");
            return false;
        }
        // Buffers are filled in array order, so the first filled names are the ones to queue. A
        // track of two and a half chunks that does not loop fills three, the last one partly; the
        // fourth gets nothing and ends the loop.
        if (!uploaded)
            break;
        ++filled;
    }
    if (filled == 0) {
        IxoDebug_print("Reached EOF in PlayBGMStream\n");
        return false;
    }
    mApi->alSourceQueueBuffers(mMusicSource, filled, mStreamBuffers.data());
    CheckALError("IxoWIN32OggPlayer3::PlayBGMStream - alSourceQueueBuffers");
    mApi->alSourcePlay(mMusicSource);
    return !CheckALError("IxoWIN32OggPlayer3::PlayBGMStream - alSourcePlay");
}

bool IxoWIN32OggPlayer3::UpdateBGMStream()
{
    if (!mStreamReady)
        return false;
    ALint processed = 0;
    // Read once, before refilling: on a stopped source every queued buffer counts as processed,
    // including one just refilled.
    mApi->alGetSourcei(mMusicSource, AL_BUFFERS_PROCESSED, &processed);
    if (CheckALError("IxoWIN32OggPlayer3::UpdateBGMStream - alGetSourcei"))
        processed = 0;
    for (; processed > 0; --processed) {
        ALuint buffer = 0;
        mApi->alSourceUnqueueBuffers(mMusicSource, 1, &buffer);
        if (CheckALError("IxoWIN32OggPlayer3::UpdateBGMStream - alSourceUnqueueBuffers"))
            return false;
        bool uploaded = false;
        if (!StreamBGM(buffer, uploaded)) {
            IxoDebug_print("oggstream: buffer refill problem..\n");
            return false;
        }
        // At the end of a track the emptied buffer stays off the queue. The queue shrinks pass by
        // pass until FeedBGM finds the source stopped with nothing queued and releases the track.
        if (uploaded) {
            mApi->alSourceQueueBuffers(mMusicSource, 1, &buffer);
            CheckALError("IxoWIN32OggPlayer3::UpdateBGMStream - alSourceQueueBuffers");
        }
    }
    return true;
}

ALint IxoWIN32OggPlayer3::QueuedBGMBuffers()
{
    ALint queued = 0;
    mApi->alGetSourcei(mMusicSource, AL_BUFFERS_QUEUED, &queued);
    if (CheckALError("IxoWIN32OggPlayer3::QueuedBGMBuffers - alGetSourcei"))
        return 0;
    return queued;
}

void IxoWIN32OggPlayer3::EmptyBuffers()
{
    ALint queued = QueuedBGMBuffers();
    // Stopping marks everything queued as processed; without it the library would refuse to
    // unqueue buffers not yet played.
    mApi->alSourceStop(mMusicSource);
    CheckALError("IxoWIN32OggPlayer3::EmptyBuffers - alSourceStop");
    for (; queued > 0; --queued) {
        ALuint buffer = 0;
        mApi->alSourceUnqueueBuffers(mMusicSource, 1, &buffer);
        if (CheckALError("IxoWIN32OggPlayer3::EmptyBuffers - alSourceUnqueueBuffers"))
            break;
    }
}

bool IxoWIN32OggPlayer3::BGMIsPlaying()
{
    if (!mStreamReady)
        return false;
    // Zero is not AL_PLAYING, so a query that fails without writing a state counts as not playing.
    ALint state = 0;
    mApi->alGetSourcei(mMusicSource, AL_SOURCE_STATE, &state);
    CheckALError("IxoWIN32OggPlayer3::BGMIsPlaying - alGetSourcei");
    return state == AL_PLAYING;
}

// Frees everything of the open track and forgets it, so that nothing later reaches a deleted
// source or a cleared decoder.
void IxoWIN32OggPlayer3::ReleaseBGMFile()
{
    if (!mStreamReady || !mFileOpen)
        return;
    // The order matters: the queue is emptied and the source deleted before the buffers, since a
    // buffer in use cannot be deleted, and the decoder is cleared before InitBGM drops the image
    // under it.
    EmptyBuffers();
    mApi->alDeleteSources(1, &mMusicSource);
    CheckALError("IxoWIN32OggPlayer3::ReleaseBGMFile - alDeleteSources");
    mApi->alDeleteBuffers(kStreamBufferCount, mStreamBuffers.data());
    CheckALError("IxoWIN32OggPlayer3::ReleaseBGMFile - alDeleteBuffers");
    ov_clear(&mDecoder);
    const bool endOfStream = mEndOfStream;
    InitBGM();
    mEndOfStream = endOfStream;
}

void IxoWIN32OggPlayer3::RewindBGM()
{
    // Seeks to byte 0 of the compressed image. The end flag is cleared even if that fails; when
    // the reads after it still give nothing, StreamBGM sets it again.
    if (ov_raw_seek(&mDecoder, 0) != 0)
        IxoDebug_print("streaming error: the track cannot be rewound\n");
    mEndOfStream = false;
}
