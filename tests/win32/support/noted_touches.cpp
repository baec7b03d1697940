/*
 * Counts one process's lines in the notes file; a missing file yields all zeros.
 */
#include "tests/win32/support/noted_touches.h"

#include <cstdio>
#include <cstring>

NotedTouches touchesBy(const std::wstring& notesFile, DWORD processId) {
    NotedTouches touches;
    FILE* notes = _wfopen(notesFile.c_str(), L"r");
    if (notes == nullptr) return touches;
    unsigned long noter = 0;
    char what[16] = {};
    // "%15s" keeps the word inside what[16]; reading stops at the first malformed entry.
    while (std::fscanf(notes, "%lu %15s", &noter, what) == 2) {
        if (noter != processId) continue;
        if (std::strcmp(what, "list") == 0) ++touches.lists;
        if (std::strcmp(what, "open") == 0) ++touches.opens;
        if (std::strcmp(what, "write") == 0) ++touches.writes;
    }
    std::fclose(notes);
    return touches;
}
