#include "core/shell/memory_pressure_source.h"

#include "core/health/health_log.h"
#include "core/util/main_thread.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <thread>

namespace tavik {

namespace {

constexpr const char* kPressureHealthArea = "memory";

// Pressure-stall triggers: a notice when tasks stalled on memory for 200 ms
// of a 2 s window, "some" tasks for a warning, all of them ("full") for a
// critical notice. Processes without privileges may only use windows that
// are whole multiples of 2 s. The kernel sends at most one notice per window
// and trigger.
constexpr const char* kWarningTrigger = "some 200000 2000000";
constexpr const char* kCriticalTrigger = "full 200000 2000000";

// One armed trigger; closes its descriptor.
class PressureTriggerFd {
public:
    PressureTriggerFd() = default;
    PressureTriggerFd(const PressureTriggerFd&) = delete;
    PressureTriggerFd& operator=(const PressureTriggerFd&) = delete;
    ~PressureTriggerFd() { reset(); }

    bool arm(const std::string& path, const char* trigger) {
        reset();
        fd_ = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) return false;
        const size_t size = std::strlen(trigger) + 1;  // the kernel reads up to the NUL
        if (::write(fd_, trigger, size) < 0) {
            reset();
            return false;
        }
        return true;
    }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

class LinuxMemoryPressureSource final : public MemoryPressureSource {
public:
    explicit LinuxMemoryPressureSource(std::vector<std::string> paths) : paths_(std::move(paths)) {}

    ~LinuxMemoryPressureSource() override {
        if (thread_.joinable()) {
            const std::uint64_t one = 1;
            [[maybe_unused]] auto written = ::write(wake_, &one, sizeof one);
            thread_.join();
        }
        if (wake_ >= 0) ::close(wake_);
    }

    void start(Handler handler) override {
        if (started_) return;
        started_ = true;
        handler_ = std::move(handler);
        std::string armedPath;
        for (const auto& path : paths_) {
            if (warning_.arm(path, kWarningTrigger) && critical_.arm(path, kCriticalTrigger)) {
                armedPath = path;
                break;
            }
            warning_.reset();
            critical_.reset();
        }
        if (armedPath.empty()) {
            HealthLog::shared().note(kPressureHealthArea,
                                     "The system offers no memory pressure information; caches are kept until the "
                                     "program quits.",
                                     false);
            return;
        }
        wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (wake_ < 0) {
            warning_.reset();
            critical_.reset();
            HealthLog::shared().note(kPressureHealthArea, "The memory pressure watch could not start.", false);
            return;
        }
        active_ = true;
        thread_ = std::thread([this] { watch(); });
    }

    bool active() const override { return active_; }

private:
    // On the source's own thread until the source goes.
    void watch() {
        for (;;) {
            pollfd fds[3] = {{warning_.fd(), POLLPRI, 0}, {critical_.fd(), POLLPRI, 0}, {wake_, POLLIN, 0}};
            const int n = ::poll(fds, 3, -1);
            if (n < 0) {
                if (errno == EINTR) continue;
                stopped("The memory pressure watch stopped: " + std::string(std::strerror(errno)));
                return;
            }
            if (fds[2].revents != 0) return;  // the source is going
            const short broken = POLLERR | POLLHUP | POLLNVAL;
            if ((fds[0].revents & broken) || (fds[1].revents & broken)) {
                stopped("The memory pressure watch stopped: the system withdrew its triggers.");
                return;
            }
            MemoryPressureEvent event;
            event.warning = (fds[0].revents & POLLPRI) != 0;
            event.critical = (fds[1].revents & POLLPRI) != 0;
            if (!event.warning && !event.critical) continue;
            MainThread::post(guard_, [this, event] {
                if (handler_) handler_(event);
            });
        }
    }

    void stopped(const std::string& message) {
        MainThread::post(guard_, [this] { active_ = false; });
        HealthLog::shared().note(kPressureHealthArea, message, false);
    }

    std::vector<std::string> paths_;
    Handler handler_;
    PressureTriggerFd warning_;
    PressureTriggerFd critical_;
    int wake_ = -1;
    bool started_ = false;
    bool active_ = false;  // main thread
    std::thread thread_;
    PostGuard guard_;
};

// The control group of this process in the unified hierarchy ("0::/path").
std::string ownControlGroupPressurePath() {
    std::ifstream in("/proc/self/cgroup");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("0::", 0) != 0) continue;
        const std::string group = line.substr(3);
        if (group.empty() || group[0] != '/' || group.find("/..") != std::string::npos) return {};
        return "/sys/fs/cgroup" + (group == "/" ? std::string() : group) + "/memory.pressure";
    }
    return {};
}

}  // namespace

std::vector<std::string> systemMemoryPressurePaths() {
    std::vector<std::string> paths{"/proc/pressure/memory"};
    if (auto group = ownControlGroupPressurePath(); !group.empty()) paths.push_back(group);
    return paths;
}

std::unique_ptr<MemoryPressureSource> makeSystemMemoryPressureSource(std::vector<std::string> paths) {
    if (paths.empty()) paths = systemMemoryPressurePaths();
    return std::make_unique<LinuxMemoryPressureSource>(std::move(paths));
}

}  // namespace tavik
