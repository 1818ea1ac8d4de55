// Music and effects through a recording MIDI output, and the synthesizer
// output through an offline FluidSynth.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numeric>
#include <thread>

#include "audio/audio_state.h"
#include "audio/music.h"
#include "audio/tune.h"
#include "platform/midi_output.h"

namespace {

using platform::MidiEvent;

// Pairs an AudioState with a recording MIDI output. The recording is shared so the test can read
// what was sent while the audio state or a music thread writes to it.
struct Recorded {
    std::shared_ptr<platform::MidiRecording> recording = std::make_shared<platform::MidiRecording>();
    audio::AudioState audio;

    Recorded() { audio::AttachMidi(audio, platform::RecordingOutput(recording)); }

    std::vector<MidiEvent> Events() { return recording->Snapshot(); }

    // Waits until the recording holds an event that `match` accepts at or after `from`.
    std::optional<size_t> WaitFor(const std::function<bool(const MidiEvent&)>& match, size_t from = 0,
                                  int timeoutMs = 3000) {
        // Polls every 2 ms until the deadline, rescanning from `from` on each pass, and returns
        // the index of the first match or nullopt on timeout. Polling is needed because music and
        // effect threads send events asynchronously.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < until) {
            const auto events = Events();
            for (size_t i = from; i < events.size(); ++i)
                if (match(events[i])) return i;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return std::nullopt;
    }
};

// A data1 of -1 matches any first data byte, so IsMessage(e, 0x90) accepts any note-on on channel
// 0.
bool IsMessage(const MidiEvent& e, uint32_t status, int data1 = -1) {
    return e.kind == MidiEvent::Message && platform::MessageStatus(e.message) == status &&
           (data1 < 0 || platform::MessageData1(e.message) == static_cast<uint32_t>(data1));
}

// 0xB0 | channel is a control change on that channel, and controller 123 is the MIDI all-notes-off
// message.
bool IsAllNotesOff(const MidiEvent& e, int channel) { return IsMessage(e, 0xB0 | channel, 123); }

// The three channels each get controller 123 somewhere in [from, to).
bool AllChannelsSilenced(const std::vector<MidiEvent>& events, size_t from, size_t to) {
    // Returns false as soon as one of channels 0, 1 and 2 lacks an all-notes-off in the range; to
    // is clamped to the events actually recorded.
    for (int channel : {0, 1, 2}) {
        bool found = false;
        for (size_t i = from; i < to && i < events.size(); ++i) found = found || IsAllNotesOff(events[i], channel);
        if (!found) return false;
    }
    return true;
}

TEST(Audio, ChannelVolumeScalesPercentToControllerRange) {
    const struct {
        int percent;
        uint32_t value;
    } cases[] = {{0, 0}, {100, 127}, {70, 88}, {1, 1}, {250, 127}, {-5, 0}};
    // Percent is scaled to 0..127 with the fraction dropped and out-of-range input clamped. For
    // 70, 70 * 127 / 100 = 88.9 is sent as 88; 250 gives 127 and -5 gives 0. A fresh Recorded per
    // case leaves exactly one event, controller 7 on channel 2.
    for (const auto& c : cases) {
        Recorded r;
        audio::SetChannelVolume(r.audio, 2, c.percent);
        const auto events = r.Events();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].message, platform::ShortMessage(0xB2, 7, c.value)) << c.percent;
    }
}

TEST(Audio, NothingIsSentWithoutAnOutput) {
    // With no output attached the calls must neither send nor fail, and StartSoundEffect returns a
    // non-joinable thread.
    audio::AudioState silent;
    audio::SetChannelVolume(silent, 0, 50);
    audio::AllNotesOff(silent);
    EXPECT_FALSE(audio::StartSoundEffect(silent, {60}, {10}).joinable());
    audio::ShutDownAudio(silent);  // no output to close: must not crash
}

TEST(Audio, TuneHasTheShapeOfTheLoop) {
    // 128 steps of 2 or 4 units adding up to 272 means 8 four-unit steps: 128 * 2 = 256, and the
    // 16 extra units come 2 per long step. A pitch of 0 is allowed outside the melody and bass
    // ranges.
    ASSERT_EQ(audio::kTune.size(), 128u);
    const int units = std::accumulate(audio::kTune.begin(), audio::kTune.end(), 0,
                                      [](int sum, const audio::TuneStep& s) { return sum + s.units; });
    EXPECT_EQ(units, 272);
    for (const audio::TuneStep& s : audio::kTune) {
        EXPECT_TRUE(s.units == 2 || s.units == 4);
        EXPECT_TRUE(s.melody == 0 || (s.melody >= 45 && s.melody <= 88)) << int(s.melody);
        EXPECT_TRUE(s.bass == 0 || (s.bass >= 33 && s.bass <= 48)) << int(s.bass);
    }
    // The first 16 steps are fixed melody and bass pairs, all two units long. The music-off test
    // relies on 76 being the third melody note and 69 the first.
    const uint8_t opening[16][2] = {{69, 45}, {72, 45}, {76, 45}, {72, 45}, {74, 41}, {76, 41}, {81, 41}, {76, 41},
                                    {72, 43}, {76, 43}, {79, 43}, {76, 43}, {69, 45}, {64, 40}, {67, 43}, {69, 45}};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(audio::kTune[i].melody, opening[i][0]) << i;
        EXPECT_EQ(audio::kTune[i].bass, opening[i][1]) << i;
        EXPECT_EQ(audio::kTune[i].units, 2) << i;
    }
}

// Music off mid-note: the thread itself silences all three channels within
// one step, and music on again restarts the tune from its first note.
TEST(Audio, MusicOffSilencesWithinOneStepAndRestartsFromTheTop) {
    Recorded r;
    // A 40 ms unit keeps steps short enough for the timing bound below.
    r.audio.unitMs = 40;
    r.audio.running = true;
    std::thread music([&] { audio::RunMusic(r.audio); });

    // Let the tune reach its third step, then switch off without the
    // window's help (no immediate all-notes-off from the caller).
    const auto third = r.WaitFor([](const MidiEvent& e) { return IsMessage(e, 0x90, 76); });
    ASSERT_TRUE(third);
    // offAt marks where the events caused by the switch-off begin, so silencing sent earlier does
    // not count.
    const size_t offAt = r.Events().size();
    const auto switchedOff = std::chrono::steady_clock::now();
    // Set from the test thread with no all-notes-off of its own, so any silencing seen must come
    // from RunMusic.
    r.audio.musicOn = false;
    // The bound works out to 4 * 40 + 80 + 150 = 390 ms: the longest step, the idle beat, and
    // slack for scheduling.
    ASSERT_TRUE(r.WaitFor([](const MidiEvent& e) { return IsAllNotesOff(e, 2); }, offAt));
    // One step is at most 4 units; allow the 80 ms idle beat and scheduling slack.
    EXPECT_LT(std::chrono::steady_clock::now() - switchedOff, std::chrono::milliseconds(4 * 40 + 80 + 150));
    EXPECT_TRUE(AllChannelsSilenced(r.Events(), offAt, r.Events().size()));

    const size_t onAt = r.Events().size();
    r.audio.musicOn = true;
    // The first note-on after switching back on must be 69, the tune's first melody note, showing
    // that the tune restarts instead of resuming at its fourth step.
    const auto first = r.WaitFor([](const MidiEvent& e) { return IsMessage(e, 0x90); }, onAt);
    ASSERT_TRUE(first);
    EXPECT_EQ(platform::MessageData1(r.Events()[*first].message), 69u);

    r.audio.running = false;
    music.join();
}

TEST(Audio, ShutDownSilencesEveryChannelBeforeTheOutputCloses) {
    Recorded r;
    r.audio.unitMs = 40;
    r.audio.running = true;
    std::thread music([&] { audio::RunMusic(r.audio); });
    ASSERT_TRUE(r.WaitFor([](const MidiEvent& e) { return IsMessage(e, 0x90); }));

    const size_t before = r.Events().size();
    // Called from the test thread while the music thread plays; the join comes after, so shutdown
    // itself must end RunMusic.
    audio::ShutDownAudio(r.audio);
    music.join();

    const auto events = r.Events();
    const auto close =
        std::find_if(events.begin(), events.end(), [](const MidiEvent& e) { return e.kind == MidiEvent::Close; });
    ASSERT_NE(close, events.end());
    EXPECT_EQ(close + 1, events.end()) << "nothing may reach a closed output";
    const size_t closeAt = static_cast<size_t>(close - events.begin());
    // Just before Close comes a Reset, and all three channels get all-notes-off between the
    // shutdown call and the close.
    EXPECT_EQ(events[closeAt - 1].kind, MidiEvent::Reset);
    EXPECT_TRUE(AllChannelsSilenced(events, before, closeAt));
    EXPECT_FALSE(audio::HasMidi(r.audio));
}

TEST(Audio, JinglePlaysOnTheEffectChannelAndStopsWithTheProgram) {
    Recorded r;
    r.audio.running = true;
    r.audio.soundVolume = 100;
    // Effects use channel 1, status 0x91 for note-ons. The first two events set its volume to 127
    // from soundVolume 100 and select kEffectProgram; the four notes then follow in order.
    std::thread jingle = audio::StartSoundEffect(r.audio, {72, 67, 64, 57}, {5, 5, 5, 5});
    ASSERT_TRUE(jingle.joinable());
    jingle.join();
    std::vector<uint32_t> notes;
    for (const MidiEvent& e : r.Events())
        if (IsMessage(e, 0x91)) notes.push_back(platform::MessageData1(e.message));
    EXPECT_EQ(notes, (std::vector<uint32_t>{72, 67, 64, 57}));
    const auto events = r.Events();
    EXPECT_EQ(events[0].message, platform::ShortMessage(0xB1, 7, 127));
    EXPECT_EQ(events[1].message, platform::ShortMessage(0xC1, audio::kEffectProgram, 0));

    // Closing during the jingle: it stops at the next note.
    Recorded closing;
    closing.audio.running = true;
    // Long durations keep the first note sounding when running is cleared, so only that one
    // note-on may appear.
    std::thread longJingle = audio::StartSoundEffect(closing.audio, {72, 67, 64, 57}, {60, 60, 60, 60});
    ASSERT_TRUE(closing.WaitFor([](const MidiEvent& e) { return IsMessage(e, 0x91, 72); }));
    closing.audio.running = false;
    longJingle.join();
    int noteOns = 0;
    for (const MidiEvent& e : closing.Events()) noteOns += IsMessage(e, 0x91);
    EXPECT_EQ(noteOns, 1);

    Recorded muted;
    muted.audio.running = true;
    muted.audio.soundOn = false;
    EXPECT_FALSE(audio::StartSoundEffect(muted.audio, {72}, {5}).joinable());
}

// The synthesizer output: a note is heard, and all-notes-off ends it.
TEST(Audio, SynthesizerSoundsNotesAndSilencesThem) {
    const std::string soundfont = platform::FindGmSoundfont();
    if (soundfont.empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
    auto synth = platform::OpenOfflineSynth(soundfont);
    ASSERT_TRUE(synth);
    // Twenty renders make the two seconds named below, so each 4410-frame render is a tenth of a
    // second; the buffer holds two values per frame.
    std::vector<float> buffer(2 * 4410);
    auto peak = [&] {
        synth->render(buffer.data(), 4410);
        float p = 0;
        for (float v : buffer) p = std::max(p, std::fabs(v));
        return p;
    };
    // The melody program and full volume on channel 0 come first, so the peak before any note must
    // be near silence and the note-on at velocity 100 must be clearly heard.
    synth->output.send(platform::ShortMessage(0xC0, audio::kMelodyProgram, 0));
    synth->output.send(platform::ShortMessage(0xB0, 7, 127));
    EXPECT_LT(peak(), 0.001f);
    synth->output.send(platform::ShortMessage(0x90, 69, 100));
    EXPECT_GT(peak(), 0.01f);
    // Controller 123 ends the note, and the renders that follow let its release fade below the
    // threshold.
    synth->output.send(platform::ShortMessage(0xB0, 123, 0));
    for (int i = 0; i < 20; ++i) peak();  // two seconds for the release to fade
    EXPECT_LT(peak(), 0.001f);
    synth->output.close();
}

}  // namespace
