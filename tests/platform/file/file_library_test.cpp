// The file library: block protocol with busy answers, names confined to their device,
// files, folders, listings, links and error numbers.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include "zr/sim/fault.h"
#include "zr/sim/file.h"
#include "zr/sim/reset.h"

namespace fs = std::filesystem;

namespace {

// Runs the file library's blocks on a temporary host folder whose dev subfolder is registered as
// device DEV; its sibling outside is what no name may reach. Most tests fill a block's structure
// and let call repeat the block until it is no longer busy, then compare the status and look at
// the host's files directly. Idents from create and open calls are needed for reading, writing and
// closing. Strings, buffers and structures are handed to the blocks as UDINT addresses.
UDINT A(const void* p) { return static_cast<UDINT>(reinterpret_cast<uintptr_t>(p)); }

// Repeats the block with the same structure, as a started operation continues only through further
// calls. Outputs such as ident or filelen are left in r for the caller. It returns only when the
// block stops answering FILE_BUSY, and it leaves enable set.
template <class R>
UINT call(void (*fb)(R*), R& r) {
  r.enable = 1;
  do fb(&r);
  while (r.status == FILE_BUSY);
  return r.status;
}

class FileLibrary : public ::testing::Test {
 protected:
  // The reset comes first because it forgets registered devices; DEV would be lost if it were set
  // before. mkdtemp writes the final name into tmpl, so that has to be a writable array and is
  // copied to base_ only afterwards.
  void SetUp() override {
    zr_platform_reset();
    char tmpl[] = "/tmp/zr_filelib_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    base_ = tmpl;
    fs::create_directories(base_ + "/dev");
    fs::create_directories(base_ + "/outside");
    root_ = base_ + "/dev";
    ASSERT_EQ(zr_file_device_set("DEV", root_.c_str()), 0u);
  }
  // Resets before removing the folder, so that files a test left open are closed first.
  void TearDown() override {
    zr_platform_reset();
    fs::remove_all(base_);
  }
  // Writes on the host, past the library; the temporary stream is closed at the end of the
  // statement, so the text is there for the next call.
  void put(const std::string& rel, const std::string& text) { std::ofstream(root_ + "/" + rel) << text; }
  // A successful create leaves the file open, so callers that expect success take the ident and
  // close it. Those that expect a refusal leave ident out.
  UINT create(const char* name, UDINT* ident = nullptr) {
    FileCreate_typ c{};
    c.pDevice = A("DEV");
    c.pFile = A(name);
    UINT e = call(&FileCreate, c);
    if (ident) *ident = c.ident;
    return e;
  }
  UINT closeFile(UDINT ident) {
    FileClose_typ c{};
    c.ident = ident;
    return call(&FileClose, c);
  }
  std::string base_, root_;
};

}  // namespace

TEST_F(FileLibrary, BusyAnswersComeFirstAndTheOperationRunsLast) {
  // With two busy calls set, the first two calls only answer and the third does the work.
  zr_file_set_busy_calls(2);
  FileCreate_typ c{};
  c.enable = 1;
  c.pDevice = A("DEV");
  c.pFile = A("late.txt");
  FileCreate(&c);
  EXPECT_EQ(c.status, FILE_BUSY);
  FileCreate(&c);
  EXPECT_EQ(c.status, FILE_BUSY);
  EXPECT_FALSE(fs::exists(root_ + "/late.txt"));  // nothing happened yet
  FileCreate(&c);
  EXPECT_EQ(c.status, 0u);
  EXPECT_TRUE(fs::exists(root_ + "/late.txt"));
  EXPECT_EQ(zr_file_busy_answers(), 2u);
  EXPECT_EQ(closeFile(c.ident), 0u);  // two more busy answers, then closed
  EXPECT_EQ(zr_file_busy_answers(), 4u);

  // Enable FALSE forgets a started operation; the next start is busy again from the top.
  FileDelete_typ d{};
  d.enable = 1;
  d.pDevice = A("DEV");
  d.pName = A("late.txt");
  FileDelete(&d);
  EXPECT_EQ(d.status, FILE_BUSY);
  d.enable = 0;
  FileDelete(&d);
  EXPECT_EQ(d.status, FILE_DISABLED);
  d.enable = 1;
  // This start and the call after it are both busy again; the busy answer given before the cancel
  // does not count towards the two.
  FileDelete(&d);
  FileDelete(&d);
  EXPECT_EQ(d.status, FILE_BUSY);
  FileDelete(&d);
  EXPECT_EQ(d.status, 0u);
  EXPECT_FALSE(fs::exists(root_ + "/late.txt"));
}

TEST_F(FileLibrary, EveryBlockAnswersBusyTheConfiguredNumberOfTimes) {
  put("f.txt", "hello");
  fs::create_directories(root_ + "/folder");
  zr_file_set_busy_calls(3);
  UDINT before = zr_file_busy_answers();
  // The block has already run to its end when this is entered, as status is evaluated first. The
  // counter's growth since the previous check is therefore that one operation's busy answers, and
  // before moves on for the next.
  auto expectBusy = [&](const char* what, UINT status, UINT expected) {
    EXPECT_EQ(status, expected) << what;
    EXPECT_EQ(zr_file_busy_answers() - before, 3u) << what;
    before = zr_file_busy_answers();
  };
  // Opened for both directions, as the read and the write below share this ident.
  FileOpen_typ o{}; o.pDevice = A("DEV"); o.pFile = A("f.txt"); o.mode = FILE_MODE_READWRITE;
  expectBusy("FileOpen", call(&FileOpen, o), 0);
  char buf[5];
  FileRead_typ r{}; r.ident = o.ident; r.pDest = A(buf); r.len = 5;
  expectBusy("FileRead", call(&FileRead, r), 0);
  // Offset 5 is the end of "hello", so the write extends the file to the 6 bytes FileInfo reports
  // below.
  FileWrite_typ w{}; w.ident = o.ident; w.offset = 5; w.pSrc = A("!"); w.len = 1;
  expectBusy("FileWrite", call(&FileWrite, w), 0);
  FileClose_typ c{}; c.ident = o.ident;
  expectBusy("FileClose", call(&FileClose, c), 0);
  fiFILE_INFO info{};
  FileInfo_typ fi{}; fi.pDevice = A("DEV"); fi.pName = A("f.txt"); fi.pInfo = A(&info);
  expectBusy("FileInfo", call(&FileInfo, fi), 0);
  EXPECT_EQ(info.size, 6u);
  FileRename_typ rn{}; rn.pDevice = A("DEV"); rn.pName = A("f.txt"); rn.pNewName = A("g.txt");
  expectBusy("FileRename", call(&FileRename, rn), 0);
  // Deletes under the new name, so it depends on the rename before it.
  FileDelete_typ fd{}; fd.pDevice = A("DEV"); fd.pName = A("g.txt");
  expectBusy("FileDelete", call(&FileDelete, fd), 0);
  DirInfo_typ di{}; di.pDevice = A("DEV");
  expectBusy("DirInfo", call(&DirInfo, di), 0);
  DirCreate_typ dc{}; dc.pDevice = A("DEV"); dc.pName = A("new");
  expectBusy("DirCreate", call(&DirCreate, dc), 0);
  DirOpen_typ dopen{}; dopen.pDevice = A("DEV");
  expectBusy("DirOpen", call(&DirOpen, dopen), 0);
  fiDIR_READ_EX_DATA entry{};
  DirReadEx_typ dr{}; dr.ident = dopen.ident; dr.pData = A(&entry); dr.data_len = sizeof entry;
  expectBusy("DirReadEx", call(&DirReadEx, dr), 0);
  DirClose_typ dcl{}; dcl.ident = dopen.ident;
  expectBusy("DirClose", call(&DirClose, dcl), 0);
  DirDeleteEx_typ dd{}; dd.pDevice = A("DEV"); dd.pName = A("new");
  expectBusy("DirDeleteEx", call(&DirDeleteEx, dd), 0);
  DevLink_typ dl{}; dl.pDevice = A("SUB"); dl.pParam = A("/DEVICE=DEV/folder");
  expectBusy("DevLink", call(&DevLink, dl), 0);
  DevUnlink_typ du{}; du.handle = dl.handle;
  expectBusy("DevUnlink", call(&DevUnlink, du), 0);
}

TEST_F(FileLibrary, NamesThatLeaveTheDeviceAreRefused) {
  put("inside.txt", "in");
  std::ofstream(base_ + "/outside/secret.txt") << "secret";
  // A real link on the host from inside the device to the folder outside: names that look harmless
  // must be refused too when they lead through it.
  ASSERT_EQ(symlink((base_ + "/outside").c_str(), (root_ + "/link").c_str()), 0);
  // Parent steps with either slash, absolute paths, device prefixes, the link itself and a path
  // through it, and an empty name. "a/.." would only lead back to the device's root and
  // "DEV:inside.txt" names the right device, yet both are refused.
  const char* names[] = {
      "../outside/secret.txt", "a/../../outside/secret.txt", "..", "a/..", "..\\outside\\secret.txt",
      "/etc/passwd", "\\outside", "C:secret.txt", "DEV:inside.txt", "OTHER:/x", "link/secret.txt",
      "link", "", "./../outside/secret.txt",
  };
  for (const char* name : names) {
    FileOpen_typ o{}; o.pDevice = A("DEV"); o.pFile = A(name); o.mode = FILE_MODE_READ;
    EXPECT_EQ(call(&FileOpen, o), FILE_ERR_INVALID_PATH) << "open " << name;
    FileCreate_typ c{}; c.pDevice = A("DEV"); c.pFile = A(name);
    EXPECT_EQ(call(&FileCreate, c), FILE_ERR_INVALID_PATH) << "create " << name;
    FileDelete_typ d{}; d.pDevice = A("DEV"); d.pName = A(name);
    EXPECT_EQ(call(&FileDelete, d), FILE_ERR_INVALID_PATH) << "delete " << name;
    DirCreate_typ dc{}; dc.pDevice = A("DEV"); dc.pName = A(name);
    EXPECT_EQ(call(&DirCreate, dc), FILE_ERR_INVALID_PATH) << "mkdir " << name;
    DirDeleteEx_typ dd{}; dd.pDevice = A("DEV"); dd.pName = A(name);
    EXPECT_EQ(call(&DirDeleteEx, dd), FILE_ERR_INVALID_PATH) << "rmdir " << name;
    // The old name is valid and exists, so the refusal is due to the new one.
    FileRename_typ rn{}; rn.pDevice = A("DEV"); rn.pName = A("inside.txt"); rn.pNewName = A(name);
    EXPECT_EQ(call(&FileRename, rn), FILE_ERR_INVALID_PATH) << "rename to " << name;
    fiFILE_INFO info{};
    FileInfo_typ fi{}; fi.pDevice = A("DEV"); fi.pName = A(name); fi.pInfo = A(&info);
    EXPECT_EQ(call(&FileInfo, fi), FILE_ERR_INVALID_PATH) << "info " << name;
  }
  // An empty name is left out here, as for DirOpen it means the device's own folder.
  const char* dirNames[] = {"..", "../outside", "/tmp", "link", "C:"};
  for (const char* name : dirNames) {
    DirOpen_typ d{}; d.pDevice = A("DEV"); d.pName = A(name);
    EXPECT_EQ(call(&DirOpen, d), FILE_ERR_INVALID_PATH) << "diropen " << name;
    DirInfo_typ di{}; di.pDevice = A("DEV"); di.pPath = A(name);
    EXPECT_EQ(call(&DirInfo, di), FILE_ERR_INVALID_PATH) << "dirinfo " << name;
  }
  const char* linkParams[] = {"/DEVICE=DEV/..", "/DEVICE=DEV/../outside", "/DEVICE=DEV/link",
                              "/DEVICE=/tmp", "/DEVICE=DEV/C:x"};
  for (const char* p : linkParams) {
    DevLink_typ dl{}; dl.pDevice = A("ESC"); dl.pParam = A(p);
    // Accepts any error number, as these parameters fail in different ways; what counts is that no
    // handle is given.
    EXPECT_NE(call(&DevLink, dl), 0u) << p;
    EXPECT_EQ(dl.handle, 0u) << p;
  }
  // Nothing outside was touched; the link itself is still there.
  EXPECT_EQ(fs::directory_iterator(base_ + "/outside") == fs::directory_iterator(), false);
  EXPECT_TRUE(fs::exists(base_ + "/outside/secret.txt"));
  EXPECT_TRUE(fs::is_symlink(root_ + "/link"));
  // Refused opens and creates must not leave a handle behind.
  EXPECT_EQ(zr_file_open_handles(), 0u);
}

TEST_F(FileLibrary, HarmlessNameFormsStayInside) {
  fs::create_directories(root_ + "/sub");
  UDINT id = 0;
  // A backslash separates folders like a slash; a leading "./" and a doubled slash below make no
  // difference.
  ASSERT_EQ(create("sub\\a.txt", &id), 0u);
  EXPECT_EQ(closeFile(id), 0u);
  ASSERT_EQ(create("./sub//b.txt", &id), 0u);
  EXPECT_EQ(closeFile(id), 0u);
  EXPECT_TRUE(fs::exists(root_ + "/sub/a.txt"));
  EXPECT_TRUE(fs::exists(root_ + "/sub/b.txt"));
}

TEST_F(FileLibrary, FilesReadWriteAndErrorNumbers) {
  UDINT id = 0;
  ASSERT_EQ(create("data.bin", &id), 0u);
  // Creating does not replace an existing file.
  EXPECT_EQ(create("data.bin"), FILE_ERR_EXISTS);
  FileWrite_typ w{}; w.ident = id; w.offset = 0; w.pSrc = A("abcdef"); w.len = 6;
  EXPECT_EQ(call(&FileWrite, w), 0u);
  char buf[8] = {};
  // Offset 2 plus 4 bytes ends at the file's 6. buf starts zeroed, so the four characters are
  // terminated.
  FileRead_typ r{}; r.ident = id; r.offset = 2; r.pDest = A(buf); r.len = 4;
  EXPECT_EQ(call(&FileRead, r), 0u);
  EXPECT_STREQ(buf, "cdef");
  // 2 + 5 = 7 is past the end: the read is refused as a whole instead of giving fewer bytes.
  r.len = 5;
  EXPECT_EQ(call(&FileRead, r), FILE_ERR_RANGE);
  r.pDest = 0;
  r.len = 1;
  EXPECT_EQ(call(&FileRead, r), FILE_ERR_NULL_POINTER);
  EXPECT_EQ(closeFile(id), 0u);
  EXPECT_EQ(closeFile(id), FILE_ERR_INVALID_IDENT);

  FileOpen_typ o{}; o.pDevice = A("DEV"); o.pFile = A("data.bin"); o.mode = FILE_MODE_READ;
  ASSERT_EQ(call(&FileOpen, o), 0u);
  EXPECT_EQ(o.filelen, 6u);
  // The same write worked through the ident from create; this ident was opened for reading only.
  w.ident = o.ident;
  EXPECT_EQ(call(&FileWrite, w), FILE_ERR_ACCESS);
  EXPECT_EQ(closeFile(o.ident), 0u);
  o.mode = 3;
  EXPECT_EQ(call(&FileOpen, o), FILE_ERR_INVALID_PARAM);
  o.mode = FILE_MODE_READ;
  o.pFile = A("missing.bin");
  EXPECT_EQ(call(&FileOpen, o), FILE_ERR_FILE_NOT_FOUND);
  // pFile still names the missing file, so the device is looked up before the file.
  o.pDevice = A("NODEV");
  EXPECT_EQ(call(&FileOpen, o), FILE_ERR_DEVICE_NOT_FOUND);
  o.pDevice = 0;
  EXPECT_EQ(call(&FileOpen, o), FILE_ERR_NULL_POINTER);

  FileDelete_typ d{}; d.pDevice = A("DEV"); d.pName = A("missing.bin");
  EXPECT_EQ(call(&FileDelete, d), FILE_ERR_FILE_NOT_FOUND);
  put("other.bin", "x");
  FileRename_typ rn{}; rn.pDevice = A("DEV"); rn.pName = A("data.bin"); rn.pNewName = A("other.bin");
  // A rename does not overwrite a file that already has the new name.
  EXPECT_EQ(call(&FileRename, rn), FILE_ERR_EXISTS);
  EXPECT_EQ(create("nofolder/x.bin"), FILE_ERR_DIR_NOT_FOUND);

  // The request below is valid, so only the armed fault can make it fail, and it must not leave a
  // handle open.
  zr_fault_arm("file.open", 1);
  o.pDevice = A("DEV");
  o.pFile = A("data.bin");
  EXPECT_EQ(call(&FileOpen, o), FILE_ERR_IO);
  EXPECT_EQ(zr_file_open_handles(), 0u);
}

TEST_F(FileLibrary, FoldersListingsAndLinks) {
  // Written in the order b, a, while the listing below must give a first: entries come sorted by
  // name.
  put("b.txt", "bb");
  put("a.txt", "a");
  DirCreate_typ dc{}; dc.pDevice = A("DEV"); dc.pName = A("c");
  EXPECT_EQ(call(&DirCreate, dc), 0u);
  EXPECT_EQ(call(&DirCreate, dc), FILE_ERR_DIR_EXISTS);
  // Only the last folder of a path is created; a missing parent is an error.
  dc.pName = A("x/y");
  EXPECT_EQ(call(&DirCreate, dc), FILE_ERR_DIR_NOT_FOUND);
  put("c/inner.txt", "i");

  DirInfo_typ di{}; di.pDevice = A("DEV");
  // Counts the device's own folder only: c is the one folder, and c/inner.txt is not among the two
  // files.
  ASSERT_EQ(call(&DirInfo, di), 0u);
  EXPECT_EQ(di.dirnum, 1u);
  EXPECT_EQ(di.filenum, 2u);

  DirOpen_typ dopen{}; dopen.pDevice = A("DEV"); dopen.pName = A("");
  ASSERT_EQ(call(&DirOpen, dopen), 0u);
  fiDIR_READ_EX_DATA e{};
  DirReadEx_typ dr{}; dr.ident = dopen.ident; dr.pData = A(&e); dr.data_len = sizeof e;
  const struct { const char* name; USINT mode; UDINT len; } expected[] = {
      {"a.txt", FILE_ENTRY_FILE, 1}, {"b.txt", FILE_ENTRY_FILE, 2}, {"c", FILE_ENTRY_DIR, 0}};
  // Each finished call moves the open listing on by one entry; a folder reports length 0.
  for (const auto& x : expected) {
    ASSERT_EQ(call(&DirReadEx, dr), 0u);
    EXPECT_STREQ(e.Filename, x.name);
    EXPECT_EQ(e.Mode, x.mode);
    EXPECT_EQ(e.Filelength, x.len);
  }
  EXPECT_EQ(call(&DirReadEx, dr), FILE_ERR_NO_MORE_ENTRIES);
  // The listing is at its end already, yet the answer is about the size, so that is checked first.
  dr.data_len = 4;
  EXPECT_EQ(call(&DirReadEx, dr), FILE_ERR_INVALID_PARAM);
  DirClose_typ dcl{}; dcl.ident = dopen.ident;
  EXPECT_EQ(call(&DirClose, dcl), 0u);
  EXPECT_EQ(call(&DirClose, dcl), FILE_ERR_INVALID_IDENT);

  // Links a new device name to a folder of DEV; the further option after the space does not
  // disturb it.
  DevLink_typ dl{}; dl.pDevice = A("CDEV"); dl.pParam = A("/DEVICE=DEV/c /OTHER=1");
  ASSERT_EQ(call(&DevLink, dl), 0u);
  EXPECT_NE(dl.handle, 0u);
  // The refused second link leaves the handle in dl as it was, as the unlink below still uses it.
  EXPECT_EQ(call(&DevLink, dl), FILE_ERR_DEVICE_EXISTS);
  fiFILE_INFO info{};
  FileInfo_typ fi{}; fi.pDevice = A("CDEV"); fi.pName = A("inner.txt"); fi.pInfo = A(&info);
  EXPECT_EQ(call(&FileInfo, fi), 0u);
  DevLink_typ bad{}; bad.pDevice = A("X"); bad.pParam = A("/DEVICE=NODEV");
  EXPECT_EQ(call(&DevLink, bad), FILE_ERR_DEVICE_NOT_FOUND);
  // Without the "/DEVICE=" form the parameter is refused before any device is looked up.
  bad.pParam = A("DEVICE");
  EXPECT_EQ(call(&DevLink, bad), FILE_ERR_INVALID_PARAM);
  DevUnlink_typ du{}; du.handle = dl.handle;
  EXPECT_EQ(call(&DevUnlink, du), 0u);
  // The linked name is gone after the unlink, though the folder behind it is still there.
  EXPECT_EQ(call(&FileInfo, fi), FILE_ERR_DEVICE_NOT_FOUND);
  EXPECT_EQ(call(&DevUnlink, du), FILE_ERR_INVALID_IDENT);

  DirDeleteEx_typ dd{}; dd.pDevice = A("DEV"); dd.pName = A("c");
  // c still holds inner.txt, so the delete takes a folder's contents along.
  EXPECT_EQ(call(&DirDeleteEx, dd), 0u);
  EXPECT_FALSE(fs::exists(root_ + "/c"));
  EXPECT_EQ(call(&DirDeleteEx, dd), FILE_ERR_DIR_NOT_FOUND);
}

TEST_F(FileLibrary, ResetClosesHandlesAndForgetsDevices) {
  UDINT id = 0;
  // Left open on purpose: the reset has to close it.
  ASSERT_EQ(create("open.txt", &id), 0u);
  EXPECT_EQ(zr_file_open_handles(), 1u);
  zr_platform_reset();
  EXPECT_EQ(zr_file_open_handles(), 0u);
  // The device set up by the fixture is forgotten too, so the name DEV is unknown.
  EXPECT_EQ(create("again.txt"), FILE_ERR_DEVICE_NOT_FOUND);
}
