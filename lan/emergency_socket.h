// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The datagram socket of the emergency loader, with the state and operations of one
// firmware transfer: the block exchange with its three attempts, the choice and loading
// of the firmware file, and the transfer of the image block by block.
//
// Every message the operations show goes through the messages function given at
// construction (text id, buttons, icon), so that the caller decides how it is shown.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/ui.h"
#include "transport/udp_socket.h"

namespace tavix {

using EmergencyMessages = std::function<void(int textId, MsgButtons buttons, MsgIcon icon)>;

class CEmergencySocket : public CUDPSocket {
 public:
  explicit CEmergencySocket(EmergencyMessages messages);

  // "EgrEt!" + frame as one datagram to 255.255.255.255 and the port. False when the
  // socket is closed, the frame is longer than 256 bytes or not all was sent.
  bool SendPrefixed(std::uint16_t port, const std::uint8_t* frame, std::size_t length);

  // One block exchange with up to three attempts. block holds 128 bytes: the data of
  // the commands that carry some, and what a reading command got back (only from a
  // reply whose sum was right). A block the adapter refused three times is not in its
  // memory: message 129, and the exchange fails.
  bool Exchange(std::uint8_t command, std::uint32_t address, std::uint8_t* block);

  // When no file is chosen yet: the newest file of the pattern (the variant's, or the
  // generic one when the variant-files flag is 0). No file: message 127.
  void SelectFirmware();
  // Reads the chosen file into the image and checks it, its trailer and the boot loader
  // file of the variant, with messages 133, 132 and 130.
  bool LoadImage();
  // Every block of the image but the skipped ones, the block at 0x3FF80 last (also
  // after a failure). The progress bar, if given, shows each offset and steps once.
  bool TransferImage(IProgressDisplay* progress);

  // The folder the files are looked for in, ending in '/'.
  void SetFirmwareDirectory(std::string dir) { firmwareDirectory_ = std::move(dir); }
  const std::string& FirmwareDirectory() const { return firmwareDirectory_; }

  // Transfer state.
  std::string firmwareFile;      // full path of the chosen file; empty until chosen
  std::string firmwareVersion;   // version text of the chosen file (not used by the transfer)
  int hardwareVariant = 0;       // 3 or 4, from the adapter's type code
  std::vector<std::uint8_t> image;
  int variantFiles = 1;          // 1: file names by hardware variant; 0: the generic pattern

  // Blocks the adapter accepted in the last TransferImage.
  int BlocksWritten() const { return blocksWritten_; }
  // Where the last TransferImage stopped; none after a complete transfer.
  std::optional<std::uint32_t> FailedAt() const { return failedAt_; }

  // The waits the protocol prescribes; a test may count them instead.
  void SetPause(std::function<void(int ms)> pause) { pause_ = std::move(pause); }

  // Shows a message of the emergency loader through the messages function.
  void Show(int textId, MsgButtons buttons, MsgIcon icon) const;

 private:
  bool Send(std::uint8_t byte);
  void Drain();

  EmergencyMessages messages_;
  std::function<void(int ms)> pause_;
  std::string firmwareDirectory_;
  int blocksWritten_ = 0;
  std::optional<std::uint32_t> failedAt_;
};

}  // namespace tavix
