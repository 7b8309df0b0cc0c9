// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the cable's loaders answer: one byte for a frame or block (ACK or '!'), a reply
// frame for a read, silence for what they do not play; all with the answer faults.
// Also what the loaders share: the configuration copies and the start of the firmware.
#include <cstdint>
#include <string>

#include "sim/device_core.h"
#include "sim/loader_frame.h"

namespace tavix::sim {

// Sends one answer byte, unless the answer is to be lost (or changed) by a fault.
void AnswerLoader(CDeviceCore& core, std::uint8_t answer);
// ACK, traced.
void Acknowledge(CDeviceCore& core, const std::string& what);
// '!' for a good frame the loader cannot carry out, traced and counted.
void Refuse(CDeviceCore& core, const std::string& why);
// No answer at all, traced and counted.
void LeaveUnanswered(CDeviceCore& core, const std::string& why);

// The reply frame of a read (code '@'), then the program's one-byte verdict on it.
void SendReadReply(CDeviceCore& core, const LoaderFrame& reply);

// Block read (0x40) of the configuration copies at the addresses the loaders serve
// them (0x083000-0x083FFF and 0x087000-0x087FFF; any other read is refused), and block
// write (0x80) of a configuration copy, which arrives scrambled. False when the frame
// is neither.
bool HandleConfigAccess(const LoaderFrame& frame, CDeviceCore& core);

// Loader command 0x04 at address 0: a jump to the reset address. Whole firmware
// starts; firmware a burn left unfinished runs off into the half-written flash and
// answers nothing until the power is cycled.
void StartFirmware(const LoaderFrame& frame, CDeviceCore& core);

// "loader command 0x02 at 010000" for the trace.
std::string Describe(const LoaderFrame& frame);

}  // namespace tavix::sim
