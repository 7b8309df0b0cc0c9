// SPDX-License-Identifier: GPL-3.0-or-later
// The cable's reading of command frames, byte by byte.
#include <gtest/gtest.h>

#include "sim/frame_codec.h"
#include "sim/loader_frame.h"

namespace tavix::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Each case feeds its line to a fresh decoder. Only the step returned for the last byte is
// compared, and checkOk counts only when that step is Complete.
struct DecodeCase {
  const char* name;
  // The check is the XOR of every line byte before it, DLE ETX and both halves of a doubled DLE
  // included: 01 ^ 55 ^ 56 ^ 10 ^ 03 gives 0x11.
  Bytes line;  // after STX, block check included
  CFrameDecoder::Step last;
  bool checkOk;
  // For an unfinished line this is the data gathered so far, without the DLE that still waits for
  // its second byte.
  Bytes frame;
};

TEST(SimFrameCodec, DecodesWhatTheProgramSends) {
  const DecodeCase cases[] = {
      {"version command", {0x01, 0x55, 0x56, 0x00, 0x00, 0x00, 0x00, 0x10, 0x03, 0x11},
       CFrameDecoder::Step::Complete, true, {0x01, 0x55, 0x56, 0x00, 0x00, 0x00, 0x00}},
      {"doubled DLE", {0x41, 0x42, 0x10, 0x10, 0x43, 0x10, 0x03, 0x41 ^ 0x42 ^ 0x43 ^ 0x10 ^ 0x03},
       CFrameDecoder::Step::Complete, true, {0x41, 0x42, 0x10, 0x43}},
      // A single 0x10 in the data shortens the frame: the byte after it is dropped.
      {"single DLE", {0x03, 0x05, 0x10, 0x27, 0x10, 0x03, 0x03 ^ 0x05 ^ 0x10 ^ 0x27 ^ 0x10 ^ 0x03},
       CFrameDecoder::Step::Complete, true, {0x03, 0x05, 0x10}},
      {"wrong check", {0x01, 0x55, 0x56, 0x10, 0x03, 0x00}, CFrameDecoder::Step::Complete, false,
       {0x01, 0x55, 0x56}},
      {"unfinished", {0x01, 0x55, 0x10}, CFrameDecoder::Step::NeedMore, false, {0x01, 0x55}},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    CFrameDecoder decoder;
    CFrameDecoder::Step step = CFrameDecoder::Step::NeedMore;
    for (std::uint8_t byte : c.line) step = decoder.Feed(byte);
    EXPECT_EQ(step, c.last);
    EXPECT_EQ(decoder.Frame(), c.frame);
    if (step == CFrameDecoder::Step::Complete) {
      EXPECT_EQ(decoder.BlockCheckMatches(), c.checkOk);
    }
  }
}

TEST(SimFrameCodec, OverlongFrameStopsEarly) {
  CFrameDecoder decoder(16);
  CFrameDecoder::Step step = CFrameDecoder::Step::NeedMore;
  int fed = 0;
  while (step == CFrameDecoder::Step::NeedMore && fed < 1000) {
    step = decoder.Feed(0x41);
    ++fed;
  }
  EXPECT_EQ(step, CFrameDecoder::Step::Overlong);
  // With a limit of 16 the first 16 bytes fit, and byte 17 brings the Overlong step.
  EXPECT_EQ(fed, 17);
}

TEST(SimFrameCodec, LoaderFrames) {
  struct Case {
    Bytes line;
    CLoaderFrameReader::Step last;
    std::uint8_t code;
    std::uint32_t address;
  };
  Bytes withData = {0x01, 0x01, 0x23, 0x45};
  // The data is all zero, so the sum comes from code and address alone: 01 + 01 + 23 + 45 = 0x6A,
  // sent high byte first as 00 6A.
  withData.resize(4 + 128, 0x00);
  withData.push_back(0x00);
  withData.push_back(0x6A);
  const Case cases[] = {
      {{0x04, 0x00, 0x02, 0x00, 0x00, 0x06}, CLoaderFrameReader::Step::Complete, 0x04, 0x000200},
      {{0x04, 0x00, 0x02, 0x00, 0x00, 0x07}, CLoaderFrameReader::Step::BadSum, 0x04, 0x000200},
      {withData, CLoaderFrameReader::Step::Complete, 0x01, 0x012345},
  };
  for (const Case& c : cases) {
    CLoaderFrameReader reader;
    CLoaderFrameReader::Step step = CLoaderFrameReader::Step::NeedMore;
    for (std::uint8_t byte : c.line) step = reader.Feed(byte);
    EXPECT_EQ(step, c.last);
    EXPECT_EQ(reader.Frame().code, c.code);
    EXPECT_EQ(reader.Frame().address, c.address);
    // The reader is empty after a good and a bad sum alike, yet code and address of the last frame
    // can still be read.
    EXPECT_TRUE(reader.Empty());
    if (c.last == CLoaderFrameReader::Step::Complete) {
      // Only good lines are encoded again, as a bad sum cannot be expected back from the encoder.
      EXPECT_EQ(EncodeLoaderFrame(reader.Frame()), c.line);
    }
  }
}

}  // namespace
}  // namespace tavix::sim
