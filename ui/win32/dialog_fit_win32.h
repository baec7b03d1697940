// The main dialog grown for its texts in the dialog's own font: each text measured as the
// control draws it, the layout of template 110 scaled by the shared rule, the dialog centred
// again at its new size.
#pragma once

#include <windows.h>

#include "resources/catalogue.h"

// What a control's frame takes across from the text inside it: a push button's raised edges
// and focus rectangle; a group box's frame line and the gap before and after its caption.
int win32TextInset(HWND control);
// The width DrawText gives the text on one line in the control's font.
int win32TextWidth(HWND control, const char16_t* text);
// The language of the dialog's resources: the one the resource loader chose for this user.
Language win32DialogLanguage();

// Called while the dialog is initialised, before it first shows.
void fitMainDialogToTexts(HWND dialog);
