// File helpers of the client utilities: the client's installation and the avatar photos' sizes.
// Implemented by the client; any thread.
#pragma once

#include <string>

#include "win/win.h"

namespace FileUtils {

// The absolute path of the installation's file at `relativePath` ("Sounds\DialSound\dtmf1.wav";
// either separator). The file need not exist.
std::wstring getAbsolutePath(const std::wstring& relativePath);

// The identifier of the avatar photo that fits an avatar `size` units wide at `dpi` (0: 96): the
// contact service's representations, one per device-pixel size ("48x48" for size 32 at 144 DPI).
std::string getDpiAppropriateAvatarIdentifier(UINT dpi, int size);

}  // namespace FileUtils
