// The save journal ("sys/save.jnl"): its byte format, the names it may hold, and the identity
// hash by which a library patched in place is known again. docs/save-journal.md gives the
// format as a table of fields per version, the steps of a save with their syncs, and what a
// recovery does in every state.
//
// The journal trusts none of its names. They are relative to the program folder (the folder
// above sys), so a folder moved or copied with a save pending finishes its own save. A set
// writes only libraries ("*.dat") directly in sys or data, each through a ".wbsave-" file
// beside it or in place; a journal naming anything else (an absolute name, "..", another
// folder, a temporary file of another name or folder, one file twice), or a sys or data
// folder, library or temporary file that is a symbolic link, is refused whole before any file
// is touched, as is one whose patches overlap, leave a hole, or do not add up to the lengths
// it gives. Format: "WBSAVE3\n", the state letter, the description, the count, the entries,
// then the FNV-1a hash of everything before it; numbers 8 bytes low first, texts and byte
// strings a length then the bytes (names UTF-8). An entry starts with its kind: 0, a file
// rewritten whole (library, temporary file, length, hash); 1, a file patched in place
// (library, old length, new length, identity hash, the count of patches, each patch's offset,
// old bytes, new length and new hash). Journals of "WBSAVE2\n" (whole files only, no kind) and
// "WBSAVE1\n" (no description, absolute names) are read too: a name in this program folder
// counts as its relative name, any other is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace wb {

// The journal of multi-file saves, in the program's sys folder.
inline constexpr const char* kSaveJournalName = "save.jnl";

// What a journal says, read against its program folder. `readable`: it read back whole
// (magic, state, entries, hash); `sound`: also every name is one a save set writes, each
// library and temporary file named once. `cause` says why not.
struct SaveJournal {
  // A record (or run of records) written in place: the bytes there before (none where it
  // lies past the old length), the length and hash of the bytes written.
  struct Patch {
    std::uint64_t offset = 0;
    std::vector<std::uint8_t> old_bytes;
    std::uint64_t size = 0, hash = 0;
  };
  struct Entry {
    std::string target, temp;  // relative to the program folder, "/" between the parts
    std::uint64_t size = 0, hash = 0;  // of the whole new content (temp not empty)
    // A file patched in place (temp empty): its old and new length, the hash of its
    // identity bytes (journal_identity) and the patches in rising offsets.
    bool in_place = false;
    std::uint64_t old_length = 0, new_length = 0, identity = 0;
    std::vector<Patch> patches;
  };
  bool readable = false, sound = false;
  // Not readable, but the beginning of a prepared journal whose writing a kill cut short:
  // its save had written nothing yet.
  bool cut_short = false;
  char state = 0;    // 'P' (prepared) or 'C' (committed)
  std::string what;  // the save, for the user ("系统效率数据（井 …）")
  std::vector<Entry> entries;
  std::string cause;
};
SaveJournal read_save_journal(const std::vector<std::uint8_t>& bytes, const std::filesystem::path& program_folder);
// The bytes of a journal in the current format ("WBSAVE3"), as a save writes them.
std::vector<std::uint8_t> encode_save_journal(const SaveJournal& journal);
std::vector<std::uint8_t> encode_save_journal(char state, const std::string& what,
                                              const std::vector<SaveJournal::Entry>& entries);

// ---- for the save set and its recovery ----

// The journal's hash: FNV-1a, 64 bits, from its own start value (journal_hash_start). It tells
// the recorded content from any other; it is no guard against forgery.
std::uint64_t journal_hash_add(std::uint64_t h, const std::uint8_t* p, std::size_t n);
std::uint64_t journal_hash(const std::vector<std::uint8_t>& content);
// Not the published FNV-1a offset basis (14695981039346656037, one digit longer): journals on
// disk carry hashes begun from this one, so it stays as it is.
inline constexpr std::uint64_t kJournalHashStart = 1469598103934665603ull;

// The folders a set writes libraries in, and the prefix of its temporary files there
// (".wbsave-" and 16 hexadecimal digits: short, so any library name fits beside it).
inline constexpr const char* kLibraryFolders[] = {"sys", "data"};
inline constexpr char kSetTempPrefix[] = ".wbsave-";
bool is_set_temp(const std::string& name);
// Whether a file name ends in ".dat", in any case.
bool ends_with_dat(const std::string& name);

// The absolute, normalised form of a path, by which a set knows its files.
std::filesystem::path set_key(const std::filesystem::path& path);
// The program folder of a journal: the folder above its sys folder.
std::filesystem::path program_folder_of(const std::filesystem::path& journal);

// Why `target` (relative to the program folder) is no library a set may write: empty when
// it is one ("sys/<file>.dat" or "data/<file>.dat").
std::string target_refusal(const std::string& target);
// The same for a file rewritten whole through `temp`, which must be a ".wbsave-" name in the
// target's folder.
std::string name_refusal(const std::string& target, const std::string& temp);
// Whether the file system lets the pair be acted on without leaving the folder: the sys or
// data folder is a folder (no link), the target and the temporary file (none for a file
// patched in place) are files or missing (no link, no folder). Empty when so.
std::string place_refusal(const std::filesystem::path& root, const std::string& target, const std::string& temp);

// The byte ranges [first, second) of a patched file's identity: up to 4 096 bytes at its
// start and before and after each patch, within the old length, leaving out the bytes the
// patches overwrite. Neither a torn write nor an append reaches them, so they read the same
// in every state the save can leave the file in.
std::vector<std::pair<std::uint64_t, std::uint64_t>> identity_ranges(const SaveJournal::Entry& entry);
// The hash of those bytes of the open file `fd`; false when they cannot be read.
bool journal_identity(int fd, const SaveJournal::Entry& entry, std::uint64_t& hash);
// The hash of bytes [offset, offset + n) of `fd`, continued from `h`.
bool hash_file_range(int fd, std::uint64_t offset, std::uint64_t n, std::uint64_t& h);

// ---- the journal file ----
// The file stays once made (the program makes it empty at start): empty, it names no save,
// and the next save writes its intent into it in place (one sync of the file) rather than
// into a new file, whose name would need a sync of the folder as well.

// Whether the journal names a save still to be finished or undone: missing or empty, it
// names none.
bool save_pending(const std::filesystem::path& journal);
// Writes a prepared journal into the empty journal file and syncs it, or, when there is no
// journal file yet, makes it (a new file, renamed into place, the folder synced). False
// when it is not on the disk whole; the file is emptied again then, as far as it can be.
[[nodiscard]] bool write_journal(const std::filesystem::path& journal, const std::vector<std::uint8_t>& content);
// Empties the journal file and syncs it: from here on no save is pending. For a save whose
// records were written in place this is its moment.
[[nodiscard]] bool clear_journal(const std::filesystem::path& journal);
// Makes an empty journal file where there is none, durably (the file and its folder), so that
// the first save of a program folder writes its journal in place too. Best effort: a save
// that finds none makes it itself.
void make_journal_file(const std::filesystem::path& journal);

}  // namespace wb
