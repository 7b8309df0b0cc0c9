// The update of kind 1: its loader takes the whole 128 KiB image in 128-byte blocks,
// each with its address and a 16-bit sum, and answers every block with one byte.
#include <algorithm>
#include <numeric>

#include "cable/cable_link.h"
#include "core/tavix_app.h"
#include "firmware/burn_layout.h"
#include "firmware/burn_progress.h"
#include "firmware/firmware_image.h"
#include "firmware/firmware_text_ids.h"

namespace tavix {
namespace {

using namespace burn;
using namespace link;

bool Skipped(std::uint32_t a) {
  return std::any_of(kKind1Skipped.begin(), kKind1Skipped.end(),
                     [a](const SSkippedRange& r) { return a >= r.first && a < r.end; });
}

std::uint16_t BlockSum(const std::uint8_t* block) {
  return static_cast<std::uint16_t>(std::accumulate(block, block + kBlockSize, 0u));
}

}  // namespace

int CCableLink::BurnKind1Firmware(const CFirmwareImage& image) {
  if (!channel_) return 0;
  if (!image.HasMainImage() || image.MainImage().size() < kKind1FlashSize) return 0;
  const std::uint8_t* main = image.MainImage().data();
  SetTimeouts(kKind1ReplyMs);

  CBurnProgress progress(progress_);
  progress.Start(kKind1FlashSize, text_ids::kBurnUpdate);

  auto announceTransfer = [this] {
    channel_->WriteByte(kKind1LastBlockHigh);
    channel_->WriteByte(kKind1LastBlockLow);
  };
  channel_->Purge();
  announceTransfer();

  for (std::uint32_t a = 0; a <= kKind1LastBlock; a += kBlockSize) {
    TheApp().PumpMessages();
    progress.SetBlock(a, a);
    if (Skipped(a)) continue;
    const bool last = a == kKind1LastBlock;
    const std::uint8_t* block = main + a;
    int failures = 0;
    int restarts = 0;
    for (;;) {
      channel_->WriteByte(static_cast<int>(a >> 16));
      channel_->WriteByte(static_cast<int>(a >> 8));
      channel_->WriteByte(static_cast<int>(a));
      if (channel_->Write(block, kBlockSize)) {
        const std::uint16_t sum = BlockSum(block);
        channel_->WriteByte(sum >> 8);
        channel_->WriteByte(sum);
      }
      std::uint8_t answer = 0;
      const bool answered = ReadOne(&answer);
      if (answered && (answer == kKind1Ack || last)) break;
      if (answered && answer == kKind1Restarted && ++restarts <= kKind1MaxRestartsPerBlock) {
        // The cable restarted and greets: keep it in its loader, announce the transfer
        // again and repeat the block.
        Pause(kKind1RestartPauseMs);
        channel_->Purge();
        channel_->WriteByte(kBootRequest);
        announceTransfer();
        continue;
      }
      if (failures >= kKind1Retries) {
        progress.Hide();
        return 0;
      }
      ++failures;
    }
  }
  progress.Hide();
  return 1;
}

}  // namespace tavix
