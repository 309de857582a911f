#include "core/shell/sound_file.h"

#include <sndfile.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace tavik {

namespace {

struct SoundFileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SoundFileHandle = std::unique_ptr<SNDFILE, SoundFileCloser>;

[[noreturn]] void failSoundFile(const std::string& what, const std::filesystem::path& path, SNDFILE* file) {
    throw std::runtime_error(what + " " + path.filename().string() + ": " + sf_strerror(file));
}

}  // namespace

void SoundFile::writeCaf(const std::filesystem::path& path, const std::vector<float>& samples, int sampleRate) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_CAF | SF_FORMAT_FLOAT;
    SoundFileHandle file(sf_open(path.c_str(), SFM_WRITE, &info));
    if (!file) failSoundFile("could not create", path, nullptr);
    const auto frames = static_cast<sf_count_t>(samples.size());
    if (sf_writef_float(file.get(), samples.data(), frames) != frames)
        failSoundFile("could not write", path, file.get());
    if (sf_close(file.release()) != 0) failSoundFile("could not finish", path, nullptr);
}

SoundFile::Contents SoundFile::read(const std::filesystem::path& path) {
    SF_INFO info{};
    SoundFileHandle file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file) failSoundFile("could not open", path, nullptr);
    // Interface sounds last a second or two; anything past ten minutes is not one.
    constexpr sf_count_t kLongestSoundFrames = sf_count_t{192000} * 600;
    if (info.channels < 1 || info.channels > 8 || info.samplerate < 1 || info.frames < 0 ||
        info.frames > kLongestSoundFrames) {
        throw std::runtime_error("no usable audio in " + path.filename().string());
    }
    Contents contents;
    contents.channels = info.channels;
    contents.sampleRate = info.samplerate;
    contents.samples.resize(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    if (sf_readf_float(file.get(), contents.samples.data(), info.frames) != info.frames) {
        failSoundFile("could not read", path, file.get());
    }
    return contents;
}

}  // namespace tavik
