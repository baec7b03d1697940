// Reading what NotedClaimingTransport noted: how often one process listed the interfaces,
// opened one and wrote a report.
#pragma once

// clang-format off
#include <windows.h>
// clang-format on

#include <string>

struct NotedTouches {
    int lists = 0;
    int opens = 0;
    int writes = 0;
};

NotedTouches touchesBy(const std::wstring& notesFile, DWORD processId);
