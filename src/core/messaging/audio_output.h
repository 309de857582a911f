#pragma once
// The sound output voice notes play through. The program uses the Qt
// Multimedia form; tests use a fake that plays in virtual time.
#include <functional>
#include <memory>
#include <string>

namespace tavik {

class AudioOutput {
public:
    // One opened file. Destroying it stops it and silences its callback.
    class Player {
    public:
        virtual ~Player() = default;
        // Starts or resumes; false when the output would not start.
        virtual bool play() = 0;
        virtual void pause() = 0;
        virtual void stop() = 0;
        // Seconds.
        virtual double currentTime() const = 0;
        virtual double duration() const = 0;
        // 1 is the recorded speed.
        virtual void setRate(double rate) = 0;
        // Runs when the file has played to its end, on any thread.
        virtual void setFinished(std::function<void()> finished) = 0;
    };

    virtual ~AudioOutput() = default;
    // A player for the audio file at `path`, or nothing when it cannot be played.
    virtual std::unique_ptr<Player> open(const std::string& path) = 0;
};

}  // namespace tavik
