// The PDF file a print writes: the PDF writer fills a temporary file beside the name the user
// chose, and only a whole file is renamed onto that name. The writer keeps its own write
// errors to itself (a full disk leaves a file cut short and nothing said), so the file is
// checked by its structure when the writer has closed it: a PDF ends with "startxref",
// the offset of its cross-reference table as the writer counted it, and "%%EOF"; a file
// that lost bytes anywhere before the table does not have "xref" at that offset.
#pragma once

#include <filesystem>
#include <string>

namespace wb {

class PdfOutput {
 public:
  PdfOutput() = default;
  PdfOutput(const PdfOutput&) = delete;
  PdfOutput& operator=(const PdfOutput&) = delete;
  ~PdfOutput();  // removes a temporary file not committed

  // Creates the temporary file beside `target` (a new name, never through a link); false,
  // with cause(), when the folder does not let it be made.
  bool begin(const std::filesystem::path& target);
  // Where the writer writes; empty before begin().
  const std::filesystem::path& temp() const { return temp_; }
  const std::filesystem::path& target() const { return target_; }

  // The writer has closed the temporary file: checks it is whole, syncs it and renames it
  // onto the target (rename_into_place, durable_file.h). False, with cause(), when it is not
  // whole or cannot be synced or renamed: the temporary file is removed and the target left as
  // it was. Once renamed the PDF is there and the answer is true; a sync of its folder that
  // failed after is said in note().
  bool commit();
  // Removes the temporary file (nothing was printed into it).
  void discard();
  const std::string& cause() const { return cause_; }
  // After a commit that renamed the PDF into place but could not sync its folder: what the
  // user is told (a power cut may lose the file); empty otherwise.
  const std::string& note() const { return note_; }

 private:
  std::filesystem::path target_;
  std::filesystem::path temp_;
  std::string cause_;
  std::string note_;
};

// Whether `path` holds a whole PDF by its structure (see the top of this file).
bool pdf_file_whole(const std::filesystem::path& path);

// The message of a PDF that could not be written: its path and the cause.
std::string pdf_not_written_text(const std::string& path, const std::string& cause);
// The note of a PDF written whose folder `folder` could not be synced (errno `err`).
std::string pdf_not_synced_text(const std::string& path, const std::filesystem::path& folder, int err);

}  // namespace wb
