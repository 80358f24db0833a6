/*
 * Turns the sound descriptions of two folders into Ogg Vorbis files and, when asked, a manifest of
 * their lengths. The run goes in one direction: the descriptions are read and parsed, a job is
 * made for each wanted name, a pool of threads renders, encodes and writes the jobs, and the
 * manifest comes last. Jobs hold references into the parsed descriptions and the options, so both
 * must stay alive and unchanged until the pool has ended. Errors in the descriptions are gathered
 * and stop the run before anything is rendered. Later errors are kept in each job, so one failing
 * sound does not stop the others.
 */
#include "tools/soundgen/IxoGenBuild.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include "tools/soundgen/IxoGenEffect.h"
#include "tools/soundgen/IxoGenMusic.h"
#include "tools/soundgen/IxoGenOgg.h"
#include "tools/soundgen/IxoGenSampler.h"
#include "tools/soundgen/IxoGenVoice.h"

namespace IxoGenBuild {

namespace {

// Vorbis quality of the short mono sounds and of the stereo music.
constexpr float kSoundQuality = 0.4f;
constexpr float kMusicQuality = 0.3f;

// Makes the samples of one file; false with a message.
using Maker = std::function<bool(IxoGenDsp::Samples&, std::string&)>;

// One sound to make and what became of it. The worker that takes the job fills in frames and
// error; an empty error after the pool has ended means success.
struct Job {
    std::string name;
    int         channels = 1;
    float       quality  = kSoundQuality;
    Maker       make;
    size_t      frames = 0;
    std::string error;

    Job(int channelCount, float vorbisQuality, Maker maker)
        : channels(channelCount), quality(vorbisQuality), make(std::move(maker))
    {
    }
};

// Names are compared whole, so asking for "door" does not make "door2".
bool wanted(const IxoGenBuildOptions& options, const std::string& name)
{
    return options.only.empty() ||
           std::find(options.only.begin(), options.only.end(), name) != options.only.end();
}

bool readAll(const std::vector<std::string>& files, std::vector<IxoGenLine>& lines, IxoGenErrors& errors)
{
    // The call stands before "&& ok", so the remaining files are still read after one has failed
    // and a single run reports the errors of all of them.
    bool ok = true;
    for (const std::string& file : files)
        ok = IxoGenText::readLines(file, lines, errors) && ok;
    return ok;
}

// Everything the descriptions name, parsed; the jobs below point into it.
struct Descriptions {
    // These vectors must not grow or move once the jobs exist, because the jobs keep references to
    // their elements.
    std::vector<IxoGenEffect>    effects;
    std::vector<IxoGenVoiceLine> voices;
    std::vector<IxoGenSong>      songs;
};

// Nothing is returned: each step adds to errors and the next one still runs, and run decides
// afterwards whether to go on.
void readDescriptions(const IxoGenBuildOptions& options, Descriptions& all, IxoGenErrors& errors)
{
    std::vector<std::string> effectFiles, voiceFiles, musicFiles;
    // True only when both listings worked, so a folder that could not be listed does not get the
    // "no descriptions" message as well.
    const bool sounds = IxoGenText::listFiles(options.soundFolder, ".sfx", effectFiles, errors) &&
                        IxoGenText::listFiles(options.soundFolder, ".voice", voiceFiles, errors);
    const bool music = IxoGenText::listFiles(options.musicFolder, ".music", musicFiles, errors);
    // A folder without a single description makes nothing, which is never what the build wants.
    if (sounds && effectFiles.empty() && voiceFiles.empty())
        errors.add("no .sfx or .voice descriptions in " + options.soundFolder);
    if (music && musicFiles.empty())
        errors.add("no .music descriptions in " + options.musicFolder);
    std::vector<IxoGenLine> effectLines, voiceLines;
    readAll(effectFiles, effectLines, errors);
    readAll(voiceFiles, voiceLines, errors);
    IxoGenEffects::parse(effectLines, all.effects, errors);
    IxoGenVoices::parse(voiceLines, all.voices, errors);
    // Effects and voices are parsed from the lines of all their files together, but each music
    // file is parsed alone and gives one song. A song that fails to parse is left out and its
    // errors stop the run later.
    for (const std::string& file : musicFiles) {
        std::vector<IxoGenLine> lines;
        IxoGenSong              song;
        if (IxoGenText::readLines(file, lines, errors) && IxoGenMusic::parse(lines, song, errors))
            all.songs.push_back(std::move(song));
    }
}

// One job per wanted name; a name made twice, or asked for and not described, is an error.
std::vector<Job> makeJobs(const IxoGenBuildOptions& options, const Descriptions& all, IxoGenErrors& errors)
{
    std::vector<Job>      jobs;
    // Holds every described name, wanted or not, so a duplicate is reported even when options.only
    // leaves that name out.
    std::set<std::string> names;
    auto                  add = [&](const std::string& name, const IxoGenLine& where, Job job) {
        if (!names.insert(name).second)
            errors.add(where, "the name " + name + " is made twice");
        if (wanted(options, name)) {
            job.name = name;
            jobs.push_back(std::move(job));
        }
    };
    // The lambda captures a reference to the element in all.effects, not to a copy, so it stays
    // valid after the loop moves on. The same holds for voices and songs.
    for (const IxoGenEffect& effect : all.effects)
        add(effect.name, effect.where,
            Job(1, kSoundQuality, [&effect](IxoGenDsp::Samples& out, std::string&) {
                out = IxoGenEffects::render(effect);
                return true;
            }));
    for (const IxoGenVoiceLine& voice : all.voices)
        add(voice.name, voice.where,
            Job(1, kSoundQuality, [&voice](IxoGenDsp::Samples& out, std::string& error) {
                return IxoGenVoices::render(voice, out, error);
            }));
    // This job also refers to options, so the sound font path is read when the job runs, not when
    // it is made.
    for (const IxoGenSong& song : all.songs)
        add(song.name, song.where,
            Job(2, kMusicQuality, [&song, &options](IxoGenDsp::Samples& out, std::string& error) {
                return IxoGenMusic::render(song, options.soundFont, out, error);
            }));
    for (const std::string& name : options.only)
        if (!names.count(name))
            errors.add("no sound or track is named " + name);
    return jobs;
}

// Renders, encodes and writes every job on a pool of threads; each job keeps its own error.
void runJobs(const IxoGenBuildOptions& options, std::vector<Job>& jobs)
{
    // The longest jobs (music) first, so the pool ends together.
    std::stable_sort(jobs.begin(), jobs.end(),
                     [](const Job& a, const Job& b) { return a.channels > b.channels; });
    // Shared counter that hands out the jobs. Each fetch gives a different index, so no two
    // workers touch the same Job and the vector needs no lock while its size stays fixed.
    std::atomic<size_t> next{0};
    auto                worker = [&]() {
        for (size_t i = next++; i < jobs.size(); i = next++) {
            Job&                       job = jobs[i];
            IxoGenDsp::Samples         samples;
            std::vector<unsigned char> bytes;
            // A failed job keeps its message and the worker goes on to the next one.
            if (!job.make(samples, job.error))
                continue;
            // Samples are interleaved, so 88200 samples in 2 channels are 44100 frames.
            job.frames = samples.size() / size_t(job.channels);
            if (job.frames == 0) {
                job.error = "renders to no samples";
                continue;
            }
            if (IxoGenOgg::encode(samples, job.channels, job.quality, job.name, bytes, job.error))
                IxoGenOgg::writeFile(options.outFolder + "/" + job.name + ".ogg", bytes, job.error);
        }
    };
    // A requested count is capped at kMaxThreads. Otherwise the processor count is used, from 1 to
    // 8: 16 processors give 8 threads, and a reported 0, meaning unknown, gives 1.
    const int threads = options.threads > 0
                            ? std::min(options.threads, kMaxThreads)
                            : int(std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
    // A thread the system will not start leaves its share to the others; with none started the
    // jobs are done here.
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        try {
            pool.emplace_back(worker);
        } catch (const std::system_error&) {
            // The exception is caught here because leaving the function with unjoined threads in
            // the pool would end the program.
            break;
        }
    }
    if (pool.empty())
        worker();
    // The workers use this function's locals by reference, so they must end before it returns.
    // After the joins the caller can read the jobs without locking.
    for (std::thread& thread : pool)
        thread.join();
}

// Takes a copy of the jobs and sorts it by name, so the text does not depend on the order in which
// they ran. A mono sound "door" of 22050 frames gives "door 1 44100 22050".
bool writeManifest(const std::string& path, std::vector<Job> jobs, std::string& error)
{
    std::sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) { return a.name < b.name; });
    std::string text;
    for (const Job& job : jobs)
        text += job.name + " " + std::to_string(job.channels) + " " + std::to_string(IxoGenDsp::kRate) + " " +
                std::to_string(job.frames) + "\n";
    return IxoGenOgg::writeFile(path, std::vector<unsigned char>(text.begin(), text.end()), error);
}

} // namespace

int run(const IxoGenBuildOptions& given)
{
    // Copied so that the default sound font can be filled in. The jobs refer to this copy, which
    // lives until run returns.
    IxoGenBuildOptions options = given;
    if (options.soundFont.empty())
        options.soundFont = IxoGenSampler::defaultSoundFont();
    IxoGenErrors errors;
    Descriptions all;
    readDescriptions(options, all, errors);
    std::vector<Job> jobs = makeJobs(options, all, errors);
    if (errors.any()) {
        std::fputs(errors.text().c_str(), stderr);
        return 1;
    }
    runJobs(options, jobs);
    bool failed = false;
    // All failed jobs are listed before the run gives up, in the order of the sorted jobs.
    for (const Job& job : jobs)
        if (!job.error.empty()) {
            std::fprintf(stderr, "soundgen: %s: %s\n", job.name.c_str(), job.error.c_str());
            failed = true;
        }
    if (failed)
        return 1;
    std::string error;
    // Reached only when every job succeeded. With options.only set, the manifest lists just the
    // names made in this run.
    if (!options.manifestPath.empty() && !writeManifest(options.manifestPath, jobs, error)) {
        std::fprintf(stderr, "soundgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

} // namespace IxoGenBuild
