// The folders a run makes in the shared temporary folder, and the removal of those a run
// left behind when it ended without removing them (it crashed or was killed).
#pragma once

#include <string>

// Makes the private folder "<temp><prefix>XXXXXX" (temp ends with a separator) and keeps a
// lock on it while this process runs, and also, when inherited, while the programs it
// starts run: the relaunched copy of the installer that lives in the folder holds it on.
// The folder's path, or empty when it could not be made.
std::string MakeRunFolder(const std::string& temp, const char* prefix, bool inherited);

// Removes each folder of temp that MakeRunFolder made with one of the installer's prefixes
// and whose lock no process holds any more.
void RemoveAbandonedRunFolders(const std::string& temp);

// Whether path is a folder MakeRunFolder made in temp with prefix.
bool IsRunFolder(const std::string& temp, const char* prefix, const std::string& path);
