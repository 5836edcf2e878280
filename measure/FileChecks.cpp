/*
 * Checks a command's input and output paths and turns what the platform layer reports into
 * messages that name each file by its role. CommandOutputs keeps its outputs in the order given:
 * the constructor checks them, RemoveEarlier clears their names and Write fills them, pairing
 * texts with outputs by index. A clash between two names is thrown as OutputClash, which derives
 * from FileRefused, so a handler that tells them apart must catch it first.
 */
#include "measure/FileChecks.h"

#include <memory>

#include "measure/Interrupt.h"
#include "platform/RegularFile.h"

namespace measure {

using platform::CheckOutputFile;
using platform::FileCheck;
using platform::FileKind;
using platform::LookAtFile;
using platform::OutputAllowed;
using platform::PendingFile;
using platform::RemoveRegularFile;
using platform::SameFile;

namespace {

std::string Named(const NamedFile& file) {
  return "the " + std::string(file.role) + " '" + file.path + "'";
}

// Why a file that is there is not a regular one.
std::string NotRegular(const NamedFile& file, FileKind kind) {
  const std::string named = Named(file);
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

void CheckFileToRead(const NamedFile& file) {
  const FileCheck check = LookAtFile(file.path);
  if (check.kind == FileKind::Regular) return;
  if (check.kind == FileKind::Missing)
    throw FileRefused("no " + std::string(file.role) + " '" + file.path + "'");
  throw FileRefused(NotRegular(file, check.kind));
}

CommandOutputs::CommandOutputs(std::vector<NamedFile> outputs, const std::vector<NamedFile>& kept)
    : outputs_(std::move(outputs)) {
  std::vector<std::string> paths;
  // Same order as `kept`, because sameAsRead below is an index into these paths and is used to
  // find the role in `kept`.
  for (const NamedFile& file : kept) paths.push_back(file.path);
  for (std::size_t i = 0; i < outputs_.size(); ++i) {
    const NamedFile& output = outputs_[i];
    const FileCheck check = CheckOutputFile(output.path, paths);
    // Missing passes, since an output may be a new file.
    if (check.kind != FileKind::Missing && check.kind != FileKind::Regular)
      throw FileRefused(NotRegular(output, check.kind));
    if (!check.failure.empty())
      throw FileRefused(Named(output) + " cannot be written: " + check.failure);
    if (check.sameAsRead)
      throw OutputClash(Named(output) + " is " + Named(kept[*check.sameAsRead]) +
                        "; nothing is written over it");
    // Looks only at earlier outputs, which covers each pair once: the third is compared with the
    // first and second.
    for (std::size_t j = 0; j < i; ++j)
      if (SameFile(output.path, outputs_[j].path))
        throw OutputClash(Named(output) + " is " + Named(outputs_[j]) +
                          "; one output would take the other's place");
  }
}

// Stops at the first failure; outputs before it in the list are already gone by then.
void CommandOutputs::RemoveEarlier() const {
  for (const NamedFile& output : outputs_) {
    const std::string failure = RemoveRegularFile(output.path);
    if (!failure.empty())
      throw FileRefused("the earlier " + std::string(output.role) + " '" + output.path +
                        "' cannot be removed: " + failure);
  }
}

void CommandOutputs::Write(const std::vector<std::string>& texts) const {
  // Owns the pending files until the function is left, so an exception in either loop destroys
  // them all.
  std::vector<std::unique_ptr<PendingFile>> pending;
  for (std::size_t i = 0; i < outputs_.size(); ++i) {
    // at() throws std::out_of_range when there are fewer texts than outputs, still before the
    // first rename.
    pending.push_back(std::make_unique<PendingFile>(outputs_[i].path, texts.at(i)));
    const FileCheck& check = pending.back()->Check();
    if (!check.failure.empty())
      throw FileRefused(Named(outputs_[i]) + " cannot be written: " + check.failure);
    if (!OutputAllowed(check)) throw FileRefused(NotRegular(outputs_[i], check.kind));
  }
  // After a signal the temporary files go, and no name gets a text.
  StopIfInterrupted();
  for (std::size_t i = 0; i < outputs_.size(); ++i) {
    if (pending[i]->Commit()) continue;
    // Looked at again after the refused Commit, because the check in the first loop had found
    // nothing wrong.
    const FileCheck& check = pending[i]->Check();
    if (!check.failure.empty())
      throw FileRefused(Named(outputs_[i]) + " cannot be written: " + check.failure);
    throw FileRefused(NotRegular(outputs_[i], check.kind));
  }
}

}  // namespace measure
