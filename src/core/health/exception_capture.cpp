#include "core/health/exception_capture.h"

#include "core/health/product_telemetry.h"
#include "core/health/test_mode.h"
#include "core/platform/app_paths.h"
#include "core/util/uuid.h"

#include <nlohmann/json.hpp>

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

namespace tavik {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr int kCaptureMaxFrames = 64;
constexpr std::size_t kCapturePathMax = 1024;
constexpr const char* kCaptureHeader = "tavik-exception-report 1";
constexpr const char* kCaptureDone = ".report";
constexpr const char* kCapturePart = ".part";
constexpr int kCapturedSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// A report is a few kilobytes; anything much larger is not one of ours.
constexpr std::uintmax_t kCaptureMaxReportBytes = 1 << 20;

// Everything the handlers need is prepared at install time, so that a dying
// process allocates nothing and builds its paths in fixed buffers.
struct CaptureState {
    char prefix[kCapturePathMax] = {};  // "<folder>/exception-<uuid>-"
    std::atomic<bool> installed{false};
    std::atomic<int> claimed{0};  // the first failure writes; any later one only dies
    std::terminate_handler previousTerminate = nullptr;
};
CaptureState captureState;

// The stack the signal handlers run on, so a stack overflow can still report.
alignas(16) char captureAltStack[64 * 1024];

// Buffered writes to a descriptor with plain system calls.
class CaptureWriter {
public:
    explicit CaptureWriter(int fd) : fd_(fd) {}
    ~CaptureWriter() { flush(); }
    CaptureWriter(const CaptureWriter&) = delete;
    CaptureWriter& operator=(const CaptureWriter&) = delete;

    void put(char c) {
        if (used_ == sizeof buffer_) flush();
        buffer_[used_++] = c;
    }
    void put(const char* text) {
        while (*text) put(*text++);
    }
    void put(const char* bytes, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) put(bytes[i]);
    }
    // Printable ASCII only: a type name must not be able to start a new line.
    void putName(const char* text) {
        for (; *text; ++text) put(*text > ' ' && *text < 127 ? *text : '?');
    }
    void putHex(std::uintptr_t value) {
        char digits[2 * sizeof value];
        int n = 0;
        do {
            digits[n++] = "0123456789abcdef"[value & 0xf];
            value >>= 4;
        } while (value);
        put("0x");
        while (n) put(digits[--n]);
    }
    void flush() {
        std::size_t done = 0;
        while (done < used_) {
            const ssize_t w = ::write(fd_, buffer_ + done, used_ - done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) break;
            done += static_cast<std::size_t>(w);
        }
        used_ = 0;
    }

private:
    int fd_;
    char buffer_[512];
    std::size_t used_ = 0;
};

bool appendTo(char* out, std::size_t cap, std::size_t& len, const char* text) {
    while (*text) {
        if (len + 1 >= cap) return false;
        out[len++] = *text++;
    }
    out[len] = '\0';
    return true;
}

bool appendNumberTo(char* out, std::size_t cap, std::size_t& len, unsigned long value) {
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value);
    char text[24];
    for (int i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
    text[n] = '\0';
    return appendTo(out, cap, len, text);
}

const char* capturedSignalName(int sig) {
    switch (sig) {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGBUS:
            return "SIGBUS";
        case SIGFPE:
            return "SIGFPE";
        case SIGILL:
            return "SIGILL";
        case SIGABRT:
            return "SIGABRT";
        default:
            return "SIGNAL";
    }
}

bool readHexField(const char*& at, const char* end, std::uintptr_t& value) {
    value = 0;
    const char* start = at;
    for (; at < end; ++at) {
        const char c = *at;
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            break;
        value = (value << 4) | static_cast<std::uintptr_t>(digit);
    }
    return at > start;
}

// Whether a line of /proc/self/maps is an executable mapping holding a frame.
bool mappingHoldsFrame(const char* line, std::size_t len, void* const* frames, int count) {
    const char* at = line;
    const char* end = line + len;
    std::uintptr_t low, high;
    if (!readHexField(at, end, low) || at >= end || *at++ != '-') return false;
    if (!readHexField(at, end, high) || at >= end || *at++ != ' ') return false;
    if (end - at < 4 || at[2] != 'x') return false;
    for (int i = 0; i < count; ++i) {
        const auto address = reinterpret_cast<std::uintptr_t>(frames[i]);
        if (address >= low && address < high) return true;
    }
    return false;
}

// Copies the executable mappings that hold a frame, so the sweep can name
// each frame's module file and the frame's offset in it.
void copyFrameMappings(CaptureWriter& out, void* const* frames, int count) {
    const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    char chunk[1024];
    char line[1024];
    std::size_t len = 0;
    bool overlong = false;
    auto finishLine = [&] {
        if (!overlong && len > 0 && mappingHoldsFrame(line, len, frames, count)) {
            out.put("map ");
            out.put(line, len);
            out.put('\n');
        }
        len = 0;
        overlong = false;
    };
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) {
            if (chunk[i] == '\n')
                finishLine();
            else if (len < sizeof line)
                line[len++] = chunk[i];
            else
                overlong = true;
        }
    }
    finishLine();
    ::close(fd);
}

// Runs inside a failing process: system calls and stack buffers only. The
// report is written under a temporary name and renamed when complete, so the
// sweep never reads half a report.
void writeCaptureReport(const char* mechanism, const char* type) {
    void* frames[kCaptureMaxFrames];
    const int count = backtrace(frames, kCaptureMaxFrames);

    char part[kCapturePathMax + 48];
    char done[kCapturePathMax + 48];
    std::size_t partLen = 0, doneLen = 0;
    const auto pid = static_cast<unsigned long>(::getpid());
    if (!appendTo(part, sizeof part, partLen, captureState.prefix) ||
        !appendNumberTo(part, sizeof part, partLen, pid) || !appendTo(part, sizeof part, partLen, kCapturePart))
        return;
    if (!appendTo(done, sizeof done, doneLen, captureState.prefix) ||
        !appendNumberTo(done, sizeof done, doneLen, pid) || !appendTo(done, sizeof done, doneLen, kCaptureDone))
        return;

    const int fd = ::open(part, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    {
        CaptureWriter out(fd);
        out.put(kCaptureHeader);
        out.put("\nmechanism ");
        out.put(mechanism);
        out.put("\ntype ");
        out.putName(type);
        out.put('\n');
        for (int i = 0; i < count; ++i) {
            out.put("frame ");
            out.putHex(reinterpret_cast<std::uintptr_t>(frames[i]));
            out.put('\n');
        }
        copyFrameMappings(out, frames, count);
        out.put("end\n");
    }
    ::fsync(fd);
    ::close(fd);
    ::rename(part, done);
}

void restoreDefaultSignalHandlers() {
    for (int sig : kCapturedSignals) {
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        ::sigaction(sig, &action, nullptr);
    }
}

void onCapturedSignal(int sig, siginfo_t*, void*) {
    int expected = 0;
    if (captureState.claimed.compare_exchange_strong(expected, 1))
        writeCaptureReport("signal", capturedSignalName(sig));
    // The default action ends the process with the same signal, so whoever
    // waits for it still sees how it died. The signal stays blocked until the
    // handler returns, and is delivered then.
    restoreDefaultSignalHandlers();
    ::raise(sig);
}

[[noreturn]] void onCapturedTerminate() {
    int expected = 0;
    if (captureState.claimed.compare_exchange_strong(expected, 1)) {
        // The type's mangled name: turning it into a readable one allocates,
        // so the sweep does that. The exception's text is never read.
        const std::type_info* type = abi::__cxa_current_exception_type();
        writeCaptureReport("terminate", type ? type->name() : "");
    }
    // The abort that ends terminate is this same failure, not a second one.
    restoreDefaultSignalHandlers();
    if (captureState.previousTerminate) captureState.previousTerminate();
    std::abort();
}

// "exception-<uuid>-<pid>.part": the pid of the process that writes it.
std::optional<pid_t> writerOf(const fs::path& part) {
    const std::string stem = part.stem().string();
    const auto dash = stem.rfind('-');
    if (dash == std::string::npos || dash + 1 >= stem.size()) return std::nullopt;
    pid_t pid = 0;
    for (char c : stem.substr(dash + 1)) {
        if (c < '0' || c > '9' || pid > 10'000'000) return std::nullopt;
        pid = pid * 10 + (c - '0');
    }
    return pid;
}

struct CaptureMapping {
    std::uintptr_t low = 0, high = 0, offset = 0;
    std::string path;
};

std::string capturedFileName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string capturedHex(std::uintptr_t value) {
    std::ostringstream out;
    out << "0x" << std::hex << value;
    return out.str();
}

std::string readableTypeName(const std::string& mangled) {
    if (mangled.empty()) return "std::terminate";
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status),
                                                 std::free);
    return status == 0 && plain ? std::string(plain.get()) : mangled;
}

}  // namespace

fs::path ExceptionCapture::defaultFolder() { return AppPaths::dataRoot() / "health" / "exceptions"; }

bool ExceptionCapture::installed() { return captureState.installed.load(); }

bool ExceptionCapture::install(const fs::path& folder) {
    if (captureState.installed.exchange(true)) return false;
    std::error_code ec;
    fs::create_directories(folder, ec);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    const std::string prefix = (folder / ("exception-" + uuidV4() + "-")).string();
    if (!fs::is_directory(folder, ec) || prefix.size() + 1 > kCapturePathMax) {
        captureState.installed = false;
        return false;
    }
    std::memcpy(captureState.prefix, prefix.c_str(), prefix.size() + 1);

    // The unwinder behind backtrace is loaded on its first use: load it now,
    // not inside a failing process.
    void* warmUp[2];
    backtrace(warmUp, 2);

    // Keep a signal stack already set up (the sanitizers bring their own).
    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
        stack_t alternate{};
        alternate.ss_sp = captureAltStack;
        alternate.ss_size = sizeof captureAltStack;
        ::sigaltstack(&alternate, nullptr);
    }
    for (int sig : kCapturedSignals) {
        struct sigaction action {};
        action.sa_sigaction = onCapturedSignal;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        ::sigaction(sig, &action, nullptr);
    }
    captureState.previousTerminate = std::set_terminate(onCapturedTerminate);
    return true;
}

std::optional<json> ExceptionCapture::readReport(const fs::path& file) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    if (ec || size > kCaptureMaxReportBytes) return std::nullopt;
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line) || line != kCaptureHeader) return std::nullopt;

    std::string mechanism, type;
    std::vector<std::uintptr_t> frames;
    std::vector<CaptureMapping> mappings;
    bool complete = false;
    while (std::getline(in, line)) {
        if (line == "end") {
            complete = true;
            break;
        }
        const auto space = line.find(' ');
        const std::string key = line.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
        if (key == "mechanism") {
            mechanism = rest;
        } else if (key == "type") {
            type = rest;
        } else if (key == "frame") {
            frames.push_back(static_cast<std::uintptr_t>(std::strtoull(rest.c_str(), nullptr, 16)));
        } else if (key == "map") {
            // "low-high perms offset device inode path"
            std::istringstream fields(rest);
            std::string range, perms, offset, device, inode;
            fields >> range >> perms >> offset >> device >> inode;
            const auto dash = range.find('-');
            if (dash == std::string::npos) continue;
            CaptureMapping m;
            m.low = static_cast<std::uintptr_t>(std::strtoull(range.substr(0, dash).c_str(), nullptr, 16));
            m.high = static_cast<std::uintptr_t>(std::strtoull(range.substr(dash + 1).c_str(), nullptr, 16));
            m.offset = static_cast<std::uintptr_t>(std::strtoull(offset.c_str(), nullptr, 16));
            std::getline(fields >> std::ws, m.path);
            mappings.push_back(std::move(m));
        }
    }
    if (!complete || (mechanism != "signal" && mechanism != "terminate")) return std::nullopt;

    // The service lists frames from the outermost caller to the failing one.
    json described = json::array();
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        const std::uintptr_t address = *it;
        auto holder = std::find_if(mappings.begin(), mappings.end(),
                                   [&](const CaptureMapping& m) { return address >= m.low && address < m.high; });
        if (holder == mappings.end() || holder->path.empty()) {
            described.push_back({{"filename", "unknown"}, {"platform", "native"}});
            continue;
        }
        described.push_back({{"filename", capturedFileName(holder->path)},
                             {"module_offset", capturedHex(address - holder->low + holder->offset)},
                             {"platform", "native"}});
    }
    const std::string kind = mechanism == "signal" ? (type.empty() ? "SIGNAL" : type) : readableTypeName(type);
    return json{{"$exception_level", "fatal"},
                {"$exception_list",
                 json::array({{{"type", kind},
                               {"mechanism", {{"handled", false}, {"type", mechanism}, {"synthetic", false}}},
                               {"stacktrace", {{"type", "raw"}, {"frames", described}}}}})}};
}

int ExceptionCapture::sweep(ProductTelemetry& telemetry, const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return 0;
    // While a connection is still being made it is not yet known whether the
    // reports may go: they wait for a later sweep.
    if (!telemetry.ready() && telemetry.session()) return 0;
    // Otherwise they go now or never: while telemetry is off (switched off,
    // test-only mode, not enabled for the account) nothing may leave the
    // machine, and a report kept back would go out later under another choice.
    const bool sending = telemetry.ready() && !TestMode::shared().on() && !ProductTelemetry::disabled();

    std::vector<fs::path> reports, parts;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        if (path.extension() == kCaptureDone) reports.push_back(path);
        if (path.extension() == kCapturePart) parts.push_back(path);
    }
    std::sort(reports.begin(), reports.end());
    int sent = 0;
    for (const auto& report : reports) {
        if (sending) {
            if (auto properties = readReport(report); properties && telemetry.exception(*properties)) ++sent;
        }
        fs::remove(report, ec);
    }
    // A report that was never finished belongs to a process that died while
    // writing it, unless that process is still alive and writing.
    for (const auto& part : parts) {
        const auto writer = writerOf(part);
        if (writer && *writer != ::getpid() && ::kill(*writer, 0) == 0) continue;
        fs::remove(part, ec);
    }
    return sent;
}

}  // namespace tavik
