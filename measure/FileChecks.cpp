/*
 * Decides whether a run may read or write a path, returning silently if so and otherwise throwing
 * FileRefused with the file's role and path in the message. LookAtFile and CheckOutputFile find
 * out what is there; the code here turns their answers into words.
 */
#include "measure/FileChecks.h"

#include "platform/RegularFile.h"

namespace {

std::string Named(std::string_view role, const std::string& path) {
  return "the " + std::string(role) + " '" + path + "'";
}

// Why a file that is there is not a regular one.
std::string NotRegular(std::string_view role, const std::string& path, FileKind kind) {
  const std::string named = Named(role, path);
  switch (kind) {
    case FileKind::Folder:
      return named + " is a folder, not a regular file";
    case FileKind::Fifo:
      return named + " is a FIFO, not a regular file";
    case FileKind::Device:
      return named + " is a device, not a regular file";
    default:
      return named + " is not a regular file";
  }
}

}  // namespace

void CheckFileToRead(const FileRead& file) {
  const FileCheck check = LookAtFile(file.path);
  if (check.kind == FileKind::Regular) return;
  // Handled apart, because NotRegular words its messages for something that exists.
  if (check.kind == FileKind::Missing)
    throw FileRefused("no " + std::string(file.role) + " '" + file.path + "'");
  throw FileRefused(NotRegular(file.role, file.path, check.kind));
}

void CheckFileToWrite(const std::string& path, std::string_view role,
                      const std::vector<FileRead>& reads) {
  // Same order as reads, so that the index in sameAsRead finds the matching role and path there.
  std::vector<std::string> readPaths;
  for (const FileRead& read : reads) readPaths.push_back(read.path);
  const FileCheck check = CheckOutputFile(path, readPaths);
  if (OutputAllowed(check)) return;
  if (!check.failure.empty())
    throw FileRefused(Named(role, path) + " cannot be written (" + check.failure + ")");
  // Tested before the kind: a file the run reads may well be regular, and NotRegular would then
  // give a false reason.
  if (check.sameAsRead) {
    const FileRead& read = reads[*check.sameAsRead];
    throw FileRefused(Named(role, path) + " is " + Named(read.role, read.path) +
                      ", which the run reads");
  }
  throw FileRefused(NotRegular(role, path, check.kind));
}
