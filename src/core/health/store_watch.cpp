#include "core/health/store_watch.h"

#include "core/health/health_log.h"
#include "core/health/session_snapshots.h"
#include "core/platform/system_log.h"
#include "core/store/data_store.h"
#include "core/util/clock.h"
#include "core/util/hex.h"
#include "core/util/serial_queue.h"

#include <openssl/evp.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>

namespace tavik {
namespace fs = std::filesystem;

namespace {
constexpr StoreFile kFiles[] = {StoreFile::index, StoreFile::history, StoreFile::canvases};
constexpr const char* kArrow = " \u2192 ";

bool isDatabase(StoreFile f) { return f != StoreFile::canvases; }

std::string number(double v) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return ec == std::errc() ? std::string(buf, end) : std::to_string(v);
}

double seconds(const struct timespec& t) { return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9; }

std::optional<std::string> sha256Hex(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
    char buf[65536];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        EVP_DigestUpdate(ctx, buf, static_cast<size_t>(in.gcount()));
        if (in.eof()) break;
    }
    bool ok = !in.bad();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(ctx, digest, &length);
    EVP_MD_CTX_free(ctx);
    if (!ok) return std::nullopt;
    return hexLower(digest, length);
}

std::string join(const std::vector<std::string>& parts, const std::string& sep) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? sep : "") + parts[i];
    return out;
}

std::string readLink(const std::string& path) {
    char buf[4096];
    ssize_t n = readlink(path.c_str(), buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}
}  // namespace

const char* rawValue(StoreFile file) {
    switch (file) {
        case StoreFile::index:
            return "index.sqlite";
        case StoreFile::history:
            return "history.sqlite";
        case StoreFile::canvases:
            return "canvases.json";
    }
    return "";
}

const char* rawValue(StoreVerdict verdict) {
    switch (verdict) {
        case StoreVerdict::clean:
            return "clean";
        case StoreVerdict::fault:
            return "fault";
        case StoreVerdict::cannotTell:
            return "cannotTell";
        case StoreVerdict::noBaseline:
            return "noBaseline";
    }
    return "";
}

bool StoreIdentity::sameAs(const StoreIdentity& o, bool sqlite) const {
    if (sqlite) return dataVersion == o.dataVersion;
    return inode == o.inode && size == o.size && mtime == o.mtime && sha == o.sha;
}

std::vector<std::string> StoreIdentity::changesFrom(const StoreIdentity& old, bool sqlite) const {
    std::vector<std::string> lines;
    if (sqlite) {
        if (dataVersion != old.dataVersion) {
            lines.push_back("data_version " + std::to_string(old.dataVersion) + kArrow + std::to_string(dataVersion));
        }
        return lines;
    }
    if (inode != old.inode) lines.push_back("inode " + std::to_string(old.inode) + kArrow + std::to_string(inode));
    if (size != old.size) {
        lines.push_back("size " + std::to_string(old.size) + kArrow + std::to_string(size) + " bytes");
    }
    if (mtime != old.mtime) lines.push_back("mtime " + number(old.mtime) + kArrow + number(mtime));
    if (sha != old.sha) {
        lines.push_back("sha256 " + old.sha.substr(0, 12) + "\u2026" + kArrow + sha.substr(0, 12) + "\u2026");
    }
    return lines;
}

struct StoreWatch::State {
    bool started = false;
    bool stopping = false;
    std::uint64_t tick = 0;  // the pending check's delayed-work token
    StoreWatch::DataVersions dataVersions;
    std::map<StoreFile, StoreIdentity> baseline;
    std::map<StoreFile, StoreVerdict> verdict;
    std::map<StoreFile, std::string> reason;
    std::map<StoreFile, double> lastCheck;
    std::map<StoreFile, double> lastSelfWrite;
    std::map<StoreFile, int> checks;
    std::map<StoreFile, int> inFlight;
    std::map<StoreFile, bool> selfWroteSinceCheck;
    std::map<StoreFile, bool> stableSinceFault;
    std::vector<StoreFault> faults;
};

StoreWatch& StoreWatch::shared() {
    static StoreWatch watch(Options{DataStore::nativeDir(), nullptr, std::chrono::milliseconds(5000), nullptr});
    return watch;
}

StoreWatch::StoreWatch(Options options)
    : options_(std::move(options)),
      clock_(options_.clock ? *options_.clock : Clock::system()),
      state_(std::make_unique<State>()),
      q_(std::make_unique<SerialQueue>("tavik.storewatch")) {
    state_->dataVersions = options_.dataVersions;
}

StoreWatch::~StoreWatch() {
    // The pending check is cancelled from the queue itself: the queue's worker
    // must not be waiting for that very work's time while it is removed.
    q_->sync([this] {
        state_->stopping = true;
        if (state_->tick) q_->cancelDelayed(state_->tick);
    });
    q_->stop();
}

fs::path StoreWatch::pathOf(StoreFile file) const { return options_.folder / rawValue(file); }

void StoreWatch::setDataVersions(DataVersions source) {
    q_->async([this, source = std::move(source)] { state_->dataVersions = source; });
}

void StoreWatch::start() {
    q_->async([this] {
        if (state_->started) return;
        state_->started = true;
        for (auto f : kFiles) resampleLocked(f, "baseline at launch");
        state_->tick = q_->asyncAfter(options_.period, [this] { tickLocked(); });
        auto ms = options_.period.count();
        std::string every = ms % 1000 == 0 ? std::to_string(ms / 1000) : number(ms / 1000.0);
        systemLog("tavik.storewatch: watching index.sqlite, history.sqlite, canvases.json every " + every + "s");
    });
}

void StoreWatch::tickLocked() {
    if (state_->stopping) return;
    for (auto f : kFiles) checkLocked(f);
    state_->tick = q_->asyncAfter(options_.period, [this] { tickLocked(); });
}

void StoreWatch::selfWriteBegan(StoreFile file) {
    q_->async([this, file] { state_->inFlight[file] += 1; });
}

void StoreWatch::selfWriteEnded(StoreFile file, bool resample) {
    q_->async([this, file, resample] {
        auto& n = state_->inFlight[file];
        n = std::max(0, n - 1);
        state_->lastSelfWrite[file] = clock_.now();
        state_->selfWroteSinceCheck[file] = true;
        if (resample) resampleLocked(file, "after Tavik's own write");
    });
}

StoreWatch::Status StoreWatch::status(StoreFile file) const {
    return q_->sync([this, file] {
        Status s;
        auto v = state_->verdict.find(file);
        if (v != state_->verdict.end()) s.verdict = v->second;
        auto r = state_->reason.find(file);
        if (r != state_->reason.end()) s.reason = r->second;
        auto c = state_->checks.find(file);
        if (c != state_->checks.end()) s.checks = c->second;
        auto st = state_->stableSinceFault.find(file);
        if (st != state_->stableSinceFault.end()) s.stableSinceFault = st->second;
        return s;
    });
}

std::vector<StoreFault> StoreWatch::faults() const {
    return q_->sync([this] { return state_->faults; });
}

std::optional<StoreIdentity> StoreWatch::sampleLocked(StoreFile file) {
    StoreIdentity id;
    auto path = pathOf(file);
    struct stat st {};
    bool readable = ::stat(path.c_str(), &st) == 0;
    if (readable) {
        id.mainSize = static_cast<std::uint64_t>(st.st_size);
        id.mainMtime = seconds(st.st_mtim);
        id.inode = static_cast<std::uint64_t>(st.st_ino);
    }
    if (!isDatabase(file)) {
        if (!readable) return std::nullopt;
        auto sha = sha256Hex(path);
        if (!sha) return std::nullopt;
        id.size = id.mainSize;
        id.mtime = id.mainMtime;
        id.sha = *sha;
        return id;
    }
    struct stat wal {};
    if (::stat((path.string() + "-wal").c_str(), &wal) == 0) {
        id.walSize = static_cast<std::uint64_t>(wal.st_size);
        id.walMtime = seconds(wal.st_mtim);
    }
    if (!state_->dataVersions) return std::nullopt;
    auto versions = state_->dataVersions();
    auto version = file == StoreFile::index ? versions.first : versions.second;
    if (!version) return std::nullopt;
    id.dataVersion = *version;
    return id;
}

void StoreWatch::resampleLocked(StoreFile file, const std::string& note) {
    auto sample = sampleLocked(file);
    if (sample) {
        state_->baseline[file] = *sample;
        if (state_->verdict[file] != StoreVerdict::fault) {
            state_->verdict[file] = StoreVerdict::clean;
            state_->reason[file] = note;
        }
        state_->selfWroteSinceCheck[file] = false;
    } else {
        state_->verdict[file] = StoreVerdict::noBaseline;
        state_->reason[file] = isDatabase(file) ? std::string(rawValue(file)) + "'s connection is not open yet"
                                                : std::string("canvases.json") + " is not on disk yet";
    }
}

void StoreWatch::checkLocked(StoreFile file) {
    state_->checks[file] += 1;
    state_->lastCheck[file] = clock_.now();
    if (state_->inFlight[file] > 0) {
        state_->verdict[file] = StoreVerdict::cannotTell;
        state_->reason[file] = "one of Tavik's own writes is in flight — no verdict is possible until it lands";
        return;
    }
    auto sample = sampleLocked(file);
    if (!sample) {
        state_->verdict[file] = StoreVerdict::noBaseline;
        state_->reason[file] = isDatabase(file) ? "the connection that owns " + std::string(rawValue(file)) +
                                                      " is not open, so data_version cannot be read"
                                                : std::string("canvases.json") + " is not on disk";
        return;
    }
    auto base = state_->baseline.find(file);
    if (base == state_->baseline.end()) {
        state_->baseline[file] = *sample;
        state_->verdict[file] = StoreVerdict::noBaseline;
        state_->reason[file] =
            "first sample — a change that happened before this is not detectable and is not claimed to be";
        state_->selfWroteSinceCheck[file] = false;
        return;
    }
    bool selfWrote = state_->selfWroteSinceCheck[file];
    state_->selfWroteSinceCheck[file] = false;
    const bool sqlite = isDatabase(file);
    auto& verdict = state_->verdict[file];
    if (sample->sameAs(base->second, sqlite)) {
        if (verdict == StoreVerdict::fault) {
            state_->stableSinceFault[file] = true;
        } else {
            verdict = StoreVerdict::clean;
            state_->reason[file].clear();
        }
        base->second = *sample;
        return;
    }
    auto old = base->second;
    base->second = *sample;
    auto changes = sample->changesFrom(old, sqlite);
    if (!selfWrote || verdict == StoreVerdict::fault) {
        raiseFaultLocked(file, changes);
    } else {
        verdict = StoreVerdict::cannotTell;
        state_->reason[file] =
            std::string(rawValue(file)) + " changed (" + join(changes, ", ") +
            ") in the same window as one of Tavik's own receipt writes. data_version is a change FLAG, not a counter "
            "(measured: 3 foreign commits move it by 1), so these two cannot be separated — this is not a clean "
            "result.";
    }
}

void StoreWatch::raiseFaultLocked(StoreFile file, const std::vector<std::string>& changes) {
    state_->verdict[file] = StoreVerdict::fault;
    state_->stableSinceFault[file] = false;
    state_->reason[file] = "changed with no write from Tavik: " + join(changes, ", ");

    std::vector<StoreOpener> others;
    for (auto& o : openersOf(pathOf(file))) {
        if (!o.self) others.push_back(o);
    }
    StoreFault fault{clock_.now(), file, changes, others, newestBackup(file, options_.folder)};
    state_->faults.push_back(fault);
    if (state_->faults.size() > 40) state_->faults.erase(state_->faults.begin(), state_->faults.end() - 40);

    std::string openersText;
    if (!others.empty()) {
        std::vector<std::string> parts;
        for (auto& o : others) parts.push_back("pid " + std::to_string(o.pid) + " " + (o.path.empty() ? "?" : o.path));
        openersText = join(parts, "; ");
    } else {
        openersText =
            "nobody else has it open right now (a shell write opens and exits in milliseconds, so this does "
            "not clear anyone)";
    }
    HealthLog::shared().note("storewatch",
                             "FOREIGN WRITE to " + std::string(rawValue(file)) + " \u2014 " + join(changes, ", ") +
                                 ". " + openersText + ". Newest recoverable copy: " + fault.backup.value_or("none"),
                             true);
}

std::vector<StoreOpener> StoreWatch::openersOf(const fs::path& file) {
    std::error_code ec;
    auto canonical = fs::weakly_canonical(file, ec);
    const std::string target = ec ? file.string() : canonical.string();
    const int self = static_cast<int>(getpid());
    std::vector<StoreOpener> out;
    DIR* proc = opendir("/proc");
    if (!proc) return out;
    while (auto* entry = readdir(proc)) {
        char* end = nullptr;
        long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0') continue;
        std::string base = "/proc/" + std::string(entry->d_name);
        DIR* fds = opendir((base + "/fd").c_str());
        if (!fds) continue;  // another user's process, or gone
        bool opens = false;
        while (auto* fd = readdir(fds)) {
            if (fd->d_name[0] == '.') continue;
            if (readLink(base + "/fd/" + fd->d_name) == target) {
                opens = true;
                break;
            }
        }
        closedir(fds);
        if (opens) out.push_back({static_cast<int>(pid), readLink(base + "/exe"), pid == self});
    }
    closedir(proc);
    return out;
}

std::optional<std::string> StoreWatch::newestBackup(StoreFile file, const fs::path& folder) {
    std::error_code ec;
    std::vector<std::string> names;
    switch (file) {
        case StoreFile::index:
            return std::string("no backup by design — index.sqlite is derived; recover with /index-rebuild");
        case StoreFile::history:
            for (fs::directory_iterator it(folder / "backups", ec), end; !ec && it != end; it.increment(ec)) {
                auto name = it->path().filename().string();
                if (SessionSnapshots::isSnapshotName(name)) names.push_back(name);
            }
            if (ec || names.empty()) return std::nullopt;
            std::sort(names.begin(), names.end(), std::greater<>());
            // The launch snapshot is taken through SQLite's backup, so it holds
            // everything committed at launch, the log's pages included.
            return "backups/" + names.front() + "/history.sqlite";
        case StoreFile::canvases:
            for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
                auto name = it->path().filename().string();
                if (name.rfind("canvases.json.native-backup-", 0) == 0) names.push_back(name);
            }
            if (ec || names.empty()) return std::nullopt;
            std::sort(names.begin(), names.end(), std::greater<>());
            return names.front();
    }
    return std::nullopt;
}

}  // namespace tavik
