/*
 * Times three jobs: parsing settings text in memory, saving and loading the settings file, and
 * saving and loading the tip set. Each benchmark prepares its input before the timed loop. The two
 * that touch the disk take a folder from tempFolder and remove their file and folder after the
 * loop, outside the measured time.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include <unistd.h>

#include "paint/tip_generators.h"
#include "settings/app_settings.h"
#include "settings/brush_files.h"
#include "settings/ini_file.h"

namespace {

std::string tempFolder()
{
    // mkdtemp overwrites the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/linetta-settings-bench-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    return made ? made : "/tmp";
}

// Parsing a full config.ini and reading every setting from it.
void BM_LoadSettingsText(benchmark::State& state)
{
    const std::string text = settingsFileText(AppSettings(), WindowPlacementRecord());
    for (auto _ : state) {
        IniFile ini;
        ini.loadText(text);
        ini.selectSection("Env");
        benchmark::DoNotOptimize(ini.getNumber("UndoCnt", 0));
        ini.selectSection("Key");
        // A fresh table in each pass, so no pass starts from entries that an earlier one loaded.
        KeyTable table;
        loadKeyTable(table, ini);
        benchmark::DoNotOptimize(table.entries[19]);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LoadSettingsText);

// Writing and reading config.ini through the file system.
void BM_SettingsFileRoundTrip(benchmark::State& state)
{
    const std::string folder = tempFolder();
    const std::string path = folder + "/config.ini";
    AppSettings settings;
    WindowPlacementRecord placement;
    for (auto _ : state) {
        saveSettings(path, settings, placement);
        loadSettings(path, settings, placement);
    }
    ::unlink(path.c_str());
    ::rmdir(folder.c_str());
}
BENCHMARK(BM_SettingsFileRoundTrip)->Unit(benchmark::kMicrosecond);

// Deflating and inflating the 16 tips (160 000 texel bytes) through bstyle.dat.
void BM_TipSetRoundTrip(benchmark::State& state)
{
    const std::string folder = tempFolder();
    const std::string path = folder + "/bstyle.dat";
    // Static keeps the 160 000 texel bytes off the stack.
    static TipSet set{};
    installBuiltinTipSet(set);
    for (auto _ : state) {
        // Set in every pass, so that each save starts from a set flagged as changed, whatever the
        // previous save or load left in the flag.
        set.modified = true;
        saveTipSet(path, set);
        loadTipSet(path, set);
    }
    // Counts the texels once per pass, 16 x 10 000 = 160 000 bytes, although each pass both writes
    // and reads them.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kTipCount * kTipTexels);
    ::unlink(path.c_str());
    ::rmdir(folder.c_str());
}
BENCHMARK(BM_TipSetRoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace
