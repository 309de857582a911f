#pragma once
// Turns the program's own fatal failures into "$exception" reports for
// product telemetry: an uncaught C++ exception (the terminate handler) or a
// fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT).
//
// A dying process can do very little safely, so the handlers only write a
// small pending report file (the failure's kind and raw frame addresses with
// the program's executable mappings) with plain system calls, then restore
// the default handler and let the failure take its course. The kind is a
// signal name or the exception's type name; an exception's message never
// reaches the report. At the next start `sweep` reads the pending reports,
// turns each frame into a module file name and an offset, and hands them to
// telemetry, whose allow-list and scrubber apply as to every event.
#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <optional>

namespace tavik {

class ProductTelemetry;

class ExceptionCapture {
public:
    // Where pending reports wait: <data root>/health/exceptions (0700).
    static std::filesystem::path defaultFolder();

    // Installs the terminate handler and the fatal-signal handlers, writing
    // into `folder`. Once per process: a second call does nothing. False when
    // nothing was installed (already installed, or the folder is unusable).
    static bool install(const std::filesystem::path& folder = defaultFolder());
    static bool installed();

    // Hands every pending report in `folder` to `telemetry` as an "$exception"
    // event and deletes it. Reports are deleted unsent while telemetry is off,
    // and kept for a later sweep while a connection is still being made.
    // Returns how many were handed over. Blocks on file work only.
    static int sweep(ProductTelemetry& telemetry, const std::filesystem::path& folder = defaultFolder());

    // The event properties a report file stands for; nothing for a file that
    // is not a complete report.
    static std::optional<nlohmann::json> readReport(const std::filesystem::path& file);
};

}  // namespace tavik
