#pragma once
// The mirror of a shared pasteboard: a folder under $XDG_RUNTIME_DIR (or,
// when that is unset, a folder of this user's under $TMPDIR), made for every
// pasteboard name other than the in-process ones.
//
// Other processes, and other users, can reach these folders, so what is read
// there is hostile: no link is followed, only regular files are read, and
// one type's data is read only when it is first asked for, up to
// kPasteboardFolderDataLimit bytes, and the types of one writing up to
// kPasteboardFolderTotalLimit together (data beyond either is refused with
// a log line, and is not written either). A folder that belongs to another
// user or that others may write is never used: the pasteboard then stays in
// the process, as the log says.
#include <cstddef>
#include <memory>
#include <string>

#include "WindowServer/PasteboardMirror.h"

inline constexpr size_t kPasteboardFolderDataLimit = size_t(64) << 20;
inline constexpr size_t kPasteboardFolderTotalLimit = size_t(256) << 20;

// Null when the pasteboard must stay in the process (logged).
std::unique_ptr<PasteboardMirror> makeFolderPasteboardMirror(const std::string& name);
