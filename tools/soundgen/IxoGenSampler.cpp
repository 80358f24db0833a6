#include "tools/soundgen/IxoGenSampler.h"

#include <fluidsynth.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>

#include "tools/soundgen/IxoGenDsp.h"

namespace IxoGenSampler {

namespace {

constexpr int kMelodyChannel     = 0;
constexpr int kPercussionChannel = 9;
constexpr int kPercussionBank    = 128;

struct SettingsDeleter {
    void operator()(fluid_settings_t* settings) const { delete_fluid_settings(settings); }
};
struct SynthDeleter {
    void operator()(fluid_synth_t* synth) const { delete_fluid_synth(synth); }
};

// The library's one-time set-up and its font loading are not made for several threads at once;
// the parts are rendered on the generator's pool, so making and freeing a synth is one at a time.
std::mutex& libraryLock()
{
    static std::mutex lock;
    return lock;
}

struct Event {
    size_t frame = 0;
    bool   on    = false;
    int    key = 0, velocity = 0;
};

// Note-offs before note-ons at one frame, so a note that follows another on the same key
// does not lose its start to the other's end.
std::vector<Event> eventsOf(const IxoGenSamplerPart& part)
{
    std::vector<Event> events;
    for (const IxoGenSamplerNote& note : part.notes) {
        int key = std::clamp(note.key, 0, 127), velocity = std::clamp(note.velocity, 1, 127);
        events.push_back(Event{note.start, true, key, velocity});
        events.push_back(Event{std::max(note.end, note.start + 1), false, key, 0});
    }
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.frame != b.frame ? a.frame < b.frame : !a.on && b.on;
    });
    return events;
}

} // namespace

const char* defaultSoundFont()
{
    return PLO_SOUNDFONT;
}

bool render(const std::string& soundFont, const IxoGenSamplerPart& part, size_t frames,
            std::vector<float>& left, std::vector<float>& right, std::string& error)
{
    std::unique_ptr<fluid_settings_t, SettingsDeleter> settings;
    std::unique_ptr<fluid_synth_t, SynthDeleter>       synth;
    const int channel = part.drums ? kPercussionChannel : kMelodyChannel;
    auto      refuse  = [&](const std::string& text) {
        error = text;
        synth.reset();
        settings.reset();
        return false;
    };
    {
        std::lock_guard<std::mutex> hold(libraryLock());
        // Only its errors reach the build's output; its notes and warnings are not ours to show.
        for (int level : {FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid_set_log_function(level, nullptr, nullptr);
        std::error_code failed;
        if (!std::filesystem::is_regular_file(soundFont, failed)) {
            return refuse("no sound font at " + soundFont);
        }
        settings.reset(new_fluid_settings());
        if (!settings)
            return refuse("fluidsynth has no settings");
        // Fixed settings: our rate, no threads of its own, no samples loaded on demand, its own
        // reverb and chorus off (the track's room is ours), and the full level.
        fluid_settings_setnum(settings.get(), "synth.sample-rate", IxoGenDsp::kRate);
        fluid_settings_setint(settings.get(), "synth.cpu-cores", 1);
        fluid_settings_setint(settings.get(), "synth.threadsafe-api", 0);
        fluid_settings_setint(settings.get(), "synth.dynamic-sample-loading", 0);
        fluid_settings_setint(settings.get(), "synth.lock-memory", 0);
        fluid_settings_setint(settings.get(), "synth.reverb.active", 0);
        fluid_settings_setint(settings.get(), "synth.chorus.active", 0);
        fluid_settings_setint(settings.get(), "synth.polyphony", 256);
        fluid_settings_setnum(settings.get(), "synth.gain", 1.0);
        synth.reset(new_fluid_synth(settings.get()));
        if (!synth)
            return refuse("fluidsynth made no synthesiser");
        int font = fluid_synth_sfload(synth.get(), soundFont.c_str(), 0);
        if (font == FLUID_FAILED)
            return refuse("the sound font " + soundFont + " does not load");
        if (part.program < 1 || part.program > 128 ||
            fluid_synth_program_select(synth.get(), channel, font, part.drums ? kPercussionBank : 0,
                                       part.program - 1) != FLUID_OK)
            return refuse("the sound font has no " + std::string(part.drums ? "drum kit " : "program ") +
                          std::to_string(part.program));
    }
    left.assign(frames, 0.0f);
    right.assign(frames, 0.0f);
    size_t at       = 0;
    auto   renderTo = [&](size_t until) {
        // In pieces the library's length type holds.
        while (at < until) {
            int count = int(std::min<size_t>(until - at, 1u << 20));
            fluid_synth_write_float(synth.get(), count, left.data(), int(at), 1, right.data(), int(at), 1);
            at += size_t(count);
        }
    };
    for (const Event& event : eventsOf(part)) {
        if (event.frame >= frames)
            break;
        renderTo(event.frame);
        if (event.on)
            fluid_synth_noteon(synth.get(), channel, event.key, event.velocity);
        else
            fluid_synth_noteoff(synth.get(), channel, event.key);
    }
    renderTo(frames);
    std::lock_guard<std::mutex> hold(libraryLock());
    synth.reset();
    settings.reset();
    return true;
}

} // namespace IxoGenSampler
