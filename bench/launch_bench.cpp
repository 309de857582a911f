// Start-up: from starting the process to the first painted frame of its
// window, for the program and for a bare Qt program that shows one empty
// window of the same size, measured side by side in this run. The figure is
// the ratio of the two medians. Offscreen unless QT_QPA_PLATFORM says
// otherwise.
#include <QApplication>
#include <QWidget>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr const char* kLine = "first frame";

// The floor: a window and nothing else.
int bareWindow(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1440, 900);
    struct Probe : QObject {
        bool said = false;
        bool eventFilter(QObject* watched, QEvent* e) override {
            if (e->type() == QEvent::Paint && !said) {
                said = true;
                std::printf("bare: %s\n", kLine);
                std::fflush(stdout);
                QMetaObject::invokeMethod(qApp, &QApplication::quit, Qt::QueuedConnection);
            }
            return QObject::eventFilter(watched, e);
        }
    } probe;
    window.installEventFilter(&probe);
    window.show();
    return QApplication::exec();
}

// Seconds from starting `argv` until it prints the first-frame line.
double timeToFirstFrame(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    int out[2];
    if (::pipe(out) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) return -1;
    ::close(out[1]);
    std::string said;
    char buffer[4096];
    double seconds = -1;
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) {
        said.append(buffer, std::size_t(n));
        if (said.find(kLine) != std::string::npos) {
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            break;
        }
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    return seconds;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--bare-window") return bareWindow(argc, argv);
    const auto home = std::filesystem::temp_directory_path() / ("tavik-launch-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home / "home");
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back("TAVIK_HOME=" + (home / "tavik").string());
    env.push_back("HOME=" + (home / "home").string());
    env.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
    env.push_back("TAVIK_FIRST_FRAME_EXIT=1");
    if (!std::getenv("QT_QPA_PLATFORM")) env.push_back("QT_QPA_PLATFORM=offscreen");
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    std::vector<double> program, bare;
    // The first start of each creates files and warms caches: not counted.
    timeToFirstFrame({TAVIK_PROGRAM}, env);
    timeToFirstFrame({argv[0], "--bare-window"}, env);
    for (int i = 0; i < runs; ++i) {
        program.push_back(timeToFirstFrame({TAVIK_PROGRAM, "-tavik.section", "team"}, env));
        bare.push_back(timeToFirstFrame({argv[0], "--bare-window"}, env));
    }
    std::filesystem::remove_all(home);
    const double p = median(program), b = median(bare);
    std::printf("launch to first frame: tavik %.1f ms, bare Qt window %.1f ms, ratio %.2f (median of %d)\n", p * 1000,
                b * 1000, p / b, runs);
    return 0;
}
