// .NET headers of Mono's assemblies. No reader on the machine prints the .NET header or the
// metadata root (llvm-readobj and objdump show the data-directory entry only), so the check is what
// the format demands of a real assembly: a header of 72 bytes that points at a root signed BSJB,
// whose five streams lie one after the other from the end of their headers to the end of the
// metadata, as the root of mscorlib.dll reads by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "directories/dotnet/cor20_header.h"
#include "directories/dotnet/metadata_root.h"
#include "image/reader.h"
#include "platform/open_file.h"
#include "real_files/real_files.h"

namespace zentara {
namespace {

using testing::RealFileGroup;

constexpr std::uint32_t kIlOnly = 0x1;

TEST(RealFiles, DotNetHeadersLeadToWholeMetadata) {
  const auto files = testing::RealFiles(RealFileGroup::DotNet);
  if (files.empty()) GTEST_SKIP() << testing::RealFilesMissing(RealFileGroup::DotNet);
  for (const auto& path : files) {
    SCOPED_TRACE(path.string());
    const auto file = OpenFileReadOnly(path);
    ASSERT_TRUE(file);
    const LoadedImage image = ReadImage(*file).Image;
    const std::optional<Cor20Header> header = ReadCor20Header(image, *file);
    ASSERT_TRUE(header);
    EXPECT_FALSE(header->Stopped);
    EXPECT_EQ(header->Cb, kCor20HeaderSize);
    EXPECT_EQ(header->MajorRuntimeVersion, 2u);
    ASSERT_TRUE(header->Flags);
    EXPECT_NE(*header->Flags & kIlOnly, 0u);
    ASSERT_TRUE(header->MetaData);

    const MetadataRoot root = ReadMetadataRoot(image, *file, *header->MetaData);
    EXPECT_FALSE(root.Stopped) << root.Stopped->Reason;
    EXPECT_EQ(root.Signature, kMetadataSignature);
    ASSERT_TRUE(root.Version);
    EXPECT_EQ(root.Version->rfind("v4.0.", 0), 0u) << *root.Version;
    EXPECT_EQ(root.Length % 4, 0u);
    ASSERT_EQ(root.StreamCount, root.Streams.size());
    std::set<std::string> names;
    for (const MetadataStream& stream : root.Streams) names.insert(stream.Name);
    EXPECT_EQ(names, (std::set<std::string>{"#~", "#Strings", "#US", "#GUID", "#Blob"}));
    std::vector<MetadataStream> streams = root.Streams;
    std::sort(streams.begin(), streams.end(),
              [](const MetadataStream& a, const MetadataStream& b) { return a.Offset < b.Offset; });
    // The first stream starts where the last header ends, four-byte aligned.
    const MetadataStream& lastHeader = root.Streams.back();
    const std::uint64_t headersEnd =
        lastHeader.HeaderOffset - *root.FileOffset + 8 + (lastHeader.Name.size() + 4) / 4 * 4;
    EXPECT_EQ(streams.front().Offset, headersEnd);
    for (std::size_t i = 1; i < streams.size(); ++i) {
      EXPECT_EQ(streams[i].Offset, streams[i - 1].Offset + streams[i - 1].Size) << streams[i].Name;
    }
    EXPECT_EQ(streams.back().Offset + streams.back().Size, header->MetaData->Size);
  }
}

}  // namespace
}  // namespace zentara
