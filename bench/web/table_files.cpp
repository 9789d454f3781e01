// Writes the data folder of a device whose table holds the benchmarks' table of N cards
// (bench/BenchTables: half in decks, half loose around the middle) and whose first-run panels
// were seen: `tavlio_bench_table DIR [N]` leaves Autosave.Tavlio and favicon.ico in DIR, for a
// browser's storage to start from (bench/web-measure).

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include "bench/BenchTables.h"
#include "storage/Autosave.h"
#include "tests/support/TestDevice.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DIR [CARDS]\n", argv[0]);
        return 2;
    }
    namespace fs = std::filesystem;
    try {
        const int cards = argc > 2 ? std::atoi(argv[2]) : 540;
        TestDeviceOptions o;
        o.settings = {{"Tutorial", 4}};
        o.toTable = true;
        TestDevice d(o);
        LayBenchTable(d.G(), cards);
        d.Frames(3);
        ScrSaveTable(d.G());
        d.G().FlushSaves();
        fs::create_directories(argv[1]);
        for (const char* name : {"Autosave.Tavlio", "favicon.ico"})
            fs::copy_file(d.Folder() + "/" + name, fs::path(argv[1]) / name,
                          fs::copy_options::overwrite_existing);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tavlio_bench_table: %s\n", e.what());
        return 1;
    }
    return 0;
}
