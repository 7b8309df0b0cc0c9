// SPDX-License-Identifier: GPL-3.0-or-later
// The update of kind 1: its loader takes the whole 128 KiB image in 128-byte blocks,
// each with its address and a 16-bit sum, and answers every block with one byte.
#include <algorithm>
#include <numeric>

#include "firmware/burn.h"

#include "cable/cable_link.h"
#include "core/progress_steps.h"
#include "firmware/burn_layout.h"
#include "firmware/firmware_image.h"
#include "generated/text_ids.h"

namespace tavix {
namespace {

using namespace burn;
using namespace link;

// Both ends of a range are block-aligned, so testing the first byte settles the whole block:
// 0x0F80 is sent, 0x1000 to 0x1F80 are skipped, 0x2000 is sent again.
bool Skipped(std::uint32_t a) {
  return std::any_of(kKind1Skipped.begin(), kKind1Skipped.end(),
                     [a](const SSkippedRange& r) { return a >= r.first && a < r.end; });
}

// 128 bytes of 0xFF add up to 0x7F80, so the cast loses nothing. The address bytes are not part of
// the sum.
std::uint16_t BlockSum(const std::uint8_t* block) {
  return static_cast<std::uint16_t>(std::accumulate(block, block + kBlockSize, 0u));
}

}  // namespace

bool Kind1ImageFitsBurn(const CFirmwareImage& image) {
  return image.HasMainImage() && image.MainImage().size() >= kKind1FlashSize;
}

UpdateOutcome BurnKind1Firmware(CCableLink& link, const CFirmwareImage& image, Kind1Transfer transfer,
                                IUpdatePhases* phases) {
  CChannel* channel = link.Channel();
  if (!channel) return UpdateOutcome::Failed(UpdateStep::kNoChannel);
  if (!Kind1ImageFitsBurn(image)) return UpdateOutcome::Failed(UpdateStep::kBlock, UpdateCause::kImageUnusable);
  const std::uint8_t* main = image.MainImage().data();
  link.SetTimeouts(kKind1ReplyMs);

  CProgressSteps progress(link.Progress(), static_cast<std::int32_t>(kKind1FlashSize), text_ids::kUpdate);

  auto announceTransfer = [channel] {
    channel->WriteByte(kKind1LastBlockHigh);
    channel->WriteByte(kKind1LastBlockLow);
  };
  channel->Purge();
  if (transfer == Kind1Transfer::kOpen) announceTransfer();
  if (phases) phases->Reached(UpdatePhase::kBurning, -1);

  for (std::uint32_t a = 0; a <= kKind1LastBlock; a += kBlockSize) {
    progress.SetPosition(static_cast<std::int32_t>(a), a);
    if (Skipped(a)) continue;
    const bool last = a == kKind1LastBlock;
    const std::uint8_t* block = main + a;
    int failures = 0;
    int restarts = 0;
    for (;;) {
      channel->WriteByte(static_cast<int>(a >> 16));
      channel->WriteByte(static_cast<int>(a >> 8));
      channel->WriteByte(static_cast<int>(a));
      if (channel->Write(block, kBlockSize)) {
        const std::uint16_t sum = BlockSum(block);
        channel->WriteByte(sum >> 8);
        channel->WriteByte(sum);
      }
      std::uint8_t answer = 0;
      const bool answered = link.ReadOne(&answer);
      // The cable starts by itself after the last block and may greet instead of
      // acknowledging it; a refusal of it is a refusal all the same: the cable still
      // waits for that block.
      if (answered && (answer == kKind1Ack || (last && answer == kKind1Restarted))) break;
      if (!last && answered && answer == kKind1Restarted && ++restarts <= kKind1MaxRestartsPerBlock) {
        // The cable restarted and greets: keep it in its loader, announce the transfer
        // again and repeat the block.
        link.Pause(kKind1RestartPauseMs);
        channel->Purge();
        channel->WriteByte(kBootRequest);
        announceTransfer();
        continue;
      }
      if (failures >= kKind1Retries) {
        const bool refused = answered && answer == kLoaderNak;
        return UpdateOutcome::Failed(UpdateStep::kBlock, refused ? UpdateCause::kRefused : UpdateCause::kNoAnswer, a);
      }
      ++failures;
    }
  }
  return UpdateOutcome{};
}

}  // namespace tavix
