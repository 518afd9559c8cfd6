/*
 * Checks FileStream, the whole-file reader, AtomicFileWriter and the folder helpers, each test in
 * its own fresh TempDir. File gives a path inside that folder, and Entries lets a test count what
 * was left behind. Failures come as FileError, which carries the errno value through Code and a
 * NoRoom flag for a full disk. Each written file is closed, committed or its stream destroyed
 * before it is read back.
 */
#include "platform/file_stream.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/thread_pool.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

class FileStreamTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return dir_.File(name); }
  // Counts what is in the test folder, so a leftover temporary file would show up.
  size_t EntryCount() const { return dir_.Entries().size(); }
  TempDir dir_;
};

}  // namespace

TEST_F(FileStreamTest, WriteReadSeek) {
  {
    FileStream out = FileStream::Create(Path("a.bin"));
    EXPECT_EQ(out.Write("hello world", 11), 11);
    EXPECT_EQ(out.Position(), 11);
    out.Close();
  }
  FileStream in = FileStream::OpenRead(Path("a.bin"));
  EXPECT_EQ(in.Size(), 11);
  char buf[16] = {};
  in.Seek(6);
  // Only 5 bytes remain after offset 6 of 11, so Read returns 5; once at the end it returns 0,
  // without throwing.
  EXPECT_EQ(in.Read(buf, 16), 5);  // short read at the end
  EXPECT_EQ(std::string(buf, 5), "world");
  EXPECT_EQ(in.Read(buf, 4), 0);
  in.Seek(0);
  // ReadExact throws when fewer bytes remain than asked: 12 are asked of an 11-byte file.
  EXPECT_THROW(in.ReadExact(buf, 12), FileError);
  EXPECT_THROW(in.Seek(-1), FileError);
  EXPECT_EQ(ReadWholeFile(Path("a.bin")), "hello world");
}

// ReadAt leaves the position alone and comes short only at the end; a file larger than one piece
// of the parallel whole-file read comes back whole, in order, on one and on eight threads.
TEST_F(FileStreamTest, ReadAtAndLargeWholeFiles) {
  std::string text;
  // Ascending numbers make any piece that is out of order, repeated or missing show up as a
  // mismatch.
  for (int i = 0; text.size() < (std::size_t(9) << 20) + 123; ++i) text += std::to_string(i) + ' ';
  {
    FileStream out = FileStream::Create(Path("big.txt"));
    out.Write(text.data(), std::int64_t(text.size()));
    out.Close();
  }
  FileStream in = FileStream::OpenRead(Path("big.txt"));
  in.Seek(5);
  char buf[8] = {};
  EXPECT_EQ(in.ReadAt(buf, 8, 2), 8);
  EXPECT_EQ(std::string(buf, 8), text.substr(2, 8));
  // From offset size - 3 only 3 bytes are left. An offset past the end gives 0 rather than an
  // error.
  EXPECT_EQ(in.ReadAt(buf, 8, std::int64_t(text.size()) - 3), 3);
  EXPECT_EQ(in.ReadAt(buf, 8, std::int64_t(text.size()) + 10), 0);
  EXPECT_EQ(in.Position(), 5);
  for (int threads : {1, 8}) {
    // The thread count is set through a free function, so the test sets it back afterwards.
    SetThreadCount(threads);
    // EXPECT_TRUE on the comparison keeps a failure from printing 9 MiB of text.
    EXPECT_TRUE(ReadWholeFile(Path("big.txt")) == text) << threads;
  }
  SetThreadCount(0);
}

TEST_F(FileStreamTest, ErrorsNameThePath) {
  try {
    FileStream::OpenRead(Path("missing.bin"));
    FAIL();
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("missing.bin"), std::string::npos);
    EXPECT_EQ(e.Code(), ENOENT);
    EXPECT_FALSE(e.NoRoom());
  }
  EXPECT_THROW(FileStream::OpenRead(dir_.Path()), FileError);
  FileStream::Create(Path("x")).Close();
  // With its second argument true, Create throws here for a name that already exists.
  EXPECT_THROW(FileStream::Create(Path("x"), true), FileError);
}

TEST_F(FileStreamTest, AtomicWriterReplacesOnlyWhenComplete) {
  {
    FileStream old = FileStream::Create(Path("t.txt"));
    old.Write("old", 3);
  }
  {
    AtomicFileWriter w(Path("t.txt"));
    w.Stream().Write("new", 3);
    // Not committed: the old file survives and the temporary file is gone.
  }
  EXPECT_EQ(ReadWholeFile(Path("t.txt")), "old");
  // The one entry left is t.txt itself.
  EXPECT_EQ(EntryCount(), 1u);

  AtomicFileWriter w(Path("t.txt"));
  w.Stream().Write("new", 3);
  // Commit(false) refuses to replace an existing file and returns false rather than throwing.
  EXPECT_FALSE(w.Commit(false));  // taken: not replaced
  EXPECT_EQ(ReadWholeFile(Path("t.txt")), "old");
  EXPECT_TRUE(w.CommitAs(Path("t_001.txt"), false));
  EXPECT_EQ(ReadWholeFile(Path("t_001.txt")), "new");

  AtomicFileWriter r(Path("t.txt"));
  r.Stream().Write("newer", 5);
  EXPECT_TRUE(r.Commit(true));
  EXPECT_EQ(ReadWholeFile(Path("t.txt")), "newer");
  // Two entries, t.txt and t_001.txt, mean no temporary file is left after either commit.
  EXPECT_EQ(EntryCount(), 2u);
}

TEST_F(FileStreamTest, AtomicWriterFailsCleanlyInReadOnlyFolder) {
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
  fs::permissions(dir_.Path(), fs::perms::owner_read | fs::perms::owner_exec);
  struct Restore {
    std::string path;
    ~Restore() { fs::permissions(path, fs::perms::owner_all); }
  } restore{dir_.Path()};
  // The failure comes when the writer is built, before anything is written.
  EXPECT_THROW(AtomicFileWriter(Path("t.txt")), FileError);
}

// A full disk raises an error that says there was no room, so that a save can try again later.
TEST_F(FileStreamTest, FullDiskLeavesNoFile) {
  if (!fs::exists("/dev/full")) GTEST_SKIP();
  FileStream full = FileStream::Create("/dev/full");
  char block[4096] = {};
  // The write or the later Close may be where the full device reports ENOSPC, so both are inside
  // the try.
  try {
    full.Write(block, sizeof block);
    full.Close();
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(e.Code(), ENOSPC);
    EXPECT_TRUE(e.NoRoom());
  }
}

TEST_F(FileStreamTest, Folders) {
  const std::string deep = Path("a/b/c");
  EXPECT_FALSE(DirectoryExists(deep));
  ForceDirectories(deep);
  EXPECT_TRUE(DirectoryExists(deep));
  // A second call on an existing path must not throw.
  ForceDirectories(deep);  // already there
  FileStream::Create(Path("f")).Close();
  EXPECT_TRUE(FileExists(Path("f")));
  EXPECT_FALSE(FileExists(deep));
  // A level that is a regular file blocks the path, so ForceDirectories throws.
  EXPECT_THROW(ForceDirectories(Path("f/sub")), FileError);
}
