// On Windows the texts and the firmware image come from the program's own resources, chosen
// by the platform's resource loader for the user's interface language.
#include <windows.h>

#include "resources/catalogue.h"
#include "resources/resource_data.h"
#include "ui/win32/win32_window.h"

namespace {
constexpr int firmwareImageId = 128;
}

int loadMessage(MessageId id, char16_t* buffer, int capacity) {
    if (buffer == nullptr || capacity <= 0) return 0;
    buffer[0] = u'\0';
    const int copied = LoadStringW(programInstance, id, reinterpret_cast<wchar_t*>(buffer), capacity);
    if (copied <= 0) buffer[0] = u'\0';
    return copied > 0 ? copied : 0;
}

ResourceBytes firmwareImageResource() {
    // A missing resource gives a size of 0, which the update refuses as an unusable image.
    HRSRC found = FindResourceW(programInstance, MAKEINTRESOURCEW(firmwareImageId), MAKEINTRESOURCEW(10));
    HGLOBAL loaded = found != nullptr ? LoadResource(programInstance, found) : nullptr;
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    const DWORD size = (found != nullptr && data != nullptr) ? SizeofResource(programInstance, found) : 0;
    return ResourceBytes{static_cast<const std::uint8_t*>(data), static_cast<std::uint32_t>(size)};
}
