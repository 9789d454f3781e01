/*
 * Strips trailing slashes from the folder's name, empties the folder through the file store and
 * reports a failure.
 */
#include "storage/Files.h"

void ScrDeleteAllFiles(Game& g, const std::string& Folder) {
    std::string folder = Folder;
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    std::string why;
    if (!g.Files.DeleteAll(folder, &why))
        g.Report("Could not empty the folder " + Folder + ": " + why);
}
