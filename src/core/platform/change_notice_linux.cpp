#include "core/platform/change_notice.h"

#include "core/platform/app_paths.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <thread>

namespace tavik {
namespace fs = std::filesystem;

namespace {

class InotifyNotice final : public ChangeNotice {
public:
    InotifyNotice(fs::path folder, std::string name) : folder_(std::move(folder)), name_(std::move(name)) {}

    ~InotifyNotice() override { stopThread(); }

    void post() override {
        ensureFolder();
        // Opening for write and closing raises IN_CLOSE_WRITE for watchers
        // without growing the file.
        int fd = ::open((folder_ / name_).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) ::close(fd);
    }

    Subscription listen(std::function<void()> callback) override {
        std::lock_guard lock(mutex_);
        auto subscription = ChangeNotice::listen(std::move(callback));
        if (!thread_.joinable()) startThreadLocked();
        return subscription;
    }

private:
    void ensureFolder() {
        std::error_code ec;
        fs::create_directories(folder_, ec);
        ::chmod(folder_.c_str(), 0700);
    }

    void startThreadLocked() {
        ensureFolder();
        inotify_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        stop_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (inotify_ < 0 || stop_ < 0) return;
        inotify_add_watch(inotify_, folder_.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE);
        thread_ = std::thread([this] { run(); });
    }

    void stopThread() {
        if (thread_.joinable()) {
            std::uint64_t one = 1;
            (void)!::write(stop_, &one, sizeof one);
            thread_.join();
        }
        if (inotify_ >= 0) ::close(inotify_);
        if (stop_ >= 0) ::close(stop_);
    }

    void run() {
        alignas(inotify_event) char buf[4096];
        for (;;) {
            pollfd fds[2] = {{inotify_, POLLIN, 0}, {stop_, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) continue;
            if (fds[1].revents) return;
            bool hit = false;
            for (;;) {
                ssize_t n = ::read(inotify_, buf, sizeof buf);
                if (n <= 0) break;
                for (char* p = buf; p < buf + n;) {
                    auto* ev = reinterpret_cast<inotify_event*>(p);
                    if (ev->len > 0 && name_ == ev->name) hit = true;
                    p += sizeof(inotify_event) + ev->len;
                }
            }
            if (hit) listeners_.notify();
        }
    }

    fs::path folder_;
    std::string name_;
    std::mutex mutex_;
    int inotify_ = -1;
    int stop_ = -1;
    std::thread thread_;
};

}  // namespace

std::shared_ptr<ChangeNotice> ChangeNotice::named(const std::string& name) {
    static std::mutex mutex;
    static std::map<std::string, std::weak_ptr<ChangeNotice>> live;
    auto folder = AppPaths::runtimeDir();
    auto id = (folder / name).string();
    std::lock_guard lock(mutex);
    if (auto existing = live[id].lock()) return existing;
    auto made = std::make_shared<InotifyNotice>(folder, name);
    live[id] = made;
    return made;
}

}  // namespace tavik
