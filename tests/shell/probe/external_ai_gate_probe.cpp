// Runs the external AI gate before anything else, then, on a normal start,
// leaves a file in TAVIK_HOME so the test can tell the two apart.
#include "core/shell/external_ai_gate.h"

#include <cstdio>
#include <cstdlib>
#include <string>

extern char** environ;

int main(int argc, char** argv) {
    if (auto refusal = tavik::ExternalAIGate::check(argc, argv, environ)) {
        tavik::MCPStdio::log(refusal->message);
        return refusal->exitStatus;
    }
    if (const char* home = std::getenv("TAVIK_HOME")) {
        std::string path = std::string(home) + "/started";
        if (FILE* f = std::fopen(path.c_str(), "w")) std::fclose(f);
    }
    return 0;
}
