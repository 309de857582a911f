// Without a sound server the PulseAudio client library keeps the context of
// its failed connection for the life of the process, and GStreamer's
// pipelines keep buffers in GLib's allocator that are only let go at exit.
// Those are the libraries' own, out of reach of Qt's audio layer and of
// ours. A leak is let pass only when one of these libraries made it.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libpulse.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libgstreamer-1.0.so\n";
}
