// wb_lock_probe: a second program on a program folder, for the writer lock's tests
// (tests/core/storage/lock_probe.h). It takes the folder's writer lock as the program does at
// start and says on its output what it got:
//   "held" — then each line of its input is a save: its first letter X appends the record
//            "XXXX" to sys/A.dat through a save set, answered "saved" or "refused <cause>";
//            a line "p" and a letter makes the same save but stops it at its moment: once its
//            journal is on the disk it says "journaled" and waits for the next line before it
//            writes the library; a line "-N FILE LENGTH" deletes record N of sys/FILE (records
//            of LENGTH bytes) through its set, answered "deleted" or "refused <cause>", and
//            "p-N FILE LENGTH" stops that deletion at its moment as above; a line "+FILE SOURCE"
//            appends the bytes of the file SOURCE (one record) to sys/FILE, counted inside its
//            set, answered "appended" or "refused <cause>", and "p+FILE SOURCE" stops that save at
//            its moment; the end of its input ends it;
//   "busy <cause>" or "failed <cause>" — then it tries one save all the same (record "ZZZZ"),
//            says "saved" or "refused <cause>", and ends.
//   wb_lock_probe PROGRAM_FOLDER [UID]
// With UID it first becomes that user (group too); "nouid" and exit 3 when it cannot. A start
// that has to wait for another program's save in the folder says "waiting" first.
//   wb_lock_probe land LIBRARY
// lists the library LIBRARY (a path) as a window does, taking no lock of its own: a save left
// unfinished in its program folder lands first. It stops once the landing writes the library
// (says "landing" and waits for a line), then says "landed" or "not landed <cause>" and ends.
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/storage/pending_landing.h"
#include "core/storage/durable_file.h"
#include "core/storage/record_store.h"
#include "core/storage/save_journal.h"
#include "core/storage/save_recovery.h"
#include "core/storage/save_set.h"
#include "core/storage/writer_lock.h"

namespace {

namespace fs = std::filesystem;

// The file whose first sync pauses the probe (the journal: once it holds a save); none when empty.
std::string g_pause_at;

void say(const std::string& line);

}  // namespace

// Every fdatasync of the probe passes through here (the core is linked in statically): the sync
// that puts a save's journal on the disk pauses the probe when asked.
extern "C" int fdatasync(int fd) {
  const int rc = static_cast<int>(::syscall(SYS_fdatasync, fd));
  char link[64], path[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = ::readlink(link, path, sizeof path - 1);
  struct stat st {};
  const bool journal = g_pause_at == wb::kSaveJournalName;
  if (rc == 0 && !g_pause_at.empty() && n > 0 && ::fstat(fd, &st) == 0 && (st.st_size > 0 || !journal) &&
      fs::path(std::string(path, static_cast<std::size_t>(n))).filename() == g_pause_at) {
    g_pause_at.clear();
    say(journal ? "journaled" : "landing");
    std::string go;
    std::getline(std::cin, go);
  }
  return rc;
}

namespace {

std::string save(const fs::path& root, char letter) {
  wb::SaveSet set(root / "sys" / wb::kSaveJournalName, "probe");
  if (set.opened() != wb::StoreStatus::Ok) return "refused " + set.cause();
  wb::RecordStore lib(root / "sys" / "A.dat", 4);
  std::size_t n = 0;
  if (lib.count(n) != wb::StoreStatus::Ok) return "refused count";
  if (lib.write(n + 1, wb::Bytes(4, static_cast<std::uint8_t>(letter))) != wb::StoreStatus::Ok) return "refused write";
  if (set.commit() != wb::StoreStatus::Ok) return "refused " + set.cause();
  return "saved";
}

// "N FILE LENGTH": record N of sys/FILE deleted through its set.
std::string remove(const fs::path& root, const std::string& args) {
  std::istringstream in(args);
  std::size_t n = 0, length = 0;
  std::string file;
  if (!(in >> n >> file >> length)) return "refused request";
  wb::RecordStore lib(root / "sys" / file, length);
  if (lib.remove(n) != wb::StoreStatus::Ok) return "refused " + lib.refusal();
  return "deleted";
}

// "FILE SOURCE": the record held by the file SOURCE appended to sys/FILE through its set.
std::string append(const fs::path& root, const std::string& args) {
  std::istringstream in(args);
  std::string file, source;
  std::vector<std::uint8_t> rec;
  if (!(in >> file >> source) || !wb::read_file(source, rec) || rec.empty()) return "refused request";
  wb::RecordStore lib(root / "sys" / file, rec.size());
  const wb::StoreStatus st = lib.as_save([&] {
    std::size_t n = 0;
    const wb::StoreStatus c = lib.count(n);
    return c == wb::StoreStatus::Ok ? lib.write(n + 1, rec) : c;
  });
  return st == wb::StoreStatus::Ok ? "appended" : "refused " + lib.refusal();
}

void say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  if (std::string(argv[1]) == "land") {
    if (argc < 3) return 2;
    g_pause_at = fs::path(argv[2]).filename().string();
    const std::string refusal = wb::land_pending_save(argv[2]);
    say(refusal.empty() ? "landed" : "not landed " + refusal);
    return 0;
  }
  if (argc > 2) {
    const auto id = static_cast<uid_t>(std::atol(argv[2]));
    if (::setgid(id) != 0 || ::setuid(id) != 0) {
      say("nouid");
      return 3;
    }
  }
  const fs::path root = argv[1];
  const wb::WriterLock lock(root / "sys", wb::WriterLock::Holder::Program, [] { say("waiting"); });
  if (!lock.held()) {
    say((lock.state() == wb::WriterLock::State::Busy ? "busy " : "failed ") + lock.cause());
    say(save(root, 'Z'));
    return 1;
  }
  // As the program does at start: a save left unfinished is applied, and the folder gets its
  // journal file.
  static_cast<void>(wb::recover_interrupted_save(root / "sys" / wb::kSaveJournalName));
  say("held");
  for (std::string line; std::getline(std::cin, line);) {
    if ((line.size() == 2 && line[0] == 'p') || line.starts_with("p-") || line.starts_with("p+")) {
      g_pause_at = wb::kSaveJournalName;
      line.erase(0, 1);
    }
    if (line.starts_with("-"))
      say(remove(root, line.substr(1)));
    else if (line.starts_with("+"))
      say(append(root, line.substr(1)));
    else if (!line.empty())
      say(save(root, line[0]));
  }
  return 0;
}
