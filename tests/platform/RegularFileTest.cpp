// The safe opening of files: only a regular file is read, only a regular or new file is
// written, an output that is one of the files read (by another name or a link) is refused, and
// neither a FIFO nor a device is ever waited on or taken, on Windows as elsewhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/RegularFile.h"
#include "tests/support/TempFolder.h"

namespace {

using platform::CheckOutputFile;
using platform::FileCheck;
using platform::FileKind;
using platform::FileText;
using platform::LookAtFile;
using platform::OutputAllowed;
using platform::PendingFile;
using platform::ReadRegularFile;
using platform::RemoveRegularFile;
using platform::SameFile;
using platform::WhyNotRead;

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

// The names in a folder: a temporary file left behind shows here.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool Committed(const fs::path& file, std::string_view text) {
  PendingFile pending(file.string(), text);
  return pending.Commit();
}

TEST(OutputFile, ANameNotThereYetIsTheFileAProgramWillMakeUnderIt) {
  const TempFolder folder("output_new_names");
  const fs::path store = folder.Root() / "results.sqlite";
  Write(store, "store");
  fs::create_directory(folder.Root() / "sub");
  // A journal the store has not made yet, and a second output by another spelling.
  const std::vector<std::string> kept = {store.string(), store.string() + "-wal",
                                         (folder.Root() / "report.html").string()};
  EXPECT_EQ(CheckOutputFile(store.string() + "-wal", kept).sameAsRead, 1u);
  EXPECT_EQ(
      CheckOutputFile((folder.Root() / "sub" / ".." / "report.html").string(), kept).sameAsRead,
      2u);
  EXPECT_FALSE(CheckOutputFile(store.string() + "-shm", kept).sameAsRead);
  EXPECT_TRUE(SameFile((folder.Root() / "." / "a").string(), (folder.Root() / "a").string()));
  EXPECT_FALSE(SameFile(store.string(), store.string() + "-wal"));

  const FileCheck noFolder = CheckOutputFile((folder.Root() / "absent" / "x.xml").string(), {});
  EXPECT_FALSE(OutputAllowed(noFolder));
  EXPECT_NE(noFolder.failure.find("does not exist"), std::string::npos) << noFolder.failure;
#if !defined(_WIN32)
  // A root process may write anywhere, so only others see the refusal.
  if (geteuid() != 0) {
    const fs::path locked = folder.Root() / "locked";
    fs::create_directory(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    const FileCheck readOnly = CheckOutputFile((locked / "x.xml").string(), {});
    fs::permissions(locked, fs::perms::owner_all);
    EXPECT_NE(readOnly.failure.find("cannot be written"), std::string::npos) << readOnly.failure;
  }
#endif
}

TEST(OutputFile, IsWrittenWholeReplacingARegularFileAndNothingElseIsWrittenTo) {
  const TempFolder folder("output_write");
  const fs::path made = folder.Root() / "made.xml";
  EXPECT_TRUE(Committed(made, "<new/>"));
  EXPECT_EQ(Contents(made), "<new/>");
  // A shorter text leaves nothing of the longer one behind.
  EXPECT_TRUE(Committed(made, "<a/>"));
  EXPECT_EQ(Contents(made), "<a/>");

  PendingFile absent((folder.Root() / "absent" / "report.html").string(), "x");
  EXPECT_FALSE(absent.Check().failure.empty());
  EXPECT_FALSE(absent.Commit());
  PendingFile directory(folder.Root().string(), "x");
  EXPECT_FALSE(directory.Commit());
  EXPECT_EQ(directory.Check().kind, FileKind::Folder);
#if !defined(_WIN32)
  // Refused at once: no reader is waited for.
  const fs::path fifo = folder.Root() / "fifo.html";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  PendingFile toFifo(fifo.string(), "x");
  EXPECT_FALSE(toFifo.Commit());
  EXPECT_EQ(toFifo.Check().kind, FileKind::Fifo);
  PendingFile toDevice("/dev/null", "x");
  EXPECT_EQ(toDevice.Check().kind, FileKind::Device);
#endif
  std::vector<std::string> left = Names(folder.Root());
  std::erase(left, "fifo.html");
  EXPECT_EQ(left, std::vector<std::string>{"made.xml"}) << "no temporary file is left";
}

TEST(OutputFile, StaysAsItWasUntilTheWholeTextIsCommitted) {
  const TempFolder folder("output_pending");
  const fs::path report = folder.Root() / "report.html";
  Write(report, "earlier unit");
  {
    PendingFile pending(report.string(), std::string(100000, 'n'));
    EXPECT_TRUE(OutputAllowed(pending.Check()));
    EXPECT_EQ(Contents(report), "earlier unit");
    EXPECT_EQ(Names(folder.Root()).size(), 2u) << "the text is in a temporary file beside it";
  }
  // Not committed: the temporary file is gone with it, the name keeps what it held.
  EXPECT_EQ(Names(folder.Root()), std::vector<std::string>{"report.html"});
  EXPECT_EQ(Contents(report), "earlier unit");
#if !defined(_WIN32)
  // A FIFO put in the file's place between the write and the rename is left as it is.
  PendingFile raced(report.string(), "this unit");
  fs::remove(report);
  ASSERT_EQ(mkfifo(report.c_str(), 0600), 0);
  EXPECT_FALSE(raced.Commit());
  EXPECT_EQ(raced.Check().kind, FileKind::Fifo);
  EXPECT_EQ(LookAtFile(report.string()).kind, FileKind::Fifo);
  fs::remove(report);

  // Through a link the file it names is replaced, and the link stays a link.
  const fs::path target = folder.Root() / "target.xml";
  const fs::path link = folder.Root() / "link.xml";
  Write(target, "old");
  fs::create_symlink(target, link);
  EXPECT_TRUE(Committed(link, "new"));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Contents(target), "new");
#endif
}

TEST(OutputFile, AnEarlierFileIsRemovedAndAnythingElseIsLeft) {
  const TempFolder folder("output_remove");
  const fs::path report = folder.Root() / "report.html";
  Write(report, "earlier unit");
  EXPECT_EQ(RemoveRegularFile(report.string()), "");
  EXPECT_FALSE(fs::exists(report));
  EXPECT_EQ(RemoveRegularFile(report.string()), "") << "nothing there is no failure";
  EXPECT_NE(RemoveRegularFile(folder.Root().string()), "");
  EXPECT_TRUE(fs::is_directory(folder.Root()));
}

}  // namespace
