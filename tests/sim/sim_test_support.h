// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Frames of the command protocol, written out by hand, and a helper to start cables.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "device_client.h"
#include "sim/sim_cable.h"

namespace tavix::simtest {

// Line bytes of the program's frames, without the block check (Offer appends it).
inline const Bytes kVersionFrame = {0x01, 0x55, 0x56, 0x00, 0x00, 0x00, 0x00, 0x10, 0x03};
inline const Bytes kRestartFrame = {0x01, 0x55, 0x21, 0x00, 0x00, 0x00, 0x00, 0x10, 0x03};
inline const Bytes kFactoryFrame = {0x01, 0x55, 0x45, 0x00, 0x00, 0x00, 0x00, 0x10, 0x03};

// 'R' at a 32-bit address, most significant byte first, a data byte 0x10 doubled.
inline Bytes ReadFrame(std::uint32_t address) {
  Bytes frame = {0x01, 0x55, 0x52};
  for (int shift = 24; shift >= 0; shift -= 8) {
    auto byte = static_cast<std::uint8_t>(address >> shift);
    frame.push_back(byte);
    if (byte == DLE) frame.push_back(DLE);
  }
  frame.push_back(DLE);
  frame.push_back(ETX);
  return frame;
}

// 'M' with a modem text: seven header bytes, the text, a zero byte, DLE ETX.
inline Bytes ModemFrame(const std::string& text) {
  Bytes frame;
  frame.reserve(text.size() + 10);
  const std::uint8_t header[] = {0x01, 0x55, 0x4D, 0x00, 0x00, 0x00, 0x00};
  for (std::uint8_t byte : header) frame.push_back(byte);
  for (char c : text) frame.push_back(static_cast<std::uint8_t>(c));
  frame.push_back(0x00);
  frame.push_back(DLE);
  frame.push_back(ETX);
  return frame;
}

// Offset of the 128 data bytes in an 'R' reply.
inline constexpr std::size_t kReadDataOffset = 7;

inline std::unique_ptr<sim::CSimCable> StartCable(const sim::CableConfig& config) {
  auto cable = std::make_unique<sim::CSimCable>(config);
  std::string error;
  EXPECT_TRUE(cable->Start(&error)) << error;
  return cable;
}

// Counters change on the cable's thread after its last byte went out; waits until
// `check` holds for them (false after a generous limit).
template <typename Check>
bool StatsReach(const sim::CSimCable& cable, Check check) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!check(cable.Stats())) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(milliseconds(5));
  }
  return true;
}

inline sim::CableConfig Cable(int kind, unsigned version = 0x100) {
  sim::CableConfig config;
  config.kind = kind;
  config.version = version;
  return config;
}

}  // namespace tavix::simtest
