// IxoServerAnswers: copying a finished service call's answer into the caller's answer record.
#pragma once

#include "engine/core/GameRecord.h"
#include "engine/core/IxoOSRecords.h"
#include "online/WebServiceStructs.h"

#include <cstddef>
#include <cstdint>

// Texts of the service become 8-bit texts of the game: Latin-1, '?' for every UTF-16 unit
// outside it, up to the first zero unit; a missing text gives an empty one. At most
// capacity - 1 characters are written, always followed by a zero.
void IxoServerText_toLatin1(const SoapText& text, char* out, size_t capacity);
// The low byte of each UTF-16 unit, up to the first zero unit, cut like the above.
void IxoServerText_lowBytes(const SoapText& text, char* out, size_t capacity);

// A dateTime text of the service as a time stamp: exactly 20 characters, the fields read from
// fixed places (year 0-3, month 5-6, day 8-9, hour 11-12, minute 14-15, second 17-18) as local
// time, the calendar deciding daylight saving time. Any other length, or a time the calendar
// cannot make, gives 0.
uint32_t ParseServerDate(const SoapText& text);

// Each fill leaves the record as the caller zeroed it except for what a success copies; a
// failure only sets status 3.
void IxoServerAnswer_fillVersion(bool success, const VersionStruct& answer, IxoOSVersionAnswer& record);
void IxoServerAnswer_fillAuth(bool success, const AuthStruct& answer, IxoOSAuthAnswer& record);
void IxoServerAnswer_fillUpload(bool success, int32_t& status);
void IxoServerAnswer_fillGame(bool success, const GameStruct& answer, IxoOSGameAnswer& record);

// The longest replay text the record keeps, before its terminating zero.
constexpr size_t kIxoServerReplayTextMax = GameRecord::kReplayBytes - 1;
