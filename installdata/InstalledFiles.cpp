/*
 * Keeps each recorded path in its own exact-size heap buffer and frees them all in RemoveAll.
 */
#include "InstalledFiles.h"

#include "FixedText.h"

#include <cstring>

void InstalledFiles::Add(const char* utf8Path)
{
    const size_t length = Utf8FitLength(utf8Path, std::strlen(utf8Path), kInstalledPathSize - 1);
    char* buffer = new char[length + 1];
    std::memcpy(buffer, utf8Path, length);
    buffer[length] = 0;
    m_paths.Add(buffer);
}

void InstalledFiles::RemoveAll()
{
    for (char* path : m_paths)
        delete[] path;
    // The list is emptied after the buffers are freed, so it keeps no dangling pointers.
    m_paths.RemoveAll();
}
