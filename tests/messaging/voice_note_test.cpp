#include "core/messaging/voice_note.h"

#include "core/platform/audio_recorder.h"
#include "core/util/clock.h"
#include "core/util/delay_scheduler.h"
#include "support/child_process.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <numbers>
#include <regex>
#include <sstream>
#include <thread>

namespace tavik::test {
namespace {

namespace fs = std::filesystem;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

std::vector<fs::path> filesIn(const fs::path& folder) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) out.push_back(entry.path());
    return out;
}

// What ffprobe says of the file's first audio stream and its length.
std::map<std::string, std::string> probe(const fs::path& file) {
    const Captured got = runCaptured(
        {"ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
         "stream=codec_name,sample_rate,channels:format=duration", "-of", "default=noprint_wrappers=1", file.string()},
        environmentWith({}));
    std::map<std::string, std::string> fields;
    std::istringstream lines(got.out);
    for (std::string line; std::getline(lines, line);) {
        const auto eq = line.find('=');
        if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return fields;
}

// A recorder made by the test: answers the meter readings it is given, one
// per tick, and a time that moves 0.1 s per reading.
struct FakeRecorder final : AudioRecorder {
    struct Script {
        std::vector<float> decibels;
        bool starts = true;
        int reads = 0;  // meter reads so far, seen after the recorder is gone
    };
    explicit FakeRecorder(std::shared_ptr<Script> script) : script(std::move(script)) {}
    bool record() override { return recording = script->starts; }
    bool isRecording() const override { return recording; }
    double currentTime() override { return script->reads * 0.1; }
    float averagePower() override {
        const auto i = static_cast<std::size_t>(script->reads++);
        return i < script->decibels.size() ? script->decibels[i] : -160.0f;
    }
    void stop() override { recording = false; }

    std::shared_ptr<Script> script;
    bool recording = false;
};

AudioRecorder::Factory fakeFactory(std::shared_ptr<FakeRecorder::Script> script) {
    return [script](const fs::path& file, std::string&) -> std::unique_ptr<AudioRecorder> {
        std::ofstream(file) << "audio";  // the file the real recorder would have opened
        return std::make_unique<FakeRecorder>(script);
    };
}

class VoiceNoteRecording : public ::testing::Test {
protected:
    fs::path voice() const { return dir.path() / "voice"; }
    VoiceNote::Options tone(double hz = 440) { return {AudioRecorder::tone(clock, hz), voice()}; }
    // Moves the clock and the tick timer together, one tick at a time.
    void run(int ticks) {
        for (int i = 0; i < ticks; ++i) {
            clock.advance(VoiceNote::kTickSeconds);
            this->ticks.advance(VoiceNote::kTickSeconds);
        }
    }

    TempDir dir;
    ManualClock clock;
    ManualDelayScheduler ticks;
};

TEST_F(VoiceNoteRecording, TwoSecondsOfToneMakeAnAacTakeWithItsShape) {
    VoiceNote note(ticks, tone());
    note.start();
    ASSERT_TRUE(note.recording().get()) << note.fault().get();
    ASSERT_EQ(filesIn(voice()).size(), 1u);
    const fs::path file = filesIn(voice())[0];
    EXPECT_TRUE(std::regex_match(file.filename().string(), std::regex("vn_[0-9A-F]{8}-[0-9A-F]{3}\\.m4a")))
        << file.filename();

    run(10);
    note.start();  // while recording: no second file, the recording goes on
    EXPECT_EQ(filesIn(voice()).size(), 1u);
    run(10);
    EXPECT_NEAR(note.elapsed().get(), 2.0, 1e-9);
    EXPECT_EQ(note.live().get().size(), 20u);
    // A sine at half of full scale: about -9 dB, so a level near 0.84.
    EXPECT_NEAR(note.level().get(), (55 - 9.03) / 55, 0.01);

    const std::optional<VoiceNote::Take> take = note.stop();
    ASSERT_TRUE(take);
    EXPECT_EQ(take->path, file.string());
    EXPECT_NEAR(take->seconds, 2.0, 1e-9);
    EXPECT_EQ(take->bytes, static_cast<std::int64_t>(fs::file_size(file)));
    EXPECT_GT(take->bytes, 1000);
    EXPECT_EQ(take->shape.size(), 56u);
    EXPECT_TRUE(std::regex_match(take->packed(), std::regex("[89]{20}0{36}"))) << take->packed();
    EXPECT_EQ(note.finished().get(), take);
    EXPECT_FALSE(note.recording().get());
    EXPECT_EQ(note.level().get(), 0);
    EXPECT_NEAR(note.elapsed().get(), 2.0, 1e-9);  // kept after the stop

    const auto fields = probe(file);
    EXPECT_EQ(fields.count("codec_name") ? fields.at("codec_name") : "", "aac");
    EXPECT_EQ(fields.count("sample_rate") ? fields.at("sample_rate") : "", "24000");
    EXPECT_EQ(fields.count("channels") ? fields.at("channels") : "", "1");
    EXPECT_NEAR(std::atof(fields.count("duration") ? fields.at("duration").c_str() : "0"), 2.0, 0.1);

    // Later ticks of the dropped timer sample nothing; a second stop changes nothing.
    run(5);
    EXPECT_EQ(note.live().get().size(), 20u);
    EXPECT_FALSE(note.stop());
    EXPECT_EQ(note.finished().get(), take);
}

TEST_F(VoiceNoteRecording, OnlyATakeLongerThanTheShortestIsKept) {
    struct Case {
        int ticks;
        bool kept;
    };
    for (const Case c : {Case{3, false}, Case{4, false}, Case{5, true}}) {
        SCOPED_TRACE(c.ticks);
        VoiceNote note(ticks, tone());
        note.start();
        run(c.ticks);
        const auto take = note.stop();
        EXPECT_EQ(take.has_value(), c.kept);
        EXPECT_EQ(note.finished().get().has_value(), c.kept);
        EXPECT_EQ(filesIn(voice()).size(), c.kept ? 1u : 0u);
        if (take) {
            EXPECT_EQ(take->shape.size(), 56u);
            VoiceNote::discard(*take);
            EXPECT_TRUE(filesIn(voice()).empty());
            EXPECT_EQ(note.finished().get(), take);  // discarding leaves `finished` alone
            VoiceNote::discard(*take);               // already gone: nothing to report
        }
    }
    VoiceNote::discard(VoiceNote::Take{});  // no path: nothing happens
}

TEST_F(VoiceNoteRecording, StopsByItselfAtThreeMinutes) {
    VoiceNote note(ticks, tone(0));
    std::vector<bool> heard;
    const auto watch = note.recording().observe([&](bool on) { heard.push_back(on); });
    note.start();
    run(1799);
    EXPECT_TRUE(note.recording().get());
    EXPECT_EQ(note.live().get().size(), 120u);
    EXPECT_EQ(note.level().get(), 0);  // silence
    run(1);
    EXPECT_FALSE(note.recording().get());
    ASSERT_TRUE(note.finished().get());
    EXPECT_GE(note.finished().get()->seconds, 180);
    EXPECT_EQ(note.finished().get()->packed(), std::string(56, '0'));
    EXPECT_TRUE(fs::exists(note.finished().get()->path));
    run(10);  // the 181st second ticks on nothing
    EXPECT_NEAR(note.elapsed().get(), 180, 1e-6);
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
}

TEST_F(VoiceNoteRecording, AFailedStartSaysWhyAndStaysIdle) {
    struct Case {
        const char* name;
        AudioRecorder::Factory factory;
        fs::path folder;
        std::string fault;  // a prefix
    };
    auto refusing = std::make_shared<FakeRecorder::Script>();
    refusing->starts = false;
    std::ofstream(dir.path() / "plain") << "x";
    const Case cases[] = {
        {"no device",
         [](const fs::path&, std::string& error) -> std::unique_ptr<AudioRecorder> {
             error = "No such device";
             return nullptr;
         },
         voice(), "Could not record: No such device"},
        // The folder cannot exist under a plain file; the real encoder says why.
        {"folder under a file", AudioRecorder::tone(clock, 440), dir.path() / "plain" / "voice", "Could not record: "},
        {"does not start", fakeFactory(refusing), voice(), "The microphone could not be started."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A note that just kept a take, so the failed start shows what it resets.
        auto loud = std::make_shared<FakeRecorder::Script>();
        loud->decibels.assign(10, 0.0f);
        bool useLoud = true;
        VoiceNote note(ticks, {[&](const fs::path& file, std::string& error) {
                                   return useLoud ? fakeFactory(loud)(file, error) : c.factory(file, error);
                               },
                               c.folder});
        note.start();
        ticks.advance(1.0);
        ASSERT_TRUE(note.stop());
        useLoud = false;
        const std::size_t before = filesIn(c.folder).size();

        note.start();
        EXPECT_TRUE(note.fault().get().starts_with(c.fault)) << note.fault().get();
        EXPECT_GT(note.fault().get().size(), std::string("Could not record: ").size());
        EXPECT_FALSE(note.recording().get());
        EXPECT_EQ(note.elapsed().get(), 0);
        EXPECT_EQ(note.level().get(), 0);
        EXPECT_TRUE(note.live().get().empty());
        EXPECT_FALSE(note.finished().get());
        EXPECT_EQ(filesIn(c.folder).size(), before);  // no file left behind
        EXPECT_FALSE(note.stop());
    }
}

TEST_F(VoiceNoteRecording, MeterReadingsBecomeLevels) {
    struct Case {
        float decibels;
        double level;
    };
    const Case cases[] = {{-60, 0}, {-55, 0}, {-27.5f, 0.5}, {0, 1}, {3, 1}, {static_cast<float>(kNaN), 1}};
    auto script = std::make_shared<FakeRecorder::Script>();
    for (const Case& c : cases) script->decibels.push_back(c.decibels);
    VoiceNote note(ticks, {fakeFactory(script), voice()});
    note.start();
    for (const Case& c : cases) {
        ticks.advance(VoiceNote::kTickSeconds);
        EXPECT_DOUBLE_EQ(note.level().get(), c.level) << c.decibels;
    }
}

TEST_F(VoiceNoteRecording, TheLiveStripHoldsTheLatest120Levels) {
    // Tick i (from 1) reads a level of i / 1000.
    auto script = std::make_shared<FakeRecorder::Script>();
    for (int i = 1; i <= 150; ++i) script->decibels.push_back(static_cast<float>(-55 + 55 * (i / 1000.0)));
    VoiceNote note(ticks, {fakeFactory(script), voice()});
    note.start();
    ticks.advance(10.0);
    ASSERT_EQ(note.live().get().size(), 100u);
    EXPECT_NEAR(note.live().get().front(), 0.001, 1e-6);
    ticks.advance(5.0);
    ASSERT_EQ(note.live().get().size(), 120u);
    EXPECT_NEAR(note.live().get().front(), 0.031, 1e-6);
    EXPECT_NEAR(note.live().get().back(), 0.150, 1e-6);
    // The shape is taken from all 150 levels: pair-ish maxima ending on the loudest.
    const auto take = note.stop();
    ASSERT_TRUE(take);
    EXPECT_NEAR(take->shape.back(), 0.150, 1e-6);
}

TEST_F(VoiceNoteRecording, ATickAfterTheRecorderIsGoneDoesNothing) {
    auto script = std::make_shared<FakeRecorder::Script>();
    {
        VoiceNote note(ticks, {fakeFactory(script), voice()});
        note.start();
        ticks.advance(0.3);
    }
    const int reads = script->reads;
    EXPECT_EQ(reads, 3);
    ticks.advance(1.0);
    EXPECT_EQ(script->reads, reads);
    EXPECT_EQ(ticks.pending(), 0u);
}

TEST(VoiceNoteShape, EnvelopeToBars) {
    std::vector<double> ten, pairs, pairMaxima, fiftySix;
    for (int i = 0; i < 10; ++i) ten.push_back(i / 10.0);
    for (int i = 0; i < 56; ++i) {
        pairs.push_back(i / 200.0);
        pairs.push_back(1 - i / 200.0);
        pairMaxima.push_back(1 - i / 200.0);
        fiftySix.push_back((i % 7) / 7.0);
    }
    std::vector<double> tenPadded = ten;
    tenPadded.resize(56, 0.0);
    struct Case {
        const char* name;
        std::vector<double> levels;
        int bars;
        std::vector<double> want;
    };
    const Case cases[] = {
        {"10 levels", ten, 56, tenPadded},
        {"112 levels", pairs, 56, pairMaxima},
        {"56 levels", fiftySix, 56, fiftySix},
        {"none", {}, 56, std::vector<double>(56, 0.0)},
        {"3 to 2", {0.1, 0.9, 0.2}, 2, {0.1, 0.9}},  // spans cut at 1.5: [0,1) and [1,3)
        {"no bars", ten, 0, {}},
        {"negative bars", ten, -4, {}},
        {"negative bars, no levels", {}, -1, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(VoiceNote::envelope(c.levels, c.bars), c.want) << c.name;
}

TEST(VoiceNoteShape, ResampleToThePillsBars) {
    std::vector<double> ten(10, 0.3), pairs, pairMaxima;
    for (int i = 0; i < 56; ++i) {
        pairs.push_back(1 - i / 200.0);
        pairs.push_back(i / 200.0);
        pairMaxima.push_back(1 - i / 200.0);
    }
    std::vector<double> ninety;
    for (int i = 0; i < 90; ++i) ninety.push_back(i % 3 == 1 ? 0.9 : 0.1);
    struct Case {
        const char* name;
        std::vector<double> levels;
        int count;
        std::vector<double> want;
    };
    const Case cases[] = {
        {"10 to 56: unchanged", ten, 56, ten},
        {"112 to 56: pair maxima", pairs, 56, pairMaxima},
        {"90 to 30: each bucket's peak", ninety, 30, std::vector<double>(30, 0.9)},
        {"count 0: unchanged", pairs, 0, pairs},
        {"negative count: unchanged", ten, -3, ten},
        {"5 to 2: integer edges", {0.1, 0.2, 0.9, 0.4, 0.5}, 2, {0.2, 0.9}},  // [0,2) and [2,5)
    };
    for (const Case& c : cases) EXPECT_EQ(VoiceNote::resample(c.levels, c.count), c.want) << c.name;
}

TEST(VoiceNoteShape, PacksOneDigitPerLevel) {
    struct Case {
        std::vector<double> shape;
        const char* packed;
    };
    const Case cases[] = {
        {{}, ""},
        {{0.0, 0.5, 1.0}, "059"},
        {{0.0, 1.0, 0.5, 0.05, 0.06, 0.94, 0.95}, "0950189"},  // halves away from zero: 4.5 -> 5
        // Out of range (and NaN) is held to 0...1, so the text keeps one digit per level.
        {{-0.3, 1.2, kNaN, 7.0}, "0909"},
    };
    for (const auto& c : cases) {
        VoiceNote::Take take{"/v.m4a", 1.5, 10, c.shape};
        EXPECT_EQ(take.packed(), c.packed);
    }
    VoiceNote::Take full{"/v.m4a", 1.5, 10, std::vector<double>(56, 0.7)};
    EXPECT_EQ(full.packed(), std::string(56, '6'));
}

TEST(VoiceNoteShape, UnpacksAsciiDigitsAndSkipsTheRest) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<double> want;
    };
    const Case cases[] = {
        {"empty", "", {}},
        {"packed levels", "059", {0.0, 5 / 9.0, 1.0}},
        {"letters and spaces", "1 a2", {1 / 9.0, 2 / 9.0}},
        {"signs and punctuation", "a9 -1,", {1.0, 1 / 9.0}},
        // Other scripts' digits and numerals are skipped: a Roman twelve would
        // give 12/9, a bar taller than the pill.
        {"roman numeral twelve", "\xE2\x85\xAB", {}},
        {"arabic-indic three",
         "\xD9\xA3"
         "2",
         {2 / 9.0}},
    };
    for (const Case& c : cases) EXPECT_EQ(VoiceNote::Take::unpack(c.text), c.want) << c.name;
    VoiceNote::Take take{"/v.m4a", 1.5, 10, {0.0, 2 / 9.0, 1.0}};
    EXPECT_EQ(VoiceNote::Take::unpack(take.packed()), take.shape);
}

TEST(VoiceNoteShape, TimeLabels) {
    struct Case {
        double seconds;
        const char* label;
    };
    const Case cases[] = {{0, "0:00"},    {0.4, "0:00"},  {0.5, "0:01"},   {59.5, "1:00"}, {61.2, "1:01"},
                          {180, "3:00"},  {600, "10:00"}, {3600, "60:00"}, {kNaN, "0:00"}, {-1, "0:00"},
                          {-0.2, "0:00"}, {kInf, "0:00"}, {-kInf, "0:00"}};
    for (const Case& c : cases) EXPECT_EQ(VoiceNote::mmss(c.seconds), c.label) << c.seconds;
}

TEST(VoiceNoteTake, OkOnlyWithAFileAndMoreThanTheShortest) {
    EXPECT_TRUE((VoiceNote::Take{"/v.m4a", 0.41, 0, {}}.ok()));
    EXPECT_FALSE((VoiceNote::Take{"/v.m4a", 0.4, 10, {}}.ok()));
    EXPECT_FALSE((VoiceNote::Take{"", 3, 10, {}}.ok()));
}

// Sets environment variables for the life of the object, then puts back what was there.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(const std::map<std::string, std::string>& values) {
        for (const auto& [name, value] : values) {
            const char* was = std::getenv(name.c_str());
            previous_[name] = was ? std::optional<std::string>(was) : std::nullopt;
            ::setenv(name.c_str(), value.c_str(), 1);
        }
    }
    ~ScopedEnvironment() {
        for (const auto& [name, was] : previous_) {
            if (was)
                ::setenv(name.c_str(), was->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> previous_;
};

// Waits in real time for a condition: only the sound-server test does, since
// the server plays and captures in real time.
bool waitFor(const std::function<bool()>& ready, std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!ready()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The microphone form end to end: a private sound server with a null sink, a
// tone played into it, and the recorder capturing the sink's monitor.
TEST(VoiceNoteMicrophone, RecordsWhatTheSoundServerPlays) {
    TempHome home;
    const fs::path runtime = home.path() / "pulse";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    const std::string socket = (runtime / "native").string();
    const std::string server = "unix:" + socket;
    const auto env = environmentWith({{"HOME", home.path().string()},
                                      {"XDG_RUNTIME_DIR", runtime.string()},
                                      {"PULSE_RUNTIME_PATH", runtime.string()},
                                      {"DBUS_SESSION_BUS_ADDRESS", std::nullopt}});
    const pid_t daemon = spawn({"pulseaudio", "--system=false", "-n", "--daemonize=no", "--exit-idle-time=-1",
                                "--use-pid-file=no", "--log-target=file:" + (home.path() / "pulse.log").string(), "-L",
                                "module-native-protocol-unix auth-anonymous=1 socket=" + socket, "-L",
                                "module-null-sink sink_name=tavik_voice"},
                               env);
    if (daemon <= 0) GTEST_SKIP() << "pulseaudio could not be started";
    struct Reap {
        pid_t pid;
        ~Reap() {
            if (pid > 0) {
                ::kill(pid, SIGTERM);
                waitExit(pid);
            }
        }
    } reapDaemon{daemon};
    const bool up = waitFor(
        [&] {
            return runCaptured({"pactl", "--server=" + server, "info"}, env).status == 0;
        },
        std::chrono::seconds(20));
    if (!up) {
        std::ifstream log(home.path() / "pulse.log");
        GTEST_SKIP() << "no sound server on this machine: " << std::string(std::istreambuf_iterator<char>(log), {});
    }

    // Ten seconds of a 440 Hz sine at half of full scale, played into the null sink.
    const fs::path raw = home.path() / "tone.raw";
    {
        std::ofstream out(raw, std::ios::binary);
        for (int i = 0; i < 10 * 24000; ++i) {
            const float s = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 440 * i / 24000.0));
            out.write(reinterpret_cast<const char*>(&s), sizeof s);
        }
    }
    Reap reapPlayer{spawn({"pacat", "--server=" + server, "--playback", "--device=tavik_voice", "--raw",
                           "--format=float32le", "--rate=24000", "--channels=1", raw.string()},
                          env)};
    ASSERT_GT(reapPlayer.pid, 0);

    ScopedEnvironment pulse({{"PULSE_SERVER", server}, {"PULSE_SOURCE", "tavik_voice.monitor"}});
    ManualDelayScheduler ticks;
    VoiceNote note(ticks, {AudioRecorder::microphone(), home.path() / "voice"});
    note.start();
    ASSERT_TRUE(note.recording().get()) << note.fault().get();
    double loudest = 0;
    const bool heard = waitFor(
        [&] {
            ticks.advance(VoiceNote::kTickSeconds);
            loudest = std::max(loudest, note.level().get());
            return note.elapsed().get() >= 1.0 && loudest > 0.5;
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(heard) << "elapsed " << note.elapsed().get() << ", loudest level " << loudest;
    const auto take = note.stop();
    ASSERT_TRUE(take);
    EXPECT_GT(take->bytes, 0);
    EXPECT_NE(take->packed().find_first_not_of('0'), std::string::npos) << take->packed();
    const auto fields = probe(take->path);
    EXPECT_EQ(fields.count("codec_name") ? fields.at("codec_name") : "", "aac");
    EXPECT_EQ(fields.count("channels") ? fields.at("channels") : "", "1");
}

TEST(VoiceNoteMicrophone, NoSoundServerIsAFault) {
    TempHome home;
    ScopedEnvironment pulse({{"PULSE_SERVER", "unix:" + (home.path() / "none").string()}});
    ManualDelayScheduler ticks;
    VoiceNote note(ticks, {AudioRecorder::microphone(), home.path() / "voice"});
    note.start();
    EXPECT_FALSE(note.recording().get());
    EXPECT_TRUE(note.fault().get().starts_with("Could not record: ")) << note.fault().get();
    EXPECT_TRUE(filesIn(home.path() / "voice").empty());
}

}  // namespace
}  // namespace tavik::test
