// The workspace database's write paths against the SQLite C API doing the
// same on the same kind of file (WAL, synchronous=NORMAL):
//   - 10,000 one-row local write transactions (`writeLocal`) against the same
//     transactions made directly;
//   - 10,000 change-logged updates of a person (`apply`) against the same
//     update with the same change-log row in one raw transaction each (the
//     floor: one transaction per change-logged write), and against the bare
//     update through `writeLocal`.
// The two sides of each pair run in alternating blocks of 500 writes, so the
// noise of a shared machine (other processes, the disk) falls on both alike.
// Prints the times per write and the ratios. Run by hand:
//   build/bench/bench_store_bench
#include "core/store/tavik_db.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWrites = 10'000;
constexpr int kBlock = 500;

fs::path freshFolder(const std::string& name) {
    auto dir = fs::temp_directory_path() / ("tavik-bench-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// One side of a pair: `write(n)` makes the n-th write.
struct Side {
    std::function<void(int)> write;
    double seconds = 0;
};

// Runs both sides in alternating blocks (which goes first alternates too)
// and returns their seconds per write.
std::pair<double, double> race(Side& a, Side& b) {
    int n = 0;
    for (int block = 0; block < kWrites / kBlock; ++block) {
        Side* order[2] = {&a, &b};
        if (block % 2) std::swap(order[0], order[1]);
        for (Side* side : order) {
            const auto start = Clock::now();
            for (int i = 0; i < kBlock; ++i) side->write(n + i);
            side->seconds += std::chrono::duration<double>(Clock::now() - start).count();
        }
        n += kBlock;
    }
    return {a.seconds / kWrites, b.seconds / kWrites};
}

// A migrated workspace store with the gate open.
std::unique_ptr<tavik::TavikDB> store(const fs::path& dir) {
    auto db = std::make_unique<tavik::TavikDB>(dir);
    db->setWriteEnabled([] { return true; });
    if (!db->open()) {
        std::fprintf(stderr, "the store did not open\n");
        std::exit(1);
    }
    return db;
}

// A raw connection on a copy of the same migrated store, set up as the store
// sets up its own.
sqlite3* rawStore(const fs::path& dir) {
    store(dir);
    sqlite3* h = nullptr;
    sqlite3_open_v2((dir / "tavik.sqlite").c_str(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    sqlite3_busy_timeout(h, 5000);
    sqlite3_exec(h, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON", nullptr, nullptr,
                 nullptr);
    return h;
}

bool insertMeta(sqlite3* h, int n) {
    sqlite3_stmt* st = nullptr;
    tavik::TavikDB::prepare(h, "INSERT INTO meta(key,value) VALUES(?,?)", &st);
    auto key = "bench.k" + std::to_string(n);
    sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, "v", -1, SQLITE_STATIC);
    bool ok = sqlite3_step(st) == SQLITE_DONE;
    sqlite3_finalize(st);
    return ok;
}

bool updatePerson(sqlite3* h, int n) {
    sqlite3_stmt* st = nullptr;
    tavik::TavikDB::prepare(h, "UPDATE people SET display_name=?, updated_at=? WHERE id='p1'", &st);
    auto name = "Ann " + std::to_string(n);
    sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 2, n);
    bool ok = sqlite3_step(st) == SQLITE_DONE;
    sqlite3_finalize(st);
    return ok;
}

void addPerson(sqlite3* h) {
    sqlite3_exec(h, "INSERT INTO people(id, display_name, updated_at) VALUES('p1','Ann',1)", nullptr, nullptr, nullptr);
}

}  // namespace

int main() {
    const auto root = freshFolder("store");

    // writeLocal against the same transaction made directly.
    {
        auto db = store(root / "local");
        sqlite3* raw = rawStore(root / "local-raw");
        Side ours{[&](int n) { db->writeLocal([n](sqlite3* h) { return insertMeta(h, n); }); }};
        Side direct{[&](int n) {
            sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            insertMeta(raw, n);
            sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        }};
        auto [a, b] = race(ours, direct);
        std::printf("writeLocal %.1f us, raw transaction %.1f us\n", a * 1e6, b * 1e6);
        std::printf("writeLocal / direct sqlite3 = %.2f (aim: at most 1.3)\n", a / b);
        sqlite3_close_v2(raw);
    }

    // apply against its floor and against the bare update.
    {
        auto logged = store(root / "apply");
        logged->writeLocal([](sqlite3* h) { return addPerson(h), true; });
        auto bare = store(root / "bare");
        bare->writeLocal([](sqlite3* h) { return addPerson(h), true; });
        sqlite3* raw = rawStore(root / "apply-raw");
        addPerson(raw);
        sqlite3_stmt* log = nullptr;
        sqlite3_prepare_v2(raw, "INSERT INTO changes(tbl,key,op,actor,at,fields) VALUES(?,?,?,?,?,?)", -1, &log,
                           nullptr);

        Side apply{[&](int n) {
            logged->apply("people", "person/p1", "update", "native", [n](sqlite3* h) { return updatePerson(h, n); });
        }};
        Side floor{[&](int n) {
            sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            updatePerson(raw, n);
            sqlite3_bind_text(log, 1, "people", -1, SQLITE_STATIC);
            sqlite3_bind_text(log, 2, "person/p1", -1, SQLITE_STATIC);
            sqlite3_bind_text(log, 3, "update", -1, SQLITE_STATIC);
            sqlite3_bind_text(log, 4, "native", -1, SQLITE_STATIC);
            sqlite3_bind_double(log, 5, 1.0 * n);
            sqlite3_bind_text(log, 6, "[\"display_name\",\"updated_at\"]", -1, SQLITE_STATIC);
            sqlite3_step(log);
            sqlite3_reset(log);
            sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        }};
        auto [a, b] = race(apply, floor);
        std::printf("apply %.1f us, raw update with its change row %.1f us\n", a * 1e6, b * 1e6);
        std::printf("apply / raw update with its change row = %.2f (aim: at most 1.3)\n", a / b);

        Side apply2{[&](int n) {
            logged->apply("people", "person/p1", "update", "native",
                          [n](sqlite3* h) { return updatePerson(h, kWrites + n); });
        }};
        Side plain{[&](int n) { bare->writeLocal([n](sqlite3* h) { return updatePerson(h, n); }); }};
        auto [c, d] = race(apply2, plain);
        std::printf("apply %.1f us, bare update %.1f us\n", c * 1e6, d * 1e6);
        std::printf("apply / bare update = %.2f\n", c / d);
        if (logged->count("changes") != 2 * kWrites) std::printf("unexpected change-log rows\n");
        sqlite3_finalize(log);
        sqlite3_close_v2(raw);
    }
    fs::remove_all(root);
    return 0;
}
