// The safe opening of files: only a regular file is read, only a regular or new file is
// written, an output that is one of the files read (by another name or a link) is refused, and
// neither a FIFO nor a device is ever waited on or taken, on Windows as elsewhere.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "platform/RegularFile.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

TEST(RegularFile, IsReadWholeAndAnythingElseIsRefusedWithWhatItIs) {
  const TempFolder folder("regular_file");
  const fs::path file = folder.Root() / "plan.json";
  // Bytes past one read's buffer, a zero byte among them.
  const std::string text = std::string(70000, 'x') + '\0' + "end";
  Write(file, text);
  const FileText read = ReadRegularFile(file.string());
  ASSERT_TRUE(read.text);
  EXPECT_EQ(*read.text, text);

  const FileText missing = ReadRegularFile((folder.Root() / "none.json").string());
  EXPECT_FALSE(missing.text);
  EXPECT_EQ(missing.check.kind, FileKind::Missing);
  EXPECT_FALSE(WhyNotRead(missing.check).empty());

  const FileText directory = ReadRegularFile(folder.Root().string());
  EXPECT_FALSE(directory.text);
  EXPECT_EQ(directory.check.kind, FileKind::Folder);
  EXPECT_EQ(WhyNotRead(directory.check), "not a regular file");
#if !defined(_WIN32)
  // With no writer, an ordinary open would wait for one for ever.
  const fs::path fifo = folder.Root() / "fifo.json";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(ReadRegularFile(fifo.string()).check.kind, FileKind::Fifo);
  const FileText device = ReadRegularFile("/dev/zero");
  EXPECT_FALSE(device.text);
  EXPECT_EQ(device.check.kind, FileKind::Device);
#endif
}

TEST(OutputFile, IsARegularOrNewFileAndNoneOfTheFilesRead) {
  const TempFolder folder("output_file");
  const fs::path plan = folder.Root() / "plan.json";
  const fs::path curve = folder.Root() / "curve.json";
  Write(plan, "plan");
  Write(curve, "curve");
  fs::create_directory(folder.Root() / "sub");
  const std::vector<std::string> reads = {plan.string(), curve.string()};

  EXPECT_TRUE(OutputAllowed(CheckOutputFile((folder.Root() / "new.html").string(), reads)));
  const fs::path old = folder.Root() / "old.html";
  Write(old, "old");
  EXPECT_TRUE(OutputAllowed(CheckOutputFile(old.string(), reads)));

  const FileCheck same = CheckOutputFile(curve.string(), reads);
  EXPECT_FALSE(OutputAllowed(same));
  EXPECT_EQ(same.sameAsRead, 1u);
  const FileCheck byAnotherName =
      CheckOutputFile((folder.Root() / "sub" / ".." / "plan.json").string(), reads);
  EXPECT_EQ(byAnotherName.sameAsRead, 0u);
  const fs::path hardLink = folder.Root() / "link.json";
  fs::create_hard_link(curve, hardLink);
  EXPECT_EQ(CheckOutputFile(hardLink.string(), reads).sameAsRead, 1u);

  const FileCheck directory = CheckOutputFile((folder.Root() / "sub").string(), reads);
  EXPECT_FALSE(OutputAllowed(directory));
  EXPECT_EQ(directory.kind, FileKind::Folder);
#if !defined(_WIN32)
  const fs::path symbolicLink = folder.Root() / "symlink.json";
  fs::create_symlink(plan, symbolicLink);
  EXPECT_EQ(CheckOutputFile(symbolicLink.string(), reads).sameAsRead, 0u);
  EXPECT_EQ(CheckOutputFile("/dev/null", reads).kind, FileKind::Device);
#endif
  EXPECT_EQ(Contents(plan), "plan");
  EXPECT_EQ(Contents(curve), "curve");
}

TEST(OutputFile, IsWrittenWholeReplacingARegularFileAndNothingElseIsWrittenTo) {
  const TempFolder folder("output_write");
  const fs::path made = folder.Root() / "made.xml";
  EXPECT_TRUE(OutputAllowed(WriteRegularOrNewFile(made.string(), "<new/>")));
  EXPECT_EQ(Contents(made), "<new/>");
  // A shorter text leaves nothing of the longer one behind.
  EXPECT_TRUE(OutputAllowed(WriteRegularOrNewFile(made.string(), "<a/>")));
  EXPECT_EQ(Contents(made), "<a/>");

  const FileCheck absent =
      WriteRegularOrNewFile((folder.Root() / "absent" / "report.html").string(), "x");
  EXPECT_FALSE(OutputAllowed(absent));
  EXPECT_FALSE(absent.failure.empty());
  const FileCheck directory = WriteRegularOrNewFile(folder.Root().string(), "x");
  EXPECT_FALSE(OutputAllowed(directory));
  EXPECT_EQ(directory.kind, FileKind::Folder);
#if !defined(_WIN32)
  // Refused at once: no reader is waited for.
  const fs::path fifo = folder.Root() / "fifo.html";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const FileCheck toFifo = WriteRegularOrNewFile(fifo.string(), "x");
  EXPECT_FALSE(OutputAllowed(toFifo));
  EXPECT_EQ(toFifo.kind, FileKind::Fifo);
  EXPECT_EQ(WriteRegularOrNewFile("/dev/null", "x").kind, FileKind::Device);
#endif
}

}  // namespace
