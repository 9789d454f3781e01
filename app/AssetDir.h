#pragma once
// Where the app's generated images and sounds are when neither --assets nor TAVLIO_ASSETS
// names their folder.

#include <string>
#include <vector>

// The folders to try, in order: the installed layout next to the program (exeDir joined with
// fromExe, e.g. ../share/tavlio/assets, so an installed tree works wherever it was unpacked),
// then the build's own folder, then the folder the build would be installed to. An empty exeDir
// (the program's place is unknown) skips the first.
std::vector<std::string> AssetDirCandidates(const std::string& exeDir, const std::string& fromExe,
                                            const std::string& buildDir,
                                            const std::string& installDir);

// The first candidate that holds a complete set of assets (its manifest sprites.txt, which the
// generator writes last), or "" when none does.
std::string FindAssetDir(const std::vector<std::string>& candidates);

// The folder of the running program, or "" when it cannot be told (no /proc).
std::string ExecutableDir();
