// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "transport/channel.h"

namespace tavix {
namespace {

// A channel that keeps what is written, to see what the base class hands down.
class RecordingChannel : public CChannel {
 public:
  // The kind is left unknown here, so when the factory test later reads kind 77 from such a
  // channel, it can only have come from the descriptor.
  RecordingChannel() : CChannel(kPortUnknown) {}
  bool Write(const std::uint8_t* buffer, std::size_t length) override {
    written.insert(written.end(), buffer, buffer + length);
    return true;
  }
  std::vector<std::uint8_t> written;
};

TEST(Channel, BaseClassBehaviour) {
  CChannel channel;
  std::uint8_t byte = 0;
  EXPECT_EQ(channel.SetTimeouts(100), 0);
  EXPECT_FALSE(channel.IsOpen());
  EXPECT_EQ(channel.Purge(), 0);
  EXPECT_EQ(channel.ReadByte(&byte), 0);
  EXPECT_FALSE(channel.WriteByte(1));
  EXPECT_EQ(channel.Close(), 0);
  EXPECT_FALSE(channel.Open());
  std::array<std::uint8_t, kLoaderParamsSize> block;
  // Filled with a value other than zero first, so the zeros checked below must have been written
  // by FillLoaderParams.
  block.fill(0xEE);
  EXPECT_EQ(channel.FillLoaderParams(block), 0);
  for (std::uint8_t b : block) EXPECT_EQ(b, 0);

  CChannelList list;
  // The list starts with one entry, so finding it empty afterwards shows that the base class's
  // Enumerate clears it, besides returning 1.
  list.Add(std::make_shared<CChannel>());
  EXPECT_EQ(channel.Enumerate(list), 1);
  EXPECT_TRUE(list.IsEmpty());
}

// Goes through the overridden Write, so it shows what WriteByte passes on: 0x1234 is cut to 0x34,
// and -1, with all bits set, becomes 0xFF.
TEST(Channel, WriteByteSendsTheLowByte) {
  RecordingChannel channel;
  EXPECT_TRUE(channel.WriteByte(0x1234));
  EXPECT_TRUE(channel.WriteByte(-1));
  EXPECT_EQ(channel.written, (std::vector<std::uint8_t>{0x34, 0xFF}));
}

TEST(Channel, DescriptorAndLoaderMode) {
  CChannel channel(kPortCom);
  EXPECT_EQ(channel.GetPortKind(), kPortCom);
  CPortInfo info;
  info.portKind = kPortCom;
  info.comIndex = 4;
  info.ifIndex = 9;
  EXPECT_EQ(channel.SetPortInfo(info), 1);
  CPortInfo back = channel.GetPortInfo();
  EXPECT_EQ(back.comIndex, 4);
  EXPECT_EQ(back.ifIndex, 9);
  // The loader mode is 0 until set, and SetLoaderMode returns 1 here.
  EXPECT_EQ(channel.GetLoaderMode(), 0);
  EXPECT_EQ(channel.SetLoaderMode(1), 1);
  EXPECT_EQ(channel.GetLoaderMode(), 1);
}

TEST(ChannelFactory, UnknownKindsGiveNoChannel) {
  // Kinds on both sides of zero are tried; the kind is streamed into the message so that a failure
  // names the one that got a channel.
  for (int kind : {0, 4, -1, 99}) {
    CPortInfo info;
    info.portKind = kind;
    EXPECT_EQ(CreateChannel(info), nullptr) << kind;
  }
}

TEST(ChannelFactory, RegisteredClassGetsACopyOfTheDescriptor) {
  constexpr std::int32_t kTestKind = 77;
  RegisterChannelClass(kTestKind, [](const PortEnvironment&) { return std::unique_ptr<CChannel>(new RecordingChannel); });
  CPortInfo info;
  info.portKind = kTestKind;
  info.baudRate = 38400;
  info.noBind = 1;
  std::unique_ptr<CChannel> channel = CreateChannel(info);
  ASSERT_NE(channel, nullptr);
  // The cast succeeds only for an object the registered function made, not for a plain CChannel.
  EXPECT_NE(dynamic_cast<RecordingChannel*>(channel.get()), nullptr);
  EXPECT_EQ(channel->GetPortKind(), kTestKind);
  EXPECT_EQ(channel->GetPortInfo().baudRate, 38400);
  EXPECT_EQ(channel->GetPortInfo().noBind, 1);
  EXPECT_FALSE(channel->IsOpen());
}

// The list shares ownership of its channels. The weak pointer watches one without keeping it
// alive, so it tells whether the channel outlived the list.
TEST(ChannelList, EmptyingOrDestroyingLeavesTakenChannelsAlive) {
  std::weak_ptr<CChannel> watched;
  std::shared_ptr<CChannel> taken;
  {
    CChannelList list;
    auto a = std::make_shared<CChannel>(kPortCom);
    auto b = std::make_shared<CChannel>(kPortUsb);
    watched = b;
    list.Add(a);
    list.Add(b);
    EXPECT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.GetAt(1)->GetPortKind(), kPortUsb);
    taken = list.GetAt(1);
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    // Put back so that the list's destructor, not just RemoveAll, runs while holding the channel.
    // After the block the local pointers are gone too, and only taken still owns it.
    list.Add(taken);
  }
  ASSERT_FALSE(watched.expired());
  EXPECT_EQ(taken->GetPortKind(), kPortUsb);
}

}  // namespace
}  // namespace tavix
