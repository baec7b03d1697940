// Control ids of the main dialog.
#pragma once

namespace control {
// The Close button's id; reject() and the window's close command both send this id to
// handleDialogCommand.
constexpr int closeButton = 2;
constexpr int updateButton = 1002;
constexpr int hintBox = 40004;
constexpr int versionGroupBox = 40007;
constexpr int unitLabel = 40010;
constexpr int bootloaderLabel = 1005;
constexpr int escLabel = 40011;
constexpr int unitVersionField = 40013;
constexpr int bootloaderVersionField = 40014;
constexpr int escVersionField = 40015;
// The hint caption's id; templateControl returns the first template control that carries it.
constexpr int hintCaption = -1;
}  // namespace control
