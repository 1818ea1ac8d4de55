/*
 * Provides MidiOutput values backed by FluidSynth or by a recorder. A shared Synth owns the
 * settings, synthesizer and audio driver, and every function in a MidiOutput captures the same
 * shared_ptr. The Synth therefore lives until the last copy is gone, while close frees its parts
 * early, after which send, reset and render do nothing. OpenSynthOutput adds a live driver, and
 * OpenOfflineSynth renders on demand instead.
 */
#include "midi_output.h"

#include <fluidsynth.h>
#include <unistd.h>

namespace platform {
namespace {

// Places a General MIDI soundfont is installed by Debian's packages.
const char* const kSoundfontPlaces[] = {
    "/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",   "/usr/share/soundfonts/default.sf2",
    "/usr/share/soundfonts/FluidR3_GM.sf2",
};

// Tried in turn; JACK is left out because it would try to start a server.
const char* const kAudioDrivers[] = {"pulseaudio", "pipewire", "alsa", "sdl2"};

bool Readable(const std::string& path) { return !path.empty() && ::access(path.c_str(), R_OK) == 0; }

// A machine without sound is normal here (tests, servers): FluidSynth's
// complaints about missing drivers would only be noise on stderr.
void QuietFluidSynthLog() {
    // A null function per level turns that level's messages off; it runs before settings objects
    // are made.
    for (int level : {FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) fluid_set_log_function(level, nullptr, nullptr);
}

struct Synth {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    fluid_audio_driver_t* driver = nullptr;

    ~Synth() { Close(); }

    void Close() {
        // Parts are freed in reverse order of creation; nulling them makes a second Close, and the
        // destructor after close, do nothing.
        if (driver) delete_fluid_audio_driver(driver);
        if (synth) delete_fluid_synth(synth);
        if (settings) delete_fluid_settings(settings);
        driver = nullptr;
        synth = nullptr;
        settings = nullptr;
    }

    void Send(uint32_t message) const {
        if (!synth) return;
        // The low four status bits pick the channel (0 to 15); the high four pick the message kind
        // below.
        const int channel = static_cast<int>(message & 0x0F);
        const int data1 = static_cast<int>(MessageData1(message));
        const int data2 = static_cast<int>(MessageData2(message));
        switch (MessageStatus(message) & 0xF0) {
            case 0x80:
                fluid_synth_noteoff(synth, channel, data1);
                break;
            case 0x90:
                // A note-on with velocity 0 is a note-off by MIDI convention.
                if (data2 == 0)
                    fluid_synth_noteoff(synth, channel, data1);
                else
                    fluid_synth_noteon(synth, channel, data1, data2);
                break;
            case 0xB0:
                fluid_synth_cc(synth, channel, data1, data2);
                break;
            case 0xC0:
                fluid_synth_program_change(synth, channel, data1);
                break;
            case 0xE0:
                // Pitch bend is 14 bits, low seven first: data1 0 and data2 64 give 8192, the
                // centre.
                fluid_synth_pitch_bend(synth, channel, data1 | data2 << 7);
                break;
            default:
                break;
        }
    }
};

std::shared_ptr<Synth> NewSynth(const std::string& soundfont) {
    QuietFluidSynthLog();
    auto s = std::make_shared<Synth>();
    s->settings = new_fluid_settings();
    if (!s->settings) return nullptr;
    s->synth = new_fluid_synth(s->settings);
    // A failed load returns null, and the dropped shared_ptr frees the settings and synthesizer
    // through the destructor.
    if (!s->synth || fluid_synth_sfload(s->synth, soundfont.c_str(), 1) == FLUID_FAILED) return nullptr;
    return s;
}

MidiOutput OutputOf(const std::shared_ptr<Synth>& s) {
    MidiOutput out;
    out.send = [s](uint32_t message) { s->Send(message); };
    out.reset = [s] {
        if (s->synth) fluid_synth_system_reset(s->synth);
    };
    out.close = [s] { s->Close(); };
    return out;
}

}  // namespace

std::string FindGmSoundfont() {
    QuietFluidSynthLog();
    if (fluid_settings_t* settings = new_fluid_settings()) {
        char* preset = nullptr;
        std::string path;
        // The copy from fluid_settings_dupstr is freed with fluid_free; an unset or unreadable
        // default falls through to the fixed list.
        if (fluid_settings_dupstr(settings, "synth.default-soundfont", &preset) == FLUID_OK && preset) {
            path = preset;
            fluid_free(preset);
        }
        delete_fluid_settings(settings);
        if (Readable(path)) return path;
    }
    for (const char* place : kSoundfontPlaces)
        if (Readable(place)) return place;
    return {};
}

std::optional<MidiOutput> OpenSynthOutput() {
    const std::string soundfont = FindGmSoundfont();
    if (soundfont.empty()) return std::nullopt;
    std::shared_ptr<Synth> s = NewSynth(soundfont);
    if (!s) return std::nullopt;
    for (const char* name : kAudioDrivers) {
        // ALSA complains on stderr when there is no sound card at all.
        if (std::string(name) == "alsa" && ::access("/dev/snd", F_OK) != 0) continue;
        // A driver name this FluidSynth does not accept is skipped; the first driver that opens is
        // kept and no later one is tried.
        if (fluid_settings_setstr(s->settings, "audio.driver", name) != FLUID_OK) continue;
        s->driver = new_fluid_audio_driver(s->settings, s->synth);
        if (s->driver) return OutputOf(s);
    }
    return std::nullopt;
}

std::optional<OfflineSynth> OpenOfflineSynth(const std::string& soundfont) {
    std::shared_ptr<Synth> s = NewSynth(soundfont);
    if (!s) return std::nullopt;
    // Left and right go into one buffer at offsets 0 and 1 with stride 2, so `frames` frames fill
    // 2 * frames floats.
    OfflineSynth offline{OutputOf(s), [s](float* interleaved, int frames) {
                             if (s->synth)
                                 fluid_synth_write_float(s->synth, frames, interleaved, 0, 2, interleaved, 1, 2);
                         }};
    return offline;
}

MidiOutput RecordingOutput(std::shared_ptr<MidiRecording> recording) {
    // The mutex is the one Snapshot takes, so a test can read events while other threads send.
    auto add = [recording](MidiEvent::Kind kind, uint32_t message) {
        std::lock_guard<std::mutex> hold(recording->mutex);
        recording->events.push_back({kind, message});
    };
    MidiOutput out;
    out.send = [add](uint32_t message) { add(MidiEvent::Message, message); };
    out.reset = [add] { add(MidiEvent::Reset, 0); };
    out.close = [add] { add(MidiEvent::Close, 0); };
    return out;
}

}  // namespace platform
