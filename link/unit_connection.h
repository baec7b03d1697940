// The one connection record of the open programming unit and its reset.
#pragma once

#include <cstdint>

#include "link/hid_transport.h"

// Signed result of every command, of identifyUnit and of findAndOpenUnit: 0 success,
// negative values below, any other value the unit's own status from an error reply.
using CommandResult = std::int32_t;
constexpr CommandResult resultOk = 0;
constexpr CommandResult resultNoUnit = -1;
constexpr CommandResult resultWriteFailed = -2;
constexpr CommandResult resultReadFailed = -3;
constexpr CommandResult resultUnitNotFound = -4;
constexpr CommandResult resultStateNotConfirmed = 1627;  // 0x65B
// An ESC command's error reply whose status is 0: still a failure, never taken for success.
constexpr CommandResult resultErrorWithoutStatus = -5;

// Requests and replies each travel in a frame of this many bytes, report id included.
constexpr std::uint32_t reportFrameSize = 60;
constexpr std::uint8_t requestReportId = 1;
constexpr std::uint8_t replyReportId = 2;

struct UnitConnection {
    DeviceHandle handle;
    char16_t* devicePath;  // owned, zero-terminated; freed by resetConnection
    std::uint32_t outputReportLength;
    std::uint32_t inputReportLength;
    std::uint8_t unitBootMode;
    std::uint32_t unitFirmwareVersion;
    std::uint32_t unitAuxWord;
    std::uint16_t escLinkState;
    std::uint16_t escLinkDetail;
    std::uint8_t bootInfoA;
    std::uint16_t bootInfoB;
    std::uint32_t bootInfoC;
    std::uint32_t bootInfoD;
    std::uint8_t bootInfoE;
    std::uint8_t escInfoBlock[32];
    std::uint8_t escTypeBlock[40];
    std::uint16_t productId;
};

// The program's one record.
extern UnitConnection unitConnection;

// Values kept inside the two ESC blocks, little-endian.
std::uint16_t escFirmwareVersion(const UnitConnection& connection);
void setEscFirmwareVersion(UnitConnection& connection, std::uint16_t version);
std::uint32_t escTypeCode(const UnitConnection& connection);
std::uint32_t escBootloaderVersion(const UnitConnection& connection);

bool unitIsOpen(const UnitConnection& connection);

// Program start: every field zero, handle invalid; nothing is closed.
void emptyConnection(UnitConnection& connection);
// Closes the handle if valid, frees the path, zeroes everything, invalidates the handle.
void resetConnection(UnitConnection& connection);
