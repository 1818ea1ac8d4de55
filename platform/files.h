// File helpers for documents other programs may read at any moment: whole
// reads, folder creation, and replacement that never leaves a half-written file.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace platform {

// Reads the whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string* out);

// Creates the folder and any missing parents; true when it exists afterwards.
bool MakeFolders(const std::string& path);

bool PathExists(const std::string& path);

// Replaces `path` with `content` so that a crash at any moment leaves either
// the old file or the new one whole: writes a temporary file beside it,
// flushes and syncs it, renames it over `path` and syncs the folder. The new
// file gets `mode` (0600 for anything that holds keys).
bool WriteFileAtomically(const std::string& path, std::string_view content, mode_t mode);

// Exclusive locks on byte 0 of an open file, as open-file-description locks:
// such a lock belongs to its descriptor alone, so closing some other
// descriptor of the same file elsewhere in the process cannot drop it (a
// classic record lock would be), and two descriptors in one process exclude
// each other like two processes do.
bool LockFirstByte(int fd, bool wait);
void UnlockFirstByte(int fd);
// Whether another descriptor holds the lock.
bool FirstByteLockedElsewhere(int fd);

// Opens the lock file `path` (created with `mode` when missing) and takes the
// lock on its byte 0, waiting for whoever holds it: the descriptor, or -1
// when the file cannot be opened or locked. Every program that changes the
// guarded document takes the same file's lock.
int OpenLockedFile(const std::string& path, mode_t mode);
// Gives the lock back and closes the descriptor; nothing for -1.
void CloseLockedFile(int fd);

// The folder part of a path ("." when it has none).
std::string ParentFolder(const std::string& path);

}  // namespace platform
