// The save journal ("sys/save.jnl"): its byte format, the names it may hold, and the identity
// hash by which a library written in place is known again. docs/save-journal.md gives the
// format as a table of fields per version, the steps of a save with their syncs, and what a
// recovery does in every state.
//
// A save writes a redo journal ("WBSAVE5\n"): every record it writes in place with its new
// bytes, every file it rewrites whole through a ".wbsave-" file beside it (already on the disk
// when the journal is), and every library it deletes. The journal on the disk whole is the
// save's moment: from then on a recovery writes everything it names, whatever a kill or a
// power cut left in the ranges it writes, so it never needs to judge those bytes (whether a
// journal belongs to its libraries: save_recovery.h).
//
// The journal trusts none of its names. They are relative to the program folder (the folder
// above sys), so a folder moved or copied with a save pending finishes its own save. A set
// writes only libraries ("*.dat") directly in sys or data; a journal naming anything else, or a
// link, or whose patches do not add up, is refused whole before any file is touched (every
// check: docs/save-journal.md, §5). Journals of earlier builds ("WBSAVE4\n", today's but for
// the hash of whole contents, "WBSAVE3\n", an undo journal, "WBSAVE2\n" and "WBSAVE1\n") are
// still read and finished.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace wb {

// The journal of every save of a library of the program folder, in its sys folder.
inline constexpr const char* kSaveJournalName = "save.jnl";

// What a journal says, read against its program folder. `readable`: it read back whole
// (magic, state, entries, hash); `sound`: also every name is one a save set writes, each
// library and temporary file named once. `cause` says why not.
struct SaveJournal {
  // A record (or run of records) written in place: the bytes there before (none where it
  // lies past the old length), the length and hash of the bytes written.
  // In a redo journal the new bytes themselves (`new_bytes`, `size` their length, no hash).
  struct Patch {
    std::uint64_t offset = 0;
    std::vector<std::uint8_t> old_bytes;
    std::uint64_t size = 0, hash = 0;
    std::vector<std::uint8_t> new_bytes;
  };
  // A file's whole content as the journal knows it: its length and hash (ContentHash; FNV-1a
  // begun from kHashStart, `fnv`, in a journal of an earlier build, WBSAVE4 and before).
  struct Content {
    std::uint64_t length = 0, hash = 0;
    bool fnv = false;
  };
  // One file of the save, of one of three kinds: rewritten whole through `temp`, written in
  // place (`in_place`), or deleted (`remove`).
  struct Entry {
    std::string target, temp;  // relative to the program folder, "/" between the parts
    // Rewritten whole (temp not empty): the new content, as its temporary file holds it.
    Content new_content;
    // A file patched in place (temp empty): its old and new length, the hash of its
    // identity bytes (journal_identity) and the patches in rising offsets.
    bool in_place = false;
    // In place with the new bytes (a redo journal) rather than the old ones.
    bool redo = false;
    // A library the save deletes (its last record removed), known by its content as the
    // save found it (`found_content`).
    bool remove = false;
    Content found_content;
    std::uint64_t old_length = 0, new_length = 0, identity = 0;
    std::vector<Patch> patches;
  };
  bool readable = false, sound = false;
  // Does not read back whole: shorter than any journal, or its last 8 bytes are not the hash
  // of the rest. What a power cut during the journal's own write leaves; its save had written
  // nothing yet, as every save has its journal on the disk before it writes a library. One
  // that reads back whole but is not readable (read_save_journal) is not torn: it is not ours.
  bool torn = false;
  // Torn, and the beginning of a journal whose writing a kill cut short (see cut_short() in
  // the .cpp): its save had written nothing yet.
  bool cut_short = false;
  // 'C' in every journal a save writes today (WBSAVE5, as in WBSAVE4 before it); 'P'
  // (prepared, nothing applied yet) only in an earlier build's undo journal (WBSAVE3).
  char state = 0;
  bool redo = false;  // a redo journal (WBSAVE5 or WBSAVE4)
  // Written by a later build ("WBSAVE6" and on): not read, and never set aside, since its save
  // may be half applied; that build finishes it.
  bool newer = false;
  std::string what;  // the save, for the user ("系统效率数据（井 …）")
  std::vector<Entry> entries;
  std::string cause;
};
SaveJournal read_save_journal(const std::vector<std::uint8_t>& bytes, const std::filesystem::path& program_folder);
// The bytes of a journal as a save writes them: a redo journal ("WBSAVE5", state C).
std::vector<std::uint8_t> encode_redo_journal(const std::string& what, const std::vector<SaveJournal::Entry>& entries);

// ---- for the save set and its recovery ----

// The journal's hash of `content`: hash_add (core/common/hash.h) begun from kHashStart, the start
// value journals on disk carry.
std::uint64_t journal_hash(const std::vector<std::uint8_t>& content);

// The most a journal may hold: records a save writes in place and their neighbours' lengths,
// never whole libraries (those go through temporary files). A save whose journal would be
// larger is refused before its moment; a larger file found is no journal of ours.
inline constexpr std::uint64_t kMaxJournalBytes = std::uint64_t{64} << 20;

// The folders a set writes libraries in, and the prefix of its temporary files there
// (".wbsave-" and 16 hexadecimal digits: short, so any library name fits beside it).
inline constexpr const char* kLibraryFolders[] = {"sys", "data"};
inline constexpr char kSetTempPrefix[] = ".wbsave-";
bool is_set_temp(const std::string& name);
// A new such name (random, so nobody can guess it), for a save and a recovery alike.
std::string new_set_temp();
// Whether a file name ends in ".dat", in any case.
bool ends_with_dat(const std::string& name);

// The absolute, lexically normalised form of a path, by which a set knows its files.
std::filesystem::path absolute_normal_path(const std::filesystem::path& path);
// The program folder of a journal: the folder above its sys folder.
std::filesystem::path program_folder_of(const std::filesystem::path& journal);

// Why `target` (relative to the program folder) is no library a set may write: empty when
// it is one ("sys/<file>.dat" or "data/<file>.dat").
std::string target_refusal(const std::string& target);
// The same for a file rewritten whole through `temp`, which must be a ".wbsave-" name in the
// target's folder.
std::string name_refusal(const std::string& target, const std::string& temp);
// The sys and data folders of a program folder as a save and its recovery act in them: the
// descriptors by which the writer lock holds them open (WriterLock::held_fd, the lock's own).
// Every open, rename, deletion and folder sync of a save is made relative to them with a plain
// name (docs/save-journal.md, "Held, not named"). `shown_root` is the program folder as named:
// only for what the user is told and for the absolute names of the oldest journals, never opened.
struct HeldFolders {
  int sys_fd = -1, data_fd = -1;  // -1: not held
  std::filesystem::path shown_root;
  // A file in a held folder, as the *at calls take it.
  struct File {
    int dir = -1;      // the held folder; -1 for a name of no held folder
    std::string name;  // one plain name in it
  };
  // "sys/<f>" or "data/<f>" in its held folder; dir -1 for any other name or a folder not held.
  File at(const std::string& rel) const;
  // The same as the user knows it, for messages.
  std::filesystem::path shown(const std::string& rel) const { return shown_root / rel; }
};

// Whether the file system lets the pair be acted on without leaving the folder: the sys or
// data folder is held (a real folder, no link), the target and the temporary file (none for a
// file patched in place) are files or missing (no link, no folder). Empty when so.
std::string place_refusal(const HeldFolders& at, const std::string& target, const std::string& temp);

// The byte ranges [first, second) of a patched file's identity: up to 4 096 bytes at its
// start and before and after each patch, within the old length, leaving out the bytes the
// patches overwrite. Neither a torn write nor an append reaches them, so they read the same
// in every state the save can leave the file in.
std::vector<std::pair<std::uint64_t, std::uint64_t>> identity_ranges(const SaveJournal::Entry& entry);
// The hash of those bytes of the open file `fd`; false when they cannot be read. For a redo
// entry the hash begins with the old and new lengths and each patch's offset and length, so a
// journal whose patches were moved does not pass for the file's.
bool journal_identity(int fd, const SaveJournal::Entry& entry, std::uint64_t& hash);
// The FNV-1a hash (hash_add) of bytes [offset, offset + n) of `fd`, continued from `h`.
bool hash_file_range(int fd, std::uint64_t offset, std::uint64_t n, std::uint64_t& h);
// The hash of the first content.length bytes of `fd` as `content` is hashed; false when they
// cannot be read (errno set).
bool content_hash_of(int fd, const SaveJournal::Content& content, std::uint64_t& h);

// ---- the journal file ----
// The file stays once made (the program makes it empty at start): empty, it names no save,
// and the next save writes its intent into it in place (one sync of the file) rather than
// into a new file, whose name would need a sync of the folder as well.

// Each takes the journal as a name in a folder (`dir`: the held sys folder's descriptor, the
// name kSaveJournalName), or a path.

// Whether the journal names a save still to be finished or undone: missing or empty, it
// names none.
bool save_pending(int dir, const std::filesystem::path& journal);
bool save_pending(const std::filesystem::path& journal);
// Writes a journal into the empty journal file and syncs it, or, when there is no journal
// file yet, makes it (a new file, synced, renamed into place, the folder synced). The journal
// in place is the save's moment, so the answer is whether it is:
//   - false: it is not, and nothing of it can be applied later (the file was emptied again,
//     on the disk too, or never named). `why` gets the cause (an errno value; none for a
//     journal file that is not empty). The save failed.
//   - true, `why` clear: it is in place and on the disk.
//   - true, `why` set: it is in place, whole, but a sync failed (the file's, or the folder's
//     after its rename) and emptying it again could not be made sure of either: it may be on
//     the disk and be applied at the next start, so the save is not said to have failed. No
//     library may be written before sync_journal() succeeds.
[[nodiscard]] bool write_journal(int dir, const std::filesystem::path& journal, const std::vector<std::uint8_t>& content,
                                 std::error_code* why = nullptr);
// Syncs the journal file and its folder, so that a journal in place (however it got there) is
// on the disk with its name before any library is written after it. False when a sync fails;
// `why` gets the cause.
[[nodiscard]] bool sync_journal(int dir, const std::filesystem::path& journal, std::error_code* why = nullptr);
// Empties the journal file and syncs it: from here on no save is pending.
[[nodiscard]] bool clear_journal(int dir, const std::filesystem::path& journal);
// Makes an empty journal file where there is none, durably (the file and its folder), so that
// the first save of a program folder writes its journal in place too. Best effort: a save
// that finds none makes it itself.
void make_journal_file(int dir, const std::filesystem::path& journal);
void make_journal_file(const std::filesystem::path& journal);

}  // namespace wb
