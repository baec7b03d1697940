// The dialog templates as data: the one description that the Qt window lays out and the
// Windows resource script is generated from.
#pragma once

#include <cstdint>

struct DialogControlTemplate {
    int id;                 // -1: no id
    const char* className;  // "button", "static", "edit", "msctls_progress32"
    const char16_t* textEnglish;
    const char16_t* textGerman;
    int x;  // dialog units
    int y;
    int width;
    int height;
    std::uint32_t style;  // WS_CHILD | WS_VISIBLE | ... as the Windows template has them
    std::uint32_t extendedStyle;
};

struct DialogTemplate {
    int id;
    bool extended;  // extended template format (DIALOGEX)
    std::uint32_t style;
    std::uint32_t extendedStyle;
    int x;
    int y;
    int width;  // dialog units
    int height;
    const char16_t* captionEnglish;
    const char16_t* captionGerman;
    const char16_t* fontName;
    int fontPointSize;
    int fontWeight;
    bool fontItalic;
    int fontCharset;
    const DialogControlTemplate* controls;  // in tab order
    int controlCount;
};

extern const DialogTemplate mainDialogTemplate;      // dialog 110
extern const DialogTemplate progressDialogTemplate;  // dialog 113, carried but never loaded

// The caption of the template's group box (the main dialog's version group), in English or in
// German; empty when it has none.
const char16_t* groupBoxCaption(const DialogTemplate& dialog, bool german);
